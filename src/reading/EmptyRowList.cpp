/*
 * Connects a table to a paged list and puts a single "no data" row in place of an empty table. The
 * row count, the cell and the height each test for empty records, and these three answers have to
 * agree. Subclasses supply only the record rows and the page request; the table must be made
 * before the list is attached to it.
 */
#include "reading/EmptyRowList.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "foundation/QHNoDataCell.h"
#include "platform/ui/RefreshControl.h"
#include "tools/Extensions/UIColorAdditions.h"

void EmptyRowList::makeTable(const ui::Rect& frame) {
    table_ = std::make_shared<ui::TableView>(frame, ui::TableViewStyle::Plain);
    auto self = std::static_pointer_cast<EmptyRowList>(shared_from_this());
    table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
}

void EmptyRowList::makeSeparatedTable(const ui::Rect& frame) {
    makeTable(frame);
    table_->setSeparatorColor(UIColor::grayf6());
    table_->setSeparatorInset({0, 0, 0, 0});
    view()->addSubview(table_);
}

void EmptyRowList::attachList() {
    // Header and footer are set first, as the list is tied to them in attach().
    table_->setRefreshHeader(ui::RefreshHeader::animatedPicture({}));
    table_->setRefreshFooter(ui::RefreshFooter::make({}));
    std::weak_ptr<EmptyRowList> weak = std::static_pointer_cast<EmptyRowList>(shared_from_this());
    list_.attach(table_, [weak](int64_t page) {
        if (auto self = weak.lock()) self->loadListPage(page);
    });
}

// No records still give one row, the empty one: 0 records make 1 row, 7 make 7.
int64_t EmptyRowList::numberOfRows(ui::TableView&, int64_t) { return std::max<int64_t>(1, int64_t(list_.records().size())); }

ui::TableViewCellPtr EmptyRowList::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const Json& records = list_.records();
    if (records.empty()) return QHNoDataCell::dequeue(tableView);
    // A row beyond the records is drawn from a null record instead of reading past the array, so
    // recordRow() must cope with one.
    return recordRow(tableView, size_t(indexPath.row) < records.size() ? records[size_t(indexPath.row)] : Json());
}

double EmptyRowList::heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const Json& records = list_.records();
    if (records.empty()) return QHNoDataCell::cellForHeight(tableView.frame());
    return recordRowHeight(size_t(indexPath.row) < records.size() ? records[size_t(indexPath.row)] : Json());
}
