#pragma once
// The hot videos "热门视频": a banner of video topics over a paged list of videos under
// "精品原创". A topic opens the reading feature's hot-video list titled with the topic; a video
// opens the article reader and greys its title. Both lists show the list cache ("videoTop",
// "videoList") until the server answers; "videoList" is shared with the hot-video list, so this
// page shows whichever of the two wrote its first page last.
#include <cstdint>
#include <memory>

#include "foundation/AutoAdPageScrollView.h"
#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"

class QHReadVideoViewController : public QHBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public AutoAdPageScrollViewDelegate {
public:
    const char* className() const override { return "QHReadVideoViewController"; }

    Json topDataArray = Json::array();
    // The videos shown: the cached first page until a page arrives, then the pages loaded.
    Json dataArray = Json::array();
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<AutoAdPageScrollView> autoView;
    // One load of videos at a time; a failed load-more asks the same page again next time.
    PagedList list;
    int64_t page() const { return list.page(); }

    // Page 1 of the videos and the topics again (the pull-to-refresh header's action).
    void loadNewReadData();
    // The next page of videos (the load-more footer's action).
    void loadMoreReadData();
    // One picture per topic in the banner; no topics keep the pictures shown.
    void configHeader(const Json& topics);

    // AutoAdPageScrollViewDelegate
    void didClickPage(AutoAdPageScrollView& banner, int64_t index) override;
    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override;
    ui::ViewPtr viewForHeader(ui::TableView& tableView, int64_t section) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    std::weak_ptr<QHReadVideoViewController> weakSelf();
    void loadReadData(int64_t page);
    void loadTopReadList();
    void endHeaderRefreshing();
    // Bit 1: the videos answered (or failed), bit 2: the topics.
    int answered_ = 0;
};
