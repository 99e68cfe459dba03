// The whole proposal road on the stand-in's own answers: insured person, clause picker, clause
// form, preview editor and the preview page, each request carrying what the next one needs.
#include <gtest/gtest.h>

#include "PlansFixture.h"
#include "platform/ui/TextField.h"
#include "plans/QHPlanClauseListViewController.h"
#include "plans/QHPlanEditClauseViewController.h"
#include "plans/QHPlanPersonInfoViewController.h"
#include "plans/QHPlanPreViewViewController.h"
#include "plans/QHPlanPreviewEditorViewController.h"
#include "support/TestHome.h"

using namespace plans_test;

namespace {

// Walks through five screens by typing and tapping, from the insured person to the preview page,
// with answers read from fixture files. Each step waits for its request before looking at the top
// screen, because that screen's contents come from the answer. What one screen collects must turn
// up in the next request: selected clauses as ids, then as the clause list of the creation
// request.
Reply standIn(const std::string& route) {
    return Reply::text(tallyo::test::readFixture("stand-in/" + route + "/_.json"), "application/json");
}

}  // namespace

TEST_F(PlansFixture, FromTheInsuredPersonToThePreviewOnTheStandInsAnswers) {
    // Each name serves as both the server path and the fixture folder, so the two must stay the
    // same. All answers are in place before the first screen can ask.
    for (const char* route : {"getClauses911", "getClauseDetail911", "v3PlanCustom", "v3PlanUpdate"})
        server.on(std::string("/") + route, standIn(route));
    logIn();
    user()->planSendType = 1;
    auto person = std::make_shared<QHPlanPersonInfoViewController>();
    // A plain screen sits at the bottom so that the person screen is pushed onto a stack, not its
    // root.
    show(std::make_shared<QHBaseViewController>());
    push(person);
    ASSERT_TRUE(ui::test::type(ui::test::findByTag(201, person->view()), "李思远"));
    ASSERT_TRUE(ui::test::type(ui::test::findByTag(202, person->view()), "32"));
    ASSERT_TRUE(ui::test::tapText("下一步"));
    ASSERT_TRUE(waitForRequestsTo("/getClauses911", 1));
    auto picker = topAs<QHPlanClauseListViewController>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->table->numberOfSections(), 6);
    picker->table->layoutIfNeeded();
    // One tap in the first section's header selects three clauses; the counts checked further on
    // depend on it.
    ASSERT_TRUE(ui::test::tap(picker->table->headerView(0)->viewWithTag(1000)));
    ASSERT_EQ(picker->selectClauses.size(), 3u);

    ASSERT_TRUE(ui::test::tapText("下一步"));
    ASSERT_TRUE(waitForRequestsTo("/getClauseDetail911", 1));
    auto form = topAs<QHPlanEditClauseViewController>();
    ASSERT_NE(form, nullptr);
    // The ids go out as one comma-separated parameter, and the form then shows one section per
    // clause.
    EXPECT_EQ(server.lastRequestTo("/getClauseDetail911").param("clauseid"), "3101,3102,3103");
    EXPECT_EQ(form->table->numberOfSections(), 3);

    ASSERT_TRUE(ui::test::tapText("快速生成计划书"));
    ASSERT_TRUE(waitForRequestsTo("/v3PlanCustom", 1));
    auto editor = topAs<QHPlanPreviewEditorViewController>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->dictionary["planid"], "580231");
    // Five fixed sections plus the three blocks in the fixture's answer make eight.
    EXPECT_EQ(editor->table->numberOfSections(), 8);
    const auto created = server.lastRequestTo("/v3PlanCustom");
    EXPECT_EQ(created.param("insurename"), "李思远");
    // A missing parameter falls back to an empty list, so the check fails on size 0 and not on a
    // parse error.
    EXPECT_EQ(Json::parse(created.param("clauselist").value_or("[]")).size(), 3u);

    ASSERT_TRUE(ui::test::tapText("生成计划书"));
    ASSERT_TRUE(waitForRequestsTo("/v3PlanUpdate", 1));
    auto preview = topAs<QHPlanPreViewViewController>();
    ASSERT_NE(preview, nullptr);
    // The stand-in's proposal address is its own; the page goes where the answer says.
    EXPECT_EQ(preview->url, "http://127.0.0.1:8765/pages/plan-proposal.html");
    // The search is limited to the preview's own view, so a label left on the editor beneath
    // cannot satisfy it.
    EXPECT_NE(ui::test::findByText("发送计划书", preview->view()), nullptr);
    EXPECT_NE(ui::test::findByText("返回编辑", preview->view()), nullptr);
    // Nothing of the chain stayed in the user's set.
    for (const char* key : {"type", "companyId", "clauseid"}) EXPECT_EQ(user()->mustParameters().count(key), 0u) << key;
}
