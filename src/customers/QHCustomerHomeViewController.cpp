/*
 * Runs a customer's page: a table with a header row, two count rows and the talk records, plus a
 * bottom bar and an action list that slides open. userDict stays as it was handed in and supplies
 * the id that other data is matched against, while tempDict is the copy that is shown, updated and
 * passed on to other screens. Talks arrive page by page: paging asks loadTalkList() for a page,
 * and the reply is stored in paging before the table reloads. Changes made elsewhere come in as
 * notifications, which update the header or the policies in place, or reload the talks. The
 * initial record must be set before viewDidLoad(), which copies it.
 */
#include "customers/QHCustomerHomeViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/CustomerRecords.h"
#include "customers/RecordForm.h"
#include "customers/RecordPhotos.h"
#include "foundation/Dialing.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHLabelValueCell.h"
#include "platform/core/Text.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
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
constexpr double kBarHeight = 64;
constexpr double kBottomBar = 40;
constexpr double kAnimation = 0.35;
// Distance from the screen's right edge to the action list's right edge, the same whether the list
// is open or closed.
constexpr double kActionRight = 20;
// Both observed and posted by this page: a finished delete posts it, so the talks are also fetched
// again afterwards.
const char* const kTalkSaved = "NSNotification_TalkInfo_AddSuccess";

ui::Color grey(int value) { return UIColor::colorWithRedi(value, value, value); }
}  // namespace

// --- The header row

QHCustomerHeadCell::QHCustomerHeadCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "QHCustomerHeadCell") {
    const double width = ui::Screen::size().width;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    avatar = std::make_shared<ui::Button>(ui::Rect{15, 15, 60, 60});
    avatar->setCornerRadius(30);
    avatar->setClipsToBounds(true);
    // The button serves just as a round picture; with touches off, a tap on it selects the row
    // instead.
    avatar->setUserInteractionEnabled(false);
    avatar->setBackgroundColor(UIColor::colorWithRedi(160, 171, 186));
    contentView()->addSubview(avatar);
    const double textX = 15 + 60 + 15;
    // What is left after the text's start, a 10 gap, the 8 wide arrow and its 10 margin: on a 375
    // wide screen 375 - 90 - 28 = 257.
    const double textWidth = width - textX - 10 - 8 - 10;
    nameLabel = std::make_shared<ui::Label>(ui::Rect{textX, 15, textWidth, 30});
    nameLabel->setFont(UIFont::regular(15));
    contentView()->addSubview(nameLabel);
    talkLabel = std::make_shared<ui::Label>(ui::Rect{textX, 45, textWidth, 30});
    talkLabel->setFont(UIFont::regular(14));
    talkLabel->setTextColor(grey(153));
    contentView()->addSubview(talkLabel);
    auto arrow = std::make_shared<ui::ImageView>(render::Image::named("common_arrow_83"));
    arrow->setFrame({width - 10 - 8, (cellForHeight() - 13) / 2, 8, 13});
    contentView()->addSubview(arrow);
    auto line = std::make_shared<ui::View>(ui::Rect{10, cellForHeight() - 0.5, width - 20, 0.5});
    line->setBackgroundColor(grey(203));
    contentView()->addSubview(line);
}

// Joins name, space, mark and grade in that order. updateData() finds the mark by its position
// after the name and the space, so the order can't change on one side alone.
std::string QHCustomerHeadCell::nameLine(const Json& record) {
    std::string mark;
    switch (intValue(record, "is_signed")) {
        case 1: mark = customers::glyph(0xE615); break;
        case 2: mark = customers::glyph(0xE63A); break;
        default: break;
    }
    std::string grade;
    const int32_t type = intValue(record, "type_id");
    // A type_id of 2 gives 'A' + 2 - 1, that is " B类 "; values outside 1 to 4 add nothing.
    if (type >= 1 && type <= 4) grade = std::string(" ") + char('A' + type - 1) + "类 ";
    return customers::text(record, "name") + " " + mark + grade;
}

// Reads the first talk alone, so the order of the list decides which date counts as the latest. No
// talks, or a first talk without a date, shows "无".
std::string QHCustomerHeadCell::talkLine(const Json& talks) {
    const std::string date = talks.is_array() && !talks.empty() ? customers::text(talks[0], "can_time") : "";
    return "最近一次沟通:" + (notEmpty(date) ? date : std::string("无"));
}

// Both dict and talkArray have to be set before this runs, as the two text lines and the picture
// are rebuilt from them.
void QHCustomerHeadCell::updateData() {
    const auto placeholder = render::Image::named("common_default_person");
    const std::string url = customers::firstPhotoUrl(dict);
    if (url.empty()) avatar->setBackgroundImage(placeholder);
    else avatar->setBackgroundImageWithURL(url, placeholder);

    // The mark is drawn in the icon font, in its colour; the rest in the row's font.
    const std::string name = customers::text(dict, "name") + " ";
    const std::string line = nameLine(dict);
    ui::AttributedString text(line, ui::TextAttributes{.foregroundColor = grey(43)});
    const int32_t state = intValue(dict, "is_signed");
    // Without a mark, the position after the name holds the grade's space or lies past the end of
    // the text, so no range may be styled. For the name "Li" the mark sits at index 3. The range
    // counts UTF-16 units, of which the glyph takes one.
    if (state == 1 || state == 2)
        text.addAttributes(ui::TextAttributes{.font = UIFont::iconFont(16),
                                              .foregroundColor = state == 1 ? UIColor::orange() : UIColor::green()},
                           {core::utf16Length(name), 1});
    nameLabel->setAttributedText(text);
    talkLabel->setText(talkLine(talkArray));
}

// --- The page

std::shared_ptr<QHCustomerHomeViewController> QHCustomerHomeViewController::self() {
    return std::static_pointer_cast<QHCustomerHomeViewController>(shared_from_this());
}

// Other keys, and a userDict that is not an object, are ignored and leave the earlier value in
// place.
void QHCustomerHomeViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "userDict" && value.is_object()) userDict = value;
}

// Escape closes the action list by the same toggle as the bar button, so it must act just when the
// list is open; otherwise it would open it. False is returned for keys the page does not use.
void QHCustomerHomeViewController::loadView() {
    std::weak_ptr<QHCustomerHomeViewController> weak = self();
    loadViewHearingKeys([weak](const ui::KeyPress& press) {
        auto home = weak.lock();
        if (!home || press.key != ui::Key::Escape || press.control || !home->isOpenActionView) return false;
        home->navigationBarRightButtonPressed(nullptr);
        return true;
    });
}

void QHCustomerHomeViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    setTitleString("客户资料");
    setNavigationBarRightButtonTitle("添加");
    const auto screen = ui::Screen::size();

    // These parameters are kept for the life of the page; loadTalkList() changes the page number
    // and nothing else.
    dictionary = mustParameters();
    dictionary["action"] = "list";
    dictionary["address_book_id"] = longValue(userDict, "id");
    tempDict = userDict;
    baodan_list = arrayValue(userDict, "baodan_list");
    // refreshPolicyData() inserts into this list and the rows count it, so it has to be an array
    // from the start.
    if (!baodan_list.is_array()) baodan_list = Json::array();

    // Fills the space between the navigation bar and the bottom bar: on a 667 high screen 667 - 64
    // - 40 = 563.
    table = std::make_shared<ui::TableView>(ui::Rect{0, kBarHeight, screen.width, screen.height - kBarHeight - kBottomBar},
                                            ui::TableViewStyle::Plain);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    view()->addSubview(table);
    buildBottomBar();

    std::weak_ptr<QHCustomerHomeViewController> weak = self();
    // The header's and footer's own callbacks do nothing; pages are loaded through the block given
    // to paging.attach().
    table->setRefreshHeader(ui::RefreshHeader::animatedPicture([] {}));
    table->setRefreshFooter(ui::RefreshFooter::make([] {}));
    paging.attach(table, [weak](int64_t page) {
        if (auto home = weak.lock()) home->loadTalkList(page);
    });

    // The order is tied to didSelectActionAtIndex(), which picks the action by position, and the
    // list's open height is worked out from this array.
    actionArray = Json::array({{{"img", customers::glyph(0xE613)}, {"name", "沟通记录"}},
                               {{"img", customers::glyph(0xE611)}, {"name", "日程安排"}},
                               {{"img", customers::glyph(0xE60E)}, {"name", "发送贺卡"}}});
    // Starts closed, at the same empty rectangle that navigationBarRightButtonPressed() shrinks it
    // back to.
    actionView = QHActionView::make({screen.width - kActionRight, kBarHeight + 1, 0, 0}, actionArray);
    actionView->delegate = std::static_pointer_cast<QHActionViewDelegate>(self());
    view()->addSubview(actionView);

    auto press = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
        if (auto home = weak.lock()) home->longPressGestureRecognized(static_cast<ui::LongPressGestureRecognizer&>(recognizer));
    });
    press->minimumPressDuration = 1.0;
    table->addGestureRecognizer(press);

    // The blocks hold the page weakly, so being registered does not keep a closed page alive.
    auto& center = core::NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver("NSNotification_Customer_AddSuccess", [weak](const core::Notification& note) {
        if (auto home = weak.lock()) home->refreshHeadCell(note.object);
    }));
    observers_.push_back(center.addObserver("NSNotification_Policy_AddSuccess", [weak](const core::Notification& note) {
        if (auto home = weak.lock()) home->refreshPolicyData(note.object);
    }));
    // Unlike the two above, this does not merge the saved record but loads the talks anew.
    observers_.push_back(center.addObserver(kTalkSaved, [weak](const core::Notification&) {
        if (auto home = weak.lock()) home->loadNewTableData();
    }));
    // A page that is already gone counts as loaded, so nothing goes on waiting for it.
    ui::PendingContent::add(self(), [weak] {
        auto home = weak.lock();
        return !home || home->hasLoaded();
    });
    // Comes last because the load needs the parameters, the table and the attached paging set up
    // above.
    loadNewTableData();
}

void QHCustomerHomeViewController::buildBottomBar() {
    const auto screen = ui::Screen::size();
    auto bar = std::make_shared<ui::View>(ui::Rect{0, screen.height - kBottomBar, screen.width, kBottomBar});
    bar->setBackgroundColor(ui::Color::white());
    auto top = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 0.5});
    top->setBackgroundColor(grey(203));
    bar->addSubview(top);
    std::weak_ptr<QHCustomerHomeViewController> weak = self();
    const char* titles[] = {"联系客户", "沟通记录"};
    for (int i = 0; i < 2; ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{screen.width / 2 * i, 0.5, screen.width / 2, kBottomBar - 0.5});
        button->setTitle(titles[i]);
        button->setTitleColor(grey(43));
        button->titleLabel()->setFont(UIFont::regular(18));
        // i is captured by value, since the loop is long over when a button is tapped.
        button->addTarget([weak, i](ui::Control&) {
            auto home = weak.lock();
            if (!home) return;
            if (i == 0) home->contactBtnClick();
            else home->recordBtnClick();
        }, ui::TouchUpInside);
        bar->addSubview(button);
    }
    auto split = std::make_shared<ui::View>(ui::Rect{screen.width / 2, 5, 0.5, kBottomBar - 10});
    split->setBackgroundColor(grey(203));
    bar->addSubview(split);
    view()->addSubview(bar);
}

// --- Loading

void QHCustomerHomeViewController::loadNewTableData() { paging.refresh(); }
void QHCustomerHomeViewController::loadMoreTableData() { paging.loadMore(); }

// Asks for one page and hands the result to paging, which keeps the records. Both replies first
// check that the page still exists and that their load is still the current one.
void QHCustomerHomeViewController::loadTalkList(int64_t page) {
    dictionary["page"] = page;
    std::weak_ptr<QHCustomerHomeViewController> weak = self();
    // Taken before the request goes out. If a newer load starts in the meantime, the older reply
    // no longer matches and is dropped instead of mixing its records into the new list.
    const auto load = paging.generation();
    track(HTTPManager::address_book_record(
        dictionary,
        [weak, page, load](bool, const api::Message&, const Json& data) {
            auto home = weak.lock();
            if (!home || !home->paging.isCurrent(load)) return;
            home->loaded_ = true;
            Json records = Json::array();
            // A reply that is not an array is treated as an empty page.
            for (const auto& record : data.is_array() ? data : Json::array()) {
                Json folded = record.is_object() ? record : Json::object();
                // The fold state is set here for each loaded record, so talks start folded and a
                // refresh folds them again.
                folded["isOff"] = 1;
                records.push_back(std::move(folded));
            }
            // The records must be stored before the table reloads, because the reload asks for row
            // counts and heights from them.
            home->paging.finish(load, records);
            home->table->reloadData();
        },
        [weak, load](bool, const api::Message& message) {
            auto home = weak.lock();
            if (!home || !home->paging.isCurrent(load)) return;
            // A failed load also counts as loaded; otherwise whatever waits for the page's content
            // would wait on.
            home->loaded_ = true;
            home->paging.fail(load);
            home->showHttpRequestFailMessage(message);
        }));
}

// --- Following the other screens

void QHCustomerHomeViewController::refreshHeadCell(const Json& record) {
    // Only a saved record of this very customer replaces the page's.
    if (!record.is_object() || !record.contains("id") || longValue(record, "id") != longValue(userDict, "id")) return;
    // The policies are put back from the page's own list, so that a saved record can't replace
    // them with an older or absent one.
    tempDict = record;
    tempDict["baodan_list"] = baodan_list;
    (void)table->reloadSections({0}, ui::TableViewRowAnimation::None);
}

// Keeps the policy list in step with a policy saved on another screen. Policies of other customers
// and unknown actions change nothing and cause no reload.
void QHCustomerHomeViewController::refreshPolicyData(const Json& policy) {
    if (!policy.is_object() || longValue(policy, "address_book_id") != longValue(userDict, "id")) return;
    const std::string action = customers::text(policy, "action");
    auto same = [&policy](const Json& p) { return customers::sameRecord(p, policy); };
    if (action == "add") {
        // New policies go to the front of the list.
        baodan_list.insert(baodan_list.begin(), policy);
    } else if (action == "edit" || action == "del") {
        auto found = std::find_if(baodan_list.begin(), baodan_list.end(), same);
        // An edited or deleted policy that is not in the list leaves the page as it is.
        if (found == baodan_list.end()) return;
        if (action == "edit") *found = policy;
        else baodan_list.erase(found);
    } else {
        return;
    }
    // tempDict is what the policy screen is given, so it needs the new list as much as the count
    // row does.
    tempDict["baodan_list"] = baodan_list;
    (void)table->reloadSections({1}, ui::TableViewRowAnimation::None);
}

// --- The table

int64_t QHCustomerHomeViewController::numberOfRows(ui::TableView&, int64_t section) {
    // With no talks the last section still has one row, the prompt to create one. Row 0 of section
    // 2 is therefore not proof that a record exists, and code that indexes the talks has to check
    // for an empty list first.
    switch (section) {
        case 0: return 1;
        case 1: return 2;
        default: return dataArray().empty() ? 1 : int64_t(dataArray().size());
    }
}

// Must follow the same cases as cellForRow(). A talk's height depends on its fold state, so it is
// computed from the record on each call.
double QHCustomerHomeViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    switch (indexPath.section) {
        case 0: return QHCustomerHeadCell::cellForHeight();
        case 1: return QHLabelValueCell::cellForHeight();
        default:
            if (dataArray().empty()) return 200;
            return QHConnectListCell::cellForHeight(dataArray()[size_t(indexPath.row)]);
    }
}

ui::TableViewCellPtr QHCustomerHomeViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const double width = ui::Screen::size().width;
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<QHCustomerHeadCell>(tableView.dequeueReusableCell("QHCustomerHeadCell"));
        if (!cell) cell = std::make_shared<QHCustomerHeadCell>();
        cell->dict = tempDict;
        // The header shows the date of the latest talk, so it needs the talks as well as the
        // customer.
        cell->talkArray = dataArray();
        cell->updateData();
        return cell;
    }
    if (indexPath.section == 1) {
        // Built new each time rather than reused, so the changed frames and the arrow never carry
        // over to another row.
        auto cell = std::make_shared<QHLabelValueCell>();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        auto label = cell->txtLabel->frame();
        label.width = 200;
        cell->txtLabel->setFrame(label);
        cell->line->setFrame({15, QHLabelValueCell::cellForHeight() - 0.5, width - 30, 0.5});
        if (indexPath.row == 0) {
            cell->arrowImg->setHidden(false);
            cell->txtLabel->setText(baodan_list.empty() ? "暂无保单" : std::to_string(baodan_list.size()) + "个保单");
        } else {
            // No arrow here, because didSelectRow() opens nothing for this row.
            cell->arrowImg->setHidden(true);
            // Counts the talks loaded so far, so the number grows as further pages arrive.
            cell->txtLabel->setText(dataArray().empty() ? "暂无沟通记录" : std::to_string(dataArray().size()) + "个沟通记录");
        }
        return cell;
    }
    // Stands in for an empty list. The button opens the form, and so does a tap elsewhere on the
    // row, through didSelectRow().
    if (dataArray().empty()) {
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        auto add = std::make_shared<ui::Button>(ui::Rect{(width - 70) / 2, 20, 70, 70});
        add->setTitle(customers::glyph(0xE665));
        add->titleLabel()->setFont(UIFont::iconFont(60));
        add->setTitleColor(UIColor::green());
        std::weak_ptr<QHCustomerHomeViewController> weak = self();
        add->addTarget([weak](ui::Control&) { if (auto home = weak.lock()) home->addBtnClick(); }, ui::TouchUpInside);
        cell->contentView()->addSubview(add);
        auto hint = std::make_shared<ui::Label>(ui::Rect{0, 100, width, 40});
        hint->setTextAlignment(ui::TextAlignment::Center);
        hint->setFont(UIFont::regular(15));
        hint->setTextColor(grey(43));
        hint->setText("开始创建记录吧");
        cell->contentView()->addSubview(hint);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QHConnectListCell>(tableView.dequeueReusableCell(QHConnectListCell::kReuseIdentifier));
    if (!cell) cell = QHConnectListCell::make();
    cell->dict = dataArray()[size_t(indexPath.row)];
    // dict and delegate are set for reused rows as well, and before updateData(), which draws from
    // dict.
    cell->delegate = std::static_pointer_cast<QHConnectListCellDelegate>(self());
    cell->updateData();
    return cell;
}

void QHCustomerHomeViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    auto navigation = navigationController();
    if (indexPath.section == 0) {
        // tempDict rather than userDict is passed on, so that the next screen starts from the
        // latest saved values.
        QHHelper::pushScreenNamed("QHAddCustomerInfoViewController", navigation, {{"userDict", tempDict}});
    } else if (indexPath.section == 1) {
        if (indexPath.row == 0)
            QHHelper::pushScreenNamed("QHPolicyListViewController", navigation, {{"userDict", tempDict}});
    } else if (dataArray().empty()) {
        // This row is the prompt, so the form opens without a record.
        openTalkForm(std::nullopt);
    } else if (size_t(indexPath.row) < dataArray().size()) {
        openTalkForm(dataArray()[size_t(indexPath.row)]);
    }
}

// With a record the form also receives it under "dict"; without one it gets just the customer.
void QHCustomerHomeViewController::openTalkForm(const std::optional<Json>& record) {
    std::map<std::string, Json> values{{"userDict", tempDict}};
    if (record) values["dict"] = *record;
    QHHelper::pushScreenNamed("QHAddTalkInfoViewController", navigationController(), values);
}

// Called when a talk is folded or unfolded. The record is replaced in paging at the same index and
// its row reloaded, which makes the table ask for the new height. Nothing is sent to the server.
void QHCustomerHomeViewController::didChangeItemWithState(const Json& record) {
    const Json& records = paging.records();
    for (size_t i = 0; i < records.size(); ++i) {
        if (!customers::sameRecord(records[i], record)) continue;
        // The list can be read here but not written, so a replacement is a removal followed by an
        // insert at the same place. The return right after the reload ends the loop over the list
        // that was just changed.
        paging.removeRecord(i);
        paging.insertRecord(i, record);
        (void)table->reloadRows({ui::IndexPath{2, int64_t(i)}}, ui::TableViewRowAnimation::Fade);
        return;
    }
}

void QHCustomerHomeViewController::didSelectedImageAtIndex(int64_t index, const Json& images) {
    customers::showPhotoBrowser(*this, images, index, true);
}

// --- Delete

void QHCustomerHomeViewController::longPressGestureRecognized(ui::LongPressGestureRecognizer& press) {
    // A long press goes on reporting states as the finger moves and lifts; acting on the first
    // alone asks the question once. An empty list is excluded because its one row holds no record.
    if (press.state() != ui::GestureState::Began || dataArray().empty()) return;
    auto path = table->indexPathForRow(press.locationInView(table.get()));
    // A press outside the rows gives no path, and the header and count rows can't be deleted.
    if (!path || path->section != 2) return;
    confirmDelete(*path);
}

// Asks first, then deletes on the server, and removes the row only once the server has agreed.
void QHCustomerHomeViewController::confirmDelete(const ui::IndexPath& path) {
    // The negative test comes before the cast, which would turn -1 into a huge number.
    if (path.section != 2 || path.row < 0 || size_t(path.row) >= dataArray().size()) return;
    editIndexPath = path;
    // The record pressed goes with the question, whatever a reload does meanwhile.
    const Json record = dataArray()[size_t(path.row)];
    auto alert = std::make_shared<ui::AlertView>("是否删除该记录?", "", std::weak_ptr<ui::AlertViewDelegate>(),
                                                 std::string("取消"), std::vector<std::string>{"确定"});
    std::weak_ptr<QHCustomerHomeViewController> weak = self();
    alert->onClick = [weak, record](ui::AlertView& shown, int64_t index) {
        auto home = weak.lock();
        if (!home || index == shown.cancelButtonIndex()) return;
        Json parameters = mustParameters();
        // The same request as the list uses; the action tells them apart.
        parameters["action"] = "del";
        // The id as the server wrote it: "a1" read as a number would name record 0.
        parameters["id"] = idValue(record, "id");
        HdMsgBox::sharedInstance()->showHUDLoadingWithText("正在删除", home->view());
        (void)HTTPManager::address_book_record(
            parameters,
            [weak, record](bool, const api::Message&, const Json&) {
                // The page may have been closed while the request ran, so it is looked up again
                // and not carried over from the click.
                auto home = weak.lock();
                if (!home) return;
                HdMsgBox::sharedInstance()->hideAllHUDsInView(home->view());
                // The row goes by the record's identity (the record itself when it has none).
                const auto identity = [](const Json& r) { return PagedList::identityKey(idValue(r, "id")); };
                const Json id = identity(record);
                const Json& list = home->paging.records();
                // The list may have changed since the press, so the record is searched for instead
                // of using its old row. A talk pressed at row 2 may be at row 3 by now, or gone,
                // in which case nothing is removed.
                auto found = std::find_if(list.begin(), list.end(),
                                          [&](const Json& r) { return id.is_null() ? r == record : identity(r) == id; });
                if (found != list.end()) home->paging.removeRecord(size_t(found - list.begin()));
                // The whole table is reloaded because the header's date and the talk count depend
                // on the list too.
                home->table->reloadData();
                Json removed = record;
                // The action and the customer's id let those who hear the notification tell a
                // deletion from a save and whose talk it was.
                removed["action"] = "del";
                removed["address_book_id"] = longValue(home->userDict, "id");
                core::NotificationCenter::defaultCenter().post(kTalkSaved, removed);
            },
            [weak](bool, const api::Message& message) {
                if (auto home = weak.lock()) home->showHttpRequestFailMessage(message);
            });
    };
    alert->show();
}

// --- Buttons and the action bar

void QHCustomerHomeViewController::contactBtnClick() {
    // The alert appears when callNumber() reports that no call was made with the customer's first
    // number.
    if (callNumber(customers::firstNumber(tempDict))) return;
    showNoNumberAlert();
}

void QHCustomerHomeViewController::recordBtnClick() { openTalkForm(std::nullopt); }
void QHCustomerHomeViewController::addBtnClick() { openTalkForm(std::nullopt); }

// A toggle, called by the bar button, by Escape and after an action is chosen. The control is not
// used, which is why the other two pass null.
void QHCustomerHomeViewController::navigationBarRightButtonPressed(ui::Control*) {
    isOpenActionView = !isOpenActionView;
    const double width = ui::Screen::size().width;
    // Open, the list starts at width - 20 - kItemWidth, so its right edge stays at width - 20, the
    // corner it grows from and shrinks back into.
    const ui::Rect frame = isOpenActionView
                               ? ui::Rect{width - kActionRight - QHActionView::kItemWidth, kBarHeight + 1,
                                          QHActionView::kItemWidth, QHActionView::viewForHeight(actionArray)}
                               : ui::Rect{width - kActionRight, kBarHeight + 1, 0, 0};
    auto bar = actionView;
    // Raised above the table and the bottom bar, which would otherwise compete with it for the
    // same space.
    view()->bringSubviewToFront(bar);
    ui::animate(kAnimation, [bar, frame] { bar->setFrame(frame); });
}

// The index follows the order of actionArray. An index outside it opens nothing and just toggles
// the list.
void QHCustomerHomeViewController::didSelectActionAtIndex(int64_t index) {
    auto navigation = navigationController();
    if (index == 0) {
        openTalkForm(std::nullopt);
    } else if (index == 1) {
        QHHelper::pushScreenNamed("QHAddCalendarViewController", navigation, {{"userDict", tempDict}});
    } else if (index == 2) {
        // The greeting screen gets a small record of its own, with the id and the name under
        // "title", not the full customer.
        QHHelper::pushScreenNamed("QHGreetingViewController", navigation, {{"userDict", Json{{"id", longValue(tempDict, "id")}, {"title", customers::text(tempDict, "name")}}}});
    }
    // A choice is made while the list is open, so the toggle closes it and the page is found
    // closed on return.
    navigationBarRightButtonPressed(nullptr);
}
