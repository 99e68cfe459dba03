#pragma once
// The team's plan, report and notice lists: a paged list loaded through the team call, whose
// rows open a day with a date header (a row whose date follows the row before it has none),
// fold their long texts open and shut, and say in their own words that nothing came.
#include <cstdint>
#include <string>

#include "foundation/PagedListScreen.h"
#include "platform/core/Json.h"

namespace ui {
class Control;
}

namespace team {
// What a row of the team's lists counts as until it comes on screen and is measured (a dated
// row with a few lines of text comes to about this).
constexpr double kListRowEstimate = 100;
}  // namespace team

class TeamListScreen : public PagedListScreen {
public:
    // The team call's parameters: the screen's copy of the shared set, with the list's
    // "action" and "page" written in before each page is asked.
    Json dictionary = Json::object();

    // The record of `row` as it shows, its fold mark ("stretchStatic") included.
    Json shownRecord(size_t row) const;
    // Turns the fold of the row holding `sender` and reloads that row.
    void stretchBtnClick(ui::Control& sender);

    // ui::TableViewDataSource
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView&, int64_t) override { return 0.01; }
    double heightForFooter(ui::TableView&, int64_t) override { return 0.01; }

protected:
    // Builds the table from `top` down to the screen's bottom, rows measured as they come on
    // screen (these lists run to many pages), and takes the screen's team parameters.
    void buildTeamTable(double top = 64, Options options = {});
    // Sends `parameters` as the team call of the page being loaded; its records (none when the
    // answer brought no list) go to the list, a first page's also to firstPageArrived.
    void sendPage(const Json& parameters);
    // Told the records of a first page once they are listed.
    virtual void firstPageArrived(const Json& records) {}

    // What the row shows when the list is empty.
    virtual std::string emptyText() const = 0;
    // Whether row `row` opens a day: by default when its "date" differs from the row before.
    virtual bool opensDay(size_t row) const;
    // The cell and height of a record as it shows, with or without its date header.
    virtual ui::TableViewCellPtr dayCell(ui::TableView& tableView, const Json& record, bool opensDay) = 0;
    virtual double dayHeight(const Json& record, bool opensDay) = 0;

    // PagedListScreen: a record taken alone opens its day.
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) final;
    double recordHeight(const Json& record) final;
};
