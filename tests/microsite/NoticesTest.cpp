// The must-read notices against a loopback server: pages (the footer always stays), a failed
// load-more asked again, the reader's escaped address. (Deletes: ManagedListDeletesTest.)
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "microsite/MicrositeFixture.h"
#include "microsite/QHInsuredmustseeViewController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/test/Lists.h"
#include "reading/QHReadWebViewController.h"

using tallyo::test::MicrositeFixture;
using tallyo::test::Reply;

namespace {

// Feeds generated records to the notice list and checks what the screen holds, what it requests
// and what it opens. The helper below makes count records with consecutive ids starting at from,
// so (4, 2) gives ids 4 and 5 and carries on a first page of ids 1 to 3. Replies are registered
// before a screen opens, because opening it already sends the first request. The fixture hands
// back a screen whose first load has ended, while the address test works from settings alone.
Json notices(int from, int count) {
    Json list = Json::array();
    for (int i = from; i < from + count; ++i)
        list.push_back({{"a_id", i}, {"a_title", "须知" + std::to_string(i)}, {"a_image", ""}, {"a_view_count", 10 * i},
                        {"a_tag", "投保须知"}});
    return list;
}

class Notices : public MicrositeFixture {
protected:
    void SetUp() override {
        MicrositeFixture::SetUp();
        core::RunLoop::main().useVirtualClock();
    }
    std::shared_ptr<QHInsuredmustseeViewController> open() {
        auto screen = std::make_shared<QHInsuredmustseeViewController>();
        show(screen);
        // Both halves are needed: before the first request is out the list may not be loading yet,
        // and isLoading alone would end the wait too early.
        EXPECT_TRUE(waitFor([&] { return server.requestCount() > 0 && !screen->list().isLoading(); }));
        ui::test::settle();
        return screen;
    }
};

}  // namespace

TEST(NoticeReader, AddressKeepsTheIdAndTheUserOnePieceOfThePathEach) {
    core::Settings::shared().set("api.mainBase", "http://s.example/");
    struct Case {
        Json record;
        std::string userid;
        std::string address;
    } cases[] = {
        {{{"a_id", 301}}, "77", "http://s.example/weiyuedu_info/301/77"},
        {{{"a_id", "3/../x?y"}}, "77", "http://s.example/weiyuedu_info/3%2F..%2Fx%3Fy/77"},
        {{{"a_id", 301}}, "7/../8?x#y", "http://s.example/weiyuedu_info/301/7%2F..%2F8%3Fx%23y"},
    };
    for (const auto& c : cases) {
        // Slash, question mark and # turn into %2F, %3F and %23 while dots stay, so "3/../x?y"
        // remains one segment and can neither climb the path nor start a query.
        SCOPED_TRACE(c.address);
        EXPECT_EQ(QHInsuredmustseeViewController::readerAddress(c.record, c.userid), c.address);
    }
    core::Settings::shared().reload();
}

TEST_F(Notices, PagesFooterAndAFailedLoadMore) {
    server.on("/user_article?action=list&page=1", Reply::envelope(0, "ok", notices(1, 3)));
    server.on("/user_article?action=list&page=2", Reply::envelope(1, "加载失败", nullptr));
    auto screen = open();
    ASSERT_EQ(screen->table->numberOfRows(0), 3);
    EXPECT_FALSE(screen->table->refreshFooter()->isHidden()) << "the footer stays after a short page";

    ASSERT_TRUE(ui::test::triggerLoadMore(*screen->table));
    // The two requests are page 1 from opening and the failing page 2; the reply must also be
    // handled before the message and the rows are checked.
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/user_article").size() == 2 && !screen->list().isLoading(); }));
    settle(0.2);
    EXPECT_TRUE(ui::test::findByText("加载失败"));
    EXPECT_EQ(screen->table->numberOfRows(0), 3);
    ui::test::advance(2.5);

    // Registering the route again replaces the failing reply, so the retry brings ids 4 and 5 and
    // the list grows from 3 to 5.
    server.on("/user_article?action=list&page=2", Reply::envelope(0, "ok", notices(4, 2)));
    screen->loadMoreTableData();
    ASSERT_TRUE(waitFor([&] { return screen->items().size() == 5; }));
    const auto sent = server.lastRequestTo("/user_article");
    EXPECT_EQ(sent.param("page"), "2") << "the failed page is asked again";
    EXPECT_FALSE(sent.param("a_id"));

    screen->loadNewTableData();
    // Request 4 follows page 1, the failed page 2 and its retry.
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/user_article").size() == 4 && !screen->list().isLoading(); }));
    EXPECT_EQ(screen->items().size(), 3u) << "page 1 replaces";
}

TEST_F(Notices, RowsOpenTheReader) {
    server.on("/user_article?action=list", Reply::envelope(0, "ok", notices(1, 3)));
    auto screen = open();
    server.on("/weiyuedu_info/3/77_77.html", Reply::text("<html><body>须知</body></html>", "text/html"));
    // Rows count from 0, so row 2 holds the record with id 3.
    ASSERT_TRUE(ui::test::tapRow(*screen->table, {0, 2}));
    ui::test::settle();
    auto reader = std::dynamic_pointer_cast<QHReadWebViewController>(nav->topViewController());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->url, server.baseUrl() + "weiyuedu_info/3/77");
    EXPECT_EQ(reader->id_, 3);
    EXPECT_EQ(reader->dict["a_title"], "须知3");
    EXPECT_FALSE(screen->table->indexPathForDeleteConfirmation());
}
