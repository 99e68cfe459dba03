#pragma once
// One column's articles (picture rows) or the hot videos (video rows), page by page, sorted by
// time or by views; a row opens the reader and greys its title. The first hot-video page is
// kept in the list cache under "videoList" for the hot-video page.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHHelper.h"
#include "reading/RecordListScreen.h"

class QHReadMoreInfoViewController : public RecordListScreen, public QHScreenValues {
public:
    const char* className() const override { return "QHReadMoreInfoViewController"; }

    // Set by the opener: true for a column ("ca_id" of receiveDict), false for the hot videos.
    bool isImgType = false;
    std::string titleStr;
    Json receiveDict;

    // 1 by time, 2 by views.
    int64_t order() const { return order_; }

    void loadNewReadData() { loadNewTableData(); }
    void loadMoreReadData() { loadMoreTableData(); }

    // QHScreenValues: "isImgType", "titleStr", "receiveDict".
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHBaseViewController: the sort sheet.
    void navigationBarRightButtonPressed(ui::Control* sender) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;

    // ui::TableViewDelegate: an opened article's row is drawn again, its title grey.
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ui::ViewController
    void viewDidLoad() override;

protected:
    // Picture rows for a column, video rows for the hot videos.
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
    void didSelectRecord(const Json& record) override;
    void requestPage(int64_t page) override;

private:
    int64_t order_ = 1;
    Json dictionary_;
};
