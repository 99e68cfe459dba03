#include "customers/QHRemindCareViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/CustomerRecords.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/core/Text.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "foundation/QHHelper.h"

namespace {
constexpr double kPageBarHeight = 64;
constexpr double kTitleHeight = 30;
constexpr double kRowHeight = 60;

int64_t dayOf(const Json& record) { return longValue(record, "day"); }
ui::Color dark() { return UIColor::colorWithHexString("353535"); }
}  // namespace

// --- The empty view

QHCareEmptyView::QHCareEmptyView(Passkey, const ui::Rect& frame) : ui::ScrollView(frame) {}

std::shared_ptr<QHCareEmptyView> QHCareEmptyView::make(const ui::Rect& frame) {
    auto view = std::make_shared<QHCareEmptyView>(Passkey{}, frame);
    const auto screen = ui::Screen::size();
    auto picture = std::make_shared<ui::ImageView>(render::Image::named("common_empty_data_default"));
    picture->setFrame({(screen.width - 100) / 2, 120 - 50, 100, 100});
    view->addSubview(picture);
    view->noteLabel = std::make_shared<ui::Label>(ui::Rect{10, picture->frame().maxY() + 20, screen.width - 20, 20});
    view->noteLabel->setFont(UIFont::regular(15));
    view->noteLabel->setTextColor(UIColor::colorWithHexString("999999"));
    view->noteLabel->setTextAlignment(ui::TextAlignment::Center);
    view->noteLabel->setText("暂无需要特别关注的客户事项");
    view->addSubview(view->noteLabel);
    auto button = std::make_shared<ui::Button>(ui::Rect{(screen.width - 200) / 2, screen.height / 2 + 20 - 25, 200, 50});
    button->setBackgroundColor(UIColor::brandBlue());
    button->setTitle("送温暖给客户");
    button->setTitleColor(ui::Color::white());
    button->setCornerRadius(8);
    std::weak_ptr<QHCareEmptyView> weak = view;
    button->addTarget([weak](ui::Control&) { if (auto empty = weak.lock()) empty->careButtonClick(); }, ui::TouchUpInside);
    view->addSubview(button);
    return view;
}

void QHCareEmptyView::careButtonClick() {
    if (auto listener = qhDelegate.lock()) listener->eventTrigger();
}

// --- The row

QHRemindCareCell::QHRemindCareCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    const double width = ui::Screen::size().width;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    line = std::make_shared<ui::View>();
    line->setBackgroundColor(UIColor::colorWithHexString("CBCBCB"));
    contentView()->addSubview(line);
    titleLbl = std::make_shared<ui::Label>(ui::Rect{0, 0, width, kTitleHeight});
    titleLbl->setFont(UIFont::regular(16));
    titleLbl->setTextColor(dark());
    contentView()->addSubview(titleLbl);
    titleTop_ = std::make_shared<ui::View>(ui::Rect{0, 0, width, 0.5});
    titleBottom_ = std::make_shared<ui::View>(ui::Rect{0, kTitleHeight - 0.5, width, 0.5});
    for (const auto& edge : {titleTop_, titleBottom_}) {
        edge->setBackgroundColor(UIColor::colorWithHexString("999999"));
        titleLbl->addSubview(edge);
    }
    avatarImg = std::make_shared<ui::ImageView>(ui::Rect{10, 10, 40, 40});
    avatarImg->setCornerRadius(20);
    avatarImg->setClipsToBounds(true);
    contentView()->addSubview(avatarImg);
    nameLabel = std::make_shared<ui::Label>();
    nameLabel->setFont(UIFont::regular(15));
    nameLabel->setTextColor(dark());
    contentView()->addSubview(nameLabel);
    dateLabel = std::make_shared<ui::Label>();
    contentView()->addSubview(dateLabel);
    remindLabel = std::make_shared<ui::Label>();
    remindLabel->setTextAlignment(ui::TextAlignment::Right);
    contentView()->addSubview(remindLabel);
}

int64_t QHRemindCareCell::dayRange(int64_t day) {
    if (day < 4) return 3;
    if (day <= 7) return 7;
    return 30;
}

// A row opens a band when it is the first or its band differs from the row above; rows past
// 30 days stay in the band of 30 without a title of their own.
bool QHRemindCareCell::isShowTitleLabel(const Json& record, const Json& prev) {
    if (prev.is_null()) return true;
    return dayRange(dayOf(record)) != dayRange(dayOf(prev));
}

double QHRemindCareCell::cellForHeight(const Json& record, const Json& prev) {
    return isShowTitleLabel(record, prev) ? kTitleHeight + kRowHeight : kRowHeight;
}

std::string QHRemindCareCell::changeTypeWithNumber(int64_t kind) {
    switch (kind) {
        case 1: return customers::glyph(0xE64C);
        case 2: return customers::glyph(0xE64E);
        case 3: return customers::glyph(0xE666);
        default: return customers::glyph(0xE613);
    }
}

ui::Color QHRemindCareCell::colorWithNumber(int64_t kind) {
    switch (kind) {
        case 1: return UIColor::green();
        case 2: return UIColor::blue();
        case 3: return UIColor::orange();
        default: return UIColor::colorWithHexString("#D7787C");
    }
}

std::string QHRemindCareCell::badgeText(const Json& record) {
    return (dayOf(record) > 0 ? customers::text(record, "day") : std::string("今")) + "天";
}

void QHRemindCareCell::updateData() {
    const double width = ui::Screen::size().width;
    const bool titled = isShowTitleLabel(currentDict, prevDict);
    const double top = titled ? kTitleHeight : 0;
    titleLbl->setHidden(!titled);
    titleLbl->setText("  " + std::to_string(dayRange(dayOf(currentDict))) + "天内");

    avatarImg->setFrame({10, top + 10, 40, 40});
    const auto placeholder = render::Image::named("common_default_person");
    const std::string image = customers::text(currentDict, "image");
    if (image.empty()) avatarImg->setImage(placeholder);
    else avatarImg->setImageWithURL(image, placeholder);

    const std::string badge = badgeText(currentDict);
    ui::AttributedString badgeText(badge, ui::TextAttributes{.font = UIFont::regular(18), .foregroundColor = UIColor::orange()});
    const size_t badgeLength = core::utf16Length(badge);
    badgeText.addAttributes(ui::TextAttributes{.font = UIFont::regular(12)}, {badgeLength - 1, 1});
    remindLabel->setAttributedText(badgeText);
    const double badgeWidth = remindLabel->sizeThatFits({width, 40}).width;
    remindLabel->setFrame({width - 10 - badgeWidth, top + 10, badgeWidth, 40});

    const double textWidth = width - 30 - 40 - badgeWidth;
    const auto schedule = dictionaryValue(currentDict, "schedule");
    nameLabel->setFrame({60, top + 10, textWidth, 20});
    nameLabel->setText(schedule.is_object() ? customers::text(schedule, "name") : customers::text(currentDict, "title"));

    const int64_t kind = longValue(currentDict, "type_id");
    const std::string glyph = changeTypeWithNumber(kind);
    ui::AttributedString date(glyph + "  " + customers::text(currentDict, "time"),
                              ui::TextAttributes{.font = UIFont::iconFont(12), .foregroundColor = dark()});
    date.addAttributes(ui::TextAttributes{.foregroundColor = colorWithNumber(kind)}, {0, core::utf16Length(glyph)});
    dateLabel->setAttributedText(date);
    dateLabel->setFrame({60, top + 33, textWidth, 17});

    const double height = cellForHeight(currentDict, prevDict);
    line->setFrame({10, height - 0.5, width - 20, 0.5});
}

// --- The page

Json QHRemindCareViewController::sortedByDay(const Json& records) {
    Json sorted = records.is_array() ? records : Json::array();
    std::stable_sort(sorted.begin(), sorted.end(), [](const Json& a, const Json& b) { return dayOf(a) < dayOf(b); });
    return sorted;
}

void QHRemindCareViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    navView->setHidden(true);
    const auto screen = ui::Screen::size();
    dataArray = Json::array();
    dict = mustParameters();

    table = std::make_shared<ui::TableView>(ui::Rect{0, 0, screen.width, screen.height - kPageBarHeight - 44},
                                            ui::TableViewStyle::Plain);
    auto self = std::static_pointer_cast<QHRemindCareViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    footerHint = std::make_shared<ui::Label>(ui::Rect{0, 0, screen.width, 30});
    footerHint->setFont(UIFont::regular(15));
    footerHint->setTextColor(UIColor::colorWithHexString("CBCBCB"));
    footerHint->setTextAlignment(ui::TextAlignment::Center);
    footerHint->setText("下拉刷新页面");
    footerHint->setHidden(true);
    table->setTableFooterView(footerHint);
    view()->addSubview(table);

    std::weak_ptr<QHRemindCareViewController> weak = self;
    table->setRefreshHeader(ui::RefreshHeader::animatedPicture([weak] {
        if (auto page = weak.lock()) page->loadNewTableData();
    }));
    empty = QHCareEmptyView::make(table->frame());
    empty->setBackgroundColor(ui::Color::white());
    empty->qhDelegate = std::static_pointer_cast<QHCareEmptyViewDelegate>(self);
    empty->setHidden(true);
    empty->setRefreshHeader(ui::RefreshHeader::animatedPicture([weak] {
        if (auto page = weak.lock()) page->loadNewTableData();
    }));
    view()->addSubview(empty);

    ui::PendingContent::add(self, [weak] {
        auto page = weak.lock();
        return !page || (page->hasLoaded() && net::ImageLoader::shared().loadsInFlight() == 0);
    });
    loadRemindCareList();
    observer_ = core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_RemindCare_ShouldUpdate", [weak](const core::Notification&) {
            if (auto page = weak.lock()) page->loadRemindCareList();
        });
}

void QHRemindCareViewController::loadRemindCareList() {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHRemindCareViewController> weak = std::static_pointer_cast<QHRemindCareViewController>(shared_from_this());
    auto endRefreshing = [](QHRemindCareViewController& page) {
        if (auto& header = page.table->refreshHeader()) header->endRefreshing();
        if (auto& header = page.empty->refreshHeader()) header->endRefreshing();
    };
    track(HTTPManager::address_book_news(
        dict,
        [weak, endRefreshing](bool, const api::Message&, const Json& data) {
            auto page = weak.lock();
            if (!page) return;
            page->loaded_ = true;
            page->footerHint->setHidden(true);
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            // Anything but a list is no item.
            page->dataArray = sortedByDay(data);
            page->empty->setHidden(!page->dataArray.empty());
            page->table->reloadData();
            endRefreshing(*page);
        },
        [weak, endRefreshing](bool, const api::Message& message) {
            auto page = weak.lock();
            if (!page) return;
            page->loaded_ = true;
            if (page->dataArray.empty()) page->footerHint->setHidden(false);
            endRefreshing(*page);
            page->showHttpRequestFailMessage(message);
        }));
}

Json QHRemindCareViewController::previous(size_t row) const {
    return row == 0 || row > dataArray.size() ? Json() : dataArray[row - 1];
}

double QHRemindCareViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    const size_t row = size_t(indexPath.row);
    if (row >= dataArray.size()) return kRowHeight;
    return QHRemindCareCell::cellForHeight(dataArray[row], previous(row));
}

ui::TableViewCellPtr QHRemindCareViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHRemindCareCell>(tableView.dequeueReusableCell(QHRemindCareCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QHRemindCareCell>();
    const size_t row = size_t(indexPath.row);
    cell->prevDict = previous(row);
    cell->currentDict = row < dataArray.size() ? dataArray[row] : Json::object();
    cell->updateData();
    return cell;
}

void QHRemindCareViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (size_t(indexPath.row) >= dataArray.size()) return;
    const Json& record = dataArray[size_t(indexPath.row)];
    auto navigation = navigationController();
    switch (longValue(record, "type_id")) {
        case 1:
            QHHelper::pushScreenNamed("QHGreetingViewController", navigation, {{"userDict", record}, {"type_id", 1}});
            break;
        case 2:
            QHHelper::pushScreenNamed("QHGreetingViewController", navigation, {{"type_id", 2}});
            break;
        case 3: {
            const Json schedule = dictionaryValue(record, "schedule");
            QHHelper::pushScreenNamed("QHAddCalendarViewController", navigation, {{"userDict", Json{{"id", longValue(schedule, "address_book_id")},
                                                          {"name", customers::text(schedule, "name")}}},
                                        {"dict", schedule.is_object() ? schedule : Json::object()}});
            break;
        }
        default:
            QHHelper::pushScreenNamed("QHSendRemindViewController", navigation, {{"id_", longValue(record, "id")}});
            break;
    }
}

void QHRemindCareViewController::eventTrigger() {
    QHHelper::pushScreenNamed("QHGreetingViewController", navigationController());
}
