/*
 * Requests a member list with get_members, keeps the entries whose status is 1 or more, and shows
 * them in indexed sections. reloadMember fills dataArray, sortContacts groups it into sections,
 * and the table reloads last, so the data source methods read a list and a grouping that match. An
 * empty dataArray switches the table to a single placeholder row.
 */
#include "team/QHMyTeamCheckController.h"

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHNoDataCell.h"
#include "platform/ui/Button.h"
#include "team/QHMyTeamManageMemberController.h"

void QHMyTeamCheckController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("我所在的团队");
    dictionary = mustParameters();
    table = team::addTable(*this, true);
    table->setSectionIndexColor(team::grey(153));
    table->setSectionIndexBackgroundColor(ui::Color::clear());
    // Comes last because the answer reloads the table, which must exist by then.
    reloadMember();
}

void QHMyTeamCheckController::reloadMember() {
    dictionary["action"] = "get_members";
    dictionary["is_own"] = 0;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    // The answer callback holds the screen weakly and does nothing once it is gone.
    std::weak_ptr<QHMyTeamCheckController> weak = std::static_pointer_cast<QHMyTeamCheckController>(shared_from_this());
    team::load(std::static_pointer_cast<QHBaseViewController>(shared_from_this()), dictionary,
               [weak](const Json& members, const Json&) {
                   auto screen = weak.lock();
                   if (!screen) return;
                   // Without a list the members stay as they were.
                   if (members.is_array()) {
                       // Starts from an empty list, so a repeated load replaces the members
                       // instead of appending them a second time.
                       screen->dataArray = Json::array();
                       for (const auto& member : members)
                           if (intValue(member, "status") >= 1) screen->dataArray.push_back(member);
                   }
                   screen->sortContacts();
                   screen->table->reloadData();
               });
}

int64_t QHMyTeamCheckController::numberOfRows(ui::TableView&, int64_t section) {
    return dataArray.empty() ? 1 : int64_t(sections.section(size_t(section)).size());
}

double QHMyTeamCheckController::heightForRow(ui::TableView& tableView, const ui::IndexPath&) {
    return dataArray.empty() ? QHNoDataCell::cellForHeight(tableView.frame()) : QHMyTeamMemberCell::cellForHeight();
}

ui::ViewPtr QHMyTeamCheckController::viewForHeader(ui::TableView&, int64_t section) {
    // With no members the table still has one section but sections has no title for it, so the
    // index is checked before titles is read.
    if (dataArray.empty() || section < 0 || size_t(section) >= sections.count()) return nullptr;
    return team::sectionHeaderView(sections.titles[size_t(section)]);
}

ui::TableViewCellPtr QHMyTeamCheckController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    if (dataArray.empty()) return team::noDataCell(tableView, "您尚未加入任何一个团队哦~");
    auto cell = QHMyTeamMemberCell::forRow(tableView, sections, path);
    cell->remindBtn->setHidden(true);
    return cell;
}
