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

// The ids, read as numbers whether written as numbers or as text; the empty text reads as 0.
std::vector<int> ids(const Json& records) {
    std::vector<int> out;
    for (const auto& r : records) {
        const Json& id = r["id"];
        out.push_back(!id.is_string() ? id.get<int>() : id.get<std::string>().empty() ? 0 : std::stoi(id.get<std::string>()));
    }
    return out;
}

Json byId(const Json& record) { return record.is_object() && record.contains("id") ? record["id"] : Json(); }

std::vector<int> range(int first, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(first + i);
    return out;
}

}  // namespace

TEST(PagedListTest, PageRules) {
    // Each step: what the screen does, what comes back, and where the list stands after it.
    enum Action {
        Refresh, More,           // a load begun and answered at once with `count` records
        FailMore, FailRefresh,   // a load begun and failed at once
        BeginRefresh, BeginMore, // a load begun and left under way (`load` counts these from 0)
        Answer, FailLoad,        // the answer (`count` records) or failure of under-way load `load`
        Reset,
    };
    struct Step {
        Action action;
        int count;            // records the page brings (Refresh/More/Answer)
        int64_t page;         // page asked for last
        std::vector<int> records;
        bool more;            // a full page came
        int load = -1;        // Answer/FailLoad: which load begun under way
        bool taken = true;    // BeginMore: sent; Answer: taken by the list
        bool loading = false;
        Json brings = nullptr;  // Refresh/More: these records instead of `count` new ones
        Json shows = nullptr;   // the records shown ahead and the list's own, when given
    };
    struct Case {
        const char* name;
        PagedList::Options options;
        std::vector<Step> steps;
        Json ahead = nullptr;  // records shown ahead of the list's own (a kept first page)
    };
    const PagedList::Options identified{2, true, false, byId};
    const auto join = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"first page replaces, later pages append",
         {},
         {{Refresh, 10, 1, range(100, 10), true},
          {More, 10, 2, join(range(100, 10), range(200, 10)), true},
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
        {"a load-more after a failed first page asks page 1, then page 2",
         {},
         {{FailRefresh, 0, 1, {}, false},
          {FailMore, 0, 1, {}, false},
          {More, 10, 1, range(100, 10), true},
          {More, 10, 2, join(range(100, 10), range(200, 10)), true}}},
        {"a load-more after a failed refresh asks the page after those shown",
         {},
         {{Refresh, 10, 1, range(100, 10), true},
          {More, 10, 2, join(range(100, 10), range(200, 10)), true},
          {FailRefresh, 0, 1, join(range(100, 10), range(200, 10)), true},
          {More, 3, 3, join(join(range(100, 10), range(200, 10)), range(300, 3)), false}}},
        {"a refresh after a failed load-more asks page 1, and the next load-more page 2",
         {},
         {{Refresh, 10, 1, range(100, 10), true},
          {FailMore, 0, 1, range(100, 10), true},
          {Refresh, 10, 1, range(100, 10), true},
          {More, 10, 2, join(range(100, 10), range(200, 10)), true}}},
        {"a load-more after a reset asks page 1",
         {},
         {{Refresh, 10, 1, range(100, 10), true},
          {More, 10, 2, join(range(100, 10), range(200, 10)), true},
          {Reset, 0, 1, {}, false},
          {More, 10, 1, range(100, 10), true}}},
        {"an empty first page keeps the rows when asked",
         {10, true, true},
         {{Refresh, 4, 1, range(100, 4), false}, {Refresh, 0, 1, range(100, 4), false}}},
        {"an empty first page that keeps the rows keeps their pages and their more: the next load-more asks the page after them",
         {10, false, true},
         {{Refresh, 10, 1, range(100, 10), true},
          {More, 10, 2, join(range(100, 10), range(200, 10)), true},
          {Refresh, 0, 1, join(range(100, 10), range(200, 10)), true},
          {.action = Refresh, .page = 1, .records = join(range(100, 10), range(200, 10)), .more = true,
           .brings = Json::array({nullptr, 5})},
          {More, 3, 3, join(join(range(100, 10), range(200, 10)), range(300, 3)), false}}},
        {"entries that are not records are not listed, and count toward a full page",
         {2, true, false},
         {{.action = Refresh, .page = 1, .records = {1}, .more = true,
           .brings = Json::array({nullptr, 5, "x", {{"id", 1}}, Json::array()})},
          {.action = More, .page = 2, .records = {1}, .more = false, .brings = Json::array({false})}}},
        {"an empty first page empties the list otherwise",
         {},
         {{Refresh, 4, 1, range(100, 4), false}, {Refresh, 0, 1, {}, false}}},
        {"another page size",
         {20, true, false},
         {{Refresh, 19, 1, range(100, 19), false}, {Refresh, 20, 1, range(100, 20), true}}},
        {"a refresh during a first-page load supersedes it",
         {},
         {{BeginRefresh, 0, 1, {}, false, -1, true, true},
          {BeginRefresh, 0, 1, {}, false, -1, true, true},
          {Answer, 10, 1, {}, false, 0, false, true},
          {Answer, 3, 1, range(100, 3), false, 1}}},
        {"a refresh during a load-more supersedes it",
         {},
         {{Refresh, 10, 1, range(100, 10), true},
          {BeginMore, 0, 2, range(100, 10), true, -1, true, true},
          {BeginRefresh, 0, 1, range(100, 10), true, -1, true, true},
          // The superseded page neither appends nor gives its page back.
          {Answer, 10, 1, range(100, 10), true, 0, false, true},
          {FailLoad, 0, 1, range(100, 10), true, 0, true, true},
          {Answer, 4, 1, range(100, 4), false, 1}}},
        {"a load-more during a refresh is not sent",
         {},
         {{Refresh, 10, 1, range(100, 10), true},
          {BeginRefresh, 0, 1, range(100, 10), true, -1, true, true},
          {BeginMore, 0, 1, range(100, 10), true, -1, false, true},
          {Answer, 10, 1, range(100, 10), true, 0},
          {More, 10, 2, join(range(100, 10), range(200, 10)), true}}},
        {"an answer of a load begun before a reset is dropped",
         {},
         {{Refresh, 10, 1, range(100, 10), true},
          {BeginMore, 0, 2, range(100, 10), true, -1, true, true},
          {Reset, 0, 1, {}, false},
          {BeginRefresh, 0, 1, {}, false, -1, true, true},
          {Answer, 10, 1, {}, false, 0, false, true},
          {Answer, 3, 1, range(100, 3), false, 1}}},
        {"a record a page brings again keeps its place and takes the page's fields",
         identified,
         {{.action = Refresh, .page = 1, .records = {1, 2}, .more = true,
           .brings = {{{"id", 1}, {"t", "一"}}, {{"id", 2}, {"t", "二"}}}},
          {.action = More, .page = 2, .records = {1, 2, 3}, .more = true,
           .brings = {{{"id", 2}, {"t", "二改"}}, {{"id", 3}, {"t", "三"}}},
           .shows = {{{"id", 1}, {"t", "一"}}, {{"id", 2}, {"t", "二改"}}, {{"id", 3}, {"t", "三"}}}}}},
        {"an id written as a number or as text is one identity",
         identified,
         {{.action = Refresh, .page = 1, .records = {5, 6}, .more = true, .brings = {{{"id", "5"}}, {{"id", 6}}}},
          {.action = More, .page = 2, .records = {5, 6, 7}, .more = true,
           .brings = {{{"id", 5}}, {{"id", "6"}}, {{"id", 7}}}}}},
        {"an empty text is no identity: each record with it is listed",
         identified,
         {{.action = Refresh, .page = 1, .records = {0, 0, 1, 0}, .more = true,
           .brings = {{{"id", ""}}, {{"id", ""}}, {{"id", 1}}, {{"id", ""}}}},
          {.action = More, .page = 2, .records = {0, 0, 1, 0, 0, 2}, .more = true,
           .brings = {{{"id", ""}}, {{"id", "1"}}, {{"id", 2}}}}}},
        {"records shown ahead count: a load-more after a failed first load lists none of them again",
         identified,
         {{.action = FailRefresh, .page = 1, .records = {}, .more = false},
          {.action = More, .page = 1, .records = {6}, .more = true,
           .brings = {{{"id", 5}, {"t", "新"}}, {{"id", 6}}},
           .shows = {{{"id", 4}}, {{"id", 5}, {"t", "新"}}, {{"id", 6}}}}},
         Json::array({{{"id", 4}}, {{"id", 5}}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json ahead = c.ahead;
        PagedList::Options options = c.options;
        if (ahead.is_array()) options.recordsAhead = [&ahead] { return &ahead; };
        PagedList list(options);
        // The loads begun under way: their generation and page.
        std::vector<std::pair<PagedList::Generation, int64_t>> underWay;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const auto& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            switch (step.action) {
                case Refresh:
                case More: {
                    auto asked = step.action == Refresh ? std::optional(list.beginRefresh()) : list.beginLoadMore();
                    ASSERT_TRUE(asked.has_value());
                    EXPECT_TRUE(list.isLoading());
                    // No load-more while a load is under way.
                    EXPECT_FALSE(list.beginLoadMore().has_value());
                    EXPECT_TRUE(list.finish(list.generation(),
                                            step.brings.is_null() ? page(int(*asked) * 100, step.count) : step.brings));
                    break;
                }
                case FailMore: {
                    auto asked = list.beginLoadMore();
                    ASSERT_EQ(asked, list.page());
                    list.fail(list.generation());
                    break;
                }
                case FailRefresh:
                    ASSERT_EQ(list.beginRefresh(), 1);
                    list.fail(list.generation());
                    break;
                case BeginRefresh:
                    ASSERT_EQ(list.beginRefresh(), 1);
                    underWay.emplace_back(list.generation(), 1);
                    break;
                case BeginMore: {
                    auto asked = list.beginLoadMore();
                    ASSERT_EQ(asked.has_value(), step.taken);
                    if (asked) underWay.emplace_back(list.generation(), *asked);
                    break;
                }
                case Answer: {
                    ASSERT_LT(size_t(step.load), underWay.size());
                    const auto [generation, asked] = underWay[size_t(step.load)];
                    EXPECT_EQ(list.isCurrent(generation), step.taken);
                    EXPECT_EQ(list.finish(generation, page(int(asked) * 100, step.count)), step.taken);
                    break;
                }
                case FailLoad:
                    ASSERT_LT(size_t(step.load), underWay.size());
                    list.fail(underWay[size_t(step.load)].first);
                    break;
                case Reset:
                    list.reset();
                    break;
            }
            EXPECT_EQ(list.isLoading(), step.loading);
            EXPECT_EQ(list.page(), step.page);
            EXPECT_EQ(ids(list.records()), step.records);
            EXPECT_EQ(list.hasMore(), step.more);
            if (!step.shows.is_null()) {
                Json shown = ahead.is_array() ? ahead : Json::array();
                for (const auto& record : list.records()) shown.push_back(record);
                EXPECT_EQ(shown, step.shows);
            }
        }
        // An answer nobody waits for changes nothing.
        const auto before = ids(list.records());
        EXPECT_FALSE(list.finish(list.generation(), page(900, 3)));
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

    list.finish(list.generation(), page(100, 9));
    EXPECT_FALSE(table->refreshHeader()->isRefreshing());
    EXPECT_TRUE(table->refreshFooter()->isHidden());

    table->refreshHeader()->beginRefreshing();
    list.finish(list.generation(), page(100, 10));
    EXPECT_FALSE(table->refreshFooter()->isHidden());

    table->refreshFooter()->beginRefreshing();
    EXPECT_EQ(asked, (std::vector<int64_t>{1, 1, 2}));
    list.fail(list.generation());
    EXPECT_FALSE(table->refreshFooter()->isRefreshing());
    table->refreshFooter()->beginRefreshing();
    EXPECT_EQ(asked.back(), 2);
    list.finish(list.generation(), page(200, 0));
    EXPECT_TRUE(table->refreshFooter()->isHidden());
    EXPECT_EQ(list.records().size(), 10u);

    // A pull during a load-more asks for page 1 at once; the footer stops turning and its page's
    // late answer is dropped.
    table->refreshFooter()->setHidden(false);
    table->refreshFooter()->beginRefreshing();
    ASSERT_EQ(asked.back(), 3);
    const auto loadMore = list.generation();
    table->refreshHeader()->beginRefreshing();
    EXPECT_EQ(asked.back(), 1);
    EXPECT_FALSE(table->refreshFooter()->isRefreshing());
    EXPECT_TRUE(table->refreshHeader()->isRefreshing());
    EXPECT_FALSE(list.finish(loadMore, page(300, 10)));
    EXPECT_TRUE(table->refreshHeader()->isRefreshing());
    EXPECT_TRUE(list.finish(list.generation(), page(100, 10)));
    EXPECT_FALSE(table->refreshHeader()->isRefreshing());
    EXPECT_EQ(ids(list.records()), range(100, 10));

    // A list that keeps its footer.
    PagedList always({10, false, false});
    always.attach(table, [&](int64_t p) { asked.push_back(p); });
    table->refreshFooter()->setHidden(false);
    always.refresh();
    always.finish(always.generation(), page(100, 2));
    EXPECT_FALSE(table->refreshFooter()->isHidden());
}

TEST(PagedListTest, NoLoadMoreFooterBelowAListWithNoPage) {
    core::RunLoop::main().useVirtualClock();
    struct Case {
        const char* name;
        PagedList::Options options;
        int brings;        // records the first page that comes brings
        bool footerAfter;  // whether the footer shows below it
    };
    const Case cases[] = {
        {"a full page shows it", {}, 10, true},
        {"a short page hides it", {}, 3, false},
        {"a list that keeps its footer shows it below a short page", {10, false, false}, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = std::make_shared<TableView>(Rect{0, 0, 375, 600}, TableViewStyle::Plain);
        table->setRefreshHeader(std::make_shared<RefreshHeader>());
        table->setRefreshFooter(RefreshFooter::make({}));
        PagedList list(c.options);
        std::vector<int64_t> asked;
        list.attach(table, [&](int64_t p) { asked.push_back(p); });
        const auto& footer = table->refreshFooter();
        EXPECT_TRUE(footer->isHidden());

        // The first page fails: still no page, so no footer to pull; a pull-down asks page 1.
        table->refreshHeader()->beginRefreshing();
        list.fail(list.generation());
        EXPECT_TRUE(footer->isHidden());
        footer->beginRefreshing();
        EXPECT_EQ(asked, std::vector<int64_t>{1});
        // A load-more started in code asks the page that never came.
        list.loadMore();
        EXPECT_EQ(asked, (std::vector<int64_t>{1, 1}));
        list.finish(list.generation(), page(100, c.brings));
        EXPECT_EQ(footer->isHidden(), !c.footerAfter);

        list.reset();
        EXPECT_TRUE(footer->isHidden());
    }
}
