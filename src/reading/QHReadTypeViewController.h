#pragma once
// The category page of the older branch ("图文" or "视频"): a scrolling strip of category tabs
// ("全部" first) over a pager with one category list per tab, turned by the tabs or by swiping;
// and the category list itself, the articles of one category of one type.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "foundation/SwipePager.h"
#include "platform/ui/TableView.h"
#include "reading/QHReadWebViewController.h"

class QHReadCategoryListViewController : public QHBaseViewController,
                                         public QHReadWebViewControllerDelegate,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHReadCategoryListViewController"; }

    int64_t type_id = 0;
    int64_t ac_id = 0;

    const Json& dataArray() const { return list_.records(); }
    const std::shared_ptr<ui::TableView>& table() const { return table_; }

    // An alert "提示" / "分享"; nothing calls it.
    void shareItem();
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

class QHReadTypeViewController : public QHBaseViewController, public QHScreenValues {
public:
    const char* className() const override { return "QHReadTypeViewController"; }

    // 0 picture-and-text, 1 video.
    int64_t type_id = 0;

    static constexpr double kTabWidth = 75;
    // The strip's offset that keeps the tab of `index` in view on a strip `stripWidth` wide
    // holding `tabs` tabs.
    static double changeTitleFrame(int64_t index, double stripWidth, size_t tabs);

    const Json& titleArray() const { return titleArray_; }
    const std::shared_ptr<ui::ScrollView>& topView() const { return topView_; }
    const SwipePagerPtr& pager() const { return pager_; }
    std::vector<std::shared_ptr<QHReadCategoryListViewController>> pageContent() const;

    // QHScreenValues: "type_id".
    void setScreenValue(const std::string& key, const Json& value) override;
    // ui::ViewController
    void viewDidLoad() override;

private:
    void initContent();

    Json titleArray_ = Json::array();
    std::shared_ptr<ui::ScrollView> topView_;
    SwipePagerPtr pager_;
};
