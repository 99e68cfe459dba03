#pragma once
// "反馈记录": the agent's earlier feedback with the answers, page by page.
#include <memory>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

class QHFeedBackListViewController : public QHBaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHFeedBackListViewController"; }

    Json dataArray = Json::array();
    Json dictionary = Json::object();
    std::shared_ptr<ui::TableView> table;
    PagedList list;

    void viewDidLoad() override;
    void loadNewTableData() { list.refresh(); }
    void loadMoreTableData() { list.loadMore(); }
    void loadList(int64_t page);

    int64_t numberOfRows(ui::TableView&, int64_t) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
};
