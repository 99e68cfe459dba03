// Lists driven through the X server as a person drives them. A list's load-more footer pulled
// and wheeled on the piece feed, against a loopback server whose every page brings the same ten
// pieces, so the list stays at its end after each load: one pull asks one page however long the
// finger goes on pulling, and the wheel at the end asks once until the list has moved. The
// customer form's pop-up list of choices opens at its top whichever list was scrolled before.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "consult/ConsultScreenTest.h"
#include "consult/QHChatViewController.h"
#include "customers/CustomersTestSupport.h"
#include "customers/QHAddCustomerInfoViewController.h"
#include "customers/QHAlertTableView.h"
#include "desktop/DesktopWindowTest.h"
#include "media/MediaTestSupport.h"
#include "media/QHReadPieceViewController.h"
#include "platform/desktop/Window.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/test/Lists.h"
#include "support/XInput.h"

namespace {

using tallyo::test::Reply;

class ListPullInput : public ::testing::Test, public media_test::Fixture {
protected:
    void SetUp() override {
        if (!desktop::initialise()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
        Json pieces = Json::array();
        for (int i = 1; i <= 10; ++i) {
            const std::string id = std::to_string(i);
            pieces.push_back({{"id", id}, {"jok_id", id}, {"jok_content", "段子" + id + std::string(80, 'x')},
                              {"jok_liker", "1"}, {"aleradyLike", 0}, {"ue_name", "作者" + id}});
        }
        server.on("/api/jokes/lists", Reply::envelope(0, "", pieces));
        feed = push(std::make_shared<QHReadPieceViewController>());
        ASSERT_TRUE(waitUntil([&] { return feed->rows().size() == 10 && !feed->list().isLoading(); }));
        ASSERT_FALSE(feed->table->refreshFooter()->isHidden());
        tallyo::test::presentWithInput(delegate->window, window, input);
    }
    void TearDown() override {
        input.reset();
        window.reset();
    }

    // The pages the feed asked for, in order.
    std::vector<std::string> pagesAsked() const {
        std::vector<std::string> pages;
        for (const auto& request : server.requestsTo("/api/jokes/lists")) pages.push_back(request.param("page").value_or("?"));
        return pages;
    }
    // Lets the events sent so far arrive, then the load they started answer.
    void answered() {
        input->sync();
        ASSERT_TRUE(waitUntil([&] { return !feed->list().isLoading() && !feed->table->refreshFooter()->isRefreshing(); }));
    }
    ui::Point overList() const {
        auto table = feed->table;
        return table->convertPointTo({table->bounds().midX(), table->bounds().midY()}, nullptr);
    }

    std::shared_ptr<QHReadPieceViewController> feed;
    std::unique_ptr<desktop::Window> window;
    std::unique_ptr<tallyo::test::XInput> input;
};

// The customer form of a signed-in agent in the window.
class ChoiceListInput : public customers_test::CustomersTest {
protected:
    void SetUp() override {
        if (!desktop::initialise()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
        CustomersTest::SetUp();
        show(std::make_shared<ui::ViewController>());
        form = std::make_shared<QHAddCustomerInfoViewController>();
        nav->pushViewController(form, false);
        ui::test::settle();
        tallyo::test::presentWithInput(window, shown, input);
    }
    void TearDown() override {
        input.reset();
        shown.reset();
        CustomersTest::TearDown();
    }

    // Lets the events sent so far arrive, then the animations they started end.
    void settle() {
        input->sync();
        core::RunLoop::main().advance(1);
    }
    // The middle of a row of `table` in the window.
    static ui::Point rowIn(ui::TableView& table, const ui::IndexPath& path) {
        const ui::Rect row = table.rectForRow(path);
        return table.convertPointTo({row.midX(), row.midY()}, nullptr);
    }

    std::shared_ptr<QHAddCustomerInfoViewController> form;
    std::unique_ptr<desktop::Window> shown;
    std::unique_ptr<tallyo::test::XInput> input;
};

// A conversation of a signed-in agent in the window, opened on a first page of ten messages.
class ChatPullInput : public consult_test::ConsultScreenTest {
protected:
    void SetUp() override {
        if (!desktop::initialise()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
        ConsultScreenTest::SetUp();
    }
    void TearDown() override {
        input.reset();
        shown.reset();
        ConsultScreenTest::TearDown();
    }

    static Json messages(int count, int from) {
        Json list = Json::array();
        for (int i = 0; i < count; ++i)
            list.push_back({{"u_id", i % 2 ? "77" : "5100"}, {"u_nick", "用户"}, {"content", "消息" + std::to_string(from + i)},
                            {"create_date", 1700000000 + from + i}});
        return list;
    }
    void open(int type, const std::string& route) {
        logIn();
        server.on(route, Reply::json({{"code", 0}, {"tips", "ok"}, {"message", "ok"}, {"data", messages(10, 100)}}));
        chat = std::make_shared<QHChatViewController>();
        setScreenValue(chat, "type", type);
        setScreenValue(chat, "ri_id", 9001);
        setScreenValue(chat, "ria_id", 70003);
        setScreenValue(chat, "quserID", 5100);
        show(chat);
        until([&] { return chat->firstLoadAnswered(); });
        tallyo::test::presentWithInput(window, shown, input);
    }

    std::shared_ptr<QHChatViewController> chat;
    std::unique_ptr<desktop::Window> shown;
    std::unique_ptr<tallyo::test::XInput> input;
};

}  // namespace

TEST_F(ListPullInput, OnePullLoadsOnePageAndTheWheelAtTheEndAsksOnce) {
    using Pages = std::vector<std::string>;
    auto table = feed->table;
    table->setContentOffset(table->maximumContentOffset());
    EXPECT_EQ(pagesAsked(), (Pages{"1"}));

    // A long pull up at the end, 300 points in steps, each load answered while the finger
    // still pulls.
    const ui::Point start = overList();
    input->moveTo(start);
    input->press();
    for (int step = 1; step <= 10; ++step) {
        input->moveTo({start.x, start.y - 30.0 * step});
        answered();
    }
    input->release();
    answered();
    core::RunLoop::main().advance(1);  // the list settles back to its end
    answered();
    EXPECT_EQ(pagesAsked(), (Pages{"1", "2"})) << "one pull, one page";
    EXPECT_EQ(table->contentOffset().y, table->maximumContentOffset().y);

    // Five notches at the end, each load answered before the next: the first asks the next
    // page, the others nothing, as the list has not moved since.
    for (int notch = 0; notch < 5; ++notch) {
        input->wheel(start, 1);
        answered();
    }
    EXPECT_EQ(pagesAsked(), (Pages{"1", "2", "3"}));
    // Moved away and back, the wheel pulls again; so does the finger.
    input->wheel(start, -1);
    answered();
    input->wheel(start, 1);
    answered();
    EXPECT_EQ(pagesAsked(), (Pages{"1", "2", "3", "4"}));
    input->drag(start, {start.x, start.y - 100}, 5);
    answered();
    core::RunLoop::main().advance(1);
    answered();
    EXPECT_EQ(pagesAsked(), (Pages{"1", "2", "3", "4", "5"}));
}

// A conversation pulled down at its top asks for older messages; whether the answer leaves the
// header (a full page) or hides it (fewer than ten, the usual case), the list settles back to
// its top once the answer is in, with no blank band above the messages.
TEST_F(ChatPullInput, APulledConversationSettlesBackWhateverTheAnswerDoesToTheHeader) {
    struct Case {
        const char* what;
        int type;
        const char* route;
        int older;  // messages the pull's answer brings
        bool headerHidden;
    };
    const Case cases[] = {
        {"client thread, three older messages", 1, "/rest.php?r=rww/getqa", 3, true},
        {"client thread, a full page", 1, "/rest.php?r=rww/getqa", 10, false},
        {"peer chat, three older messages", 0, "/getchat", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.type, c.route);
        if (IsSkipped() || HasFatalFailure()) return;
        const size_t asked = server.requestCount();
        server.on(std::string(c.route) + (c.type == 1 ? "&offset=10" : "?page=1"),
                  Reply::json({{"code", 0}, {"tips", "ok"}, {"message", "ok"}, {"data", messages(c.older, 0)}}));
        auto table = chat->table;
        table->setContentOffset(table->minimumContentOffset());
        const ui::Point start = table->convertPointTo({table->bounds().midX(), table->bounds().minY() + 40}, nullptr);
        input->drag(start, {start.x, start.y + 300}, 10);
        input->sync();
        until([&] { return server.requestCount() > asked && !table->refreshHeader()->isRefreshing(); });
        core::RunLoop::main().advance(1);  // the list settles back
        ui::test::settle();
        EXPECT_EQ(table->refreshHeader()->isHidden(), c.headerHidden);
        EXPECT_FALSE(table->refreshHeader()->isRefreshing());
        EXPECT_FALSE(table->isDragging());
        EXPECT_EQ(table->contentOffset().y, table->minimumContentOffset().y) << "settled at the top";
        EXPECT_EQ(table->adjustedContentInset().top, table->contentInset().top) << "no room kept for the header";
        input.reset();
        shown.reset();
    }
}

TEST_F(ChoiceListInput, ThePopUpListOpensAtItsTopWhicheverListWasScrolledBefore) {
    const auto& choices = form->alertTable->table;
    struct Pick {
        const char* what;
        ui::IndexPath row;
        int wheel;       // notches over the open list before the pick
        int64_t choice;  // the row clicked in it
        const char* key;
    } picks[] = {
        {"客户来源, scrolled to its last choice", {0, 3}, 5, 7, "source_id"},
        {"客户来源 again, scrolled to its end", {0, 3}, 5, 6, "source_id"},
        {"年收入, five choices", {2, 4}, 0, 4, "income_id"},
        {"客户来源 once more", {0, 3}, 0, 0, "source_id"},
    };
    for (const auto& p : picks) {
        SCOPED_TRACE(p.what);
        ui::test::scrollToRow(*form->table, p.row);
        input->click(rowIn(*form->table, p.row));
        settle();
        ASSERT_EQ(ui::Popup::current(*form), form->alertTable);
        EXPECT_EQ(choices->contentOffset().y, 0);
        const auto shownRows = choices->indexPathsForVisibleRows();
        ASSERT_FALSE(shownRows.empty());
        EXPECT_EQ(shownRows.front().row, 0);
        EXPECT_EQ(int64_t(shownRows.size()), std::min<int64_t>(choices->numberOfRows(0), 6));
        if (p.wheel) {
            input->wheel(choices->convertPointTo(choices->bounds().center(), nullptr), p.wheel);
            settle();
            EXPECT_EQ(choices->contentOffset().y, choices->maximumContentOffset().y);
        }
        input->click(rowIn(*choices, {0, p.choice}));
        settle();
        EXPECT_FALSE(ui::Popup::current(*form));
        EXPECT_EQ(form->objectDict[p.key], p.choice);
    }
}
