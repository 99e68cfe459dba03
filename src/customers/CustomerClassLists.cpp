/*
 * Shows loaded customer records as a list of one class and as a name search, with the row and the
 * empty view that the class list uses. The class page copies the records it is opened with, then
 * follows two notifications: one replaces the whole list, the other updates or drops a single row.
 * Button taps travel from a row to the page through a weak delegate, while a long press opens a
 * menu whose successful request removes the row. The search page filters a shared record array
 * into its own results. In both pages the array must change before the table is told, because row
 * counts and cells are read from it.
 */
#include "customers/CustomerClassLists.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/RecordForm.h"
#include "foundation/Dialing.h"
#include "foundation/JsonData.h"
#include "foundation/QHNoDataCell.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "foundation/QHHelper.h"

namespace {
// Posted below by name alone after a menu request succeeds, and observed by the class page, where
// refreshData ignores a payload that is not an object with an id.
const char* const kAddSuccess = "NSNotification_Customer_AddSuccess";
ui::Color grey(int value) { return UIColor::colorWithRedi(value, value, value); }
}  // namespace

// --- The row

QHProspectListCell::QHProspectListCell() : QHCustomersCell(ui::TableViewCellStyle::Default, kProspectIdentifier) {
    // The frame widths are fixed here from the screen, so the two buttons keep their places
    // whatever record the row later shows.
    const double width = ui::Screen::size().width;
    setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    recordLabel = std::make_shared<ui::Label>(ui::Rect{60, 35, 10, 15});
    recordLabel->setFont(UIFont::regular(11));
    recordLabel->setTextColor(grey(153));
    contentView()->addSubview(recordLabel);
    auto button = [&](double x, char32_t glyph, const ui::Color& colour, bool call) {
        auto b = std::make_shared<ui::Button>(ui::Rect{x, 0, 60, 60});
        b->setBackgroundColor(ui::Color::clear());
        b->setTitle(customers::glyph(glyph));
        b->titleLabel()->setFont(UIFont::iconFont(16));
        b->setTitleColor(colour);
        // The cell holds the button and the button holds this closure, so a strong reference to
        // the cell would form a cycle. The record is read from dict at tap time, which lets a
        // reused row report the customer it shows now and not the one it was built for.
        b->addTarget([this, call](ui::Control&) {
            auto listener = delegate.lock();
            if (!listener) return;
            if (call) listener->shouldCallCustomer(dict);
            else listener->shouldEditTalkInfo(dict);
        }, ui::TouchUpInside);
        contentView()->addSubview(b);
        return b;
    };
    // On a 320-point screen the call button covers x 200 to 260 and the talk button 260 to 320,
    // with the split line at 260 between them.
    callButton = button(width - 120, 0xE62C, UIColor::green(), true);
    talkButton = button(width - 60, 0xE662, UIColor::orange(), false);
    auto split = std::make_shared<ui::View>(ui::Rect{width - 60, 10, 0.5, 40});
    split->setBackgroundColor(grey(203));
    contentView()->addSubview(split);
}

// A record without a talk time gets a fixed "no record" sentence, so the label under the name is
// not left blank.
std::string QHProspectListCell::recordText(const Json& record) {
    const std::string time = customers::text(record, "record_new_time");
    return notEmpty(time) ? "最近一次沟通记录:" + time : "暂无沟通记录";
}

// Lays the row out from left to right, each label starting from the end of the one before it. The
// base call comes first so that the frames and fonts set here are the ones that remain.
void QHProspectListCell::updateData() {
    QHCustomersCell::updateData();
    avatar->setFrame({10, 10, 40, 40});
    nameLabel->setFont(UIFont::regular(15));
    const double nameWidth = nameLabel->sizeThatFits({1000, 15}).width;
    nameLabel->setFrame({60, 10, nameWidth, 15});
    typeLabel->setFont(UIFont::iconFont(14));
    const bool marked = !typeLabel->text().empty();
    // An unmarked customer gives this label no width, but the gap of 5 stays. With a name 45 wide
    // the name ends at 105 and the mark starts at 110; the level label then starts at 125 when
    // marked and at 110 when not.
    typeLabel->setFrame({nameLabel->frame().maxX() + 5, 12, marked ? 15.0 : 0.0, 15});
    const double gradeWidth = levelLabel->sizeThatFits({1000, 15}).width;
    levelLabel->setFrame({typeLabel->frame().maxX(), 10, gradeWidth, 15});
    recordLabel->setText(recordText(dict));
    recordLabel->setFrame({60, 35, recordLabel->sizeThatFits({1000, 15}).width, 15});
    // The separator takes the last half point of the 60-point row height that the page returns.
    line->setFrame({10, 59.5, ui::Screen::size().width - 20, 0.5});
}

// --- The empty class

QHCustomerNoDataView::QHCustomerNoDataView(const ui::Rect& frame, int64_t type) : ui::ScrollView(frame) {
    setBackgroundColor(ui::Color::white());
    txtLabel = std::make_shared<ui::Label>(ui::Rect{0, 20, frame.width, 50});
    txtLabel->setFont(UIFont::regular(15));
    txtLabel->setTextColor(grey(153));
    txtLabel->setTextAlignment(ui::TextAlignment::Center);
    txtLabel->setNumberOfLines(0);
    // A type other than 0 or 1 leaves the message empty, just as the page then sets no title.
    txtLabel->setText(type == 0 ? "暂无准客户,长按客户列表快速添加" : type == 1 ? "暂无已签约客户,长按客户列表快速添加" : "");
    addSubview(txtLabel);
    auto picture = render::Image::named("common_mobile");
    // A picture that cannot be loaded counts as size zero, so the arithmetic below still holds and
    // the view shows the text alone.
    const ui::Size size = picture ? ui::Size{picture->size().width * 0.7, picture->size().height * 0.7} : ui::Size{0, 0};
    imgView = std::make_shared<ui::ImageView>(ui::Rect{(frame.width - size.width) / 2, 90, size.width, size.height});
    imgView->setImage(picture);
    addSubview(imgView);
    // The sum is the picture's top of 90 (20 above the text, 50 of text, 20 below it) plus its
    // scaled height, so the content ends at the picture's bottom edge. A picture 200 high is drawn
    // 140 high and gives 230.
    setContentSize({frame.width, 50 + 20 + size.height + 20});
}

// --- The page

std::shared_ptr<QHProspectListViewController> QHProspectListViewController::self() {
    // Needs the page to be owned by a shared_ptr already, so it cannot be used from a constructor.
    return std::static_pointer_cast<QHProspectListViewController>(shared_from_this());
}

// The values have to arrive before viewDidLoad, which picks the title and empty text from type and
// copies array once. A type that cannot be read as a number becomes 0, and an array value of
// another kind is ignored.
void QHProspectListViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "type") type = json_convert::toInt64(value).value_or(0);
    else if (key == "array" && value.is_array()) array = value;
}

// The page's type and the record's is_signed are offset by one: type 0 takes state 1 and type 1
// takes state 2. A record in another state, or a page of another type, matches nothing.
bool QHProspectListViewController::belongs(const Json& record) const {
    const int32_t state = intValue(record, "is_signed");
    return (type == 0 && state == 1) || (type == 1 && state == 2);
}

void QHProspectListViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    if (type == 0) setTitleString("准客户");
    else if (type == 1) setTitleString("已签约");
    const auto screen = ui::Screen::size();
    // The opening records are shown as they were passed; belongs is applied when updateDataArray
    // replaces them.
    dataArray = array;
    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    view()->addSubview(table);
    // Built after the table because it copies the table's frame, and before applyEmptyRule, which
    // uses both views.
    noDataView = std::make_shared<QHCustomerNoDataView>(table->frame(), type);
    view()->addSubview(noDataView);
    applyEmptyRule();

    // The page owns the table and the observers, and these keep the closures below. A weak pointer
    // avoids a cycle and turns a late callback into a no-op once the page is gone.
    std::weak_ptr<QHProspectListViewController> weak = self();
    auto press = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
        if (auto page = weak.lock()) page->longPressGestureRecognized(static_cast<ui::LongPressGestureRecognizer&>(recognizer));
    });
    press->minimumPressDuration = 1.0;
    table->addGestureRecognizer(press);

    auto& center = core::NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver(kAddSuccess, [weak](const core::Notification& note) {
        if (auto page = weak.lock()) page->refreshData(note.object);
    }));
    observers_.push_back(center.addObserver("NSNotification_NearCustomer_Refresh", [weak](const core::Notification& note) {
        if (auto page = weak.lock()) page->updateDataArray(note.object);
    }));
}

// Keeps exactly one of the two views visible. It has to follow each change that can empty or fill
// dataArray.
void QHProspectListViewController::applyEmptyRule() {
    noDataView->setHidden(!dataArray.empty());
    table->setHidden(dataArray.empty());
}

// Rebuilds the list from a full set of records, keeping those of this page's class in their given
// order. A payload that is not an array empties the page.
void QHProspectListViewController::updateDataArray(const Json& records) {
    dataArray = Json::array();
    for (const auto& record : records.is_array() ? records : Json::array())
        if (belongs(record)) dataArray.push_back(record);
    table->reloadData();
    applyEmptyRule();
}

// Applies one changed record to the first row with the same id; a record that has no row here is
// not added. With a row at is_signed 1, an incoming 1 replaces the record in place, while an
// incoming 2 means the customer has left this class and the row is deleted.
void QHProspectListViewController::refreshData(const Json& record) {
    if (!record.is_object() || !record.contains("id")) return;
    const int64_t id = longValue(record, "id");
    for (size_t i = 0; i < dataArray.size(); ++i) {
        if (longValue(dataArray[i], "id") != id) continue;
        if (intValue(dataArray[i], "is_signed") == intValue(record, "is_signed")) {
            dataArray[i] = record;
            (void)table->reloadRows({ui::IndexPath{0, int64_t(i)}}, ui::TableViewRowAnimation::Automatic);
        } else {
            // The record leaves the array before the row leaves the table, since numberOfRows
            // reads the array and the two counts must agree during the deletion.
            dataArray.erase(dataArray.begin() + int64_t(i));
            (void)table->deleteRows({ui::IndexPath{0, int64_t(i)}}, ui::TableViewRowAnimation::Automatic);
            applyEmptyRule();
        }
        return;
    }
}

// Looks the row up by id and not by a remembered index, because rows may have moved while the
// request was running. An id that is no longer listed leaves the array as it is.
void QHProspectListViewController::removeRecord(int64_t id) {
    for (size_t i = 0; i < dataArray.size(); ++i) {
        if (longValue(dataArray[i], "id") != id) continue;
        dataArray.erase(dataArray.begin() + int64_t(i));
        (void)table->deleteRows({ui::IndexPath{0, int64_t(i)}}, ui::TableViewRowAnimation::Fade);
        break;
    }
    applyEmptyRule();
}

ui::TableViewCellPtr QHProspectListViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHProspectListCell>(tableView.dequeueReusableCell(QHProspectListCell::kProspectIdentifier));
    if (!cell) cell = std::make_shared<QHProspectListCell>();
    // A row past the end gets an empty object, so updateData still replaces what a reused cell
    // showed before.
    cell->dict = size_t(indexPath.row) < dataArray.size() ? dataArray[size_t(indexPath.row)] : Json::object();
    cell->delegate = std::static_pointer_cast<QHProspectListCellDelegate>(self());
    cell->updateData();
    return cell;
}

void QHProspectListViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (size_t(indexPath.row) >= dataArray.size()) return;
    QHHelper::pushScreenNamed("QHCustomerHomeViewController", navigationController(), {{"userDict", dataArray[size_t(indexPath.row)]}});
}

// The alert depends on the result of callNumber: true ends the method, false reports that there is
// no number to call.
void QHProspectListViewController::shouldCallCustomer(const Json& record) {
    if (callNumber(customers::firstNumber(record))) return;
    showNoNumberAlert();
}

void QHProspectListViewController::shouldEditTalkInfo(const Json& record) {
    QHHelper::pushScreenNamed("QHAddTalkInfoViewController", navigationController(), {{"userDict", record}});
}

// One press passes through several states, and acting on Began alone opens a single menu for it.
// The point is taken in the table's own coordinates to find the row, and a press outside the rows
// yields no path.
void QHProspectListViewController::longPressGestureRecognized(ui::LongPressGestureRecognizer& press) {
    if (press.state() != ui::GestureState::Began) return;
    auto path = table->indexPathForRow(press.locationInView(table.get()));
    if (path) showMenuForRow(*path);
}

void QHProspectListViewController::showMenuForRow(const ui::IndexPath& path) {
    if (path.row < 0 || size_t(path.row) >= dataArray.size()) return;
    editIndexPath = path;
    // A copy, so the menu and its request stay with the pressed customer even if the list changes
    // while the alert is open.
    const Json record = dataArray[size_t(path.row)];
    auto alert = std::make_shared<ui::AlertView>("设置客户类型", "", std::weak_ptr<ui::AlertViewDelegate>(),
                                                 std::string("取消"), customers::markMenuButtons(record));
    std::weak_ptr<QHProspectListViewController> weak = self();
    alert->onClick = [weak, record](ui::AlertView& shown, int64_t index) {
        if (index == shown.cancelButtonIndex()) return;
        // The index goes on exactly as the alert reports it, so the order of markMenuButtons and
        // the cases of markMenuRequest have to match. A choice that gives no parameters sends
        // nothing.
        auto parameters = customers::markMenuRequest(record, index);
        if (!parameters) return;
        (void)HTTPManager::address_bookv5(
            *parameters,
            [weak, record](bool, const api::Message&, const Json&) {
                auto page = weak.lock();
                if (!page) return;
                core::NotificationCenter::defaultCenter().post(kAddSuccess);
                // Any successful choice takes the row off this page, whether it changed the class
                // or deleted the customer.
                page->removeRecord(longValue(record, "id"));
            },
            [weak](bool, const api::Message& message) {
                if (auto page = weak.lock()) page->showHttpRequestFailMessage(message);
            });
    };
    alert->show();
}

// --- The search

void QHSearchCustomerViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "keyWord") keyWord = json_convert::toText(value).value_or("");
    else if (key == "dataArray" && value.is_array()) dataArray = std::make_shared<Json>(value);
}

// Shares the caller's array without copying it, so later changes there are seen by the next
// search. Null is ignored because getSearchResultBy dereferences the pointer unchecked.
void QHSearchCustomerViewController::setLiveCustomerRecords(std::shared_ptr<const Json> records) {
    if (records) dataArray = std::move(records);
}

// Matches the keyword as an exact, case-sensitive part of the name: "ab" finds "cabin" but not
// "Abby". A record without a name appears only when the keyword is blank. The results are copies
// in the original order.
Json QHSearchCustomerViewController::filter(const Json& records, const std::string& keyword) {
    Json results = Json::array();
    const bool all = !notEmpty(keyword);
    for (const auto& record : records.is_array() ? records : Json::array()) {
        if (all) {
            results.push_back(record);
            continue;
        }
        auto name = strValue(record, "name");
        if (name && name->find(keyword) != std::string::npos) results.push_back(record);
    }
    return results;
}

void QHSearchCustomerViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("我的客户");
    view()->setBackgroundColor(ui::Color::white());
    const auto screen = ui::Screen::size();
    auto bar = std::make_shared<ui::View>(ui::Rect{0, 64, screen.width, 50});
    bar->setBackgroundColor(ui::Color::white());
    view()->addSubview(bar);
    // At a width of 320 the box runs from 10 to 250, where the search button begins. The field
    // inside is 220 wide, which leaves 10 on both sides.
    auto box = std::make_shared<ui::View>(ui::Rect{10, 7.5, screen.width - 80, 35});
    box->setBorderWidth(0.5);
    box->setBorderColor(grey(203));
    box->setCornerRadius(8);
    bar->addSubview(box);
    editTF = std::make_shared<ui::TextField>(ui::Rect{10, 0, screen.width - 100, 35});
    editTF->setBackgroundColor(ui::Color::clear());
    editTF->returnKeyType = ui::ReturnKeyType::Done;
    editTF->setFont(UIFont::regular(14));
    editTF->setText(keyWord);
    auto self = std::static_pointer_cast<QHSearchCustomerViewController>(shared_from_this());
    editTF->delegate = std::static_pointer_cast<ui::TextFieldDelegate>(self);
    box->addSubview(editTF);
    std::weak_ptr<QHSearchCustomerViewController> weak = self;
    auto search = std::make_shared<ui::Button>(ui::Rect{screen.width - 70, 7.5, 70, 35});
    search->setBackgroundColor(UIColor::brandBlue());
    search->setTitle("搜索");
    search->setTitleColor(ui::Color::white());
    search->setCornerRadius(8);
    search->addTarget([weak](ui::Control&) { if (auto page = weak.lock()) page->searchBtnClick(); }, ui::TouchUpInside);
    bar->addSubview(search);
    auto line = std::make_shared<ui::View>(ui::Rect{0, 49.5, screen.width, 0.5});
    line->setBackgroundColor(grey(203));
    bar->addSubview(line);

    // Starts at 114, below the 64 points at the top and the 50-point search bar.
    table = std::make_shared<ui::TableView>(ui::Rect{0, 114, screen.width, screen.height - 114}, ui::TableViewStyle::Plain);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setTableFooterView(std::make_shared<ui::View>());
    view()->addSubview(table);

    // Only this page's own field filters.
    observer_ = core::NotificationCenter::defaultCenter().addObserver(
        ui::kTextFieldTextDidChangeNotification, [weak](const core::Notification& note) {
            auto page = weak.lock();
            if (page && ui::isNotificationFrom(note.object, page->editTF.get())) page->getSearchResultBy(page->editTF->text());
        });
    // Runs last because it reloads the table, which must exist by then. It also shows the full
    // list when the page opens without a keyword.
    getSearchResultBy(keyWord);
}

void QHSearchCustomerViewController::getSearchResultBy(const std::string& keyword) {
    resultArray = filter(*dataArray, keyword);
    table->reloadData();
}

// A blank field brings a notice and leaves the results alone, unlike clearing the field by typing,
// which lists all records through the observer.
void QHSearchCustomerViewController::searchBtnClick() {
    if (!notEmpty(editTF->text())) {
        customers::showNotice("请输入搜索内容");
        return;
    }
    getSearchResultBy(editTF->text());
}

// Closes the keyboard without searching, as the results already follow the typing.
bool QHSearchCustomerViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

// An empty result still counts as one row, which carries the "no results" cell. The height, cell
// and selection methods repeat the same emptiness test and must change together with this one.
int64_t QHSearchCustomerViewController::numberOfRows(ui::TableView&, int64_t) {
    return resultArray.empty() ? 1 : int64_t(resultArray.size());
}

double QHSearchCustomerViewController::heightForRow(ui::TableView& tableView, const ui::IndexPath&) {
    return resultArray.empty() ? QHNoDataCell::cellForHeight(tableView.frame()) : QHCustomersCell::cellForHeight();
}

ui::TableViewCellPtr QHSearchCustomerViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (resultArray.empty()) {
        auto cell = QHNoDataCell::dequeue(tableView);
        cell->txtLabel->setText("暂无搜索结果");
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QHCustomersCell>(tableView.dequeueReusableCell(QHCustomersCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QHCustomersCell>();
    cell->dict = resultArray[size_t(indexPath.row)];
    cell->updateData();
    return cell;
}

void QHSearchCustomerViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    // The placeholder can be tapped too, and its row 0 has no record behind it.
    if (resultArray.empty() || size_t(indexPath.row) >= resultArray.size()) return;
    QHHelper::pushScreenNamed("QHCustomerHomeViewController", navigationController(), {{"userDict", resultArray[size_t(indexPath.row)]}});
}
