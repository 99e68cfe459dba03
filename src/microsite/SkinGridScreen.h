#pragma once
// What the skin store and My skins share: a grid of skins three to a row, loaded page by page
// (6 a page) from "getthemelist" with their "from", pull-down and load-more, and a tap on a
// column opening that skin's preview.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

class QHSkinStoreCell;

class SkinGridScreen : public QHBaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr int64_t kPageSize = 6;

    std::shared_ptr<ui::TableView> table;
    PagedList list{PagedList::Options{kPageSize, true, false}};
    // The skins loaded so far, in the server's order: the paged list's records (re-marked in
    // place after an apply, through markRecords).
    const Json& dataArray() const { return list.records(); }

    void loadNewTableData();
    void loadMoreTableData();
    // Opens the preview of a record; nothing without one.
    void pushSkinPreViewWithData(const Json& record);
    // The record of a row's column, or null.
    Json recordAt(int64_t row, int column) const;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    // "theme" or "mytheme".
    virtual std::string from() const = 0;
    virtual std::shared_ptr<QHSkinStoreCell> makeCell() = 0;
    virtual std::string cellIdentifier() const = 0;
    virtual double rowHeight() const = 0;
    // Connects a filled row's controls; the base connects the column views.
    virtual void connectRow(QHSkinStoreCell& cell, int64_t row);
    // Lays the table out from `top` down and loads page 1.
    void buildGrid(double top);
    // Gives every loaded record what `mark` makes of it, then redraws the grid.
    void markRecords(const std::function<Json(const Json& record)>& mark);

private:
    void loadDataList(int64_t page);
};
