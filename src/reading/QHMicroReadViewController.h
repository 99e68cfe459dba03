#pragma once
// The user's favourite articles (a page of the collections pager): paged, opened in the reader,
// and taken out of the favourites by a long press and a confirmation. Every list load adds the
// listed ids to the favourite mirror; a list cannot tell that an id is gone, so loads never
// remove one.
#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/ui/Alert.h"
#include "platform/ui/TableView.h"
#include "reading/ReadingSupport.h"

class QHMicroReadViewController : public QHBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ui::AlertViewDelegate {
public:
    const char* className() const override { return "QHMicroReadViewController"; }

    const Json& dataArray() const { return list_.records(); }
    const reading::FavouriteMirror& collectMirror() const { return collect_; }
    const std::shared_ptr<ui::TableView>& table() const { return table_; }
    std::optional<size_t> selectedRow() const { return selectedRow_; }

    void loadNewTableData();
    void loadMoreTableData();
    void refreshTable() { loadNewTableData(); }
    // A long press that began at `point` (table coordinates): asks to unfavourite that row.
    void longPressAt(const ui::Point& point);

    // ui::AlertViewDelegate
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;
    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    void loadReadList(int64_t page);
    void unfavourite(size_t row);

    // The user's parameters; each request sends a copy with its own keys only.
    Json dictionary_;
    PagedList list_;
    reading::FavouriteMirror collect_;
    std::optional<size_t> selectedRow_;
    bool unfavouriteUnderWay_ = false;
    std::shared_ptr<ui::TableView> table_;
};
