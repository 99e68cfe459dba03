// The agent zone against a loopback server: its lists' kept first pages, the advertisement item
// (counting towards a full page, an empty first page keeping it), the header tap, the reload on
// a published post, and the pager's ends.
#include <filesystem>

#include "consult/QHAgentoneViewController.h"
#include "ConsultScreenTest.h"
#include "support/AnswerOrder.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Plist.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/test/Lists.h"

using namespace consult_test;

namespace {

Json posts(int count, int from = 0) {
    return listOf(count, [from](int i) { return Json{{"ri_id", 800 + from + i}, {"ri_content", "帖子"}, {"name", "同行"}}; });
}
Json withAd(Json items, const std::string& url = "http://127.0.0.1:1/ad.html") {
    items.insert(items.begin(), Json{{"type", 1}, {"ad_src", ""}, {"ad_url", url}});
    return items;
}
Reply answer(const Json& items) { return Reply::json({{"code", 0}, {"tips", "ok"}, {"data", items}}); }

class AgentZone : public ConsultScreenTest {
protected:
    std::shared_ptr<QHAgentoneListViewController> list(int type) {
        auto page = std::make_shared<QHAgentoneListViewController>();
        setScreenValue(page, "type", type);
        show(page);
        return page;
    }
    void waitIdle(const QHAgentoneListViewController& page, size_t requests) {
        until([&] { return server.requestCount() >= requests && !page.list().isLoading(); });
    }
};

TEST_F(AgentZone, ListsKeepTheirFirstPageWithItsAdvertisement) {
    logIn();
    const Json first = withAd(posts(9));
    server.on("/v6_hot_agent_arrondi", answer(first));
    auto hot = list(0);
    waitIdle(*hot, 1);
    EXPECT_EQ(hot->cacheFilePath().filename(), "Cache_AgentoneHotList.plist");
    EXPECT_EQ(hot->cacheFilePath().parent_path().filename(), "77");
    EXPECT_EQ(hot->rows().size(), 9u);
    EXPECT_EQ(hot->dataDic()["ad_url"], "http://127.0.0.1:1/ad.html");
    // Nine posts and the advertisement make a full page.
    EXPECT_FALSE(hot->table->refreshFooter()->isHidden());
    EXPECT_EQ(core::readPlist(hot->cacheFilePath()).value(), first);

    // The next build shows the kept page at once; an empty first page keeps everything.
    server.on("/v6_hot_agent_arrondi", answer(Json::array()).delayed(0.3));
    auto again = list(0);
    EXPECT_EQ(again->rows().size(), 9u);
    EXPECT_FALSE(again->dataDic().empty());
    waitIdle(*again, 2);
    EXPECT_EQ(again->rows().size(), 9u);
    EXPECT_FALSE(again->dataDic().empty());
    EXPECT_TRUE(again->table->refreshFooter()->isHidden());
    EXPECT_EQ(core::readPlist(again->cacheFilePath()).value(), first);

    // The latest topics keep a file of their own and ask their own route.
    server.on("/v6_city_wide_list", answer(posts(9)));
    auto latest = list(1);
    waitIdle(*latest, 3);
    EXPECT_EQ(latest->cacheFilePath().filename(), "Cache_Agentone.plist");
    EXPECT_TRUE(latest->dataDic().empty());
    EXPECT_TRUE(latest->table->refreshFooter()->isHidden());
}

TEST_F(AgentZone, LaterPagesReplaceTheAdvertisementAndAppendTheirPosts) {
    logIn();
    server.on("/v6_hot_agent_arrondi", answer(withAd(posts(9), "http://127.0.0.1:1/first")));
    auto hot = list(0);
    waitIdle(*hot, 1);
    server.on("/v6_hot_agent_arrondi?page=2", answer(withAd(posts(3, 50), "http://127.0.0.1:1/second")));
    ASSERT_TRUE(ui::test::triggerLoadMore(*hot->table));
    waitIdle(*hot, 2);
    EXPECT_EQ(hot->rows().size(), 12u);
    EXPECT_EQ(hot->dataDic()["ad_url"], "http://127.0.0.1:1/second");

    // The header picture opens the advertisement's page; without one it opens nothing.
    hot->imageBtnClick();
    ui::test::settle();
    EXPECT_EQ(top(), "QHHomeAdWebViewController");
    EXPECT_EQ(topValues(), (Json{{"url", "http://127.0.0.1:1/second"}}));
    EXPECT_EQ(events().back(), "v6_dlrzq_click_gg");
    nav->popViewController(false);
    server.on("/v6_hot_agent_arrondi", answer(posts(2)));
    ASSERT_TRUE(ui::test::pullToRefresh(*hot->table));
    waitIdle(*hot, 3);
    EXPECT_TRUE(hot->dataDic().empty());
    hot->imageBtnClick();
    ui::test::settle();
    EXPECT_EQ(top(), "QHAgentoneListViewController");
}

TEST_F(AgentZone, APublishedPostReloadsTheLoadedLists) {
    logIn();
    // The first page is held: the post is published while the list still loads.
    server.on("/v6_hot_agent_arrondi", answer(posts(2)).heldUntilReleased("first"));
    server.on("/v6_city_wide_list", answer(posts(2)));
    auto zone = show(std::make_shared<QHAgentoneViewController>());
    ui::test::settle();
    EXPECT_EQ(zone->titleString(), "代理人专区");
    ASSERT_EQ(zone->pageContent.size(), 2u);
    auto hot = std::dynamic_pointer_cast<QHAgentoneListViewController>(zone->pageContent[0]);
    ASSERT_TRUE(hot);
    until([&] { return server.requestsTo("/v6_hot_agent_arrondi").size() == 1; });
    // Only the shown list has begun loading: a new post reloads it alone, at once.
    server.on("/v6_hot_agent_arrondi", answer(posts(5, 20)).heldUntilReleased("again"));
    core::NotificationCenter::defaultCenter().post("NSNotification_Peers_CreatePost");
    until([&] { return server.requestsTo("/v6_hot_agent_arrondi").size() == 2; });
    const auto reloads = server.requestsTo("/v6_hot_agent_arrondi");
    ASSERT_EQ(reloads.size(), 2u);
    EXPECT_EQ(reloads.back().param("page"), "1");
    EXPECT_EQ(server.requestCount(), 2u);
    // The page the reload superseded answers first and is dropped; the reload's page shows.
    ASSERT_TRUE(tallyo::test::releaseInOrder(server, "first", "again"));
    until([&] { return !hot->list().isLoading(); });
    ASSERT_EQ(hot->rows().size(), 5u);
    EXPECT_EQ(hot->rows()[0]["ri_id"], 820);

    // The pager stays at its ends; the latest list loads when first shown.
    ui::test::swipe(zone->view(), ui::SwipeRight);
    ui::test::settle();
    EXPECT_EQ(zone->currentPage(), 0);
    ui::test::swipe(zone->view(), ui::SwipeLeft);
    until([&] { return server.requestCount() == 3; });
    EXPECT_EQ(zone->currentPage(), 1);
    EXPECT_EQ(server.lastRequestTo("/v6_city_wide_list").path, "/v6_city_wide_list");

    zone->navigationBarRightButtonPressed(nullptr);
    ui::test::settle();
    EXPECT_EQ(top(), "QHCreatePostViewController");
}

}  // namespace
