#pragma once
// One column's articles (picture rows) or the hot videos (video rows), page by page, sorted by
// time or by views; a row opens the reader and greys its title. The first hot-video page is
// kept in the list cache under "videoList" for the hot-video page.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/ui/TableView.h"

class QHReadMoreInfoViewController : public QHBaseViewController,
                                     public QHScreenValues,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHReadMoreInfoViewController"; }

    // Set by the opener: true for a column ("ca_id" of receiveDict), false for the hot videos.
    bool isImgType = false;
    std::string titleStr;
    Json receiveDict;

    // 1 by time, 2 by views.
    int64_t order() const { return order_; }
    const Json& dataArray() const { return list_.records(); }
    const std::shared_ptr<ui::TableView>& table() const { return table_; }

    void loadNewReadData();
    void loadMoreReadData();

    // QHScreenValues: "isImgType", "titleStr", "receiveDict".
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHBaseViewController: the sort sheet.
    void navigationBarRightButtonPressed(ui::Control* sender) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    void loadReadData(int64_t page);

    int64_t order_ = 1;
    Json dictionary_;
    PagedList list_;
    std::shared_ptr<ui::TableView> table_;
};
