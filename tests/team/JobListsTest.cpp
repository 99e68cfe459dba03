// The plan and report lists of the leader and of the agent against a loopback server: the
// search over members, paging, folding, the photo browser, the "创建"/"更新" button, and the
// plan form.
#include "foundation/QHNoDataCell.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhotoPicker.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TextInput.h"
#include "team/QHMyArchiveJobPlanController.h"
#include "team/QHMyArchivePlanCreatController.h"
#include "team/QHMyTeamJobPlanCell.h"
#include "team/QHMyTeamJobPlanController.h"
#include "team/QHMyTeamJobReportCell.h"
#include "TeamTestSupport.h"
#include "support/Waits.h"

using namespace teamtest;

namespace {

// The tests load the plan and report screens from scripted answers and check what they show, what
// they ask for next and what the plan form sends. JobLists opens the leader's plan list and drives
// its search; the other screens are opened in the tests themselves. Scripted answers are set
// before the action that triggers the request, and the counts given to answered run on through a
// test, across screens too. This helper builds the list pages: all records share one date, and the
// minutes run from 09:00 to 09:09 before repeating.
Json plans(size_t count, const std::string& date = "05-17") {
    Json list = Json::array();
    for (size_t i = 0; i < count; ++i)
        list.push_back({{"date", date}, {"name", "王明"}, {"time", "09:0" + std::to_string(i % 10)}, {"content", "陌拜"}});
    return list;
}

// Keeps the order of the records and turns a missing name into an empty string, so comparisons
// cover order and count as well.
std::vector<std::string> shownNames(const Json& results) {
    std::vector<std::string> names;
    for (const auto& r : results) names.push_back(r.value("name", ""));
    return names;
}

// Adds the common opening of the leader's plan list and a way to type into its search field to the
// server and navigation set up by TeamScreenTest.
class JobLists : public TeamScreenTest {
protected:
    // Returns the screen once both the members and the first page are in. Of the five members, 王五
    // has 0 as the last argument and is dropped, so memberArray reaches four; waiting for five
    // would time out. Tests that go on from here count their next request as the third.
    std::shared_ptr<QHMyTeamJobPlanController> openPlans(const Json& firstPage) {
        server.on("/team?action=get_members",
                  Reply::envelope(0, "ok", Json{member(1, "王明", {"1"}, 1), member(2, "小王", {"2"}, 2),
                                                member(3, "汪明", {"3"}, 1), member(4, "王五", {"4"}, 0),
                                                member(5, "ABC", {"5"}, 1)}));
        server.on("/team?action=check_plan", Reply::envelope(0, "ok", firstPage));
        auto screen = show(std::make_shared<QHMyTeamJobPlanController>());
        answered(2, screen->view());
        // The first answer hides both spinners: wait for both answers themselves.
        EXPECT_TRUE(core::RunLoop::main().runUntil(
            [&] { return !screen->list().isLoading() && screen->memberArray.size() == 4; }, 5));
        ui::test::settle();
        return screen;
    }
    // Sets the text and then posts the change notice by hand, as typing would. The notice carries
    // the field as its object, because the screen must react to its own field only.
    void search(QHMyTeamJobListController& screen, const std::string& text) {
        screen.searchTextField->setText(text);
        core::NotificationCenter::defaultCenter().post(ui::kTextFieldTextDidChangeNotification,
                                                       ui::notificationObject(screen.searchTextField.get()));
    }
};

}  // namespace

TEST_F(JobLists, SearchFindsRegisteredMembersBySubstring) {
    auto screen = openPlans(plans(3));
    EXPECT_EQ(shownNames(screen->memberArray), (std::vector<std::string>{"王明", "小王", "汪明", "ABC"}));
    ASSERT_TRUE(ui::test::tap(screen->searchTextField));
    EXPECT_FALSE(screen->memberTable->isHidden());
    EXPECT_TRUE(ui::test::findByText("没有搜索到匹配的队员", screen->memberTable));  // before anything is typed
    // The match is an exact, case-sensitive substring: "王" finds 王明 and 小王 but not 汪明, whose first
    // character differs, and "abc" does not find ABC. Empty text finds nobody, although it is a
    // substring of every name. 王五 stays out because the member list already dropped him.
    struct Case {
        std::string text;
        std::vector<std::string> found;
    } cases[] = {{"王", {"王明", "小王"}}, {"abc", {}}, {"ABC", {"ABC"}}, {"", {}}, {"王五", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        search(*screen, c.text);
        EXPECT_EQ(shownNames(screen->searchResultArray), c.found);
        EXPECT_EQ(screen->memberTable->numberOfRows(0), int64_t(c.found.size()));
    }
    // Only the search field's notices count.
    auto other = std::make_shared<ui::TextField>();
    // The results are empty after the last case. Were this other field's text used, "王" would
    // bring back two members.
    other->setText("王");
    core::NotificationCenter::defaultCenter().post(ui::kTextFieldTextDidChangeNotification, ui::notificationObject(other.get()));
    EXPECT_TRUE(screen->searchResultArray.empty());

    search(*screen, "王明");
    // The new answer has to be in place before the tap, since the page it opens asks for its plans
    // at once.
    server.on("/team?action=check_plan", Reply::envelope(0, "ok", Json::array()));
    ASSERT_TRUE(ui::test::tapRow(*screen->memberTable, {0, 0}));
    ui::test::settle();
    auto page = std::dynamic_pointer_cast<QHMyTeamJobPlanSearchController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_TRUE(screen->memberTable->isHidden());
    // The first two requests came from opening the list, so the search page's own is the third. It
    // names the member by tm_id, 1 for 王明, and sends no page number.
    answered(3, page->view());
    const auto request = server.lastRequest();
    EXPECT_EQ(request.param("tm_id"), "1");
    EXPECT_EQ(request.param("page"), std::nullopt);
    ui::test::settle();
    auto empty = std::dynamic_pointer_cast<QHNoDataCell>(page->table->cellForRow({0, 0}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->txtLabel->text(), "暂未搜索到“王明”的工作计划");
}

TEST_F(JobLists, PagingKeepsTheFooterForFullPagesAndGivesAFailedPageBack) {
    // Ten records make a full page, which is what keeps the footer visible; the nine further down
    // do not.
    auto screen = openPlans(plans(10));
    // Held by reference, so the later checks look at whatever footer the table has by then.
    auto& footer = screen->table->refreshFooter();
    EXPECT_FALSE(footer->isHidden());
    EXPECT_EQ(lastWithAction("check_plan").param("is_own"), "1");  // kept from the member request
    EXPECT_EQ(lastWithAction("check_plan").param("page"), "1");

    server.on("/team?action=check_plan", Reply::envelope(1, "服务器忙", nullptr));
    screen->loadMoreTableData();
    answered(3, screen->view());
    EXPECT_EQ(server.lastRequest().param("page"), "2");
    // A refused page must leave the ten loaded records alone.
    EXPECT_EQ(screen->items().size(), 10u);

    server.on("/team?action=check_plan", Reply::envelope(0, "ok", plans(9, "05-16")));
    // The failed attempt must not use up its page number. If the counter stayed at 2, this call
    // would ask for page 3 and the records of page 2 would be lost.
    screen->loadMoreTableData();
    answered(4, screen->view());
    EXPECT_EQ(server.lastRequest().param("page"), "2");  // the failed page again
    // The nine records are added to the ten already there, and as a short page they mark the end
    // of the list.
    EXPECT_EQ(screen->items().size(), 19u);
    EXPECT_TRUE(footer->isHidden());

    // A refresh that brings a full first page shows the footer again, so later pages stay in reach.
    server.on("/team?action=check_plan", Reply::envelope(0, "ok", plans(10)));
    screen->loadNewTableData();
    answered(5, screen->view());
    // A refresh replaces the 19 records with the new first page instead of adding to them.
    EXPECT_EQ(screen->items().size(), 10u);
    EXPECT_FALSE(footer->isHidden());
}

TEST_F(JobLists, FoldTogglesAndDateLines) {
    // The dates become A, A, B, which gives one repeated date and one change. The first record
    // gets 400 characters so that folding has something to hide.
    Json page = plans(2, "A");
    page.push_back(plans(1, "B")[0]);
    page[0]["content"] = std::string(400, 'x');
    auto screen = openPlans(page);
    auto cell = std::dynamic_pointer_cast<QHMyTeamJobPlanCell>(screen->table->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    // The folded height is measured rather than written down: unfolding must exceed it and folding
    // again must return to exactly this value.
    const double folded = screen->table->rectForRow({0, 0}).height;
    ASSERT_TRUE(ui::test::tap(cell->stretchBtn));
    ui::test::settle();
    EXPECT_EQ(screen->shownRecord(0)["stretchStatic"], 1);
    EXPECT_GT(screen->table->rectForRow({0, 0}).height, folded);
    // The cell is fetched again before the second tap, as the table may have rebuilt it for the
    // new height.
    cell = std::dynamic_pointer_cast<QHMyTeamJobPlanCell>(screen->table->cellForRow({0, 0}));
    ASSERT_TRUE(ui::test::tap(cell->stretchBtn));
    ui::test::settle();
    EXPECT_EQ(screen->shownRecord(0)["stretchStatic"], 0);
    EXPECT_DOUBLE_EQ(screen->table->rectForRow({0, 0}).height, folded);

    std::vector<std::string> dates;
    for (int64_t row = 0; row < 3; ++row) {
        // Each row is brought into view first, since a table need not hold a cell for a row that
        // is off screen.
        ui::test::scrollToRow(*screen->table, {0, row});
        dates.push_back(std::dynamic_pointer_cast<QHMyTeamJobPlanCell>(screen->table->cellForRow({0, row}))->dateLabel->text());
    }
    // A date is shown only where it differs from the row above, so the second A is blank.
    EXPECT_EQ(dates, (std::vector<std::string>{"A", "", "B"}));
}

TEST_F(JobLists, ReportPhotoOpensTheBrowserAtItsPlace) {
    server.on("/team?action=get_members", Reply::envelope(0, "ok", Json::array()));
    // stretchStatic is 1, the value an unfolded record holds, so the test does not tap to open it.
    // The middle photo has a name but no url, to see whether it shifts the ones after it.
    const Json report = {{"date", "05-18"}, {"name", "王明"}, {"content", "x"}, {"stretchStatic", 1},
                         {"photos", {{{"url", server.url("a.png")}}, {{"name", "no url"}}, {{"url", server.url("c.png")}}}}};
    server.on("/team?action=check_report", Reply::envelope(0, "ok", Json{report}));
    auto screen = show(std::make_shared<QHMyTeamJobReportController>());
    answered(2, screen->view());
    EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return !screen->list().isLoading(); }, tallyo::test::kPageWait));
    ui::test::settle();
    // The member and list requests go together and the photos' own downloads may follow:
    // the list request is found by its action.
    EXPECT_EQ(lastWithAction("check_report").param("page"), "1");
    auto cell = std::dynamic_pointer_cast<QHMyTeamJobReportCell>(screen->table->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    // There is one view per photo, including the one without a url, so index 2 here is also index
    // 2 in the browser.
    ASSERT_EQ(cell->picView->subviews().size(), 3u);
    auto third = std::dynamic_pointer_cast<ui::Button>(cell->picView->subviews()[2]);
    ASSERT_TRUE(ui::test::tap(third));
    ui::test::settle();
    auto browser = std::dynamic_pointer_cast<ui::PhotoBrowser>(nav->topViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->numberOfPhotos(), 3u);  // the photo without an address keeps its place
    EXPECT_EQ(browser->currentIndex(), 2u);
    std::vector<std::string> numbers;
    // The captions count from 1 while currentIndex counts from 0: the tapped photo is index 2 with
    // caption "3".
    for (const auto& photo : browser->photos()) numbers.push_back(photo.caption);
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(JobLists, ArchiveButtonReadsTheNewestItemOfTheFirstPage) {
    // A first item dated "今天 05-18" turns the button to "更新"; "05-17" leaves "创建". The date "今" is
    // shorter than the word "今天", so reading the start of the date must cope with too few
    // characters. An empty page has no first item to read and leaves the title as it was.
    struct Case {
        const char* what;
        Json firstPage;
        std::string title;
    } cases[] = {
        {"today first", plans(2, "今天 05-18"), "更新"},
        {"older first", plans(2, "05-17"), "创建"},
        {"date of one character", plans(1, "今"), "创建"},
        {"empty page leaves it", Json::array(), "创建"},
    };
    // Each case opens a fresh screen, but the server keeps counting: the cases are requests 1 to 4
    // and the two pages below are 5 and 6.
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.on("/team?action=list_plan", Reply::envelope(0, "ok", c.firstPage));
        auto screen = show(std::make_shared<QHMyArchiveJobPlanController>());
        answered(++sent, screen->view());
        EXPECT_EQ(screen->navBarRightBtn->currentTitle(), c.title);
    }
    // A later page with an older first item does not turn "更新" back.
    Json full = plans(10, "今天 05-18");
    server.on("/team?action=list_plan", Reply::envelope(0, "ok", full));
    auto screen = show(std::make_shared<QHMyArchiveJobPlanController>());
    answered(++sent, screen->view());
    // Were the title taken from the first item of every page, "05-01" would turn it back to "创建".
    // The three records still join the ten, making 13.
    server.on("/team?action=list_plan", Reply::envelope(0, "ok", plans(3, "05-01")));
    screen->loadMoreTableData();
    answered(++sent, screen->view());
    EXPECT_EQ(screen->navBarRightBtn->currentTitle(), "更新");
    EXPECT_EQ(screen->items().size(), 13u);
}

TEST_F(JobLists, PlanFormMergesTodaysPlanAndSendsIt) {
    // Counts the calls, so that a saved plan is seen to notify its delegate exactly once.
    struct Receiver : QHMyArchivePlanCreatControllerDelegate {
        void myArchivePlanCreatControllerRefresh() override { ++refreshed; }
        int refreshed = 0;
    };
    auto receiver = std::make_shared<Receiver>();
    // The answer carries keys of the request itself: they must not replace the user's.
    server.on("/team?action=get_plan",
              Reply::envelope(0, "ok", Json{{"tp_id", "31"}, {"content", "上午陌拜"}, {"to_name", "周队长"}, {"extra", "e"},
                                            {"userid", "999"}, {"password", "x"}, {"action", "delete_plan"}}));
    show(std::make_shared<QHBaseViewController>());
    auto form = std::make_shared<QHMyArchivePlanCreatController>();
    form->delegate = receiver;
    push(form);
    answered(1, form->view());
    // The user's own id 77 survives the 999 in the answer, while tp_id, which is no key of the
    // request, is taken over.
    EXPECT_EQ(form->dictionary["userid"], "77");
    EXPECT_EQ(form->dictionary["tp_id"], "31");
    auto content = std::dynamic_pointer_cast<QHMyArchContentPlanCell>(form->table->cellForRow({1, 0}));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->contentTV->text(), "上午陌拜");

    // Activity words append with nothing between them.
    ASSERT_TRUE(ui::test::tap(content->buttons[1]));
    ASSERT_TRUE(ui::test::tap(content->buttons[3]));
    EXPECT_EQ(content->contentTV->text(), "上午陌拜电访送计划书");
    EXPECT_EQ(form->dictionary["content"], "上午陌拜电访送计划书");

    server.on("/team?action=add_plan", Reply::envelope(0, "ok", Json::object()));
    ASSERT_TRUE(ui::test::tap(form->navBarRightBtn));
    answered(2, form->view());
    ui::test::settle();
    const auto sent = server.lastRequest();
    // The answer's action "delete_plan" must not reach this request, or saving would ask for
    // something else entirely. A key the form does not know, such as extra, goes back to the
    // server unchanged.
    EXPECT_EQ(sent.param("action"), "add_plan");
    EXPECT_EQ(sent.param("tp_id"), "31");
    EXPECT_EQ(sent.param("extra"), "e");
    EXPECT_EQ(sent.param("userid"), "77");
    EXPECT_EQ(sent.param("content"), "上午陌拜电访送计划书");
    EXPECT_EQ(receiver->refreshed, 1);
    EXPECT_NE(nav->topViewController(), form);
}

TEST_F(JobLists, PlanFormStartsEmptyWithoutTodaysPlanAndRefusesBlankText) {
    // A tp_id of "0" stands for no plan today, so the content "旧的" that comes with it must not
    // appear. The empty to_name is shown as 暂无.
    server.on("/team?action=get_plan", Reply::envelope(0, "ok", Json{{"tp_id", "0"}, {"content", "旧的"}, {"to_name", ""}}));
    show(std::make_shared<QHBaseViewController>());
    auto form = push(std::make_shared<QHMyArchivePlanCreatController>());
    answered(1, form->view());
    auto content = std::dynamic_pointer_cast<QHMyArchContentPlanCell>(form->table->cellForRow({1, 0}));
    // The placeholder is the text view's actual text, not a separate layer. A tapped word
    // therefore has to replace it, or the placeholder would become part of the plan.
    EXPECT_EQ(content->contentTV->text(), QHMyArchContentPlanCell::kPlaceholder);
    auto recipient = std::dynamic_pointer_cast<QHMyArchiveSentToCell>(form->table->cellForRow({0, 0}));
    EXPECT_EQ(recipient->nameLabel->text(), "发送给：暂无");

    // Tapping a word over the placeholder replaces it.
    ASSERT_TRUE(ui::test::tap(content->buttons[0]));
    EXPECT_EQ(content->contentTV->text(), "陌拜");
    for (const char* blank : {"", "   "}) {
        // The blank text is put straight into the dictionary, past the text view, because that is
        // what the check before sending reads. Spaces alone are refused like an empty string.
        form->dictionary["content"] = blank;
        ASSERT_TRUE(ui::test::tap(form->navBarRightBtn));
        EXPECT_EQ(hudText(form->view()), "请填写工作内容");
        ui::test::advance(1.5);
    }
    // The one request is the loading of today's plan; neither refused attempt reached the server.
    EXPECT_EQ(server.requestCount(), 1u);
}
