#pragma once
// The older "微阅读" feed: articles of mixed kinds page by page under a bar with the settings and
// discovery buttons; every request carries the reading mode; the strip under a run of one kind
// opens that kind's category page.
#include <cstdint>
#include <memory>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"
#include "reading/QHReadSettingViewController.h"
#include "reading/QHReadWebViewController.h"

class QHReadV5ViewController : public QHBaseViewController,
                               public QHReadSettingViewControllerDelegate,
                               public QHReadWebViewControllerDelegate,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHReadV5ViewController"; }

    const Json& dataArray() const { return list_.records(); }
    const std::shared_ptr<ui::TableView>& table() const { return table_; }

    void loadNewTableData();
    void loadMoreTableData();
    // The kind of the row holding `button` in its category page.
    void showMoreItem(const ui::ViewPtr& button);
    void foundButtonClick();
    void settingButtonClick();
    void getReadListFrom(int64_t from);

    // QHReadSettingViewControllerDelegate: 0-2 open a reading list, 3 reloads with the new mode.
    void didSelectSettingViewAtIndex(int64_t index) override;
    // QHReadWebViewControllerDelegate
    void reloadTableDataWithID(int64_t articleId, int64_t comment) override;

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
