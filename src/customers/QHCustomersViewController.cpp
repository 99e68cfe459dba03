/*
 * Fetches the customer records from the server, keeps them in one shared array and shows them
 * through an index of positions sorted by letter. A load runs from loadCustomerList to
 * showRecords, which refills the array, rebuilds the index with sortContacts and only then reloads
 * the table, because the table callbacks reach a record through letter, row and position. A menu
 * answer goes to the server first; its success changes the array and the table in place, and a
 * delete also starts a new load. Code that moves records in the array must bring the index up to
 * date before the table reads it again.
 */
#include "customers/QHCustomersViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/CustomerRecords.h"
#include "customers/QHCustomersCell.h"
#include "customers/RecordForm.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHHelper.h"
#include "foundation/QHNoDataCell.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// Two rows of 50: the search box (7.5 + 35 + 7.5) and the count buttons below it.
constexpr double kHeaderHeight = 100;
// The tab's page bar above the list and its strip below it.
constexpr double kPageBarHeight = 64;
constexpr double kBottomStrip = 49;
constexpr double kLongPressSeconds = 1.0;
constexpr char32_t kProspectGlyph = 0xE615;
constexpr char32_t kSignedGlyph = 0xE63A;

// The first three names are observed here and cause a reload; the last two are posted by this
// list, after a load and after a delete.
const char* const kAddSuccess = "NSNotification_Customer_AddSuccess";
const char* const kPolicyAddSuccess = "NSNotification_Policy_AddSuccess";
const char* const kTalkAddSuccess = "NSNotification_TalkInfo_AddSuccess";
const char* const kNearRefresh = "NSNotification_NearCustomer_Refresh";
const char* const kCareUpdate = "NSNotification_RemindCare_ShouldUpdate";

ui::Color grey203() { return UIColor::colorWithRedi(203, 203, 203); }

int64_t idOf(const Json& record) { return longValue(record, "id"); }

// The records of `records` with that "is_signed", in server order.
Json recordsSigned(const Json& records, int32_t state) {
    // The matching records are copied into a new array, so a later reload of the book does not
    // change what the opened list was given.
    Json out = Json::array();
    for (const auto& record : records)
        if (intValue(record, "is_signed") == state) out.push_back(record);
    return out;
}

// A count button: the mark glyph over the count text.
std::shared_ptr<ui::Button> countButton(const ui::Rect& frame, char32_t mark, const ui::Color& markColour,
                                        std::shared_ptr<ui::Label>& countLabel) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setBackgroundColor(ui::Color::clear());
    auto glyph = std::make_shared<ui::Label>(ui::Rect{0, 5, frame.width, 20});
    glyph->setFont(UIFont::iconFont(18));
    glyph->setTextColor(markColour);
    glyph->setTextAlignment(ui::TextAlignment::Center);
    glyph->setText(customers::glyph(mark));
    // The labels lie on top of the button, so they must let touches through or a tap on the text
    // would not reach it.
    glyph->setUserInteractionEnabled(false);
    button->addSubview(glyph);
    // Handed back through the reference: the caller's field then points to this label, and
    // refreshTopView writes the count into it.
    countLabel = std::make_shared<ui::Label>(ui::Rect{0, 25, frame.width, 20});
    countLabel->setFont(UIFont::regular(14));
    countLabel->setTextColor(UIColor::colorWithRedi(43, 43, 43));
    countLabel->setTextAlignment(ui::TextAlignment::Center);
    countLabel->setUserInteractionEnabled(false);
    button->addSubview(countLabel);
    return button;
}

}  // namespace

std::shared_ptr<QHCustomersViewController> QHCustomersViewController::self() {
    // Needs a controller already owned by a shared_ptr, so it can't be used from the constructor;
    // shared_from_this would throw there.
    return std::static_pointer_cast<QHCustomersViewController>(shared_from_this());
}

std::string QHCustomersViewController::sectionLetter(const Json& record) {
    const char initial = pinyinInitialOfName(record);
    // sortContacts makes the same choice inline, so a change to the rule must be made in both
    // places or a record's letter would differ from its section.
    if (initial >= 'A' && initial <= 'Z') return std::string(1, initial);
    return "#";
}

// --- Building

void QHCustomersViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    navView->setHidden(true);
    const auto screen = ui::Screen::size();
    view()->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));

    // The common parameters are fetched once and kept; loadCustomerList changes only the page in
    // them before each request.
    dictionary = mustParameters();
    dictionary["action"] = "list";
    page = 1;

    buildHeader();

    // The list fills what the tab's bars and the header leave: on a screen 667 high that is 667 -
    // 64 - 49 - 100 = 454.
    table = std::make_shared<ui::TableView>(
        ui::Rect{0, kHeaderHeight, screen.width, screen.height - kPageBarHeight - kBottomStrip - kHeaderHeight},
        ui::TableViewStyle::Plain);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setSectionIndexColor(UIColor::colorWithRed(0.6, 0.6, 0.6));
    table->setSectionIndexBackgroundColor(ui::Color::clear());
    table->setRowHeight(QHCustomersCell::cellForHeight());
    view()->addSubview(table);

    // The callbacks below are held by views and observers that this controller itself owns. A
    // strong pointer in them would form a cycle and keep the screen alive for good.
    std::weak_ptr<QHCustomersViewController> weak = self();
    table->setRefreshHeader(ui::RefreshHeader::animatedPicture([weak] {
        if (auto list = weak.lock()) list->loadNewTableData();
    }));
    auto press = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
        if (auto list = weak.lock()) list->longPressGestureRecognized(static_cast<ui::LongPressGestureRecognizer&>(recognizer));
    });
    press->minimumPressDuration = kLongPressSeconds;
    table->addGestureRecognizer(press);

    auto& center = core::NotificationCenter::defaultCenter();
    // A customer, policy or talk record added elsewhere can change the book, so each of these
    // reloads it from page 1.
    for (const char* name : {kAddSuccess, kPolicyAddSuccess, kTalkAddSuccess}) {
        observers_.push_back(center.addObserver(name, [weak](const core::Notification&) {
            if (auto list = weak.lock()) list->loadNewTableData();
        }));
    }

    // The condition holds once the first answer is in, a failed one included, and no picture is
    // still loading. A list that is gone counts as finished, so it holds nothing up.
    ui::PendingContent::add(self(), [weak] {
        auto list = weak.lock();
        return !list || (list->hasLoaded() && net::ImageLoader::shared().loadsInFlight() == 0);
    });

    // Shows both counts as 0 until the answer comes. It needs the labels made by buildHeader, so
    // it can't move above that call.
    refreshTopView();
    loadCustomerList();
}

void QHCustomersViewController::buildHeader() {
    const double width = ui::Screen::size().width;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, kHeaderHeight});
    header->setBackgroundColor(ui::Color::white());
    view()->addSubview(header);

    // The search box leaves room at its right for the button.
    auto box = std::make_shared<ui::View>(ui::Rect{10, 7.5, width - 90, 35});
    box->setCornerRadius(8);
    box->setBorderWidth(0.5);
    box->setBorderColor(grey203());
    header->addSubview(box);
    // The field is inset by 10 at both sides of the box. At a width of 375 the box is 285 wide,
    // the field 265, and the button starts at x 300.
    editTF = std::make_shared<ui::TextField>(ui::Rect{10, 0, width - 110, 35});
    editTF->setFont(UIFont::regular(14));
    editTF->returnKeyType = ui::ReturnKeyType::Done;
    editTF->delegate = std::static_pointer_cast<ui::TextFieldDelegate>(self());
    box->addSubview(editTF);

    std::weak_ptr<QHCustomersViewController> weak = self();
    auto search = std::make_shared<ui::Button>(ui::Rect{width - 75, 7.5, 70, 35});
    search->setBackgroundColor(UIColor::brandBlue());
    search->setTitle("搜索");
    search->setTitleColor(ui::Color::white());
    search->titleLabel()->setFont(UIFont::regular(15));
    search->setCornerRadius(8);
    search->addTarget([weak](ui::Control&) { if (auto list = weak.lock()) list->searchBtnClick(); }, ui::TouchUpInside);
    header->addSubview(search);

    // Passing the label field here is what creates it; refreshTopView would dereference a null
    // pointer if it ran before this.
    auto prospect = countButton({0, 50, width / 2, 50}, kProspectGlyph, UIColor::orange(), prospectLabel2);
    prospect->addTarget([weak](ui::Control&) { if (auto list = weak.lock()) list->prospectBtnClick(); }, ui::TouchUpInside);
    header->addSubview(prospect);
    auto sign = countButton({width / 2, 50, width / 2, 50}, kSignedGlyph, UIColor::green(), signLabel12);
    sign->addTarget([weak](ui::Control&) { if (auto list = weak.lock()) list->signBtnClick(); }, ui::TouchUpInside);
    header->addSubview(sign);

    auto split = std::make_shared<ui::View>(ui::Rect{width / 2, 55, 0.5, 40});
    split->setBackgroundColor(grey203());
    header->addSubview(split);
    auto bottom = std::make_shared<ui::View>(ui::Rect{0, kHeaderHeight - 0.5, width, 0.5});
    bottom->setBackgroundColor(grey203());
    header->addSubview(bottom);
}

// --- Loading

void QHCustomersViewController::loadNewTableData() {
    // Page 1 makes showRecords replace the book; with a higher page the same records would be
    // appended a second time.
    page = 1;
    loadCustomerList();
}

void QHCustomersViewController::loadCustomerList() {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    dictionary["page"] = page;
    // Each request takes the next number and its answer is applied only while that number is the
    // latest. If a pull to refresh sends request 2 while request 1 is open, the answer to 1 is
    // dropped even when it arrives last. The counter is raised before sending, so an answer can't
    // be compared with an old value.
    const uint64_t generation = ++loadGeneration_;
    std::weak_ptr<QHCustomersViewController> weak = self();
    track(HTTPManager::address_bookv5(
        dictionary,
        [weak, generation](bool, const api::Message&, Json data) {
            auto list = weak.lock();
            if (!list || generation != list->loadGeneration_) return;
            list->showRecords(std::move(data));
        },
        [weak, generation](bool, const api::Message& message) {
            auto list = weak.lock();
            if (!list || generation != list->loadGeneration_) return;
            // A failure counts as loaded too, which ends the wait registered in viewDidLoad. The
            // records already shown stay as they are.
            list->loaded_ = true;
            if (auto& header = list->table->refreshHeader()) header->endRefreshing();
            list->showHttpRequestFailMessage(message);
        }));
}

void QHCustomersViewController::showRecords(Json data) {
    loaded_ = true;
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    // The shared array is refilled through this reference, not exchanged for a new one, because
    // the search screen may hold the same pointer.
    Json& records = *dataArray;
    // An answer that is not an array, such as null, counts as an empty list: it clears the book on
    // page 1 and adds nothing on a later page.
    if (!data.is_array()) data = Json::array();
    if (page == 1) {
        records = std::move(data);
    } else {
        for (auto& record : data) records.push_back(std::move(record));
    }
    // Must run between the refill and the reload: until then the index still holds positions of
    // the old records, and rows would show the wrong customer or none.
    sortContacts();
    table->reloadData();
    if (auto& header = table->refreshHeader()) header->endRefreshing();
    if (auto listener = delegate.lock()) listener->didGetCustomersInfo(records);
    core::NotificationCenter::defaultCenter().post(kNearRefresh, records);
    refreshTopView();
}

void QHCustomersViewController::sortContacts() {
    // The index is rebuilt from nothing, so it is also cleared when the book turns out empty.
    sectionIndexArray.clear();
    dataDictonary.clear();
    const Json& records = *dataArray;
    if (!records.is_array()) return;
    // Each name's initial is read once; ordering by it is the order pinyinInitialNameCompare
    // gives, and records with the same initial keep the server's order.
    std::vector<std::pair<unsigned char, size_t>> order;
    order.reserve(records.size());
    // The cast to unsigned puts bytes above 127 after the letters, whatever the sign of char on
    // the platform.
    for (size_t i = 0; i < records.size(); ++i)
        order.emplace_back(static_cast<unsigned char>(pinyinInitialOfName(records[i])), i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [initial, index] : order) {
        // Initials outside A to Z share one "#" section, which stands where the first of them was
        // sorted. Looking the letter up before adding it keeps it from being listed twice.
        const std::string letter = initial >= 'A' && initial <= 'Z' ? std::string(1, char(initial)) : "#";
        auto found = dataDictonary.find(letter);
        if (found == dataDictonary.end()) {
            sectionIndexArray.push_back(letter);
            found = dataDictonary.emplace(letter, std::vector<size_t>()).first;
        }
        // Records with the initials B, A, B are visited as 1, 0, 2, which gives the sections A:
        // [1] and B: [0, 2].
        found->second.push_back(index);
    }
}

void QHCustomersViewController::refreshTopView() {
    // Counted afresh from the whole book, so it can be called after a load, a mark or a delete
    // alike. Records with another "is_signed" value are in neither count.
    prospectCount = 0;
    signCount = 0;
    for (const auto& record : *dataArray) {
        const int32_t state = intValue(record, "is_signed");
        if (state == 1) ++prospectCount;
        else if (state == 2) ++signCount;
    }
    prospectLabel2->setText("准客户(" + std::to_string(prospectCount) + ")");
    signLabel12->setText("已签约(" + std::to_string(signCount) + ")");
}

// --- The header's buttons

void QHCustomersViewController::searchBtnClick() {
    const std::string keyWord = editTF->text();
    // Checked before the keyboard is closed, so after the notice the agent can go on typing.
    if (!notEmpty(keyWord)) {
        customers::showNotice("请输入搜索的内容");
        return;
    }
    view()->endEditing(true);
    auto screen = ui::ScreenRegistry::shared().make("QHSearchCustomerViewController");
    if (!screen) return;
    setScreenValue(screen, "keyWord", keyWord);
    setScreenValue(screen, "dataArray", *dataArray);
    // A screen that takes live records also gets the shared pointer, so it can read the book as
    // later loads refill it.
    if (auto taker = std::dynamic_pointer_cast<QHLiveCustomerRecordsTaker>(screen))
        taker->setLiveCustomerRecords(dataArray);
    customers::pushScreen(screen, navigationController());
}

void QHCustomersViewController::prospectBtnClick() {
    // Type 0 goes with the records whose "is_signed" is 1, and type 1 below with those at 2; the
    // two numbers must not be mixed up.
    QHHelper::pushScreenNamed("QHProspectListViewController", navigationController(),
                              {{"array", recordsSigned(*dataArray, 1)}, {"type", 0}});
}

void QHCustomersViewController::signBtnClick() {
    QHHelper::pushScreenNamed("QHProspectListViewController", navigationController(),
                              {{"type", 1}, {"array", recordsSigned(*dataArray, 2)}});
}

bool QHCustomersViewController::textFieldShouldReturn(ui::TextField& field) {
    // Return only puts the keyboard away; the search is started by its button.
    field.resignFirstResponder();
    return true;
}

// --- The long-press menu

void QHCustomersViewController::longPressGestureRecognized(ui::LongPressGestureRecognizer& press) {
    // One press reports several states, so acting on the first alone opens a single menu. An empty
    // book still has its "no data" row, which stands for no record.
    if (press.state() != ui::GestureState::Began || dataArray->empty()) return;
    auto path = table->indexPathForRow(press.locationInView(table.get()));
    if (!path) return;
    showMenuForRow(*path);
}

void QHCustomersViewController::showMenuForRow(const ui::IndexPath& path) {
    const Json record = recordAt(path);
    if (record.is_null()) return;
    editIndexPath = path;
    // No delegate is given because the answer comes through onClick, set below before the alert is
    // shown.
    auto alert = std::make_shared<ui::AlertView>("设置客户类型", "", std::weak_ptr<ui::AlertViewDelegate>(),
                                                 std::string("取消"), customers::markMenuButtons(record));
    // The answer acts on the record pressed, even when a reload moved the rows meanwhile.
    std::weak_ptr<QHCustomersViewController> weak = self();
    alert->onClick = [weak, record](ui::AlertView& shown, int64_t index) {
        if (index == shown.cancelButtonIndex()) return;
        if (auto list = weak.lock()) list->menuAnswered(record, index);
    };
    alert->show();
}

void QHCustomersViewController::menuAnswered(const Json& record, int64_t index) {
    // An answer that yields no request ends here, and nothing is sent or changed.
    auto parameters = customers::markMenuRequest(record, index);
    if (!parameters) return;
    std::weak_ptr<QHCustomersViewController> weak = self();
    auto failed = [weak](bool, const api::Message& message) {
        if (auto list = weak.lock()) list->showHttpRequestFailMessage(message);
    };
    // The delete needs its own handler: it removes the record that was pressed, while a mark is
    // applied from the record the server sends back.
    if (index == 3) {
        (void)HTTPManager::address_bookv5(
            *parameters,
            [weak, record](bool, const api::Message&, const Json&) {
                if (auto list = weak.lock()) list->applyDelete(record);
            },
            failed);
        return;
    }
    (void)HTTPManager::address_bookv5(
        *parameters,
        [weak](bool, const api::Message&, const Json& data) {
            if (auto list = weak.lock()) list->applyMark(data);
        },
        failed);
}

std::optional<ui::IndexPath> QHCustomersViewController::pathOfRecord(int64_t id) const {
    const Json& records = *dataArray;
    // Searches by id through the index, since the row may have moved since the menu opened. The
    // bounds check skips positions that lie beyond the current book.
    for (size_t section = 0; section < sectionIndexArray.size(); ++section) {
        auto found = dataDictonary.find(sectionIndexArray[section]);
        if (found == dataDictonary.end()) continue;
        for (size_t row = 0; row < found->second.size(); ++row) {
            const size_t index = found->second[row];
            if (index < records.size() && idOf(records[index]) == id) return ui::IndexPath{int64_t(section), int64_t(row)};
        }
    }
    return std::nullopt;
}

void QHCustomersViewController::applyMark(const Json& answer) {
    // Without an id the answer can't be matched to a record, so it is ignored and the list stays
    // unchanged.
    if (!answer.is_object() || !answer.contains("id")) return;
    const int64_t id = idOf(answer);
    Json& records = *dataArray;
    auto found = std::find_if(records.begin(), records.end(), [id](const Json& r) { return idOf(r) == id; });
    if (found == records.end()) return;
    if (!found->is_object()) *found = Json::object();
    // Merges the answer into the record: {"id": 7, "is_signed": 2} changes the mark and leaves the
    // name and the other fields alone. The sections are not rebuilt, so the row stays under its
    // letter until the next load.
    found->update(answer);
    if (auto path = pathOfRecord(id)) (void)table->reloadRows({*path}, ui::TableViewRowAnimation::Fade);
    refreshTopView();
}

void QHCustomersViewController::applyDelete(const Json& record) {
    const int64_t id = idOf(record);
    Json& records = *dataArray;
    // Looked up before the erase, while the index still matches the rows on screen; afterwards the
    // record could no longer be found.
    auto path = pathOfRecord(id);
    auto found = std::find_if(records.begin(), records.end(), [id](const Json& r) { return idOf(r) == id; });
    if (found != records.end()) {
        const size_t removed = size_t(found - records.begin());
        records.erase(found);
        // The sections point into the book: later positions move up by one.
        for (auto& [letter, rows] : dataDictonary) {
            // Removing comes before lowering. With rows [1, 2] and position 1 removed this leaves
            // [1]; lowering first would give [1, 1] and lose both. A letter left without rows
            // stays in sectionIndexArray, so the number of sections does not change under the row
            // deletion below.
            rows.erase(std::remove(rows.begin(), rows.end(), removed), rows.end());
            for (auto& index : rows)
                if (index > removed) --index;
        }
    }
    // Deleting the last record swaps its row for the "no data" row, so the row count stays at 1
    // and a row deletion would not fit. That case, and a record with no row, rebuild everything.
    if (path && !records.empty()) {
        (void)table->deleteRows({*path}, ui::TableViewRowAnimation::Fade);
    } else {
        sortContacts();
        table->reloadData();
    }
    if (auto listener = delegate.lock()) listener->didGetCustomersInfo(records);
    refreshTopView();
    // The row is gone at once; this load then replaces the local edit with the server's own list.
    loadNewTableData();
    core::NotificationCenter::defaultCenter().post(kCareUpdate);
}

// --- The table

Json QHCustomersViewController::recordAt(const ui::IndexPath& path) const {
    // Paths outside the index give null, which the callers test for. The record is returned by
    // value, so it remains valid when a reload refills the book.
    if (dataArray->empty() || path.section < 0 || size_t(path.section) >= sectionIndexArray.size()) return nullptr;
    auto found = dataDictonary.find(sectionIndexArray[size_t(path.section)]);
    if (found == dataDictonary.end() || path.row < 0 || size_t(path.row) >= found->second.size()) return nullptr;
    const size_t index = found->second[size_t(path.row)];
    return index < dataArray->size() ? (*dataArray)[index] : Json();
}

int64_t QHCustomersViewController::numberOfSections(ui::TableView&) {
    // The empty book is shown as one section with one row. The row count, cell, height and
    // selection methods test the same condition and must agree with this one.
    return dataArray->empty() ? 1 : int64_t(sectionIndexArray.size());
}

int64_t QHCustomersViewController::numberOfRows(ui::TableView&, int64_t section) {
    if (dataArray->empty()) return 1;
    if (section < 0 || size_t(section) >= sectionIndexArray.size()) return 0;
    auto found = dataDictonary.find(sectionIndexArray[size_t(section)]);
    return found == dataDictonary.end() ? 0 : int64_t(found->second.size());
}

ui::TableViewCellPtr QHCustomersViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (dataArray->empty()) {
        // This row is not backed by a record, so it can't be selected and didSelectRow stops
        // before looking one up.
        auto cell = QHNoDataCell::dequeue(tableView);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->txtLabel->setText("您尚未添加客户信息");
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QHCustomersCell>(tableView.dequeueReusableCell(QHCustomersCell::kReuseIdentifier));
    // The cast gives null both when there is no cell to reuse and when the cell is of another
    // class; a new one is made in either case.
    if (!cell) cell = std::make_shared<QHCustomersCell>();
    cell->dict = recordAt(indexPath);
    cell->updateData();
    return cell;
}

std::vector<std::string> QHCustomersViewController::sectionIndexTitles(ui::TableView&) {
    // The titles are the section letters themselves, so title n belongs to section n. The empty
    // book gets no index.
    return dataArray->empty() ? std::vector<std::string>{} : sectionIndexArray;
}

double QHCustomersViewController::heightForRow(ui::TableView& tableView, const ui::IndexPath&) {
    if (dataArray->empty()) return QHNoDataCell::cellForHeight(tableView.frame());
    return QHCustomersCell::cellForHeight();
}

void QHCustomersViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Done before the checks, so the highlight also goes away when no customer screen opens.
    tableView.deselectRow(indexPath, true);
    if (dataArray->empty()) return;
    const Json record = recordAt(indexPath);
    if (record.is_null()) return;
    QHHelper::pushScreenNamed("QHCustomerHomeViewController", navigationController(), {{"userDict", record}});
}
