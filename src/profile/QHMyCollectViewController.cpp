#include "profile/QHMyCollectViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "consult/QHConsultViewCell.h"
#include "foundation/CustomSegmentControl.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHHelper.h"
#include "foundation/QHNoDataCell.h"
#include "media/QHListenListCell.h"
#include "platform/render/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "shell/AppDelegate.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kListTop = 104;

std::shared_ptr<ui::TableView> makeList(bool separators) {
    const auto screen = ui::Screen::size();
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, kListTop, screen.width, screen.height - kListTop},
                                                 ui::TableViewStyle::Plain);
    table->setSeparatorStyle(separators ? ui::TableViewCellSeparatorStyle::SingleLine : ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setRefreshHeader(ui::RefreshHeader::animatedPicture(nullptr));
    table->setRefreshFooter(ui::RefreshFooter::make(nullptr));
    return table;
}

void push(ui::ViewController& from, const std::string& name, const Json& values) {
    QHHelper::pushScreenNamed(name, from.navigationController(), values);
}

}  // namespace

// ---- The container.

void QHMyCollectViewController::viewDidLoad() {
    SegmentPageController::viewDidLoad();
    view()->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
    const double width = ui::Screen::size().width;

    // The pager is no base screen: it draws the same bar itself.
    auto bar = std::make_shared<ui::View>(ui::Rect{0, 0, width, 64});
    bar->setBackgroundColor(UIColor::colorWithHexString("0088fb"));
    auto title = std::make_shared<ui::Label>(ui::Rect{70, 20, width - 140, 44});
    title->setText("我的收藏");
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setTextColor(ui::Color::white());
    title->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    bar->addSubview(title);
    auto back = std::make_shared<ui::Button>(ui::Rect{0, 20, 70, 44});
    back->setImage(render::Image::named("navBar_back"));
    std::weak_ptr<QHMyCollectViewController> weak = std::static_pointer_cast<QHMyCollectViewController>(shared_from_this());
    back->addTarget(
        [weak](ui::Control&) {
            if (auto page = weak.lock()) page->navigationBarLeftButtonPressed();
        },
        ui::TouchUpInside);
    bar->addSubview(back);
    view()->addSubview(bar);

    const std::vector<std::string> titles = {"客户咨询", "微阅读", "每日必听"};
    segItemCount = int64_t(titles.size());
    segmentTopView = std::make_shared<ui::View>(ui::Rect{0, 64, width, 40});
    segmentTopView->setBackgroundColor(ui::Color::white());
    const auto grey = UIColor::colorWithRedi(229, 229, 229);
    auto rule = std::make_shared<ui::View>(ui::Rect{0, 39.5, width, 0.5});
    rule->setBackgroundColor(grey);
    segmentTopView->addSubview(rule);
    const double segment = width / segItemCount;
    for (int64_t i = 1; i < segItemCount; ++i) {
        auto separator = std::make_shared<ui::View>(ui::Rect{segment * i - 0.5, 5, 0.5, 30});
        separator->setBackgroundColor(grey);
        segmentTopView->addSubview(separator);
    }
    SegmentPageController::TitleStripLook look;
    look.font = ui::Font::named(UIFont::kAppFontName, 13);
    look.unselectedColor = UIColor::colorWithRedi(40, 40, 40);
    look.selectedColor = UIColor::colorWithRedi(29, 137, 206);
    addTitleStrip(segmentTopView, segmentTopView->bounds(), titles, look);
    indicator = std::make_shared<ui::View>(ui::Rect{0, 39, segment, 1});
    indicator->setTag(10);
    indicator->setBackgroundColor(UIColor::colorWithHexString("0088fb"));
    segmentTopView->addSubview(indicator);
    view()->addSubview(segmentTopView);

    auto articles = ui::ScreenRegistry::shared().make("QHMicroReadViewController");
    if (!articles) articles = std::make_shared<ui::ViewController>();
    setPages({std::make_shared<QHUserConsultViewController>(), articles, std::make_shared<QHFavVoiceViewController>()});
    view()->bringSubviewToFront(bar);
    view()->bringSubviewToFront(segmentTopView);
}

void QHMyCollectViewController::titleStripDidChange(int64_t index) {
    SegmentPageController::titleStripDidChange(index);
    view()->bringSubviewToFront(segmentTopView);
    std::weak_ptr<ui::View> moving = indicator;
    const double centre = ui::Screen::size().width / segItemCount * (index + 0.5);
    ui::animate(0.3, [moving, centre] {
        if (auto shown = moving.lock()) {
            auto point = shown->center();
            point.x = centre;
            shown->setCenter(point);
        }
    });
}

void QHMyCollectViewController::navigationBarLeftButtonPressed() {
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

// ---- Favourite consultations.

void QHUserConsultViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    if (navView) navView->setHidden(true);
    dictionary = currentUser()->mustAskParameters();
    table = makeList(false);
    auto self = std::static_pointer_cast<QHUserConsultViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    std::weak_ptr<QHUserConsultViewController> weak = self;
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    press->minimumPressDuration = 1.0;
    press->addTarget([weak](ui::GestureRecognizer& recogniser) {
        auto page = weak.lock();
        if (!page || recogniser.state() != ui::GestureState::Began) return;
        page->longPressAt(recogniser.locationInView(page->table.get()));
    });
    table->addGestureRecognizer(press);
    view()->addSubview(table);
    list.attach(table, [weak](int64_t page) {
        if (auto screen = weak.lock()) screen->loadConsultList(page);
    });
    loadNewTableData();
}

void QHUserConsultViewController::loadConsultList(int64_t page) {
    dictionary["page"] = page;
    // The removal's id is for its own request only.
    dictionary.erase("qid");
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHUserConsultViewController> weak = std::static_pointer_cast<QHUserConsultViewController>(shared_from_this());
    const auto load = list.generation();
    (void)HTTPManager::rww_myfavq(
        dictionary,
        [weak, load](bool, const api::Message&, const Json& data, int64_t) {
            auto screen = weak.lock();
            if (!screen || !screen->list.isCurrent(load)) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(screen->view());
            const Json records = data.is_array() ? data : Json::array();
            const int64_t asked = screen->list.page();
            screen->list.finish(load, records);
            if (asked == 1) screen->dataArray = Json::array();
            for (const auto& record : records) screen->dataArray.push_back(record);
            screen->table->reloadData();
        },
        [weak, load](bool shown, const api::Message& message) {
            auto screen = weak.lock();
            if (!screen || !screen->list.isCurrent(load)) return;
            screen->list.fail(load);
            // A refusal the server keeps silent about still ends the loading state.
            if (shown) screen->showHttpRequestFailMessage(message);
            else HdMsgBox::sharedInstance()->hideAllHUDsInView(screen->view());
        });
}

void QHUserConsultViewController::longPressAt(const ui::Point& point) {
    if (dataArray.empty()) return;
    auto path = table->indexPathForRow(point);
    if (!path || path->row < 0 || size_t(path->row) >= dataArray.size()) return;
    selectedRecord = dataArray[path->row];
    auto self = std::static_pointer_cast<QHUserConsultViewController>(shared_from_this());
    std::make_shared<ui::AlertView>("", "您确定取消收藏吗?", std::weak_ptr<ui::AlertViewDelegate>(self), "取消",
                                    std::vector<std::string>{"确定"})
        ->show();
}

void QHUserConsultViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
    if (index == alert.cancelButtonIndex() || !selectedRecord) return;
    const Json record = *selectedRecord;
    Json parameters = dictionary;
    parameters["qid"] = strValue(record, "q_id", "");
    std::weak_ptr<QHUserConsultViewController> weak = std::static_pointer_cast<QHUserConsultViewController>(shared_from_this());
    (void)HTTPManager::rww_favq(
        parameters,
        [weak, record](bool) {
            auto screen = weak.lock();
            if (!screen) return;
            HdMsgBox::sharedInstance()->showHUDTextOnly("取消收藏成功", 1.0, screen->view());
            // The pressed record goes, wherever a reload meanwhile put it.
            for (size_t i = 0; i < screen->dataArray.size(); ++i) {
                if (screen->dataArray[i] != record) continue;
                screen->dataArray.erase(screen->dataArray.begin() + i);
                screen->list.removeRecord(i);
                break;
            }
            screen->table->reloadData();
        },
        [weak](bool, const api::Message& message) {
            if (auto screen = weak.lock()) screen->showHttpRequestFailMessage(message);
        });
}

int64_t QHUserConsultViewController::numberOfRows(ui::TableView&, int64_t) {
    return dataArray.empty() ? 1 : int64_t(dataArray.size());
}

ui::TableViewCellPtr QHUserConsultViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    if (dataArray.empty()) {
        auto cell = QHNoDataCell::dequeue(tableView);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QHConsultViewCell>(tableView.dequeueReusableCell("QHConsultViewCell"));
    if (!cell) cell = std::make_shared<QHConsultViewCell>(ui::TableViewCellStyle::Default, "QHConsultViewCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->updateData(dataArray[path.row]);
    return cell;
}

double QHUserConsultViewController::heightForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    if (dataArray.empty()) return QHNoDataCell::cellForHeight(tableView.frame());
    if (path.row < 0 || size_t(path.row) >= dataArray.size()) return 0;
    return QHConsultViewCell::cellForHeight(dataArray[path.row]);
}

void QHUserConsultViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& path) {
    tableView.deselectRow(path, true);
    if (dataArray.empty() || path.row < 0 || size_t(path.row) >= dataArray.size()) return;
    auto detail = ui::ScreenRegistry::shared().make("QHClientConsultDetailViewController");
    auto navigation = navigationController();
    if (!detail || !navigation) return;
    setScreenValue(detail, "qid", longValue(dataArray[path.row], "q_id"));
    if (auto taker = std::dynamic_pointer_cast<QHClientConsultDetailDelegateTaker>(detail))
        taker->setClientConsultDetailDelegate(std::weak_ptr<QHClientConsultDetailViewControllerDelegate>(
            std::static_pointer_cast<QHUserConsultViewController>(shared_from_this())));
    detail->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(detail, true);
}

// ---- Collected lessons.

void QHFavVoiceViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    if (navView) navView->setHidden(true);
    dictionary = currentUser()->mustParameters();
    dictionary["uc_type"] = "4";
    table = makeList(true);
    auto self = std::static_pointer_cast<QHFavVoiceViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table);
    std::weak_ptr<QHFavVoiceViewController> weak = self;
    list.attach(table, [weak](int64_t page) {
        if (auto screen = weak.lock()) screen->loadVoiceList(page);
    });
    loadNewTableData();
}

void QHFavVoiceViewController::loadVoiceList(int64_t page) {
    dictionary["page"] = page;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHFavVoiceViewController> weak = std::static_pointer_cast<QHFavVoiceViewController>(shared_from_this());
    const auto load = list.generation();
    (void)HTTPManager::collect_my(
        dictionary,
        [weak, load](bool, const api::Message&, const Json& data) {
            auto screen = weak.lock();
            if (!screen || !screen->list.isCurrent(load)) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(screen->view());
            const Json records = data.is_array() ? data : Json::array();
            const int64_t asked = screen->list.page();
            screen->list.finish(load, records);
            if (asked == 1) screen->dataArray = Json::array();
            for (const auto& record : records) screen->dataArray.push_back(record);
            screen->table->reloadData();
        },
        [weak, load](bool shown, const api::Message& message) {
            auto screen = weak.lock();
            if (!screen || !screen->list.isCurrent(load)) return;
            screen->list.fail(load);
            if (shown) screen->showHttpRequestFailMessage(message);
            else HdMsgBox::sharedInstance()->hideAllHUDsInView(screen->view());
        });
}

ui::TableViewCellPtr QHFavVoiceViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<QHListenListCell>(tableView.dequeueReusableCell(QHListenListCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QHListenListCell>();
    cell->setDict(dataArray[path.row]);
    cell->updateDataWith(path.row > 0 ? dataArray[path.row - 1] : Json());
    return cell;
}

double QHFavVoiceViewController::heightForRow(ui::TableView&, const ui::IndexPath& path) {
    if (path.row < 0 || size_t(path.row) >= dataArray.size()) return 0;
    return QHListenListCell::cellForHeightWithItem(dataArray[path.row], path.row > 0 ? dataArray[path.row - 1] : Json());
}

void QHFavVoiceViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& path) {
    tableView.deselectRow(path, true);
    if (path.row < 0 || size_t(path.row) >= dataArray.size()) return;
    push(*this, "QHListenDetailViewController", Json{{"id_", longValue(dataArray[path.row], "ld_id")}});
}
