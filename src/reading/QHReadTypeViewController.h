#pragma once
// The category page of the older branch ("图文" or "视频"): a scrolling strip of category tabs
// ("全部" first) over a pager with one category list per tab, turned by the tabs or by swiping;
// and the category list itself, the articles of one category of one type.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "foundation/SwipePager.h"
#include "reading/OlderArticleList.h"

class QHReadCategoryListViewController : public OlderArticleList {
public:
    const char* className() const override { return "QHReadCategoryListViewController"; }

    int64_t type_id = 0;
    int64_t ac_id = 0;

    // An alert "提示" / "分享"; nothing calls it.
    void shareItem();

    // ui::ViewController
    void viewDidLoad() override;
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
