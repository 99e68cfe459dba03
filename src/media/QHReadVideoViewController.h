#pragma once
// The hot videos "热门视频": a banner of video topics over a paged list of videos under
// "精品原创". A topic opens the reading feature's hot-video list titled with the topic; a video
// opens the article reader and greys its title. Both lists show the list cache ("videoTop",
// "videoList") until the server answers; "videoList" is shared with the hot-video list, so this
// page shows whichever of the two wrote its first page last.
#include <cstdint>
#include <memory>

#include "foundation/AutoAdPageScrollView.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"
#include "reading/RecordListScreen.h"

class QHReadVideoViewController : public RecordListScreen, public AutoAdPageScrollViewDelegate {
public:
    const char* className() const override { return "QHReadVideoViewController"; }

    Json topDataArray = Json::array();
    std::shared_ptr<AutoAdPageScrollView> autoView;
    int64_t page() const { return list().page(); }

    // Page 1 of the videos and the topics again (the pull-to-refresh header's action).
    void loadNewReadData() { loadNewTableData(); }
    // The next page of videos (the load-more footer's action).
    void loadMoreReadData() { loadMoreTableData(); }
    // One picture per topic in the banner; no topics keep the pictures shown.
    void configHeader(const Json& topics);

    // AutoAdPageScrollViewDelegate
    void didClickPage(AutoAdPageScrollView& banner, int64_t index) override;
    // ui::TableViewDelegate
    double heightForHeader(ui::TableView& tableView, int64_t section) override;
    ui::ViewPtr viewForHeader(ui::TableView& tableView, int64_t section) override;
    // An opened video's row is drawn again, its title grey.
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ui::ViewController
    void viewDidLoad() override;

protected:
    // Page 1 brings the topics along.
    void requestPage(int64_t page) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
    void didSelectRecord(const Json& record) override;

private:
    void loadTopReadList();
    void endHeaderRefreshing();
    bool topicsAnswered_ = false;
};
