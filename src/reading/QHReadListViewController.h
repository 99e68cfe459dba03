#pragma once
// A list of the older reading branch by `from`: the user's reading history (0), favourite
// articles (1, keeping the favourite mirror in step) or shared articles (2), with the older rows;
// a row opens the reader at the article address.
#include <cstdint>
#include <memory>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/ui/TableView.h"
#include "reading/QHReadWebViewController.h"

class QHReadListViewController : public QHBaseViewController,
                                 public QHScreenValues,
                                 public QHReadWebViewControllerDelegate,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHReadListViewController"; }

    // Set by the opener: 0 history, 1 favourites, 2 shares; any other value loads nothing.
    int64_t from = 0;

    const Json& dataArray() const { return list_.records(); }
    const std::shared_ptr<ui::TableView>& table() const { return table_; }

    void loadNewTableData();
    void loadMoreTableData();
    // An alert "提示" / "分享"; nothing calls it.
    void shareItem();

    // QHReadWebViewControllerDelegate: the first row of that article takes the vote word.
    void reloadTableDataWithID(int64_t articleId, int64_t comment) override;
    // QHScreenValues: "from".
    void setScreenValue(const std::string& key, const Json& value) override;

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

    Json dictionary_;
    PagedList list_;
    std::shared_ptr<ui::TableView> table_;
};
