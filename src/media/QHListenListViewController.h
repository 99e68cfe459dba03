#pragma once
// The daily lesson list "每日必听": the lessons page by page under day headers, each row with
// its playing mark, favourite and share; a row opens the lesson page.
#include <cstdint>
#include <memory>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "media/QHListenListCell.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"

class QHListenListViewController : public QHBaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public QHListenListCellDelegate {
public:
    const char* className() const override { return "QHListenListViewController"; }

    Json dictionary;
    Json dataArray = Json::array();
    std::shared_ptr<ui::TableView> table;
    PagedList list;
    // The page last asked for.
    int64_t page() const { return list.page(); }

    void loadNewData();
    void loadMoreData();
    void loginSuccess();
    // The first answer (or failure) arrived: what a screenshot waits for.
    bool loaded = false;

    // ui::ViewController
    void viewDidLoad() override;
    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void loadTabelData(int64_t page);
    std::vector<core::Observer> observers_;
};
