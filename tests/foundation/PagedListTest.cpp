// The paged list's page rules as a table, and the list driven through a table's
// pull-to-refresh header and load-more footer.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/PagedList.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"

using namespace ui;

namespace {

Json page(int first, int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(Json{{"id", first + i}});
    return list;
}

std::vector<int> ids(const Json& records) {
    std::vector<int> out;
    for (const auto& r : records) out.push_back(r["id"].get<int>());
    return out;
}

std::vector<int> range(int first, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(first + i);
    return out;
}

}  // namespace

TEST(PagedListTest, PageRules) {
    // Each step: what the screen does, what comes back, and where the list stands after it.
    enum Action { Refresh, More, FailMore, FailRefresh };
    struct Step {
        Action action;
        int count;            // records the page brings (Refresh/More)
        int64_t page;         // page asked for last
        std::vector<int> records;
        bool more;            // a full page came
    };
    struct Case {
        const char* name;
        PagedList::Options options;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"first page replaces, later pages append",
         {},
         {{Refresh, 10, 1, range(100, 10), true},
          {More, 10, 2, [] { auto r = range(100, 10); auto s = range(200, 10); r.insert(r.end(), s.begin(), s.end()); return r; }(), true},
          {Refresh, 3, 1, range(100, 3), false}}},
        {"a short or empty page is the last",
         {},
         {{Refresh, 9, 1, range(100, 9), false}, {Refresh, 10, 1, range(100, 10), true},
          {More, 0, 2, range(100, 10), false}}},
        {"a failed load-more gives its page back",
         {},
         {{Refresh, 10, 1, range(100, 10), true}, {FailMore, 0, 1, range(100, 10), true},
          {More, 0, 2, range(100, 10), false}}},
        {"a failed refresh keeps what is shown",
         {},
         {{Refresh, 10, 1, range(100, 10), true}, {FailRefresh, 0, 1, range(100, 10), true}}},
        {"an empty first page keeps the rows when asked",
         {10, true, true},
         {{Refresh, 4, 1, range(100, 4), false}, {Refresh, 0, 1, range(100, 4), false}}},
        {"an empty first page empties the list otherwise",
         {},
         {{Refresh, 4, 1, range(100, 4), false}, {Refresh, 0, 1, {}, false}}},
        {"another page size",
         {20, true, false},
         {{Refresh, 19, 1, range(100, 19), false}, {Refresh, 20, 1, range(100, 20), true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PagedList list(c.options);
        for (const auto& step : c.steps) {
            switch (step.action) {
                case Refresh:
                case More: {
                    auto asked = step.action == Refresh ? list.beginRefresh() : list.beginLoadMore();
                    ASSERT_TRUE(asked.has_value());
                    EXPECT_TRUE(list.isLoading());
                    // No second request while one is under way.
                    EXPECT_FALSE(list.beginRefresh().has_value());
                    EXPECT_FALSE(list.beginLoadMore().has_value());
                    EXPECT_TRUE(list.finish(page(*asked * 100, step.count)));
                    break;
                }
                case FailMore: {
                    auto asked = list.beginLoadMore();
                    ASSERT_EQ(asked, list.page());
                    list.fail();
                    break;
                }
                case FailRefresh:
                    ASSERT_EQ(list.beginRefresh(), 1);
                    list.fail();
                    break;
            }
            EXPECT_FALSE(list.isLoading());
            EXPECT_EQ(list.page(), step.page);
            EXPECT_EQ(ids(list.records()), step.records);
            EXPECT_EQ(list.hasMore(), step.more);
        }
        // An answer nobody waits for changes nothing.
        const auto before = ids(list.records());
        EXPECT_FALSE(list.finish(page(900, 3)));
        EXPECT_EQ(ids(list.records()), before);
    }
}

TEST(PagedListTest, DrivenByTheTablesControls) {
    core::RunLoop::main().useVirtualClock();
    auto table = std::make_shared<TableView>(Rect{0, 0, 375, 600}, TableViewStyle::Plain);
    table->setRefreshHeader(std::make_shared<RefreshHeader>());
    table->setRefreshFooter(RefreshFooter::make({}));
    PagedList list;
    std::vector<int64_t> asked;
    list.attach(table, [&](int64_t p) { asked.push_back(p); });

    table->refreshHeader()->beginRefreshing();
    EXPECT_EQ(asked, std::vector<int64_t>{1});
    // The footer cannot start a second request while the first is under way; it ends again.
    table->refreshFooter()->beginRefreshing();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(table->refreshFooter()->isRefreshing());
    EXPECT_TRUE(table->refreshHeader()->isRefreshing());

    list.finish(page(100, 9));
    EXPECT_FALSE(table->refreshHeader()->isRefreshing());
    EXPECT_TRUE(table->refreshFooter()->isHidden());

    table->refreshHeader()->beginRefreshing();
    list.finish(page(100, 10));
    EXPECT_FALSE(table->refreshFooter()->isHidden());

    table->refreshFooter()->beginRefreshing();
    EXPECT_EQ(asked, (std::vector<int64_t>{1, 1, 2}));
    list.fail();
    EXPECT_FALSE(table->refreshFooter()->isRefreshing());
    table->refreshFooter()->beginRefreshing();
    EXPECT_EQ(asked.back(), 2);
    list.finish(page(200, 0));
    EXPECT_TRUE(table->refreshFooter()->isHidden());
    EXPECT_EQ(list.records().size(), 10u);

    // A list that keeps its footer.
    PagedList always({10, false, false});
    always.attach(table, [&](int64_t p) { asked.push_back(p); });
    table->refreshFooter()->setHidden(false);
    always.refresh();
    always.finish(page(100, 2));
    EXPECT_FALSE(table->refreshFooter()->isHidden());
}
