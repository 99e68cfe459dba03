#pragma once
// "代理人专区", the entry to the peer community: the hot and the latest topic lists under a
// two-title strip with its sliding mark (a title tap or a swipe turns the page), and "创建" to
// publish a post. Each list keeps its first page for the next visit, shows an advertisement
// picture over its posts and reloads when a post is published.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "consult/ConsultScreenParts.h"
#include "foundation/QHHelper.h"
#include "foundation/SwipePager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"

class QHAgentoneListViewController : public PagedListScreen, public QHScreenValues {
public:
    static constexpr double kHeaderHeight = 120;

    const char* className() const override { return "QHAgentoneListViewController"; }

    // 0 hot topics, any other value the latest topics (screen value "type").
    int32_t type = 0;
    void setScreenValue(const std::string& key, const Json& value) override;

    // The advertisement item of the header (empty without one).
    const Json& dataDic() const { return dataDic_; }
    const Json& rows() const override { return posts_; }
    // The current user's cache of this list's first page.
    std::filesystem::path cacheFilePath() const;

    void createPostSucceed();
    void imageBtnClick();

    // ui::ViewController
    void viewDidLoad() override;
    // ui::TableViewDelegate
    double heightForHeader(ui::TableView& tableView, int64_t section) override;
    double heightForFooter(ui::TableView& tableView, int64_t section) override;
    ui::ViewPtr viewForHeader(ui::TableView& tableView, int64_t section) override;

protected:
    void requestPage(int64_t page) override;
    std::optional<std::filesystem::path> firstPageCacheFile() const override { return cacheFilePath(); }
    void itemsDidChange() override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
    void didSelectRecord(const Json& record) override;

private:
    Json posts_ = Json::array();
    Json dataDic_ = Json::object();
    core::Observer createPostObserver_;
};

class QHAgentoneViewController : public QHBaseViewController {
public:
    const char* className() const override { return "QHAgentoneViewController"; }

    std::vector<std::string> titleArray{"热门讨论话题", "最新讨论话题"};
    ui::ViewPtr topView;
    ui::ViewPtr underLineView;
    std::vector<ui::ButtonPtr> buttonArray;
    std::vector<ui::ViewControllerPtr> pageContent;
    SwipePagerPtr pager;
    int64_t currentPage() const { return pager ? pager->currentPage() : 0; }

    // "创建": the post composer.
    void navigationBarRightButtonPressed(ui::Control* sender) override;

    // ui::ViewController
    void viewDidLoad() override;
};
