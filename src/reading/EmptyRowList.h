#pragma once
// What the reading lists with an empty row share: their records page by page in a table tied to
// a paged list, and one row saying there is nothing while there are no records.
#include <cstdint>
#include <memory>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

class EmptyRowList : public QHBaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    const Json& dataArray() const { return list_.records(); }
    const std::shared_ptr<ui::TableView>& table() const { return table_; }

    // ui::TableViewDataSource: the records' rows, or the one empty row.
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    // The row of a record and its height.
    virtual ui::TableViewCellPtr recordRow(ui::TableView& tableView, const Json& record) = 0;
    virtual double recordRowHeight(const Json& record) const = 0;
    // Asks for page `page`; the answer ends with the list's finish() or fail().
    virtual void loadListPage(int64_t page) = 0;

    // Makes the table at `frame` with this screen as its data source and delegate; the caller
    // styles and places it, then calls attachList().
    void makeTable(const ui::Rect& frame);
    // Makes it with the light grey separators running the full width, and adds it to the view.
    void makeSeparatedTable(const ui::Rect& frame);
    // Gives the table its pull-down header and load-more footer and ties the list to them.
    void attachList();

    PagedList list_;
    std::shared_ptr<ui::TableView> table_;
};
