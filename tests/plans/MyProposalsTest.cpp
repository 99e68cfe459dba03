// The agent's proposals: deletes accepted, refused and failed, and where a row opens.
#include <gtest/gtest.h>

#include "PlansFixture.h"
#include "platform/ui/RefreshControl.h"
#include "plans/QHLifeInsurancePlanViewController.h"

using namespace plans_test;

namespace {

// The three records differ in type: 0, 1 and none at all. The last shows how a row without a type
// opens. Row n holds planid n + 1, which the delete tests use to tell which record went.
Json proposals() {
    return Json::parse(R"([
      {"planid": "1", "planname": "平安福", "insurename": "李思远", "time": "2026-12-10", "type": 0, "url": "http://127.0.0.1/a"},
      {"planid": "2", "planname": "年金计划", "insurename": "王芳", "time": "2026-12-08", "type": 1, "url": "http://127.0.0.1/b"},
      {"planid": "3", "planname": "教育金", "insurename": "陈小宝", "time": "2026-11-30", "url": "http://127.0.0.1/c"}])");
}

class MyProposals : public PlansFixture {
protected:
    // The login and the answer come before the page is shown, because showing it sends the first
    // request. The layout afterwards builds the rows, so their text can be found and they can be
    // swiped.
    void open() {
        logIn();
        server.on("/my_plans", Reply::envelope(0, "ok", proposals()));
        page = std::make_shared<QHLifeInsurancePlanViewController>();
        show(page);
        ASSERT_TRUE(waitForRequestsTo("/my_plans", 1));
        page->table->layoutIfNeeded();
    }
    std::shared_ptr<QHLifeInsurancePlanViewController> page;
};

}  // namespace

TEST_F(MyProposals, DeletesByTheServersAnswer) {
    open();
    EXPECT_TRUE(shows("发送给  李思远  2026-12-10"));
    // Three records do not fill a page, so there is nothing more to load.
    EXPECT_TRUE(page->table->refreshFooter()->isHidden());
    // Each case swipes the same first row. The refused and the failed delete must leave planid "1"
    // in place with 3 rows, so that the accepted one can still remove it and leave 2. A null
    // `shown` means that no message is checked.
    struct Case {
        const char* what;
        Reply reply;
        size_t rowsAfter;
        const char* shown;
    } cases[] = {
        {"refused", Reply::json({{"code", 1}, {"tips", "计划书不存在"}}), 3, "计划书不存在"},
        {"transport failure", Reply::withStatus(500), 3, nullptr},
        {"accepted", Reply::json({{"code", 0}, {"tips", "删除成功"}}), 2, nullptr},
    };
    size_t sent = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::test::advance(3);
        server.on("/delete_plan", c.reply);
        ASSERT_TRUE(page->table->swipeToDelete({0, 0}));
        ASSERT_TRUE(page->table->confirmDelete());
        // The count runs on through the test: the three cases send requests 1 to 3 and the two
        // deletes after them 4 and 5.
        ASSERT_TRUE(waitForRequestsTo("/delete_plan", ++sent));
        EXPECT_EQ(server.lastRequestTo("/delete_plan").param("planid"), "1");
        EXPECT_EQ(page->items().size(), c.rowsAfter);
        if (c.shown) {
            EXPECT_TRUE(shows(c.shown));
        }
    }
    EXPECT_EQ(page->items()[0]["planid"], "2");
    // The last ones go: the empty-list row stays and cannot be swiped.
    for (int i = 0; i < 2; ++i) {
        ui::test::advance(3);
        ASSERT_TRUE(page->table->swipeToDelete({0, 0}));
        ASSERT_TRUE(page->table->confirmDelete());
        ASSERT_TRUE(waitForRequestsTo("/delete_plan", ++sent));
    }
    EXPECT_TRUE(page->items().empty());
    EXPECT_EQ(page->table->numberOfRows(0), 1);
    EXPECT_FALSE(page->table->swipeToDelete({0, 0}));
}

TEST_F(MyProposals, ASecondDeleteIsNotSentWhileOneIsAwaited) {
    open();
    // The answer is held back until it is released, which keeps the first delete open while the
    // second one is tried.
    server.on("/delete_plan", Reply::json({{"code", 0}, {"tips", "删除成功"}}).heldUntilReleased("delete"));
    ui::test::advance(3);
    ASSERT_TRUE(page->table->swipeToDelete({0, 0}));
    ASSERT_TRUE(page->table->confirmDelete());
    ASSERT_TRUE(waitForRequestsTo("/delete_plan", 1));
    ASSERT_TRUE(page->table->swipeToDelete({0, 1}));
    // The result is not asserted, because what counts is whether a request goes out. That is
    // checked below, after the first answer has been handled.
    page->table->confirmDelete();
    server.release("delete");
    ASSERT_TRUE(waitFor([&] { return page->items().size() == 2; }));
    EXPECT_EQ(server.requestsTo("/delete_plan").size(), 1u);
    // The first delete was for row 0 and the second attempt for row 1. Removing the row touched
    // last would leave "1" at the top.
    EXPECT_EQ(page->items()[0]["planid"], "2") << "the first answer removes the record it was about";
}

TEST_F(MyProposals, ADeletedRowStaysGoneWhenTheNextPageArrives) {
    logIn();
    Json full = Json::array();
    // Ten records make a full page, so that a further page can be loaded after the delete.
    for (int i = 1; i <= 10; ++i)
        full.push_back({{"planid", std::to_string(i)}, {"planname", "计划" + std::to_string(i)}, {"insurename", "客户"},
                        {"time", "2026-12-01"}, {"type", 0}, {"url", "http://127.0.0.1/p"}});
    server.on("/my_plans", Reply::envelope(0, "ok", full));
    page = std::make_shared<QHLifeInsurancePlanViewController>();
    show(page);
    ASSERT_TRUE(waitForRequestsTo("/my_plans", 1));
    page->table->layoutIfNeeded();
    ui::test::advance(3);
    server.on("/delete_plan", Reply::json({{"code", 0}, {"tips", "删除成功"}}));
    ASSERT_TRUE(page->table->swipeToDelete({0, 0}));
    ASSERT_TRUE(page->table->confirmDelete());
    ASSERT_TRUE(waitForRequestsTo("/delete_plan", 1));
    ASSERT_EQ(page->items().size(), 9u);

    // The next page brings one record, so 9 + 1 = 10. A list put together again from the pages as
    // they were received would bring back planid "1" and hold 11.
    server.on("/my_plans", Reply::envelope(0, "ok", Json::array({{{"planid", "11"}, {"planname", "计划11"}}})));
    page->loadMoreTableData();
    ASSERT_TRUE(waitForRequestsTo("/my_plans", 2));
    ASSERT_TRUE(waitFor([&] { return page->items().size() == 10u; }));
    for (const auto& record : page->items()) EXPECT_NE(record["planid"], "1");
    EXPECT_EQ(page->items().back()["planid"], "11");
}

TEST_F(MyProposals, RowsOpenByTypeAndShare) {
    open();
    struct Case {
        int64_t row;
        const char* opened;
    } cases[] = {{0, "QHPlanPreViewViewController"}, {1, "QHNewPlanViewController"}, {2, "QHPlanPreViewViewController"}};
    ui::ScreenRegistry::shared().add("QHPlanPreViewViewController", [] { return std::make_shared<StandIn>("QHPlanPreViewViewController"); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Set back to 1 on each turn, so that the 3 expected below comes from this tap and not
        // from the one before.
        user()->planSendType = 1;
        page->table->tapRow({0, c.row});
        auto opened = topAs<StandIn>();
        ASSERT_NE(opened, nullptr);
        EXPECT_STREQ(opened->className(), c.opened);
        EXPECT_EQ(opened->values["url"], proposals()[c.row]["url"]);
        // The preview also gets the whole record as `dict`; for type 1 only the address is
        // checked. Row 2, without a type, opens the preview just as type 0 does.
        if (std::string(c.opened) == "QHPlanPreViewViewController") {
            EXPECT_EQ(opened->values["dict"], proposals()[c.row]);
        }
        EXPECT_EQ(user()->planSendType, 3);
        nav->popViewController(false);
        ui::test::settle();
    }
    ui::ScreenRegistry::shared().remove("QHPlanPreViewViewController");
}
