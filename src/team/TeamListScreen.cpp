/*
 * Connects the paged list to the team call and to the row hooks of its subclasses. A subclass
 * calls buildTeamTable first, then its page requests go through sendPage, whose answer is passed
 * to the list with the generation it was asked under. Cells and heights both start from
 * shownRecord and opensDay, so a row is measured as it is drawn.
 */
#include "team/TeamListScreen.h"

#include <nlohmann/json.hpp>

#include "foundation/QHNoDataCell.h"
#include "platform/ui/Screen.h"
#include "team/QHMyTeamJobPlanController.h"
#include "team/TeamSupport.h"

void TeamListScreen::buildTeamTable(double top, Options options) {
    dictionary = mustParameters();
    const auto screen = ui::Screen::size();
    // Replaces whatever estimate the caller put in `options`.
    options.estimatedRowHeight = team::kListRowEstimate;
    buildTable({0, top, screen.width, screen.height - top}, options);
}

void TeamListScreen::sendPage(const Json& parameters) {
    // Taken before the call goes out, so a late answer can be told from that of a newer load.
    const auto load = list().generation();
    auto weak = std::weak_ptr<TeamListScreen>(std::static_pointer_cast<TeamListScreen>(shared_from_this()));
    team::load(
        std::static_pointer_cast<QHBaseViewController>(shared_from_this()), parameters,
        [weak, load](const Json& records, const Json&) {
            auto screen = weak.lock();
            if (!screen) return;
            // Read before pageArrived, so nothing that call does to the page number can change the
            // result.
            const bool first = screen->list().page() == 1;
            screen->pageArrived(load, records);
            if (first) screen->firstPageArrived(records);
        },
        // The team call shows the message itself.
        [weak, load] {
            if (auto screen = weak.lock()) screen->pageFailed(load, false, std::nullopt);
        },
        [weak, load] {
            auto screen = weak.lock();
            return screen && screen->list().isCurrent(load);
        });
}

Json TeamListScreen::shownRecord(size_t row) const { return itemAt(int64_t(row)); }

void TeamListScreen::stretchBtnClick(ui::Control& sender) {
    auto row = team::rowOf(*table, sender);
    // Also stops a sender in the empty list's row, where there is no record to turn.
    if (!row || *row >= rows().size()) return;
    // The fold mark lives in the record itself; a first page brings records without one.
    replaceItem(int64_t(*row), team::toggledStretch(itemAt(int64_t(*row))), ui::TableViewRowAnimation::Automatic);
}

bool TeamListScreen::opensDay(size_t row) const { return team::showsDateHeader(rows(), row); }

ui::TableViewCellPtr TeamListScreen::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Comes before shownRecord, as the row shown for an empty list has no record behind it.
    if (rows().empty()) return team::noDataCell(tableView, emptyText());
    const auto row = size_t(indexPath.row);
    return dayCell(tableView, shownRecord(row), opensDay(row));
}

double TeamListScreen::heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (rows().empty()) return QHNoDataCell::cellForHeight(tableView.frame());
    const auto row = size_t(indexPath.row);
    return dayHeight(shownRecord(row), opensDay(row));
}

ui::TableViewCellPtr TeamListScreen::recordCell(ui::TableView& tableView, const Json& record) {
    return dayCell(tableView, record, true);
}

double TeamListScreen::recordHeight(const Json& record) { return dayHeight(record, true); }
