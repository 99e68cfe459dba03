// The comparison road beside the editor: the comparison list's titles and where its rows and
// button go, the two tab pagers at both ends, and the company lists (kinds, the type filter, a
// refusal that ends the loading).
#include <gtest/gtest.h>

#include "PlansFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "plans/QHCompanyListViewController.h"
#include "plans/QHPlanClauseListViewController.h"
#include "plans/QHPlanCompanyListViewController.h"
#include "plans/QHPlanCompareViewController.h"
#include "plans/QHPlanTermCompareViewController.h"
#include "platform/webview/WebView.h"
#include "web/QHCommonWebViewController.h"
#include "support/Waits.h"

using namespace plans_test;

namespace {

class Comparison : public PlansFixture {};

// Takes the place of the screen that opens the company chooser. It keeps each reported company in
// a list, so a test can tell one report from two.
class CompanyOpener : public ui::ViewController, public QHCompanyListViewControllerDelegate {
public:
    void getTheSelectedCompantMessage(const Json& company) override { chosen.push_back(company); }
    std::vector<Json> chosen;
};

}  // namespace

// The title is the plan name unless that is blank, and otherwise the clause names joined with "+".
// Two spaces count as blank, so that record gives "A+B+C". A null name with a clause list that is
// text gives an empty title and must not throw, and the number 7 is shown as "7".
TEST(ComparisonTitles, PlanNameOrItsClauses) {
    struct Case {
        const char* record;
        const char* title;
    } cases[] = {
        {R"({"planname": "国寿福", "clauselist": [{"clausename": "A"}]})", "国寿福"},
        {R"({"planname": "  ", "clauselist": [{"clausename": "A"}, {"clausename": "B"}, {"clausename": "C"}]})", "A+B+C"},
        {R"({"planname": "", "clauselist": [{"clausename": "A"}]})", "A"},
        {R"({"clauselist": []})", ""},
        {R"({"planname": null, "clauselist": "x"})", ""},
        {R"({"planname": 7})", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(QHPlanTermCompareCell::titleOf(Json::parse(c.record)), c.title);
    }
    // Forty letters and twenty Chinese characters need more than one line, so the row must grow.
    // Only the two heights are compared, which keeps the test free of font sizes.
    const Json longTitle = {{"planname", std::string(40, 'x') + "保险计划保险计划保险计划保险计划保险计划"}};
    EXPECT_GT(QHPlanTermCompareCell::cellForHeight(longTitle), QHPlanTermCompareCell::cellForHeight({{"planname", "A"}}));
}

TEST_F(Comparison, ListRowsOpenThePagerWithTheOwnProposal) {
    logIn();
    server.on("/plan_compare_list", Reply::envelope(0, "ok", Json::parse(R"([
        {"companyname": "中国人寿", "planname": "国寿福", "url": "http://127.0.0.1/cmp1"}])")));
    auto list = std::make_shared<QHPlanTermCompareViewController>();
    // The values are set before the list is shown because its first request needs planid. The
    // other two are not sent with it here: they are carried on to the screens opened later, where
    // they are checked.
    list->setScreenValue("planid", "580231");
    list->setScreenValue("myUrl", "http://127.0.0.1/mine");
    list->setScreenValue("planPersonDict", Json{{"age", "32"}});
    show(list);
    ASSERT_TRUE(waitForRequestsTo("/plan_compare_list", 1));
    EXPECT_EQ(server.lastRequestTo("/plan_compare_list").param("planid"), "580231");
    list->table->tapRow({0, 0});
    auto pager = topAs<StandIn>();
    ASSERT_NE(pager, nullptr);
    // The full set of values is compared, so an extra or missing one fails. The tapped record
    // supplies companyUrl, while myUrl is the address given to the list; swapping them would put
    // the wrong proposal under each tab.
    EXPECT_EQ(pager->values, (Json{{"companyName", "中国人寿"}, {"companyUrl", "http://127.0.0.1/cmp1"}, {"myUrl", "http://127.0.0.1/mine"}}));
    // The list must be on top again for the pull and for the button tapped further down.
    nav->popViewController(false);
    ui::test::settle();

    // A failed pull keeps the rows.
    server.on("/plan_compare_list", Reply::envelope(1, "稍后再试", nullptr));
    list->loadNewTableData();
    ASSERT_TRUE(waitForRequestsTo("/plan_compare_list", 2));
    EXPECT_EQ(list->items().size(), 1u);
    EXPECT_TRUE(shows("稍后再试"));
    ui::test::advance(3);

    // The real chooser is registered here because the test reads its filtered records and taps its
    // rows. It is removed at the end, since the registry outlives the test.
    ui::ScreenRegistry::shared().add<QHPlanCompanyChooseController>("QHPlanCompanyChooseController");
    server.on("/company", Reply::envelope(0, "ok", Json::parse(R"([
        {"companyid": "31", "companyname": "中国人寿", "type": "1"}, {"companyid": "18", "companyname": "太平洋", "type": 1},
        {"companyid": "301", "companyname": "明亚经纪", "type": "2"}, {"companyid": "302", "companyname": "无类型"}])")));
    ASSERT_TRUE(ui::test::tapText("任意对比其他公司条款"));
    auto chooser = topAs<QHPlanCompanyChooseController>();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(waitForRequestsTo("/company", 1));
    // The chooser sends no is_company and sorts the answer itself by type, unlike the two-tab
    // company list tested below.
    EXPECT_EQ(server.lastRequestTo("/company").param("is_company"), std::nullopt);
    // Of four records two remain: type "1" as text and type 1 as a number. The record of type "2"
    // and the one without a type are dropped.
    ASSERT_EQ(chooser->dataArray.size(), 2u);
    server.on("/getClauses911", Reply::envelope(0, "ok", Json::object()));
    // Row 1 is the company whose type came as a number, so the tap also shows that it was kept in
    // its place after "31".
    chooser->table->tapRow({0, 1});
    auto picker = topAs<QHPlanClauseListViewController>();
    ASSERT_NE(picker, nullptr);
    // The text id "18" reaches the picker as the number 18. The address and the person's data have
    // passed from the list through the chooser unchanged, which a new screen on this road must
    // keep up.
    EXPECT_EQ(picker->companyID, 18);
    EXPECT_EQ(picker->useForType, 1);
    EXPECT_EQ(picker->myUrl, "http://127.0.0.1/mine");
    EXPECT_EQ(picker->planPersonDict, (Json{{"age", "32"}}));
    ui::ScreenRegistry::shared().remove("QHPlanCompanyChooseController");
}

TEST_F(Comparison, TabPagersAtBothEnds) {
    auto pager = std::make_shared<QHPlanCompareViewController>();
    pager->setScreenValue("companyName", "国寿");
    // Blank pages keep the web views off the network, as only the tabs matter here.
    pager->setScreenValue("myUrl", "about:blank");
    pager->setScreenValue("companyUrl", "about:blank");
    show(pager);
    EXPECT_EQ(pager->titleArray, (std::vector<std::string>{"我的计划书", "对比计划书"}));
    // Two tabs share the width, so the slider moves by half a screen per page: x is 0 on page 0
    // and half the width on page 1.
    const double half = ui::Screen::size().width / 2;
    // The steps run on one pager and each starts where the last one ended: 0, 1, 1, 0, 0. A swipe
    // past either end and a tap on the shown tab must leave the page as it is.
    struct Step {
        const char* what;
        std::function<void()> act;
        int64_t page;
    } steps[] = {
        {"swipe right at the first", [&] { pager->pager->swipe(ui::SwipeRight); }, 0},
        {"tap the second tab", [&] { ASSERT_TRUE(ui::test::tapText("对比计划书")); }, 1},
        {"swipe left at the last", [&] { pager->pager->swipe(ui::SwipeLeft); }, 1},
        {"swipe right", [&] { pager->pager->swipe(ui::SwipeRight); }, 0},
        {"tap the shown tab", [&] { ASSERT_TRUE(ui::test::tapText("我的计划书")); }, 0},
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ui::test::settle();
        ui::test::settle();
        EXPECT_EQ(pager->currentPage(), step.page);
        EXPECT_DOUBLE_EQ(pager->scrollImg->frame().x, half * step.page);
        EXPECT_TRUE(pager->pager->buttons()[step.page]->isSelected());
        // With two tabs, 1 - page is the other one: 1 for page 0 and 0 for page 1. Checking both
        // catches a tab that stays selected after a change.
        EXPECT_FALSE(pager->pager->buttons()[1 - step.page]->isSelected());
    }
}

// The compared page comes from the server: it is asked about and bridged from its first load,
// and a tapped link opens a general page only for a web address (a page command opens nothing, a
// dial link asks to dial); what the page clicks by itself loads in place.
TEST_F(Comparison, ComparedPageOpensAGeneralPageOnlyForATappedWebLink) {
    // Set before the web views of this test are made, as GTK reads it when it starts up. The last
    // argument 0 leaves a value already in the environment alone.
    setenv("GTK_A11Y", "none", 0);
    // One link of each kind: an app command, a dial link and a relative web link. "other" resolves
    // against /pages/compared to /pages/other, the address expected later.
    server.on("/pages/compared", Reply::text("<title>对比</title><a id='command' href='kvthelper:PersonData'>c</a>"
                                             "<a id='tel' href='tel:10086'>t</a><a id='web' href='other'>w</a>",
                                             "text/html; charset=utf-8"));
    server.on("/pages/other", Reply::text("<title>其他</title>", "text/html; charset=utf-8"));
    const std::string address = server.url("pages/compared");
    auto pager = std::make_shared<QHPlanCompareViewController>();
    // The query gives the first tab an address of its own, though both tabs load the same page.
    pager->setScreenValue("myUrl", address + "?mine=1");
    pager->setScreenValue("companyUrl", address);
    show(pager);
    // The second tab is visited before its web view is read, so the page has been brought up by
    // then.
    ASSERT_TRUE(ui::test::tapText("对比计划书"));
    ui::test::settle();
    auto compared = std::dynamic_pointer_cast<QHPlanCompareWebController>(pager->pager->pages()[1]);
    ASSERT_TRUE(compared && compared->view());
    auto& web = *compared->web;
    // The address alone is not enough, since it can be set while the page is still loading and the
    // links are not there yet.
    ASSERT_TRUE(waitFor([&] { return web.url() == address && !web.isLoading(); }, tallyo::test::kPageWait));
    // A script that fails returns its error text as the value, so the comparison that follows
    // prints the reason.
    auto run = [&](const std::string& script) {
        auto result = web.evaluateScriptAndWait(script, tallyo::test::kPageWait);
        return result.ok() ? result.value() : Json(result.error());
    };
    EXPECT_EQ(run("typeof CustomJS"), "object");

    // Tapped in order; the web link, last, shows when the others have been answered.
    for (const char* link : {"command", "tel", "web"})
        run(std::string("document.getElementById('") + link + "').click(); 1");
    ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() >= 2; }, tallyo::test::kPageWait));
    // The condition is never true, so the loop simply runs for 0.3 seconds. A page wrongly opened
    // by the command or dial link would arrive in that time and make the count 3.
    core::RunLoop::main().runUntil([] { return false; }, 0.3);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto opened = std::dynamic_pointer_cast<QHCommonWebViewController>(nav->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->url, server.url("pages/other"));
    EXPECT_TRUE(opened->hidesBottomBarWhenPushed());
    // The compared page stays where it was; the tapped link was opened elsewhere and not followed
    // in place as well.
    EXPECT_EQ(web.url(), address);
    // The question from the dial link is still up after the web link has opened its page. Its
    // title is the number without "tel:".
    auto question = ui::test::topAlert();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title(), "10086");
    ASSERT_TRUE(ui::test::answerAlert("取消"));
    EXPECT_EQ(ui::test::topAlert(), nullptr);
    nav->popViewController(false);
    ui::test::settle();

    // The app's own script is no tap: the page goes there in place.
    web.evaluateScript("document.getElementById('web').click()");
    ASSERT_TRUE(waitFor([&] { return web.url() == server.url("pages/other") && !web.isLoading(); }, tallyo::test::kPageWait));
    // The pop above brought the stack back to one screen, so a general page opened by this click
    // would show as 2.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(Comparison, CompanyChooserKindsAndChoice) {
    // The answers are chosen by the query, so each tab gets a company of its own. The counts below
    // use the bare path and therefore add both kinds together.
    server.on("/company?is_company=1", Reply::envelope(0, "ok", Json::parse(R"([{"companyid": "31", "companyname": "中国人寿"}])")));
    server.on("/company?is_company=0", Reply::envelope(0, "ok", Json::parse(R"([{"companyid": "301", "companyname": "明亚经纪"}])")));
    auto opener = std::make_shared<CompanyOpener>();
    auto chooser = std::make_shared<QHCompanyListViewController>();
    chooser->setCompanyListDelegate(opener);
    // The opener lies under the chooser, so that there is a screen to return to after a choice.
    show(opener);
    push(chooser);
    ASSERT_TRUE(waitForRequestsTo("/company", 1));
    EXPECT_EQ(server.requestsTo("/company").size(), 1u);  // the agency page loads on its first visit
    chooser->pager->swipe(ui::SwipeLeft);
    ui::test::settle();
    ASSERT_TRUE(waitForRequestsTo("/company", 2));
    EXPECT_EQ(chooser->currentPage(), 1);
    // The first visit to the second tab sends the second request, with is_company "0" for
    // agencies.
    EXPECT_EQ(server.lastRequestTo("/company").param("is_company"), "0");
    chooser->pager->swipe(ui::SwipeLeft);
    ui::test::settle();
    EXPECT_EQ(chooser->currentPage(), 1);
    chooser->pager->swipe(ui::SwipeRight);
    ui::test::settle();
    EXPECT_EQ(chooser->currentPage(), 0);
    EXPECT_EQ(server.requestsTo("/company").size(), 2u);  // pages keep their lists
    // The line is centred under the first of two tabs. Each is half the width, so its centre is at
    // a quarter: 100 on a screen 400 wide.
    EXPECT_DOUBLE_EQ(chooser->underLineView->center().x, ui::Screen::size().width / 4);

    auto first = std::dynamic_pointer_cast<QHCompanyListCategoryViewController>(chooser->pager->pages()[0]);
    first->table->tapRow({0, 0});
    ui::test::settle();
    // Exactly one report is expected, and it must come from the first tab: its row 0 is "31",
    // whereas the agency tab's row 0 is "301".
    ASSERT_EQ(opener->chosen.size(), 1u);
    EXPECT_EQ(opener->chosen[0]["companyid"], "31");
    // The chooser leaves by itself after a choice; the test does not pop it.
    EXPECT_EQ(nav->topViewController(), opener);
}

TEST_F(Comparison, ARefusedCompanyListEndsItsLoadingQuietly) {
    server.on("/company", Reply::envelope(1, "无权限", nullptr));
    auto list = std::make_shared<QHPlanCompanyListViewController>();
    show(list);
    ASSERT_TRUE(waitForRequestsTo("/company", 1));
    // Right after the refusal the indicator may be gone or only hidden while it is being removed,
    // so both are accepted. The empty check comes first because front() on an empty list is
    // undefined. One second later it must be gone altogether.
    EXPECT_TRUE(ui::ProgressHUD::allForView(list->view()).empty() ||
                ui::ProgressHUD::allForView(list->view()).front()->isHidden());
    ui::test::advance(1);
    EXPECT_TRUE(ui::ProgressHUD::allForView(list->view()).empty());
    // This list stays silent on a refusal, unlike the comparison list above, which shows the
    // server's text.
    EXPECT_FALSE(shows("无权限"));
    EXPECT_TRUE(list->dataArray.empty());
}
