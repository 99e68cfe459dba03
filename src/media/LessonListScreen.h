#pragma once
// A list of lessons whose rows show the day only where it differs from the row above: a row and
// its height read the row before.
#include "reading/RecordListScreen.h"

class LessonListScreen : public RecordListScreen {
public:
    // ui::TableViewDataSource / ui::TableViewDelegate
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    // A lesson on its own, under its day.
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
};
