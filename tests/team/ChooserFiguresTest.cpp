// The member chooser, the team figures and team creation against a loopback server.
#include "foundation/JsonData.h"
#include "foundation/QHNoDataCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextField.h"
#include "team/QHMyTeamAddressBookCell.h"
#include "team/QHMyTeamCreatController.h"
#include "team/QHMyTeamDataAndResultController.h"
#include "team/QHMyTeamMemberSelectController.h"
#include "team/TeamSupport.h"
#include "TeamTestSupport.h"

using namespace teamtest;

namespace {

// The tests script the loopback server's answers, put a screen up, wait with answered until the
// given number of requests has been served, and then read the screen's cells, data and last
// request. That number counts over a whole test, so a pull or a switch of period raises it by one.
// Delegates such as this one keep what a screen hands back, which lets a test check how often it
// was told as well as what it was told.
struct Chosen : QHMyTeamMemberSelectControllerDelegate {
    void myTeamMemberSelectController(const Json& members) override { answers.push_back(members); }
    std::vector<Json> answers;
};

// A record without a name gives an empty string, so the list keeps one entry per record and a
// comparison also covers count and order.
std::vector<std::string> names(const Json& records) {
    std::vector<std::string> list;
    for (const auto& r : records) list.push_back(r.value("name", ""));
    return list;
}

}  // namespace

TEST_F(TeamScreenTest, ChooserOffersRegisteredMembersWithEarlierChoicesMarked) {
    // The last argument of member decides who is offered: 李娜 with 0 must be left out, while 1 and
    // 3 both stay. The rows are therefore 王明, 陈静 and 张伟.
    server.on("/team?action=get_members",
              Reply::envelope(0, "ok", Json{member(1, "王明", {"13800138001"}, 1), member(2, "李娜", {"13800138002"}, 0),
                                            member(3, "陈静", {"13800138003"}, 3), member(4, "张伟", {"13800138004"}, 1)}));
    auto receiver = std::make_shared<Chosen>();
    show(std::make_shared<QHBaseViewController>());
    auto chooser = std::make_shared<QHMyTeamMemberSelectController>();
    chooser->delegate = receiver;
    // An earlier choice is matched by number, not by id.
    chooser->setScreenValue("memberArray", Json{{{"tm_id", 99}, {"phone", {"13800138003"}}}});
    push(chooser);
    answered(1, chooser->view());
    ui::test::settle();
    EXPECT_EQ(names(chooser->dataArray), (std::vector<std::string>{"王明", "陈静", "张伟"}));
    // Row 1 is 陈静, whose id is 3. The earlier choice carried id 99 and shares only her number
    // 13800138003.
    auto marked = std::dynamic_pointer_cast<QHMyTeamAddressBookCell>(chooser->table->cellForRow({0, 1}));
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->selectLabel->text(), team::kGlyphMarked);

    // A mark set by hand is dropped by a pull; the earlier choice stays.
    auto first = std::dynamic_pointer_cast<QHMyTeamAddressBookCell>(chooser->table->cellForRow({0, 0}));
    ASSERT_TRUE(ui::test::tap(first->selectBtn));
    EXPECT_EQ(chooser->dataArray[0]["static"], 1);
    // The answer scripted at the start serves this second request too, so the same members come
    // back and any change in the marks is the chooser's own doing.
    ASSERT_TRUE(ui::test::pullToRefresh(*chooser->table));
    answered(2, chooser->view());
    EXPECT_EQ(intValue(chooser->dataArray[0], "static"), 0);
    EXPECT_EQ(chooser->dataArray[1]["static"], 1);
    ui::test::settle();

    ASSERT_TRUE(ui::test::tap(chooser->navBarRightBtn));
    ui::test::settle();
    ASSERT_EQ(receiver->answers.size(), 1u);
    // 王明 was tapped before the pull and lost that mark, so only the earlier choice is handed back.
    EXPECT_EQ(names(receiver->answers[0]), std::vector<std::string>{"陈静"});
    EXPECT_NE(nav->topViewController(), chooser);
}

TEST_F(TeamScreenTest, ChooserWithoutRegisteredMembersHandsBackNothing) {
    // The server's answer is not empty: its one member has 0 and is filtered out, which must lead
    // to the same empty row as no members at all.
    server.on("/team?action=get_members", Reply::envelope(0, "ok", Json{member(2, "李娜", {"13800138002"}, 0)}));
    auto receiver = std::make_shared<Chosen>();
    show(std::make_shared<QHBaseViewController>());
    auto chooser = std::make_shared<QHMyTeamMemberSelectController>();
    chooser->delegate = receiver;
    push(chooser);
    answered(1, chooser->view());
    ui::test::settle();
    auto empty = std::dynamic_pointer_cast<QHNoDataCell>(chooser->table->cellForRow({0, 0}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->txtLabel->text(), "您还没有已认证队员～");
    ASSERT_TRUE(ui::test::tap(chooser->navBarRightBtn));
    // Confirming with nothing marked still tells the delegate once, with an empty array.
    ASSERT_EQ(receiver->answers.size(), 1u);
    EXPECT_EQ(receiver->answers[0], Json::array());
}

TEST_F(TeamScreenTest, FiguresPerPeriodAndAFailedSwitch) {
    // One value is the string "0" and the others are numbers, so the contributions hold both
    // forms. Only the keys starting with mf_ are filled; the other figures have no list.
    const Json today = {{"mf_num", 3}, {"mf_list", {{{"name", "王明"}, {"value", 2}}, {{"name", "陈静"}, {"value", 1}}, {{"name", "张伟"}, {"value", "0"}}}}};
    server.on("/team?action=check_data", Reply::envelope(0, "ok", today));
    auto screen = show(std::make_shared<QHMyTeamDataAndResultController>());
    answered(1, screen->view());
    ui::test::settle();
    EXPECT_EQ(server.lastRequest().param("date"), "today");
    auto cell = std::dynamic_pointer_cast<QHMyTeamDataAndResultCell>(screen->table->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->countLabel->text(), "3");
    EXPECT_DOUBLE_EQ(screen->table->rectForRow({0, 0}).height, 60);

    // Opening a figure shows its three contributions; a second tap closes it.
    ASSERT_TRUE(ui::test::tap(cell->stretchBtn));
    ui::test::settle();
    // The open row is 105 higher than the closed one, 165 against 60.
    EXPECT_DOUBLE_EQ(screen->table->rectForRow({0, 0}).height, 165);
    // The cell is fetched again because the table may use another one for the row once its height
    // has changed.
    cell = std::dynamic_pointer_cast<QHMyTeamDataAndResultCell>(screen->table->cellForRow({0, 0}));
    ASSERT_TRUE(cell && cell->stretchLabel->attributedText());
    EXPECT_EQ(cell->stretchLabel->attributedText()->string(), std::string("查看贡献值 ") + team::kGlyphUnfold);
    EXPECT_EQ(cell->stretchBgView->subviews().size(), 4u);  // the top line and three lines
    // An empty list: the glyph turns, the row stays 60 high.
    auto second = std::dynamic_pointer_cast<QHMyTeamDataAndResultCell>(screen->table->cellForRow({1, 0}));
    ASSERT_TRUE(second);
    ASSERT_TRUE(ui::test::tap(second->stretchBtn));
    ui::test::settle();
    EXPECT_DOUBLE_EQ(screen->table->rectForRow({1, 0}).height, 60);

    // segment is what the user picks and shown is the index expected once the answer is in. They
    // differ where the server refuses: picking 2 must end at 1, the last period that loaded.
    struct Case {
        size_t segment;
        const char* date;
        Reply reply;
        int64_t shown;
    } cases[] = {
        {1, "week", Reply::envelope(0, "ok", Json{{"mf_num", 9}}), 1},
        {2, "month", Reply::envelope(1, "统计中", nullptr), 1},  // back to the period on screen
        {0, "today", Reply::envelope(0, "ok", Json::array()), 0},
    };
    // Opening the screen was request 1, so the three switches wait for requests 2, 3 and 4.
    size_t sent = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        server.on("/team?action=check_data", c.reply);
        screen->segmentedControl->userSelect(c.segment);
        answered(++sent, screen->view());
        // The refused switch did ask for "month"; only after the answer do the shown period and
        // the selected segment both go back.
        EXPECT_EQ(server.lastRequest().param("date"), c.date);
        EXPECT_EQ(screen->shownPeriod(), c.shown);
        EXPECT_EQ(screen->segmentedControl->selectedSegmentIndex(), c.shown);
    }
    EXPECT_EQ(screen->dataDic, Json::object());  // an array answer empties the figures
    EXPECT_EQ(QHMyTeamDataAndResultCell::cellForHeight(screen->dataDic, 0), 60);
}

TEST_F(TeamScreenTest, CreationRefusesBlankNamesAndSendsOnce) {
    struct Opener : QHMyTeamCreatControllerDelegate {
        void myTeamCreatControllerRefresh() override { ++told; }
        int told = 0;
    };
    auto opener = std::make_shared<Opener>();
    // Success opens this screen by its registered name, so a plain controller stands there. The
    // registry is shared by the whole process, which is why the entry is removed at the end.
    ui::ScreenRegistry::shared().add("QHMyTeamManageController", [] { return std::make_shared<QHBaseViewController>(); });
    show(std::make_shared<QHBaseViewController>());
    auto page = std::make_shared<QHMyTeamCreatController>();
    page->delegate = opener;
    push(page);
    // Spaces alone count as blank. Time is moved on between the rounds to keep the two messages
    // apart, and neither round may reach the server.
    for (const char* blank : {"", "   "}) {
        page->nameTF->setText(blank);
        page->saveBtnClick();
        EXPECT_EQ(hudText(page->view()), "请输入团队名称");
        ui::test::advance(1.5);
    }
    EXPECT_EQ(server.requestCount(), 0u);

    // The delay of 0.2 keeps the first request open while the second click arrives; with an
    // immediate answer the guard against sending twice might not be exercised.
    server.on("/team?action=add_team", Reply::envelope(0, "ok", Json::object()).delayed(0.2));
    page->nameTF->setText("晨星 团队");
    page->saveBtnClick();
    page->saveBtnClick();  // while the first is under way
    answered(1, page->view());
    ui::test::settle();
    EXPECT_EQ(server.requestCount(), 1u);
    // The space inside the name is sent unchanged, unlike a name made of spaces only, which is
    // refused.
    EXPECT_EQ(server.lastRequest().param("name"), "晨星 团队");
    EXPECT_EQ(opener->told, 1);
    EXPECT_EQ(nav->viewControllers().size(), 3u);  // the menu on top of the creation page
    ui::ScreenRegistry::shared().remove("QHMyTeamManageController");
}
