// The consultation and peer lists against a loopback server: the live list's first-page cache
// (written only for a non-empty first page, shown at the next build, per user, a damaged file),
// the list kinds, paging and its refused pages, row taps with the values they hand on, and the
// peers-online list's reload on a new post.
#include <filesystem>
#include <fstream>

#include "consult/QHClientOne2OneViewController.h"
#include "consult/QHConsultViewController.h"
#include "consult/QHMyJoinPeeViewController.h"
#include "consult/QHPeersOnlineViewController.h"
#include "ConsultScreenTest.h"
#include "foundation/JsonData.h"
#include "foundation/QHNoDataCell.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Plist.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/test/Lists.h"

using namespace consult_test;

namespace {

constexpr const char* kLive = "/rest.php?r=rww/list";
constexpr const char* kDone = "/rest.php?r=rww/doneQuestion";
constexpr const char* kOne2One = "/rest.php?r=rww/one2one";

// The start value moves every id, so pages can be told apart: questions(10) has q_id 100 to 109
// and questions(3, 50) has 150 to 152.
Json questions(int count, int from = 0) {
    return listOf(count, [from](int i) {
        return Json{{"q_id", 100 + from + i}, {"u_id", 500 + from + i}, {"type", 2}, {"u_nick", "客户" + std::to_string(from + i)},
                    {"q_title", "问题" + std::to_string(from + i)}, {"q_answer_count", i}};
    });
}

// Rows are compared by id and order alone, so a check does not depend on how the other values come
// back from the cache file.
Json ids(const Json& rows, const char* key = "q_id") {
    Json list = Json::array();
    for (const auto& row : rows) list.push_back(longValue(row, key));
    return list;
}

Reply listAnswer(const Json& data) { return Reply::json({{"code", 0}, {"tips", "ok"}, {"message", "ok"}, {"data", data}}); }

class ConsultLists : public ConsultScreenTest {
protected:
    // The type must be set before show, since it picks the route of the first load. Each call
    // builds a new page, which is what the cache tests mean by the next build.
    std::shared_ptr<QHConsultViewController> consultPage(int type) {
        auto page = std::make_shared<QHConsultViewController>();
        setScreenValue(page, "consultType", type);
        return show(page);
    }
    static bool footerShown(const PagedListScreen& page) { return !page.table->refreshFooter()->isHidden(); }
    // An empty list still has one table row, the one that says so. A list with one question also
    // has one row, so the cell's type has to be checked too.
    static bool showsEmptyRow(PagedListScreen& page) {
        return page.table->numberOfRows(0) == 1 && std::dynamic_pointer_cast<QHNoDataCell>(page.table->cellForRow({0, 0}));
    }
    // The number is the server's running total over all pages of the test, not the count for this
    // page. The total is needed because a page that has not sent its request yet may also be idle.
    void waitIdle(PagedListScreen& page, size_t requests) {
        until([&] { return server.requestCount() >= requests && !page.list().isLoading(); });
    }
};

TEST_F(ConsultLists, LiveListKeepsItsFirstPageForTheNextBuild) {
    logIn();
    const auto cache = QHConsultViewController::cacheFilePath();
    // The folder is named after the user, so the path is right only after the login.
    EXPECT_EQ(cache.parent_path().filename(), "77");
    EXPECT_EQ(cache.filename(), "Cache_ClientNow.plist");

    // Nothing kept yet: the empty-list row until the answer, which is then kept.
    server.on(kLive, listAnswer(questions(10)).delayed(0.3));
    auto page = consultPage(0);
    // The delayed answer leaves time to see the page as it was built. Without the delay the rows
    // might already be there.
    EXPECT_TRUE(showsEmptyRow(*page));
    waitIdle(*page, 1);
    EXPECT_EQ(page->rows().size(), 10u);
    EXPECT_TRUE(footerShown(*page));
    EXPECT_EQ(server.lastRequest().param("page"), "1");
    EXPECT_EQ(server.lastRequest().param("uid"), "77");
    auto stored = core::readPlist(cache);
    ASSERT_TRUE(stored.ok());
    // The file holds the rows themselves as a list, without the code and message around them.
    EXPECT_EQ(ids(stored.value()), ids(questions(10)));

    // The next build shows the kept page before any answer; an empty first page changes
    // neither the rows nor the file.
    server.on(kLive, listAnswer(Json::array()).delayed(0.3));
    auto again = consultPage(0);
    EXPECT_EQ(ids(again->rows()), ids(questions(10)));
    waitIdle(*again, 2);
    EXPECT_EQ(ids(again->rows()), ids(questions(10)));
    // The ten rows stay, but the footer follows the empty answer and not the rows on screen.
    EXPECT_FALSE(footerShown(*again));
    EXPECT_EQ(ids(core::readPlist(cache).value()), ids(questions(10)));

    // A non-empty first page replaces both.
    server.on(kLive, listAnswer(questions(3, 50)));
    // The pull starts the third request of this test, two pages having sent one each.
    ASSERT_TRUE(ui::test::pullToRefresh(*again->table));
    waitIdle(*again, 3);
    EXPECT_EQ(ids(again->rows()), ids(questions(3, 50)));
    EXPECT_EQ(ids(core::readPlist(cache).value()), ids(questions(3, 50)));

    // Another user keeps a file of their own.
    logIn(2, "88");
    EXPECT_EQ(QHConsultViewController::cacheFilePath().parent_path().filename(), "88");
    // Logging in changes the path and nothing else; a file appears for this user when one of their
    // own first pages is kept.
    EXPECT_FALSE(std::filesystem::exists(QHConsultViewController::cacheFilePath()));
}

TEST_F(ConsultLists, LiveListMovesADamagedCacheAside) {
    logIn();
    const auto cache = QHConsultViewController::cacheFilePath();
    // No page has run for this user yet, so the folder has to be made by hand before the broken
    // file can be put in it.
    std::filesystem::create_directories(cache.parent_path());
    { std::ofstream(cache) << "<plist><array><dict>broken"; }
    server.on(kLive, listAnswer(questions(2)));
    auto page = consultPage(0);
    waitIdle(*page, 1);
    EXPECT_EQ(ids(page->rows()), ids(questions(2)));
    // The damaged file is found by the start of its name, since the part after "corrupt-" is not
    // fixed here. Exactly one copy must exist, so the file was moved once and not deleted.
    size_t asides = 0;
    for (const auto& entry : std::filesystem::directory_iterator(cache.parent_path()))
        if (entry.path().filename().string().rfind("Cache_ClientNow.plist.corrupt-", 0) == 0) ++asides;
    EXPECT_EQ(asides, 1u);
    // The good first page is then written under the usual name, so the next build has a readable
    // cache.
    EXPECT_EQ(ids(core::readPlist(cache).value()), ids(questions(2)));
}

// Nine and ten rows stand on either side of a full page: ten may have a next page and show the
// footer, nine cannot. The types without a route must stay idle and not wait for an answer that
// will not come.
TEST_F(ConsultLists, ListKindsByConsultType) {
    logIn();
    struct Case {
        int type;
        const char* route;  // nullptr: nothing is sent
        Json firstPage;
        size_t rows;
        bool footer;
    } cases[] = {
        {2, kDone, questions(9), 9, false},
        {2, kDone, questions(10), 10, true},
        {0, kLive, questions(9), 9, false},
        {1, nullptr, Json(), 0, false},
        {5, nullptr, Json(), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The request count starts again for each case, which the waits for 1 and the checks for 0
        // rely on.
        server.reset();
        if (c.route) server.on(c.route, listAnswer(c.firstPage));
        auto page = consultPage(c.type);
        if (c.route) {
            waitIdle(*page, 1);
            EXPECT_EQ(server.lastRequest().path, "/rest.php");
            // The first 12 characters are "/rest.php?r=", so what remains is the bare route, such
            // as "rww/doneQuestion".
            EXPECT_EQ(server.lastRequest().param("r"), std::string(c.route).substr(12));
        } else {
            ui::test::settle();
            EXPECT_EQ(server.requestCount(), 0u);
            EXPECT_TRUE(ui::ProgressHUD::allForView(page->view()).empty());
            // A page that sends nothing gets no answer to end its loading, so neither the spinner
            // nor the pull control may be left running.
            EXPECT_FALSE(page->table->refreshHeader()->isRefreshing());
        }
        EXPECT_EQ(page->rows().size(), c.rows);
        if (c.rows == 0) {
            EXPECT_TRUE(showsEmptyRow(*page));
        }
        if (c.route) {
            // The footer is checked for kinds with a route; for the others no page has been
            // answered.
            EXPECT_EQ(footerShown(*page), c.footer);
        }
    }
}

// The counterpart to the live list: this kind keeps no rows over an empty first page, so an answer
// of none clears the four and brings the empty row.
TEST_F(ConsultLists, AnsweredListEmptiesOnAnEmptyFirstPage) {
    logIn();
    server.on(kDone, listAnswer(questions(4)));
    auto page = consultPage(2);
    waitIdle(*page, 1);
    ASSERT_EQ(page->rows().size(), 4u);
    server.on(kDone, listAnswer(Json::array()));
    ASSERT_TRUE(ui::test::pullToRefresh(*page->table));
    waitIdle(*page, 2);
    EXPECT_TRUE(page->rows().empty());
    EXPECT_TRUE(showsEmptyRow(*page));
}

TEST_F(ConsultLists, PagingAndARefusedPage) {
    logIn();
    server.on(kOne2One, [&](const tallyo::test::ReceivedRequest& request) {
        // The answer depends on the page asked for: page 1 gives ten rows with ids 200 to 209,
        // page 2 is refused and later pages would give four.
        const auto page = json_convert::leadingInt64(request.param("page").value_or("0"));
        if (page == 2) return Reply::json({{"code", 1}, {"message", "服务器忙"}});
        return listAnswer(questions(page == 1 ? 10 : 4, int(page) * 100));
    });
    auto page = show(std::make_shared<QHClientOne2OneViewController>());
    waitIdle(*page, 1);
    ASSERT_EQ(page->rows().size(), 10u);

    // Page 2 is refused: the rows stay, the failure shows, and the next pull-up asks for
    // page 2 again.
    ASSERT_TRUE(ui::test::triggerLoadMore(*page->table));
    waitIdle(*page, 2);
    EXPECT_EQ(page->rows().size(), 10u);
    // The page shows its own fixed text here and not the server's message.
    EXPECT_NE(ui::test::findByText("请求失败,请稍后重试"), nullptr);
    // The handler for page 2 alone takes over from the refusal, while page 1 still comes from the
    // general handler, which the pull-down at the end needs.
    server.on(kOne2One + std::string("&page=2"), listAnswer(questions(4, 200)));
    ASSERT_TRUE(ui::test::triggerLoadMore(*page->table));
    waitIdle(*page, 3);
    // A refused page must not move the page number on; otherwise this would ask for page 3 and the
    // rows of page 2 would be lost.
    EXPECT_EQ(server.lastRequest().param("page"), "2");
    // Ten rows plus four. Four is less than a full page, so the footer goes as well.
    EXPECT_EQ(page->rows().size(), 14u);
    EXPECT_FALSE(footerShown(*page));

    // A pull-down replaces all by page 1.
    ASSERT_TRUE(ui::test::pullToRefresh(*page->table));
    waitIdle(*page, 4);
    // The fourteen rows are replaced, not added to, and the ids are those of page 1 again.
    EXPECT_EQ(ids(page->rows()), ids(questions(10, 100)));
}

TEST_F(ConsultLists, RowTapsHandTheirValuesOn) {
    logIn();
    services::LinuxAnalytics::instance();
    server.on(kLive, listAnswer(questions(2)));
    auto live = consultPage(0);
    waitIdle(*live, 1);
    ASSERT_TRUE(ui::test::tapRow(*live->table, {0, 1}));
    ui::test::settle();
    EXPECT_EQ(top(), "QHClientConsultDetailViewController");
    EXPECT_EQ(events().back(), "v6_khzx_item_click");

    // The one-to-one list opens the question's conversation; missing keys give 0.
    server.on(kOne2One, listAnswer({{{"q_id", "41"}, {"u_id", 9}, {"type", 3}}, {{"u_nick", "无编号"}}}));
    auto one = show(std::make_shared<QHClientOne2OneViewController>());
    // The live list's request was the first, so this page's own load is the second in the total.
    waitIdle(*one, 2);
    struct Case {
        int row;
        // In the first case the text "41" arrives as the number 41, quserID comes from u_id and
        // planType from type. There is no ria_id, unlike when an answer row is tapped in the
        // detail.
        Json values;
    } cases[] = {
        {0, {{"type", 1}, {"ri_id", 41}, {"quserID", 9}, {"planType", 3}}},
        {1, {{"type", 1}, {"ri_id", 0}, {"quserID", 0}, {"planType", 0}}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ui::test::tapRow(*one->table, {0, c.row}));
        ui::test::settle();
        EXPECT_EQ(top(), "QHChatViewController");
        EXPECT_EQ(topValues(), c.values);
        // The conversation must be closed before the next case, so that the page on top then comes
        // from the next tap.
        nav->popViewController(false);
    }

    // The empty-list row opens nothing.
    server.on(kDone, listAnswer(Json::array()));
    auto empty = consultPage(2);
    waitIdle(*empty, 3);
    // The row exists in the table but has no record behind it, so a tap that looked one up would
    // read past the end of an empty list.
    ASSERT_TRUE(ui::test::tapRow(*empty->table, {0, 0}));
    ui::test::settle();
    EXPECT_EQ(top(), "QHConsultViewController");
}

TEST_F(ConsultLists, JoinedPostsKeepTheirRowsOnAnEmptyRefresh) {
    logIn();
    // The ids count up from 300, so the row tapped at the end, row 3, must hand on 303.
    const Json posts = listOf(10, [](int i) { return Json{{"ri_id", 300 + i}, {"ri_content", "帖子"}, {"name", "同行"}}; });
    server.on("/my_join_online", listAnswer(posts));
    auto page = show(std::make_shared<QHMyJoinPeeViewController>());
    waitIdle(*page, 1);
    EXPECT_EQ(server.lastRequestTo("/my_join_online").param("userid"), "77");
    EXPECT_EQ(page->rows().size(), 10u);
    EXPECT_TRUE(footerShown(*page));

    // "data" that is not a list counts as an empty page: rows stay, and so does the footer their
    // full page showed; it asks the page after them.
    server.on("/my_join_online", listAnswer({{"oops", 1}}));
    ASSERT_TRUE(ui::test::pullToRefresh(*page->table));
    waitIdle(*page, 2);
    EXPECT_EQ(page->rows().size(), 10u);
    // This differs from the live list, which hides its footer on an empty refresh even though its
    // rows stay.
    EXPECT_TRUE(footerShown(*page));
    server.on("/my_join_online", listAnswer(listOf(3, [](int i) { return Json{{"ri_id", 400 + i}, {"ri_content", "帖子"}}; })));
    ASSERT_TRUE(ui::test::triggerLoadMore(*page->table));
    waitIdle(*page, 3);
    // The refresh put the page number back to 1 although it brought nothing, so the next pull-up
    // asks for page 2.
    EXPECT_EQ(server.lastRequestTo("/my_join_online").param("page"), "2");
    // Ten kept rows plus three new ones; the short page then hides the footer.
    EXPECT_EQ(page->rows().size(), 13u);
    EXPECT_FALSE(footerShown(*page));

    ASSERT_TRUE(ui::test::tapRow(*page->table, {0, 3}));
    ui::test::settle();
    EXPECT_EQ(top(), "QHMyPeersDetailViewController");
    EXPECT_EQ(topValues(), (Json{{"id_", 303}}));
}

TEST_F(ConsultLists, PeersOnlineListReloadsOnANewPostAndKeepsItsFooter) {
    logIn();
    // Taken before the page exists, so a page number written into the user's shared parameters
    // would show up as a difference.
    const Json before = user()->mustParameters();
    server.on("/city_wide_list", listAnswer(listOf(3, [](int i) { return Json{{"ri_id", 10 + i}, {"ri_content", "在线"}}; })));
    auto page = show(std::make_shared<QHPeersOnlineViewController>());
    waitIdle(*page, 1);
    EXPECT_EQ(page->rows().size(), 3u);
    // Three rows are less than a full page and the footer still shows, so this list does not
    // follow the ten-row rule of the others.
    EXPECT_TRUE(footerShown(*page));
    EXPECT_EQ(page->titleString(), "同行在线");
    EXPECT_EQ(user()->mustParameters(), before);  // the page number stays in the page's copy

    // Past the last page: nothing added, the footer stays.
    server.on("/city_wide_list", listAnswer(Json::array()));
    ASSERT_TRUE(ui::test::triggerLoadMore(*page->table));
    waitIdle(*page, 2);
    EXPECT_EQ(server.lastRequestTo("/city_wide_list").param("page"), "2");
    // The empty page 2 is an answer to a pull-up, so it must not clear what page 1 brought.
    EXPECT_EQ(page->rows().size(), 3u);
    EXPECT_TRUE(footerShown(*page));

    // A published post reloads page 1.
    server.on("/city_wide_list", listAnswer(listOf(4, [](int i) { return Json{{"ri_id", 20 + i}}; })));
    // The notice is posted directly, without a create page, so the reload is shown to depend on
    // the notice and not on coming back from that page.
    core::NotificationCenter::defaultCenter().post(QHPeersOnlineViewController::kCreatePostNotification);
    waitIdle(*page, 3);
    // The list had gone on to page 2, so the reload has to reset the page number as well as fetch
    // again.
    EXPECT_EQ(server.lastRequestTo("/city_wide_list").param("page"), "1");
    // The old ids 10 to 12 are gone: the new page replaces the rows and is not put in front of
    // them.
    EXPECT_EQ(ids(page->rows(), "ri_id"), (Json{20, 21, 22, 23}));

    // A refusal the server keeps quiet about ends the loading and shows nothing.
    server.on("/city_wide_list", Reply::json({{"code", 7}, {"message", "不给看"}}));
    ASSERT_TRUE(ui::test::pullToRefresh(*page->table));
    waitIdle(*page, 4);
    // Time for a message to show up late, so that the checks for silence mean something.
    ui::test::advance(0.5);
    EXPECT_TRUE(ui::ProgressHUD::allForView(page->view()).empty());
    EXPECT_FALSE(page->table->refreshHeader()->isRefreshing());
    EXPECT_EQ(ui::test::findByText("不给看"), nullptr);
    // The four rows of the reload stay, since a refusal brings nothing to replace them with.
    EXPECT_EQ(page->rows().size(), 4u);

    ASSERT_TRUE(ui::test::tap(page->createBtn));
    ui::test::settle();
    EXPECT_EQ(top(), "QHCreatePostViewController");
}

}  // namespace
