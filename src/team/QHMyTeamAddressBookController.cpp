/*
 * Lets the user pick people from the device's address book and hands the chosen records to the
 * delegate. The book is read in the background; contactsRead then marks those the opener already
 * has, groups the rest with them into titled sections and shows either the rows or the empty view.
 * A record's state lives in its "static" value, which the rows draw, a tap flips and the import
 * button collects. Records are held twice, in dataArray and in sections, and replaceRecord keeps
 * the two alike.
 */
#include "team/QHMyTeamAddressBookController.h"

#include <nlohmann/json.hpp>

#include "foundation/Contacts.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "team/QHMyTeamAddressBookCell.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "tools/Extensions/UIColorAdditions.h"

// The opener's people must arrive before the book has been read, since contactsRead looks at them
// just once. Other keys and values that are not arrays are ignored.
void QHMyTeamAddressBookController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "memberArray" && value.is_array()) memberArray = value;
}

void QHMyTeamAddressBookController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("通讯录好友");
    const auto screen = ui::Screen::size();

    table = team::addTable(*this, true, 64, 50);
    team::styleSectionIndex(*table);

    // Takes the table's frame, so either of the two fills the same area when it is shown.
    emptyView = QHMyTeamEmptyListView::make(table->frame(), "您没有合适的通讯录成员~");
    view()->addSubview(emptyView);

    // Neither the rows nor the empty view show until the book is read.
    table->setHidden(true);
    emptyView->setHidden(true);

    addBtn = std::make_shared<ui::Button>(ui::Rect{0, screen.height - 50, screen.width, 50});
    addBtn->setBackgroundColor(UIColor::brandBlue());
    addBtn->setTitle("导   入");
    addBtn->titleLabel()->setFont(UIFont::regular(15));
    std::weak_ptr<QHMyTeamAddressBookController> weak =
        std::static_pointer_cast<QHMyTeamAddressBookController>(shared_from_this());
    addBtn->addTarget([weak](ui::Control&) {
        if (auto screen = weak.lock()) screen->addBtnClick();
    }, ui::TouchUpInside);
    view()->addSubview(addBtn);

    // A large book takes seconds to read: it is read on a worker under the loading spinner, and
    // the rows show when it lands.
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    // The page may be closed while the book is still being read; the weak hold then lets the
    // result drop.
    readPersonItems([weak](Json items, bool cut) {
        if (auto screen = weak.lock()) screen->contactsRead(std::move(items), cut);
    });
}

void QHMyTeamAddressBookController::contactsRead(Json items, bool cut) {
    loaded_ = true;
    // Clears the spinner first; done after the notice about a cut book, it would take that notice
    // away too.
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    // A book cut at what one book may hold says so over the rows it gave.
    if (cut) HdMsgBox::sharedInstance()->showHUDTextOnly(services::AddressBook::kCutWord, 3.0, view());
    dataArray = items.is_array() ? std::move(items) : Json::array();
    // Exactly one of the two is visible from here on, decided by the whole book and not by how
    // many people can still be chosen.
    table->setHidden(dataArray.empty());
    emptyView->setHidden(!dataArray.empty());
    // People the opener already has cannot be chosen again. The opener's numbers are gathered
    // once: a large address book against a large team stays linear.
    const auto present = team::numbersOf(memberArray);
    // The marks go in before the grouping, because the rows are drawn from sections and not from
    // dataArray. One shared number is enough: a contact with two numbers, one of them known to the
    // opener, gets 2.
    for (auto& contact : dataArray)
        if (team::sharesNumber(contact, present)) contact["static"] = 2;
    sortContacts();
    table->reloadData();
}

void QHMyTeamAddressBookController::sortContacts() { sections = team::Sections::group(dataArray); }

int64_t QHMyTeamAddressBookController::numberOfRows(ui::TableView&, int64_t section) {
    return int64_t(sections.section(size_t(section)).size());
}

ui::TableViewCellPtr QHMyTeamAddressBookController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<QHMyTeamAddressBookCell>(
        tableView.dequeueReusableCell(QHMyTeamAddressBookCell::kReuseIdentifier));
    if (!cell) cell = QHMyTeamAddressBookCell::make();
    const Json& list = sections.section(size_t(path.section));
    // The flag says these are address book records, which allows the row to load a picture from a
    // local file.
    if (path.row >= 0 && size_t(path.row) < list.size()) cell->updateData(list[size_t(path.row)], true);
    // The button carries no row position; selectBtnClick works it out at the time of the tap, so a
    // reused row acts for the person it shows now.
    team::wireRowButton(*cell->selectBtn, std::static_pointer_cast<QHMyTeamAddressBookController>(shared_from_this()),
                        &QHMyTeamAddressBookController::selectBtnClick);
    return cell;
}

ui::ViewPtr QHMyTeamAddressBookController::viewForHeader(ui::TableView&, int64_t section) {
    if (section < 0 || size_t(section) >= sections.count()) return nullptr;
    return team::sectionHeaderView(sections.titles[size_t(section)]);
}

// Expects a path already checked against sections, as selectBtnClick does, for nothing is tested
// here. The old value is copied before the slot is overwritten, since it is the key for finding
// the same person in dataArray. If two contacts are equal in every field, the first match is
// changed and the loop stops, so one tap never marks both.
void QHMyTeamAddressBookController::replaceRecord(const ui::IndexPath& path, const Json& record) {
    auto found = sections.records.find(sections.titles[size_t(path.section)]);
    Json& list = found->second;
    const Json old = list[size_t(path.row)];
    list[size_t(path.row)] = record;
    for (auto& contact : dataArray)
        if (contact == old) {
            contact = record;
            break;
        }
}

void QHMyTeamAddressBookController::selectBtnClick(ui::Control& sender) {
    auto cell = findTableViewCell(sender.shared_from_this());
    if (!cell) return;
    auto path = table->indexPathForCell(*cell);
    if (!path || size_t(path->section) >= sections.count()) return;
    const Json& list = sections.section(size_t(path->section));
    if (path->row < 0 || size_t(path->row) >= list.size()) return;
    // A copy, so the stored record stays as it was until replaceRecord has used it for the
    // comparison.
    Json record = list[size_t(path->row)];
    const int32_t mark = intValue(record, "static");
    if (mark == 2) return;
    // Flips the choice: 1 becomes 0, and 0 becomes 1. People already present were turned away just
    // above, so their 2 is never overwritten.
    record["static"] = mark == 1 ? 0 : 1;
    replaceRecord(*path, record);
    table->reloadData();
}

// Gathers the chosen in the order of the sections on screen, not in the order they were tapped.
// Those marked 2 are left out, and the records keep their "static" of 1 when passed on. With
// nobody chosen the page stays open.
void QHMyTeamAddressBookController::addBtnClick() {
    Json chosen = Json::array();
    for (size_t s = 0; s < sections.count(); ++s)
        for (const auto& record : sections.section(s))
            if (intValue(record, "static") == 1) chosen.push_back(record);
    if (chosen.empty()) {
        HdMsgBox::sharedInstance()->showHUDTextOnly("请至少选择一位联系人", 1.5, view());
        return;
    }
    // The receiver gets the records before the page closes; if it no longer exists, the page
    // closes all the same.
    if (auto receiver = delegate.lock()) receiver->myTeamAddressBookControllerrRefresh(chosen);
    if (auto navigation = navigationController()) navigation->popViewController(true);
}
