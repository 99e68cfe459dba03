/*
 * Builds each lesson row and its height from the same two records, its own and the one above, so
 * cell and height agree on whether the day is shown. A lesson shown alone gets a null record as
 * its neighbour.
 */
#include "media/LessonListScreen.h"

#include <nlohmann/json.hpp>

#include "media/QHListenListCell.h"

ui::TableViewCellPtr LessonListScreen::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Row 0 asks for item -1, so itemAt must accept an index before the list.
    return QHListenListCell::dequeue(tableView, itemAt(indexPath.row), itemAt(indexPath.row - 1));
}

double LessonListScreen::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return QHListenListCell::cellForHeightWithItem(itemAt(indexPath.row), itemAt(indexPath.row - 1));
}

ui::TableViewCellPtr LessonListScreen::recordCell(ui::TableView& tableView, const Json& record) {
    return QHListenListCell::dequeue(tableView, record, Json());
}

double LessonListScreen::recordHeight(const Json& record) { return QHListenListCell::cellForHeightWithItem(record, Json()); }
