// The list screen's deletes: which confirmed deletes go while others are awaited (one at a time
// only under the deleting HUD), and rows taken out before the answer coming back in their order
// whatever the order of the deletes and of their answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include <nlohmann/json.hpp>

#include "foundation/PagedListScreen.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableViewCell.h"

namespace {

// A list of records {"id": n} whose deletes are kept for the test to answer.
class SampleList : public PagedListScreen {
public:
    explicit SampleList(Options options) : options_(std::move(options)) {}
    const char* className() const override { return "QHSampleListViewController"; }
    void viewDidLoad() override {
        QHBaseViewController::viewDidLoad();
        buildTable({0, 64, 375, 603}, options_);
    }
    void load(const Json& records) { page(false, records); }
    // Asks for page 1 (or the next page) and answers with `records`.
    void page(bool more, const Json& records) {
        if (more) list().loadMore();
        else list().refresh();
        pageArrived(list().generation(), records);
    }
    // Asks to delete the listed record `id`; true when it was sent.
    bool remove(int id, DeleteOrder order) {
        return deleteItem(Json{{"id", id}}, order, [this](const Json& record, DeleteReply reply) {
            sent.push_back(idOf(record));
            replies.push_back(std::move(reply));
        });
    }
    // The ids listed, read as numbers whether a page wrote them as numbers or as text.
    std::vector<int> ids() const {
        std::vector<int> out;
        for (const auto& record : items()) out.push_back(idOf(record));
        return out;
    }
    static int idOf(const Json& record) {
        const Json& id = record["id"];
        return id.is_string() ? std::stoi(id.get<std::string>()) : id.get<int>();
    }

    std::vector<int> sent;
    std::vector<DeleteReply> replies;
    std::vector<Json> opened;

protected:
    void didSelectRecord(const Json& record) override { opened.push_back(record); }
    void requestPage(int64_t) override {}
    ui::TableViewCellPtr recordCell(ui::TableView&, const Json& record) override {
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Row");
        cell->textLabel()->setText(record.dump());
        return cell;
    }
    double recordHeight(const Json&) override { return 44; }

private:
    Options options_;
};

// Records {"id": n}, their ids written as text ("n") when `asText`.
Json recordsOf(const std::vector<int>& ids, bool asText = false) {
    Json records = Json::array();
    for (int id : ids) records.push_back({{"id", asText ? Json(std::to_string(id)) : Json(id)}});
    return records;
}

// A list of `pages` loaded one after the other, `pageSize` records making a full page.
std::shared_ptr<SampleList> makeList(bool deletingHUD, const std::vector<std::vector<int>>& pages,
                                     int64_t pageSize = 10, bool asText = false) {
    PagedListScreen::Options options;
    options.loadingHUD = false;
    options.emptyRow = false;
    options.deletingHUD = deletingHUD;
    // The pages are asked for by the test.
    options.refreshHeader = false;
    options.loadMoreFooter = false;
    options.paging.pageSize = pageSize;
    auto screen = std::make_shared<SampleList>(options);
    (void)screen->view();
    for (size_t page = 0; page < pages.size(); ++page) screen->page(page > 0, recordsOf(pages[page], asText));
    return screen;
}

std::shared_ptr<SampleList> makeList(bool deletingHUD, const std::vector<int>& ids) {
    return makeList(deletingHUD, std::vector<std::vector<int>>{ids});
}

bool spinner(const ui::ViewPtr& view) {
    for (const auto& hud : ui::ProgressHUD::allForView(view))
        if (!hud->isHidden()) return true;
    return false;
}

}  // namespace

TEST(PagedListScreenTest, ASecondDeleteGoesUnlessAHUDCoversThePage) {
    using Order = PagedListScreen::DeleteOrder;
    struct Case {
        const char* what;
        Order order;
        bool deletingHUD;
        // The second delete names the record already awaited.
        bool sameRecord;
        bool secondSent;
    } cases[] = {
        {"waits under the HUD", Order::AfterAnswer, true, false, false},
        {"waits without a HUD", Order::AfterAnswer, false, false, true},
        {"waits without a HUD, the same record again", Order::AfterAnswer, false, true, false},
        {"leaves at once", Order::BeforeAnswer, true, false, true},
        {"leaves at once, without a HUD", Order::BeforeAnswer, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = makeList(c.deletingHUD, {1, 2, 3});
        ASSERT_TRUE(screen->remove(2, c.order));
        EXPECT_EQ(spinner(screen->view()), c.order == Order::AfterAnswer && c.deletingHUD);
        EXPECT_EQ(screen->remove(c.sameRecord ? 2 : 3, c.order), c.secondSent);
        EXPECT_EQ(screen->sent, c.secondSent ? std::vector<int>({2, 3}) : std::vector<int>({2}));
        EXPECT_TRUE(screen->isDeleting());

        // Each answer takes out its own record, in any order.
        for (auto reply = screen->replies.rbegin(); reply != screen->replies.rend(); ++reply) (*reply)(true);
        EXPECT_FALSE(screen->isDeleting());
        EXPECT_FALSE(spinner(screen->view()));
        EXPECT_EQ(screen->ids(), c.secondSent ? std::vector<int>({1}) : std::vector<int>({1, 3}));
        EXPECT_EQ(screen->table->numberOfRows(0), int64_t(screen->ids().size()));
        // A second answer to the same delete changes nothing.
        screen->replies.front()(false);
        EXPECT_EQ(screen->ids(), c.secondSent ? std::vector<int>({1}) : std::vector<int>({1, 3}));
    }
}

// Every order of deleting one to four of four rows taken out at once, every order of the
// answers, each accepted or refused, with or without a pull-down meanwhile (its page answered
// before the deletes' answers or after them, then the next pages loaded): what stays is in its
// first order, each row once.
TEST(PagedListScreenTest, RefusedRowsComeBackInTheirOrderWhateverTheOrderOfDeletesAndAnswers) {
    enum class Reload { None, AnsweredFirst, AnsweredLast };
    const std::vector<int> all = {1, 2, 3, 4};
    size_t cases = 0;
    for (Reload reload : {Reload::None, Reload::AnsweredFirst, Reload::AnsweredLast}) {
        for (unsigned chosen = 1; chosen < 16; ++chosen) {
            std::vector<int> deleted;
            for (int id : all)
                if (chosen & (1u << (id - 1))) deleted.push_back(id);
            const size_t count = deleted.size();
            do {
                std::vector<size_t> answers(count);
                std::iota(answers.begin(), answers.end(), 0);
                do {
                    for (unsigned accepted = 0; accepted < (1u << count); ++accepted) {
                        ++cases;
                        // Two pages of two rows.
                        auto screen = makeList(false, {{1, 2}, {3, 4}}, 2);
                        for (int id : deleted) ASSERT_TRUE(screen->remove(id, PagedListScreen::DeleteOrder::BeforeAnswer));
                        std::vector<int> expected;
                        for (int id : all) {
                            const auto at = std::find(deleted.begin(), deleted.end(), id);
                            if (at == deleted.end() || !(accepted & (1u << (at - deleted.begin())))) expected.push_back(id);
                        }
                        // The server's pages once it has answered every delete.
                        auto serverPage = [&](size_t page) {
                            std::vector<int> ids;
                            for (size_t at = page * 2; at < std::min(expected.size(), page * 2 + 2); ++at)
                                ids.push_back(expected[at]);
                            return recordsOf(ids);
                        };
                        if (reload == Reload::AnsweredFirst) screen->load(serverPage(0));
                        if (reload == Reload::AnsweredLast) screen->list().refresh();
                        const auto load = screen->list().generation();
                        for (size_t answer : answers) screen->replies[answer](accepted & (1u << answer));
                        if (reload == Reload::AnsweredLast) screen->pageArrived(load, serverPage(0));
                        if (reload != Reload::None)
                            for (size_t page = 1; page * 2 <= expected.size(); ++page) screen->page(true, serverPage(page));
                        if (screen->ids() != expected) {
                            std::string what = "reload " + std::to_string(int(reload)) + ", deleted";
                            for (int id : deleted) what += " " + std::to_string(id);
                            what += ", answered";
                            for (size_t answer : answers)
                                what += " " + std::to_string(deleted[answer]) + ((accepted & (1u << answer)) ? "+" : "-");
                            ADD_FAILURE() << what;
                            ASSERT_EQ(screen->ids(), expected);
                        }
                        EXPECT_EQ(screen->table->numberOfRows(0), int64_t(expected.size()));
                    }
                } while (std::next_permutation(answers.begin(), answers.end()));
            } while (std::next_permutation(deleted.begin(), deleted.end()));
        }
    }
    EXPECT_GT(cases, 3 * 9000u);
}

// A delete the server accepted after a pull-down or a load-more was asked: that load's page,
// read before the record went, does not list it again, whichever way the row waited and
// whether the delete or the load went first. A full page still counts as full.
TEST(PagedListScreenTest, ALoadAskedBeforeADeleteWasAcceptedDoesNotListTheRecordAgain) {
    using Order = PagedListScreen::DeleteOrder;
    struct Case {
        const char* what;
        Order order;
        bool more;            // a load-more (else a pull-down)
        bool loadFirst;       // the load was asked before the delete was sent
        bool answeredFirst;   // the delete was accepted before the page came (else after it)
        std::vector<int> listed;
    } cases[] = {
        {"pull-down asked after a delete that leaves at once", Order::BeforeAnswer, false, false, true, {1}},
        {"pull-down asked before a delete that leaves at once", Order::BeforeAnswer, false, true, true, {1}},
        {"pull-down asked after a delete that waits", Order::AfterAnswer, false, false, true, {1}},
        {"pull-down asked before a delete that waits", Order::AfterAnswer, false, true, true, {1}},
        {"load-more asked after a delete that leaves at once", Order::BeforeAnswer, true, false, true, {1, 3}},
        {"load-more asked before a delete that waits", Order::AfterAnswer, true, true, true, {1, 3}},
        {"the page came before the answer: the answer takes the record", Order::BeforeAnswer, false, false, false, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = makeList(false, {{1, 2}}, 2);
        const auto ask = [&] {
            if (c.more) screen->list().loadMore();
            else screen->list().refresh();
            return screen->list().generation();
        };
        PagedList::Generation load = 0;
        if (c.loadFirst) load = ask();
        ASSERT_TRUE(screen->remove(2, c.order));
        if (!c.loadFirst) load = ask();
        // The server's page as it read it: record 2 still there.
        const Json page = c.more ? recordsOf({2, 3}) : recordsOf({1, 2});
        if (c.answeredFirst) screen->replies[0](true);
        screen->pageArrived(load, page);
        if (!c.answeredFirst) screen->replies[0](true);
        EXPECT_EQ(screen->ids(), c.listed);
        EXPECT_EQ(screen->table->numberOfRows(0), int64_t(c.listed.size()));
        EXPECT_TRUE(screen->list().hasMore()) << "a full page came";

        // A load asked after the answer lists what the server lists.
        screen->load(recordsOf({1, 2}));
        EXPECT_EQ(screen->ids(), (std::vector<int>{1, 2}));
    }
}

// A refused row goes back among the rows it left, while they are listed; once a first page
// replaced them, the pages place it. Whatever comes, a record is listed once, its id read the
// same as a number or as text.
TEST(PagedListScreenTest, ARefusedRowGoesBackAmongTheRowsItLeftAndIsListedOnce) {
    enum Kind {
        First, More,  // a page answered with `ids`
        Saved,        // the server saved the record of ids[0] (itemSaved)
        Accepted,     // the rows of `ids` deleted, each accepted at once
    };
    struct Load {
        Kind kind;
        std::vector<int> ids;
        bool asText = false;  // the page writes its ids as text
    };
    std::vector<int> upTo10, upTo19, upTo20;
    for (int id = 1; id <= 20; ++id) {
        if (id <= 10) upTo10.push_back(id);
        if (id <= 19) upTo19.push_back(id);
        upTo20.push_back(id);
    }
    const std::vector<int> from10(upTo20.begin() + 9, upTo20.end() - 1), from11(upTo20.begin() + 10, upTo20.end());
    struct Case {
        const char* what;
        std::vector<std::vector<int>> pages;
        int deleted;
        std::vector<Load> before;  // loads answered before the refusal
        std::vector<Load> after;   // and after it
        std::vector<int> listed;
        bool pagesAsText = false;  // the first pages write their ids as text
    } cases[] = {
        {"nothing between: where it stood", {{1, 2, 3, 4, 5}}, 3, {}, {}, {1, 2, 3, 4, 5}},
        {"a next page between: among the rows it left", {upTo10}, 5, {{More, from11}}, {}, upTo20},
        {"a pull-down lists it again: once", {{1, 2, 3, 4, 5}}, 3, {{First, {1, 2, 3, 4, 5}}}, {}, {1, 2, 3, 4, 5}},
        {"a pull-down took the rows it stood between: the next page brings it",
         {upTo10, from11}, 12, {{First, upTo10}}, {{More, from11}}, upTo20},
        {"a pull-down lists its neighbours without it: as the server lists", {{1, 2, 3, 4, 5}}, 3,
         {{First, {0, 2, 4, 9}}}, {}, {0, 2, 4, 9}},
        {"a pull-down lists none of its rows: as the server lists", {{1, 2, 3, 4, 5}}, 3, {{First, {7, 8}}}, {},
         {7, 8}},
        {"a page that brings it again after it came back: once, where it stood", {upTo10}, 10, {},
         {{More, from10}}, upTo19},
        {"a page that brings listed rows again: once each", {upTo10}, 5, {{More, from10}}, {}, upTo19},
        {"two rows of one identity on a page: listed once, and back once", {{1, 2, 3, 2}}, 2, {}, {}, {1, 2, 3}},
        {"its neighbours all deleted, a next page between: before the page's rows", {{1, 2, 3}}, 2,
         {{Accepted, {1, 3}}, {More, {4, 5, 6}}}, {}, {2, 4, 5, 6}},
        {"its neighbours all deleted, a next page and a saved record between: after the saved, before the page",
         {{1, 2, 3}}, 2, {{Accepted, {1, 3}}, {More, {4, 5, 6}}, {Saved, {9}}}, {}, {9, 2, 4, 5, 6}},
        {"a record saved at the top between: among the rows it left", {{1, 2, 3}}, 3, {{Saved, {9}}}, {},
         {9, 1, 2, 3}},
        {"the record itself saved between: back where it stood, not at the top", {{1, 2, 3}}, 2, {{Saved, {2}}}, {},
         {1, 2, 3}},
        {"listed with its id as text, named as a number: the same record", {{1, 2, 3}}, 2, {{More, {3, 4}}}, {},
         {1, 2, 3, 4}, true},
        {"a page that writes listed ids as text: once each", {upTo10}, 5, {{More, from10, true}}, {}, upTo19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = makeList(false, c.pages, 10, c.pagesAsText);
        ASSERT_TRUE(screen->remove(c.deleted, PagedListScreen::DeleteOrder::BeforeAnswer));
        const auto happen = [&](const Load& load) {
            switch (load.kind) {
                case First:
                case More: screen->page(load.kind == More, recordsOf(load.ids, load.asText)); break;
                case Saved: screen->itemSaved(recordsOf(load.ids, load.asText)[0]); break;
                case Accepted:
                    for (int id : load.ids) {
                        ASSERT_TRUE(screen->remove(id, PagedListScreen::DeleteOrder::BeforeAnswer));
                        screen->replies.back()(true);
                    }
                    break;
            }
        };
        for (const auto& load : c.before) happen(load);
        screen->replies[0](false);
        for (const auto& load : c.after) happen(load);
        EXPECT_EQ(screen->ids(), c.listed);
        EXPECT_EQ(screen->table->numberOfRows(0), int64_t(c.listed.size()));
    }
}

// A save answer that holds no record (not an object, or one without an identity) is a failed
// save: no row of it, which could never be edited or deleted; one with an identity is listed.
TEST(PagedListScreenTest, ASavedRecordWithoutAnIdentityIsNoRecord) {
    struct Case {
        const char* what;
        Json saved;
        bool taken;
        size_t rows;
    } cases[] = {
        {"null", nullptr, false, 2},
        {"an array", Json::array({{{"id", 9}}}), false, 2},
        {"a text", "9", false, 2},
        {"an empty object", Json::object(), false, 2},
        {"an object without an id", {{"content", "新的"}}, false, 2},
        {"an empty id", {{"id", ""}, {"content", "新的"}}, false, 2},
        {"a null id", {{"id", nullptr}}, false, 2},
        {"an id as text", {{"id", "9"}}, true, 3},
        {"a listed record's id as a number", {{"id", 2}, {"content", "改过"}}, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = makeList(false, {1, 2});
        EXPECT_EQ(screen->itemSaved(c.saved), c.taken);
        EXPECT_EQ(screen->items().size(), c.rows);
        EXPECT_EQ(screen->table->numberOfRows(0), int64_t(c.rows));
    }
}

// A page's entries that are not records show no row, so no tap opens a blank one; each entry
// still counts toward a full page, as the server counted it.
TEST(PagedListScreenTest, EntriesThatAreNotRecordsShowNoRow) {
    auto screen = makeList(false, std::vector<std::vector<int>>{}, 4);
    screen->load(Json::array({nullptr, 5, "x", {{"id", 1}}, Json::array(), {{"id", 2}}}));
    EXPECT_EQ(screen->ids(), (std::vector<int>{1, 2}));
    EXPECT_EQ(screen->table->numberOfRows(0), 2);
    EXPECT_TRUE(screen->list().hasMore());
    for (int64_t row = 0; row < 2; ++row) screen->table->tapRow({0, row});
    EXPECT_EQ(screen->opened, (std::vector<Json>{{{"id", 1}}, {{"id", 2}}}));
    screen->page(true, Json::array({true, "y"}));
    EXPECT_EQ(screen->table->numberOfRows(0), 2);
    EXPECT_FALSE(screen->list().hasMore());
}
