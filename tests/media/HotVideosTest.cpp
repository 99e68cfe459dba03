// The hot videos page: the cached lists it opens with (the video list shared with the reading
// feature's hot-video list), its pages, its rows by index and its topic banner.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/JsonData.h"
#include "foundation/Unity.h"
#include "media/QHReadVideoViewController.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/test/Lists.h"
#include "reading/QHImgVideoCell.h"
#include "reading/QHReadMoreInfoViewController.h"
#include "reading/QHReadWebViewController.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "media/MediaTestSupport.h"

using tallyo::test::Reply;

namespace {

Json videos(int64_t firstId, int64_t count) {
    Json list = Json::array();
    for (int64_t id = firstId; id < firstId + count; ++id)
        list.push_back({{"a_id", id},
                        {"a_title", "视频" + std::to_string(id)},
                        {"type_id", 1},
                        {"a_tag", "展业攻略"},
                        {"a_view_count", 10},
                        {"a_comment", 1},
                        {"url", "http://127.0.0.1:1/weiyuedu_info/" + std::to_string(id) + ".html"}});
    return list;
}

Json topics() {
    return Json::array({{{"title", "重疾险专题"}, {"pic", ""}, {"id", 31}},
                        {{"title", "新人展业专题"}, {"pic", ""}, {"id", 32}},
                        {{"title", "少儿保险专题"}, {"pic", ""}, {"id", 33}}});
}

std::vector<int64_t> idsOf(const Json& records) {
    std::vector<int64_t> ids;
    for (const auto& record : records) ids.push_back(longValue(record, "a_id"));
    return ids;
}

size_t eventCount(const std::string& name) {
    size_t count = 0;
    for (const auto& event : services::LinuxAnalytics::instance().events()) count += event.eventId == name;
    return count;
}

class HotVideos : public ::testing::Test, public media_test::Fixture {
protected:
    void SetUp() override {
        std::filesystem::remove(Unity::findListCachesFilePath());
        std::filesystem::remove(Unity::findReadedArtsFilePath());
    }
    void TearDown() override { ui::test::screenshotIfFailed(HasFailure(), "hot-videos"); }

    std::shared_ptr<QHReadVideoViewController> open() { return push(std::make_shared<QHReadVideoViewController>()); }
};

// The reading feature's hot-video list and this page keep their first page under one key: the
// page opens with whichever wrote last, then pages on from its own answers.
TEST_F(HotVideos, OpensWithTheSharedFirstPageThenPages) {
    int pageTwoAsked = 0;
    server.on("/v6_video_info?page=1", Reply::envelope(0, "", videos(1, 10)));
    server.on("/v6_video_info?page=2", [&](const tallyo::test::ReceivedRequest&) {
        // The first page 2 fails; the next load-more asks page 2 again.
        return ++pageTwoAsked == 1 ? Reply::withStatus(500) : Reply::envelope(0, "", videos(21, 4));
    });
    server.on("/v6_video_zhuanti_info", Reply::envelope(0, "", topics()));
    auto hotList = push(std::make_shared<QHReadMoreInfoViewController>());
    ASSERT_TRUE(waitUntil([&] { return hotList->rows().size() == 10; }));
    ASSERT_EQ(idsOf(Unity::cacheObjectForKey("videoList")).front(), 1);

    // The page's own first page waits until the test lets it go, so what it shows first is
    // the cache.
    std::atomic<bool> answerPageOne = false;
    server.on("/v6_video_info?page=1", [&](const tallyo::test::ReceivedRequest&) {
        for (int i = 0; i < 1000 && !answerPageOne; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Reply::envelope(0, "", videos(101, 10));
    });
    auto page = open();
    EXPECT_EQ(idsOf(page->rows()), idsOf(videos(1, 10)));
    EXPECT_EQ(page->table->numberOfRows(0), 10);
    answerPageOne = true;
    ASSERT_TRUE(waitUntil([&] { return !page->rows().empty() && longValue(page->rows()[0], "a_id") == 101; }));
    EXPECT_EQ(idsOf(Unity::cacheObjectForKey("videoList")), idsOf(videos(101, 10)));
    // The topics are asked for beside page 1 and may answer after it.
    EXPECT_TRUE(waitUntil([&] { return Unity::cacheObjectForKey("videoTop") == topics(); }));
    EXPECT_FALSE(page->table->refreshFooter()->isHidden()) << "a full page promises more";

    page->loadMoreReadData();
    ASSERT_TRUE(waitUntil([&] { return pageTwoAsked == 1 && !page->list().isLoading(); }));
    EXPECT_EQ(page->rows().size(), 10u) << "a failed page keeps what is shown";
    EXPECT_EQ(page->page(), 1);

    ASSERT_TRUE(ui::test::triggerLoadMore(*page->table));
    ASSERT_TRUE(waitUntil([&] { return page->rows().size() == 14; }));
    EXPECT_EQ(server.lastRequestTo("/v6_video_info").param("page"), "2");
    EXPECT_TRUE(page->table->refreshFooter()->isHidden()) << "a short page is the last";
    EXPECT_EQ(idsOf(Unity::cacheObjectForKey("videoList")), idsOf(videos(101, 10))) << "later pages are not kept";
    EXPECT_EQ(server.requestsTo("/v6_video_zhuanti_info").size(), 1u) << "a load-more leaves the topics";

    // A pull asks page 1 and the topics again; page 1 replaces the pages.
    ASSERT_TRUE(ui::test::pullToRefresh(*page->table));
    ASSERT_TRUE(waitUntil([&] { return page->rows().size() == 10 && !page->list().isLoading(); }));
    EXPECT_EQ(server.lastRequestTo("/v6_video_info").param("page"), "1");
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/v6_video_zhuanti_info").size() == 2; }));
}

// A row opens its own record by index, greys its title and counts the tap; an index past the
// records opens nothing.
TEST_F(HotVideos, RowsOpenTheReaderByIndex) {
    server.on("/v6_video_info", Reply::envelope(0, "", videos(301, 3)));
    server.on("/v6_video_zhuanti_info", Reply::envelope(0, "", Json::array()));
    auto page = open();
    ASSERT_TRUE(waitUntil([&] { return page->rows().size() == 3; }));
    EXPECT_TRUE(page->table->refreshFooter()->isHidden());

    struct Case {
        int64_t row;
        std::optional<int64_t> opens;
    };
    const Case cases[] = {{0, 301}, {2, 303}, {3, std::nullopt}, {-1, std::nullopt}, {99, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        const size_t taps = eventCount("v6_sp_item_click");
        page->didSelectRow(*page->table, {0, c.row});
        ui::test::settle();
        auto reader = std::dynamic_pointer_cast<QHReadWebViewController>(nav->topViewController());
        if (!c.opens) {
            EXPECT_EQ(nav->topViewController(), page);
            EXPECT_EQ(eventCount("v6_sp_item_click"), taps);
            continue;
        }
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->id_, *c.opens);
        EXPECT_EQ(reader->url, "http://127.0.0.1:1/weiyuedu_info/" + std::to_string(*c.opens) + ".html");
        EXPECT_EQ(longValue(reader->dict, "a_id"), *c.opens);
        EXPECT_TRUE(Unity::isArticleReaded(*c.opens));
        EXPECT_EQ(eventCount("v6_sp_item_click"), taps + 1);
        nav->popViewController(false);
        ui::test::settle();
    }
    EXPECT_FALSE(Unity::isArticleReaded(302));
    auto row = std::dynamic_pointer_cast<QHImgVideoCell>(page->table->cellForRow({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->titleLbl->currentTextColor(), UIColor::black95()) << "an opened video reads grey";
}

// A topic opens the hot-video list under its title. Answers that are no list empty the records
// (and their cache entries) but leave the banner's pictures, whose taps then open nothing.
TEST_F(HotVideos, TopicsOpenTheHotVideoListAndBadAnswersEmptyTheRecords) {
    server.on("/v6_video_info", Reply::envelope(0, "", videos(1, 10)));
    server.on("/v6_video_zhuanti_info", Reply::envelope(0, "", topics()));
    auto page = open();
    ASSERT_TRUE(waitUntil([&] { return page->topDataArray.size() == 3 && page->rows().size() == 10; }));
    EXPECT_EQ(page->autoView->viewsArray().size(), 3u);

    page->didClickPage(*page->autoView, 2);
    ui::test::settle();
    auto hotList = std::dynamic_pointer_cast<QHReadMoreInfoViewController>(nav->topViewController());
    ASSERT_TRUE(hotList);
    EXPECT_FALSE(hotList->isImgType);
    EXPECT_EQ(hotList->titleStr, "少儿保险专题");
    EXPECT_EQ(hotList->receiveDict, topics()[2]);
    nav->popViewController(false);
    ui::test::settle();
    // The hot list keeps its first page under "videoList" too; once it is gone, a late answer
    // of its own cannot write there after this page's reload.
    std::weak_ptr<QHReadMoreInfoViewController> hotListGone = hotList;
    hotList.reset();
    ASSERT_TRUE(waitUntil([&] { return hotListGone.expired(); }));

    server.on("/v6_video_info", Reply::envelope(0, "", Json{{"a_id", 5}}));
    server.on("/v6_video_zhuanti_info", Reply::envelope(0, "", "none"));
    page->loadNewReadData();
    ASSERT_TRUE(waitUntil([&] { return page->topDataArray.empty() && page->rows().empty(); }));
    EXPECT_EQ(page->autoView->viewsArray().size(), 3u);
    EXPECT_EQ(Unity::cacheObjectForKey("videoList"), Json::array());
    EXPECT_EQ(Unity::cacheObjectForKey("videoTop"), Json::array());
    EXPECT_TRUE(page->table->refreshFooter()->isHidden());
    page->didClickPage(*page->autoView, 0);
    ui::test::settle();
    EXPECT_EQ(nav->topViewController(), page);
}

}  // namespace
