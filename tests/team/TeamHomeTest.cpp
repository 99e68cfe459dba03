// The team home, the grids, the team one belongs to, the agent's own figures and the task
// notice composer against a loopback server.
#include "foundation/JsonData.h"
#include "foundation/QHNoDataCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "team/QHCustomerTeamManageController.h"
#include "team/QHMineMyTeamViewController.h"
#include "team/QHMyTeamAddTaskController.h"
#include "team/QHMyTeamCheckController.h"
#include "team/QHMyTeamCollectionCells.h"
#include "team/QHMyTeamDataAndResultController.h"
#include "team/QHMyTeamManageController.h"
#include "team/QHMyTeamManageMemberController.h"
#include "team/QHMyTeamTaskController.h"
#include "team/TeamScreens.h"
#include "web/QHMapWebViewController.h"
#include "TeamTestSupport.h"

using namespace teamtest;

namespace {

// Runs the screens inside a real navigation stack, with replies registered on the loopback server
// by path and query. A test sets a reply first, then opens the screen that asks for it, and hands
// answered() the server's running request count, not a count per screen. Screens opened along the
// way send requests of their own, so an added step shifts the later numbers in the same test.
class TeamHome : public TeamScreenTest {
protected:
    void SetUp() override {
        TeamScreenTest::SetUp();
        registerTeamScreens();
    }
    // Settles before looking, so that a push or pop still in progress does not yield the screen
    // that is about to leave.
    std::string top() {
        ui::test::settle();
        return nav->topViewController()->className();
    }
    // The reply is registered before the push because the home asks for my_team as it opens. The
    // menu is shown underneath first, so tests can check what Back returns to.
    std::shared_ptr<QHMineMyTeamViewController> openHome(const Reply& teams) {
        server.on("/team?action=my_team", teams);
        show(std::make_shared<QHCustomerTeamManageController>());
        auto home = push(std::make_shared<QHMineMyTeamViewController>());
        answered(1, home->view());
        ui::test::settle();
        return home;
    }
    // Read from the application-wide model, which is where the home leaves the founder of the team
    // one has joined.
    std::string captain() const { return delegate->globalModel->captainName; }
};

}  // namespace

// Walks the my_team answers through the home: is_incharge 1 fills the first tile, 0 or a missing
// flag fills the second. With 晨星 flagged 1 and 钱塘 flagged 0, the tiles read 晨星 and 钱塘, and the
// captain becomes 周队长, founder of the joined team, not 我, founder of the led one.
TEST_F(TeamHome, AnswersDecideTheTilesAndWhereTheyLead) {
    struct Case {
        const char* what;
        Reply reply;
        std::string led, joined;
        // False only for the refused reply. An answer that succeeds without usable records still
        // builds the grid, with the default team name on both tiles.
        bool grid;  // built
        // The management grid when a team is led, otherwise the creation page; being a member of
        // someone else's team does not change that.
        const char* firstOpens;
        std::string captainAfter;
    } cases[] = {
        {"empty list", Reply::envelope(0, "ok", Json::array()), "Tallyo团队", "Tallyo团队", true, "QHMyTeamCreatController", "老队长"},
        {"led and joined", Reply::envelope(0, "ok", Json::parse(R"([{"is_incharge":1,"name":"晨星","founder":"我"},{"is_incharge":0,"name":"钱塘","founder":"周队长"}])")),
         "晨星", "钱塘", true, "QHMyTeamManageController", "周队长"},
        {"flag 2 changes nothing", Reply::envelope(0, "ok", Json::parse(R"([{"is_incharge":2,"name":"怪","founder":"谁"}])")),
         "Tallyo团队", "Tallyo团队", true, "QHMyTeamCreatController", "老队长"},
        {"no flag: a team joined", Reply::envelope(0, "ok", Json::parse(R"([{"name":"钱塘","founder":"吴"}])")), "Tallyo团队", "钱塘",
         true, "QHMyTeamCreatController", "吴"},
        {"neither list nor record", Reply::envelope(0, "ok", nullptr), "Tallyo团队", "Tallyo团队", true, "QHMyTeamCreatController", "老队长"},
        {"refused", Reply::envelope(1, "出错了", nullptr), "", "", false, "", "老队长"},
    };
    // Running total of requests over the cases, since they share one server.
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The model outlives a case. Without this reset, 周队长 from the second case would still
        // stand in the third, which expects the captain to be left alone.
        delegate->globalModel->captainName = "老队长";
        server.on("/team?action=my_team", c.reply);
        show(std::make_shared<QHCustomerTeamManageController>());
        auto home = push(std::make_shared<QHMineMyTeamViewController>());
        answered(++sent, home->view());
        ui::test::settle();
        EXPECT_EQ(captain(), c.captainAfter);
        EXPECT_EQ(bool(home->myCollectionView), c.grid);
        // Nothing to tap without a grid. The skipped resync of sent does no harm here, as only the
        // one my_team request went out.
        if (!c.grid) continue;
        EXPECT_EQ(home->baseDataArray[0]["name"], c.led);
        EXPECT_EQ(home->baseDataArray[1]["name"], c.joined);
        // The tiles' second lines name the teams.
        for (int64_t item : {0, 1}) {
            // A cell of another type casts to null and stops the test here, before the label is
            // read.
            auto tile = std::dynamic_pointer_cast<QHMyTeamCollectionCell>(home->myCollectionView->cellForItem({0, item}));
            ASSERT_TRUE(tile);
            EXPECT_EQ(tile->detailLabel->text(), item == 0 ? c.led : c.joined);
        }
        ASSERT_TRUE(ui::test::tapItem(*home->myCollectionView, {0, 0}));
        EXPECT_EQ(top(), c.firstOpens);
        // Returns to the same home without animation, so the second tile is tapped on the grid
        // already loaded and no new my_team request is needed.
        nav->popToViewController(home, false);
        ASSERT_TRUE(ui::test::tapItem(*home->myCollectionView, {0, 1}));
        EXPECT_EQ(top(), "QHMyTeamCheckController");  // always, team or not
        // The screens behind the tiles may have sent requests too, for example get_members from
        // the check screen. Taking the real count keeps the next case's ++sent right.
        sent = server.requestCount();
    }
}

// Back from the management grid must skip the pages in between, whether the grid was opened
// straight from the home or after creating a team.
TEST_F(TeamHome, BackFromTheManagementGridReturnsToTheMenuOnBothRoads) {
    auto home = openHome(Reply::envelope(0, "ok", Json::parse(R"([{"is_incharge":1,"name":"晨星"}])")));
    auto menu = nav->viewControllers().front();
    ASSERT_TRUE(ui::test::tapItem(*home->myCollectionView, {0, 0}));
    auto grid = std::dynamic_pointer_cast<QHMyTeamManageController>(nav->topViewController());
    ASSERT_TRUE(grid);
    ASSERT_TRUE(ui::test::tap(grid->navBarLeftBtn));
    // The home lay directly beneath the grid, so an ordinary one-step pop would have shown the
    // home instead.
    EXPECT_EQ(top(), "QHCustomerTeamManageController");

    // The road through the creation page: the menu again, the home and the page left behind.
    auto again = openHome(Reply::envelope(0, "ok", Json::array()));
    ASSERT_TRUE(ui::test::tapItem(*again->myCollectionView, {0, 0}));
    auto create = std::dynamic_pointer_cast<QHMyTeamCreatController>(nav->topViewController());
    ASSERT_TRUE(create);
    // Both replies must be in place before saving: add_team answers the save, and the new my_team
    // reply answers the reload that follows it.
    server.on("/team?action=add_team", Reply::envelope(0, "ok", Json::object()));
    server.on("/team?action=my_team", Reply::envelope(0, "ok", Json::parse(R"([{"is_incharge":1,"name":"新队"}])")));
    create->nameTF->setText("新队");
    create->saveBtnClick();
    // The two openings of the home used requests 1 and 2, so the save is the third and the home's
    // reload the fourth.
    answered(3, create->view());
    answered(4, again->view());  // the home reloads underneath
    ui::test::settle();
    // The home took the new team although the management grid covers it.
    EXPECT_EQ(again->baseDataArray[0]["name"], "新队");
    EXPECT_EQ(top(), "QHMyTeamManageController");
    ASSERT_TRUE(ui::test::tap(std::dynamic_pointer_cast<QHBaseViewController>(nav->topViewController())->navBarLeftBtn));
    EXPECT_EQ(top(), "QHCustomerTeamManageController");
    // A single controller left proves the stack was popped down to the menu, not that another menu
    // was pushed on top.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    (void)menu;
}

// Drives two grids that share a base class through one table, checking the tile's texts and the
// screen it opens.
TEST_F(TeamHome, GridTilesOpenTheirScreens) {
    show(std::make_shared<QHCustomerTeamManageController>());
    // Refused on purpose: the archive asks for my_team on opening, and its tiles must not depend
    // on the outcome.
    server.on("/team?action=my_team", Reply::envelope(1, "出错了", nullptr));
    auto archive = push(std::make_shared<QHMyArchiveViewController>());
    struct Case {
        std::shared_ptr<QHMyTeamTileGridController> grid;
        int64_t item;
        const char* opens;
        // Compared only when the opened screen is the map; the zeros in the other rows are
        // fillers.
        int64_t mapType;
        std::string secondLine;
    };
    // Not pushed yet. The loop does that when it reaches the first row of this grid.
    auto manage = std::make_shared<QHMyTeamManageController>();
    std::vector<Case> cases = {{archive, 0, "QHMyArchiveJobPlanController", 0, "明确团队规划"},
                               {archive, 2, "QHMyArchDataAndResultController", 0, "数据清晰呈现"},
                               {archive, 3, "QHMapWebViewController", 2, "轨迹一目了然"},
                               {manage, 0, "QHMyTeamManageMemberController", 0, "关注我的伙伴"},
                               {manage, 4, "QHMyTeamTaskController", 0, "一键发布任务"},
                               {manage, 5, "QHMapWebViewController", 3, "轨迹一目了然"}};
    // The archive's tiles work although its my_team request failed.
    answered(1, archive->view());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opens);
        // Rows of one grid stand together, so the grid is pushed once and reused, each row popping
        // back to it. On a change of grid the stack is cut back to the menu first.
        if (nav->topViewController() != c.grid) {
            nav->popToRootViewController(false);
            push(c.grid);
        }
        auto tile = std::dynamic_pointer_cast<QHMyTeamAndArchiveCollectionViewCell>(
            c.grid->myCollectionView->cellForItem({0, c.item}));
        ASSERT_TRUE(tile);
        EXPECT_FALSE(tile->titleLabel->text().empty());
        EXPECT_EQ(tile->detailLabel->text(), c.secondLine);
        // Calls the grid's own opening method by index; the route from a tap to a tile is covered
        // by the home's tests.
        c.grid->openTile(size_t(c.item));
        ui::test::settle();
        EXPECT_EQ(std::string(nav->topViewController()->className()), c.opens);
        // Both grids lead to the same map class, so the class name alone cannot tell them apart:
        // type is 2 from the archive and 3 from the management grid.
        if (auto map = std::dynamic_pointer_cast<QHMapWebViewController>(nav->topViewController())) {
            EXPECT_EQ(map->type, c.mapType);
        }
        nav->popToViewController(c.grid, false);
    }
}

// Of seven members, the two whose last figure is 0 or -1 are left out, while 1 and 2 both stay.
// The five that remain fall into # (8号 and the empty name), A (amy), L (李四) and Z (张三); a W or F
// title would mean that 王五 or 负 had slipped through.
TEST_F(TeamHome, TeamIBelongToListsRegisteredMembersInSections) {
    server.on("/team?action=get_members",
              Reply::envelope(0, "ok", Json{member(1, "张三", {"1"}, 1), member(2, "李四", {"2"}, 2), member(3, "王五", {"3"}, 0),
                                            member(4, "8号", {"4"}, 1), member(5, "amy", {"5"}, 1), member(6, "", {"6"}, 1),
                                            member(7, "负", {"7"}, -1)}));
    auto screen = show(std::make_shared<QHMyTeamCheckController>());
    answered(1, screen->view());
    ui::test::settle();
    EXPECT_EQ(server.lastRequest().param("is_own"), "0");
    EXPECT_EQ(screen->sections.titles, (std::vector<std::string>{"#", "A", "L", "Z"}));
    EXPECT_EQ(screen->sections.section(0).size(), 2u);  // "8号" and the empty name
    // Section 1 is A, so this is amy's row. The reminder button belongs to the same cell type but
    // is not offered on this screen.
    auto row = std::dynamic_pointer_cast<QHMyTeamMemberCell>(screen->table->cellForRow({1, 0}));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->remindBtn->isHidden());

    // An answer without a list (a record, or nothing) leaves the members shown.
    for (const Json& data : {Json(nullptr), Json{{"count", 3}}}) {
        server.on("/team?action=get_members", Reply::envelope(0, "ok", data));
        // Taken just before the reload, so the wait below is for this reload's own request.
        const size_t before = server.requestCount();
        screen->reloadMember();
        answered(before + 1, screen->view());
        EXPECT_EQ(screen->dataArray.size(), 5u) << data.dump();
    }

    // The only member is one that gets filtered out, so a list that is not empty on the wire still
    // has to end in the empty-state row.
    server.on("/team?action=get_members", Reply::envelope(0, "ok", Json{member(3, "王五", {"3"}, 0)}));
    auto none = show(std::make_shared<QHMyTeamCheckController>());
    // One request on opening and two reloads came before, which makes this the fourth.
    answered(4, none->view());
    ui::test::settle();
    auto empty = std::dynamic_pointer_cast<QHNoDataCell>(none->table->cellForRow({0, 0}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->txtLabel->text(), "您尚未加入任何一个团队哦~");
    EXPECT_TRUE(none->table->sectionIndexTitlesShown().empty());
}

// Guards against answers arriving out of order: whichever period is selected last must own the
// figures, however late an earlier answer comes in.
TEST_F(TeamHome, MyFiguresTakeOnlyTheLatestPeriodsAnswer) {
    // The date is part of the route, so each period can have its own answer and delay. Today is
    // what the screen asks for on opening.
    server.on("/team?action=my_data&date=today", Reply::envelope(0, "ok", Json{{"mf_num", 1}}));
    auto screen = show(std::make_shared<QHMyArchDataAndResultController>());
    answered(1, screen->view());
    ui::test::settle();
    EXPECT_EQ(server.lastRequest().param("action"), "my_data");
    EXPECT_EQ(screen->dataDic["mf_num"], 1);
    auto cell = std::dynamic_pointer_cast<QHMyTeamDataAndResultCell>(screen->table->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->stretchBtn->isHidden());

    // The week's answer is slow; the month was chosen meanwhile: the week's answer is dropped.
    server.on("/team?action=my_data&date=week", Reply::envelope(0, "ok", Json{{"mf_num", 7}}).delayed(0.4));
    server.on("/team?action=my_data&date=month", Reply::envelope(0, "ok", Json{{"mf_num", 30}}));
    // Index 1 is the week and 2 the month; nothing is awaited between them, so both requests are
    // open together.
    screen->segmentedControl->userSelect(1);
    screen->segmentedControl->userSelect(2);
    // Today, week and month: the week's request really went out, so its answer is dropped on
    // arrival and not merely never asked for.
    ASSERT_TRUE(server.waitForRequests(3));
    // The condition is never met, so the loop runs its full second. That outlasts the 0.4 delay
    // and lets the week's answer arrive; stopping earlier would pass without testing anything.
    core::RunLoop::main().runUntil([] { return false; }, 1.0);
    // Would be 7 if the late answer were taken.
    EXPECT_EQ(screen->dataDic["mf_num"], 30);
    EXPECT_EQ(screen->shownPeriod(), 2);
    EXPECT_FALSE(spinnerShown(screen->view()));
}

// Follows one notice from the empty list through the composer's checks and text editing to
// sending, and back to the reloaded list.
TEST_F(TeamHome, ComposerChecksInOrderAndSendsIdsAsNumbers) {
    // Opened by "添加" from the notice list, which asks for its first page of notices.
    server.on("/team?action=message", Reply::envelope(0, "ok", Json::array()));
    auto notices = show(std::make_shared<QHMyTeamTaskController>());
    answered(1, notices->view());
    ui::test::settle();
    EXPECT_EQ(lastWithAction("message").param("page"), "1");
    auto none = std::dynamic_pointer_cast<QHNoDataCell>(notices->table->cellForRow({0, 0}));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->txtLabel->text(), "您尚未创建任务公告～");
    ASSERT_TRUE(ui::test::tap(notices->navBarRightBtn));
    EXPECT_EQ(top(), "QHMyTeamAddTaskController");
    auto composer = std::static_pointer_cast<QHMyTeamAddTaskController>(nav->topViewController());
    // Recipients are checked before the subject and the subject before the content, and only the
    // first failure is reported: the first row lacks all three but names the recipients. Blanks
    // alone count as missing, and so does the placeholder, which sits in the field as real text.
    struct Case {
        Json to;
        std::string subject, content, message;
    } cases[] = {
        {Json::array(), "", "", "请选择接收人"},
        {Json{member(12, "A", {"1"}, 1)}, "  ", "", "请输入主题"},
        {Json{member(12, "A", {"1"}, 1)}, "周会", QHMyTeamAddTaskController::kPlaceholder, "请输入工作内容"},
        {Json{member(12, "A", {"1"}, 1)}, "周会", "   ", "请输入工作内容"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        composer->myTeamMemberSelectController(c.to);
        composer->zhutiTF->setText(c.subject);
        composer->contentTV->setText(c.content);
        composer->navigationBarRightButtonPressed(nullptr);
        EXPECT_EQ(hudText(composer->view()), c.message);
        // Long enough for the message to go away, so the next row reads its own and not the one
        // before.
        ui::test::advance(1.5);
    }
    // Still only the list's first page: none of the refused attempts reached the server.
    EXPECT_EQ(server.requestCount(), 1u);

    Json three = Json{member(12, "A", {"1"}, 1), member(40, "B", {"2"}, 1), member(7, "C", {"3"}, 1)};
    three[2]["tm_id"] = "7";  // numeric text goes out as a number
    composer->myTeamMemberSelectController(three);
    EXPECT_EQ(composer->nameLabel->text(), "A;B;C");
    composer->myTeamMemberSelectController(Json{three[0], three[1]});  // a smaller choice replaces
    EXPECT_EQ(composer->nameLabel->text(), "A;B");
    // Puts back all three recipients after the smaller choice, as the sending below expects them.
    composer->myTeamMemberSelectController(three);
    composer->zhutiTF->setText("周会");
    // Typing over the written-in placeholder replaces it; Return closes instead of breaking a line.
    composer->contentTV->setText(QHMyTeamAddTaskController::kPlaceholder);
    // False because the closing line break is not taken; the text before it is.
    EXPECT_FALSE(ui::test::type(composer->contentTV, "带好资料\n"));
    EXPECT_EQ(composer->contentTV->text(), "带好资料");
    EXPECT_FALSE(composer->contentTV->isFirstResponder());

    // The page lifts while the text is edited, taking "发布" out from under the pointer; a tap
    // in the text keeps the editing, a tap beside it ends it and brings the page down.
    ASSERT_TRUE(ui::test::tap(composer->contentTV));
    ui::test::advance(0.5);
    EXPECT_TRUE(composer->contentTV->isFirstResponder());
    // Lifted by 50 points; the expected position returns to 0 once editing ends.
    EXPECT_DOUBLE_EQ(composer->view()->frame().y, -50);
    ASSERT_TRUE(ui::test::tap(composer->contentTV));
    ui::test::advance(0.5);
    EXPECT_TRUE(composer->contentTV->isFirstResponder());
    EXPECT_DOUBLE_EQ(composer->view()->frame().y, -50);
    // A point in the window outside the text view. Only the editing should end, so the composer
    // must still be on top afterwards.
    window->tap({100, 500});
    ui::test::advance(0.5);
    EXPECT_FALSE(composer->contentTV->isFirstResponder());
    EXPECT_DOUBLE_EQ(composer->view()->frame().y, 0);
    EXPECT_EQ(top(), "QHMyTeamAddTaskController");

    // The list reply now holds one notice where it was empty before, so an item at the end can
    // only come from a reload.
    server.on("/team?action=add_message", Reply::envelope(0, "ok", Json::object()));
    server.on("/team?action=message",
              Reply::envelope(0, "ok", Json{{{"date", "05-18"}, {"time", "09:00"}, {"to", {"A", "B", "C"}},
                                             {"subject", "周会"}, {"content", "带好资料"}}}));
    ASSERT_TRUE(ui::test::tap(composer->navBarRightBtn));
    // A second press before the answer must not send the notice twice; the request total further
    // down would show it.
    composer->navigationBarRightButtonPressed(nullptr);  // while under way
    // The list reloads its first page once the notice went; its answer leaves the word it was
    // told for its second.
    answered(2, composer->view());
    answered(3, notices->view());
    EXPECT_EQ(hudText(notices->view()), "发布成功");
    // Together with the next step this brackets the message's life: still there at 0.9 seconds,
    // gone by 1.4, although the list's answer came in meanwhile.
    ui::test::advance(0.9);
    EXPECT_EQ(hudText(notices->view()), "发布成功");
    ui::test::advance(0.5);
    EXPECT_EQ(hudText(notices->view()), "");
    ui::test::settle();
    // The first list, one add_message and one reload.
    EXPECT_EQ(server.requestCount(), 3u);
    // Looked up by action because the reload came after it and is now the last request.
    const auto sent = lastWithAction("add_message");
    // A JSON list in the order of choosing. The third id was held as the text "7" and goes out
    // without quotes.
    EXPECT_EQ(sent.param("to"), "[12,40,7]");
    EXPECT_EQ(sent.param("subject"), "周会");
    EXPECT_EQ(sent.param("content"), "带好资料");
    EXPECT_EQ(nav->topViewController(), notices);
    EXPECT_EQ(server.lastRequest().param("action"), "message");
    EXPECT_EQ(server.lastRequest().param("page"), "1");
    EXPECT_EQ(notices->items().size(), 1u);
}
