/*
 * Draws a bar and a three-segment strip over three pages, two of which are defined here as paged
 * lists. The container builds the strip first and then hands over its pages in title order; a
 * change of segment slides the indicator. Both lists start alike: viewDidLoad prepares the request
 * parameters, builds the table in a shared frame and starts the load, while requestPage sends one
 * page's request and passes the answer to the base screen's blocks. Removing a consultation runs
 * from long press to alert to server, with selectedRecord carrying the record between those steps.
 */
#include "profile/QHMyCollectViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "consult/QHConsultViewCell.h"
#include "foundation/CustomSegmentControl.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHHelper.h"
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

// The 64-point bar plus the 40-point strip; a change to either height in viewDidLoad must be made
// here too.
constexpr double kListTop = 104;

// Where the lists sit: under the bar and the strip.
ui::Rect listFrame() {
    // On a 375 by 667 screen this gives {0, 104, 375, 563}, so the table ends exactly at the
    // screen's bottom edge.
    const auto size = ui::Screen::size();
    return {0, kListTop, size.width, size.height - kListTop};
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
    bar->setBackgroundColor(UIColor::brandBlue());
    auto title = std::make_shared<ui::Label>(ui::Rect{70, 20, width - 140, 44});
    title->setText("我的收藏");
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setTextColor(ui::Color::white());
    title->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    bar->addSubview(title);
    auto back = std::make_shared<ui::Button>(ui::Rect{0, 20, 70, 44});
    back->setImage(render::Image::named("navBar_back"));
    back->setAccessibilityIdentifier("back");
    // The button belongs to this page's view, so its block holds the page weakly; a strong hold
    // would keep both alive in a cycle.
    std::weak_ptr<QHMyCollectViewController> weak = std::static_pointer_cast<QHMyCollectViewController>(shared_from_this());
    back->addTarget(
        [weak](ui::Control&) {
            if (auto page = weak.lock()) page->navigationBarLeftButtonPressed();
        },
        ui::TouchUpInside);
    bar->addSubview(back);
    view()->addSubview(bar);

    const std::vector<std::string> titles = {"客户咨询", "微阅读", "每日必听"};
    // Set before any use as a divisor: the segment width below and the indicator's centre in
    // titleStripDidChange both divide by it.
    segItemCount = int64_t(titles.size());
    segmentTopView = std::make_shared<ui::View>(ui::Rect{0, 64, width, 40});
    segmentTopView->setBackgroundColor(ui::Color::white());
    const auto grey = UIColor::colorWithRedi(229, 229, 229);
    auto rule = std::make_shared<ui::View>(ui::Rect{0, 39.5, width, 0.5});
    rule->setBackgroundColor(grey);
    segmentTopView->addSubview(rule);
    const double segment = width / segItemCount;
    // Starts at 1 because lines go only between segments: at width 375 a segment is 125 wide and
    // the two lines stand at 124.5 and 249.5.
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
    // Starts under the first segment, on the strip's last point (39 to 40). It is added after the
    // rule and the titles so that it is drawn over them.
    indicator = std::make_shared<ui::View>(ui::Rect{0, 39, segment, 1});
    indicator->setTag(10);
    indicator->setBackgroundColor(UIColor::brandBlue());
    segmentTopView->addSubview(indicator);
    view()->addSubview(segmentTopView);

    auto articles = ui::ScreenRegistry::shared().make("QHMicroReadViewController");
    // A blank page stands in when the screen is not registered, so the pages still match the
    // titles by index and the lessons stay third.
    if (!articles) articles = std::make_shared<ui::ViewController>();
    setPages({std::make_shared<QHUserConsultViewController>(), articles, std::make_shared<QHFavVoiceViewController>()});
    // The bar and the strip are raised again so that page content cannot cover them.
    view()->bringSubviewToFront(bar);
    view()->bringSubviewToFront(segmentTopView);
}

void QHMyCollectViewController::titleStripDidChange(int64_t index) {
    SegmentPageController::titleStripDidChange(index);
    view()->bringSubviewToFront(segmentTopView);
    std::weak_ptr<ui::View> moving = indicator;
    // The middle of the chosen segment: at width 375 with three segments, index 1 gives 125 * 1.5
    // = 187.5. Only x is changed below, so the indicator keeps its height on the strip.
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
    // The container already draws the bar, so the page's own one is hidden.
    if (navView) navView->setHidden(true);
    // Must be filled before loadNewTableData, since requestPage builds each page's parameters from
    // it.
    dictionary = currentUser()->mustAskParameters();
    Options options;
    // Taking a consultation out of the favourites shows no spinner.
    options.deletingHUD = false;
    buildTable(listFrame(), std::move(options));
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    press->minimumPressDuration = 1.0;
    press->addTarget(guarded([this](ui::GestureRecognizer& recogniser) {
        // Only the start of the press counts; the recogniser goes on to report further states for
        // the same press, and each would raise another alert.
        if (recogniser.state() == ui::GestureState::Began) longPressAt(recogniser.locationInView(table.get()));
    }));
    table->addGestureRecognizer(press);
    loadNewTableData();
}

void QHUserConsultViewController::requestPage(int64_t page) {
    // The count the answer brings is not shown.
    track(HTTPManager::rww_myfavq(
        pageParameters(dictionary, page),
        [arrived = pageArrivedBlock()](bool accepted, const api::Message& message, const Json& data, int64_t) {
            arrived(accepted, message, data);
        },
        pageFailedBlock()));
}

// The q_id is what tells one record from another; a record that is no object, or has no q_id,
// yields null.
Json QHUserConsultViewController::recordIdentity(const Json& record) const {
    if (!record.is_object()) return nullptr;
    auto found = record.find("q_id");
    return found == record.end() ? Json() : *found;
}

void QHUserConsultViewController::longPressAt(const ui::Point& point) {
    const Json& shown = items();
    // An empty list may still show a row that stands for no record, so the press is checked
    // against the records and not just against the table's rows.
    if (shown.empty()) return;
    auto path = table->indexPathForRow(point);
    if (!path || path->row < 0 || size_t(path->row) >= shown.size()) return;
    selectedRecord = shown[size_t(path->row)];
    // The alert gets a weak delegate, so an open question does not keep this page alive.
    auto self = std::static_pointer_cast<QHUserConsultViewController>(shared_from_this());
    std::make_shared<ui::AlertView>("", "您确定取消收藏吗?", std::weak_ptr<ui::AlertViewDelegate>(self), "取消",
                                    std::vector<std::string>{"确定"})
        ->show();
}

void QHUserConsultViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
    if (index == alert.cancelButtonIndex() || !selectedRecord) return;
    // The pressed record, wherever a reload meanwhile put it.
    deleteItem(*selectedRecord, DeleteOrder::AfterAnswer, [this](const Json& record, DeleteReply reply) {
        // A copy, so that qid does not end up in the shared parameters and go out with later list
        // requests.
        Json parameters = dictionary;
        parameters["qid"] = strValue(record, "q_id", "");
        (void)HTTPManager::rww_favq(
            parameters,
            guarded([this, reply](bool) {
                reply(true);
                HdMsgBox::sharedInstance()->showHUDTextOnly("取消收藏成功", 1.0, view());
            }),
            guarded([this, reply](bool, const api::Message& message) {
                reply(false);
                showHttpRequestFailMessage(message);
            }));
    });
}

ui::TableViewCellPtr QHUserConsultViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHConsultViewCell>(tableView.dequeueReusableCell("QHConsultViewCell"));
    // Created under the same identifier that is asked for above, otherwise the cell could not be
    // found for reuse.
    if (!cell) cell = std::make_shared<QHConsultViewCell>(ui::TableViewCellStyle::Default, "QHConsultViewCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->updateData(record);
    return cell;
}

double QHUserConsultViewController::recordHeight(const Json& record) { return QHConsultViewCell::cellForHeight(record); }

void QHUserConsultViewController::didSelectRecord(const Json& record) {
    auto detail = ui::ScreenRegistry::shared().make("QHClientConsultDetailViewController");
    auto navigation = navigationController();
    if (!detail || !navigation) return;
    // Handed over before the push, so the detail has its id by the time it is shown.
    setScreenValue(detail, "qid", longValue(record, "q_id"));
    // A detail that takes a delegate can call refreshTable here, which reloads the list; one that
    // does not is still pushed.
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
    // Set before the first load, so it goes out with the request for every page.
    dictionary["uc_type"] = "4";
    // No row stands for an empty list here.
    Options options;
    options.emptyRow = false;
    buildTable(listFrame(), std::move(options));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    loadNewTableData();
}

void QHFavVoiceViewController::requestPage(int64_t page) {
    track(HTTPManager::collect_my(pageParameters(dictionary, page), pageArrivedBlock(), pageFailedBlock()));
}

void QHFavVoiceViewController::didSelectRecord(const Json& record) {
    // The lesson's ld_id is passed on under the key id_, which is the name given to the detail
    // screen.
    push(*this, "QHListenDetailViewController", Json{{"id_", longValue(record, "ld_id")}});
}
