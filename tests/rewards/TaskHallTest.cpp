// The task hall: sections by the lists the server sends, the obtainable shells, a row tap
// routed by its task's index, and a claim that runs once however often "领取" is tapped.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/NotificationCenter.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "rewards/QHGetShellView.h"
#include "rewards/QHTaskHallCell.h"
#include "rewards/QHTaskHallViewController.h"
#include "rewards/RewardsFixture.h"

using tallyo::test::Reply;
using tallyo::test::RewardsFixture;

namespace {

// Runs the task hall against scripted replies of /v6_getConch, /v6_getTaskList and /getReward. A
// load asks for the balance first and for the lists only when that succeeds; a claim then raises
// the stored balance, posts NSNotification_TaskHall_ShellChanged and loads again. The records
// built here steer the rows: status 0 is not reached, 1 can be claimed and 2 is done, while index
// picks the icon and the screen to open. The reward bubble over the window and the separate
// QHTaskHallCell are tested on their own at the end.
Json task(const std::string& title, int value, int status, int index) {
    return {{"title", title}, {"value", value}, {"status", status}, {"index", index}};
}

class TaskHall : public RewardsFixture {
protected:
    // The replies are set before the push because showing the hall starts its load. It returns
    // after the first list request and a short settle, so rows can be read straight away.
    void open(const Json& lists) {
        server.on("/v6_getConch", Reply::envelope(0, "ok", "300"));
        server.on("/v6_getTaskList", Reply::envelope(0, "ok", lists));
        show(std::make_shared<ui::ViewController>());
        hall = std::make_shared<QHTaskHallViewController>();
        nav->pushViewController(hall, false);
        ASSERT_TRUE(waitForRequests("/v6_getTaskList", 1));
        settle(0.3);
    }

    // Takes the section first, while forRow takes the row first. The result is null for the header
    // row, whose cell is of another type.
    std::shared_ptr<QHTaskHallCommonCell> row(int64_t section, int64_t index) {
        return std::dynamic_pointer_cast<QHTaskHallCommonCell>(hall->table->cellForRow(ui::IndexPath::forRow(index, section)));
    }

    std::shared_ptr<QHTaskHallViewController> hall;
};

}  // namespace

TEST_F(TaskHall, SectionsFollowTheListsTheServerSends) {
    const Json newer = Json::array({task("完善个人信息（新人专属）", 50, 0, 102)});
    const Json today = Json::array({task("每日签到", 20, 1, 19), task("分享文章", 50, 2, 120)});
    // Section 0 is the balance header. A null newcomer list removes its section, while an empty
    // daily list keeps one, so the count is 3 or 2. Obtainable adds the values not yet claimed: 50
    // + 20 = 70 in the first case, as the task with status 2 is left out.
    struct Case {
        const char* what;
        Json lists;
        int64_t sections;
        std::vector<std::string> titles;  // of sections 1 and 2
        int64_t obtainable;
    } cases[] = {
        {"both", {{"newerStatus", newer}, {"todayTasks", today}}, 3, {"新手任务", "每日任务"}, 70},
        {"daily only", {{"newerStatus", nullptr}, {"todayTasks", today}}, 2, {"每日任务"}, 20},
        {"newcomer only", {{"newerStatus", newer}, {"todayTasks", Json::array()}}, 3, {"新手任务", "每日任务"}, 50},
        {"none", {{"newerStatus", nullptr}, {"todayTasks", Json::array()}}, 2, {}, 0},
    };
    open(cases[0].lists);
    // The same hall serves all cases in turn, so each one also shows that the lists of the case
    // before were replaced.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The hall was left with newcomer tasks: a null list empties them.
        server.on("/v6_getTaskList", Reply::envelope(0, "ok", c.lists));
        // Taken before the reload, since the requests of earlier cases are still on the server's
        // record.
        const size_t before = server.requestsTo("/v6_getTaskList").size();
        hall->loadTaskData();
        ASSERT_TRUE(waitForRequests("/v6_getTaskList", before + 1));
        settle(0.3);
        EXPECT_EQ(hall->numberOfSections(*hall->table), c.sections);
        for (size_t i = 0; int64_t(i) + 1 < c.sections; ++i) {
            // Starts at section 1, as the balance header has no title. A missing header or label
            // reads as empty text, which is what the last case expects.
            auto header = std::dynamic_pointer_cast<ui::View>(hall->viewForHeader(*hall->table, int64_t(i) + 1));
            auto label = header ? std::dynamic_pointer_cast<ui::Label>(header->viewWithTag(999)) : nullptr;
            EXPECT_EQ(label ? label->text() : std::string(), i < c.titles.size() ? c.titles[i] : "") << i;
        }
        EXPECT_EQ(hall->willGetPoint, c.obtainable);
    }
}

TEST_F(TaskHall, ARowOpensItsTaskOnlyWhileNotReached) {
    // Puts a replacement under the name the row will look up, so the test sees which screen opens
    // without needing the real one.
    standIn("QHAuthenUpgrateViewController");
    // Both tasks share index 110 and differ only in status, so the status alone decides whether a
    // tap opens the screen.
    open({{"newerStatus", nullptr}, {"todayTasks", Json::array({task("认证升级", 100, 0, 110), task("认证升级", 100, 1, 110)})}});
    hall->didSelectRow(*hall->table, ui::IndexPath::forRow(0, 0));
    // Row 1 can already be claimed; its reward is taken with the button, so a tap on the row must
    // leave the hall on top.
    hall->didSelectRow(*hall->table, ui::IndexPath::forRow(1, 1));
    ui::test::settle();
    EXPECT_EQ(topName(), "QHTaskHallViewController");
    hall->didSelectRow(*hall->table, ui::IndexPath::forRow(0, 1));
    ui::test::settle();
    EXPECT_EQ(topName(), "QHAuthenUpgrateViewController");
}

TEST_F(TaskHall, ADoubleTapClaimsOnce) {
    open({{"newerStatus", nullptr}, {"todayTasks", Json::array({task("每日签到", 20, 1, 19), task("分享文章", 50, 0, 120)})}});
    // The delay keeps the first claim in flight while the second tap arrives; with an instant
    // reply the two could run one after the other.
    server.on("/getReward", Reply::envelope(0, "领取成功", nullptr).delayed(0.3));
    int changed = 0;
    // The returned observer is kept in a local so that the subscription lasts for the test, as it
    // does in the tests below.
    auto watch = core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_TaskHall_ShellChanged", [&](const core::Notification&) { ++changed; });
    auto cell = std::dynamic_pointer_cast<QHTaskHallCommonCell>(hall->table->cellForRow(ui::IndexPath::forRow(0, 1)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->completeBtn->currentTitle(), "领取");
    hall->completeBtnClick(*cell->completeBtn);
    hall->completeBtnClick(*cell->completeBtn);
    // A task not reached claims nothing.
    auto other = std::dynamic_pointer_cast<QHTaskHallCommonCell>(hall->table->cellForRow(ui::IndexPath::forRow(1, 1)));
    ASSERT_TRUE(other);
    hall->completeBtnClick(*other->completeBtn);
    ASSERT_TRUE(waitFor([&] { return changed == 1; }));
    // Longer than the 0.3 second reply, so a second claim would have reached the server and raised
    // the counter by now.
    settle(0.5);
    const auto claims = server.requestsTo("/getReward");
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0].param("index"), "19");
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(hall->bubble->isHidden());
    EXPECT_EQ(hall->pointLbl->text(), "+20");
    // The bubble is still up after the settle above and must be gone one more second later.
    ui::test::advance(1.0);
    EXPECT_TRUE(hall->bubble->isHidden());
    // Opening the hall asked once, so a second request can only come from the reload after the
    // claim.
    EXPECT_GE(server.requestsTo("/v6_getConch").size(), 2u) << "the balance is asked again";
}

TEST_F(TaskHall, RowsShowTheirStateAndOnlyClaimableOnesClaim) {
    // Only status 2 disables the button. An unknown status such as 7 leaves it enabled with no
    // title, numbers sent as texts are read as numbers, and an empty record becomes a task not
    // reached that is worth 0.
    struct Case {
        Json record;
        std::string title;  // of the button
        bool enabled;
        std::string points;
        std::string icon;  // empty: none
    } cases[] = {
        {task("签到", 10, 0, 19), "未达成", true, "贝壳+10", "home_task_dailySign"},
        {task("分享", 20, 1, 120), "领取", true, "贝壳+20", "home_task_shareRead"},
        {task("评论", 10, 2, 118), "已完成", false, "贝壳+10", "home_task_comment"},
        {task("新任务", 30, 7, 125), "", true, "贝壳+30", "home_task_"},
        {{{"title", "文本数值"}, {"value", "40"}, {"status", "1"}, {"index", 999}}, "领取", true, "贝壳+40", ""},
        {Json::object(), "未达成", true, "贝壳+0", ""},
    };
    Json today = Json::array();
    for (const auto& c : cases) today.push_back(c.record);
    open({{"newerStatus", nullptr}, {"todayTasks", today}});
    server.on("/getReward", Reply::envelope(0, "领取成功", nullptr));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        auto cell = row(1, int64_t(i));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->completeBtn->currentTitle(), cases[i].title);
        EXPECT_EQ(cell->completeBtn->isEnabled(), cases[i].enabled);
        EXPECT_EQ(cell->pointLbl->text(), cases[i].points);
        // Checked in both directions: an index without an icon must leave the image null, not show
        // another task's picture.
        EXPECT_EQ(cell->featureImgv->image() != nullptr, !cases[i].icon.empty());
        if (!cases[i].icon.empty()) {
            EXPECT_EQ(cell->featureImgv->image(), render::Image::named(cases[i].icon));
        }
        // Buttons without "领取" claim nothing and show no HUD.
        if (cases[i].title != "领取") {
            hall->completeBtnClick(*cell->completeBtn);
            // Read right after the tap, before any reply could have cleared the flag again.
            EXPECT_FALSE(hall->isClaiming());
        }
    }
    settle(0.3);
    // The settle gives a stray claim time to arrive; without it an empty list would prove little.
    EXPECT_TRUE(server.requestsTo("/getReward").empty());
    // Obtainable: every task not claimed, whatever its status reads as.
    EXPECT_EQ(hall->willGetPoint, 10 + 20 + 30 + 40);
}

TEST_F(TaskHall, AClaimAddsToTheStoredBalanceUntilTheServerSaysOtherwise) {
    open({{"newerStatus", nullptr}, {"todayTasks", Json::array({task("每日签到", 20, 1, 19)})}});
    ASSERT_EQ(user()->shell, "300");
    server.on("/getReward", Reply::envelope(0, "领取成功", nullptr));
    // The new balance is held back for 0.3 seconds, which leaves a gap in which the locally raised
    // value can be seen.
    server.on("/v6_getConch", Reply::envelope(0, "ok", "333").delayed(0.3));
    std::string shellWhenAnnounced;
    // The balance is copied inside the callback because the server's value overwrites it soon
    // after.
    auto watch = core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_TaskHall_ShellChanged", [&](const core::Notification&) { shellWhenAnnounced = user()->shell; });
    hall->completeBtnClick(*row(1, 0)->completeBtn);
    ASSERT_TRUE(waitFor([&] { return !shellWhenAnnounced.empty(); }));
    // 300 from the load plus the task's 20: the sum must be stored before the notice goes out, as
    // listeners read it from the model.
    EXPECT_EQ(shellWhenAnnounced, "320");
    // The list is requested after the balance has been answered, so this second request means that
    // 333 has come in.
    ASSERT_TRUE(waitForRequests("/v6_getTaskList", 2));
    settle(0.3);
    EXPECT_EQ(user()->shell, "333");
    auto header = std::dynamic_pointer_cast<QHTaskHallPointCell>(hall->table->cellForRow(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->numLbls[0]->text(), "333个");
}

TEST_F(TaskHall, FailuresShowTheServersMessageAndKeepWhatWasShown) {
    open({{"newerStatus", nullptr}, {"todayTasks", Json::array({task("每日签到", 20, 1, 19)})}});
    int changed = 0;
    auto watch = core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_TaskHall_ShellChanged", [&](const core::Notification&) { ++changed; });

    // A refused claim: nothing changes.
    server.on("/getReward", Reply::envelope(1, "今日已领取", nullptr));
    hall->completeBtnClick(*row(1, 0)->completeBtn);
    ASSERT_TRUE(waitFor([&] { return ui::test::findByText("今日已领取") != nullptr; }));
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(user()->shell, "300");
    EXPECT_TRUE(hall->bubble->isHidden());
    // A refusal has to release the claim flag as well, or the button would ignore further taps.
    EXPECT_FALSE(hall->isClaiming());
    EXPECT_EQ(row(1, 0)->completeBtn->currentTitle(), "领取");

    // A refused balance: the list is not asked for and the rows stay.
    ui::test::advance(2.5);
    server.on("/v6_getConch", Reply::envelope(1, "登录已过期", nullptr));
    // Compared again below: an unchanged number shows that the refused balance stopped the load
    // before its second step.
    const size_t lists = server.requestsTo("/v6_getTaskList").size();
    hall->loadTaskData();
    ASSERT_TRUE(waitFor([&] { return ui::test::findByText("登录已过期") != nullptr; }));
    settle(0.3);
    EXPECT_EQ(server.requestsTo("/v6_getTaskList").size(), lists);
    EXPECT_EQ(hall->numberOfRows(*hall->table, 1), 1);
}

TEST_F(TaskHall, TheBarAndHeaderOpenTheShellPagesAndReturningReloads) {
    standIn("QHMyShellWebViewController");
    standIn("QHMyShellShopWebViewController");
    open({{"newerStatus", nullptr}, {"todayTasks", Json::array()}});
    auto header = std::dynamic_pointer_cast<QHTaskHallPointCell>(hall->table->cellForRow(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(header);
    // Each button is paired with the name of the screen it must bring to the top.
    struct Case {
        std::shared_ptr<ui::Button> button;
        const char* opens;
    } cases[] = {{hall->tipsBtn, "QHMyShellWebViewController"}, {header->rightBtn, "QHMyShellShopWebViewController"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opens);
        // Counted before leaving, so the wait after the pop is met by the reload on return and not
        // by an earlier load.
        const size_t balances = server.requestsTo("/v6_getConch").size();
        ASSERT_TRUE(ui::test::tap(c.button));
        ui::test::settle();
        EXPECT_EQ(topName(), c.opens);
        nav->popViewController(false);
        ui::test::settle();
        EXPECT_EQ(topName(), "QHTaskHallViewController");
        EXPECT_TRUE(waitForRequests("/v6_getConch", balances + 1));
        // Lets the reload finish before the next button is tapped, so its requests are not counted
        // in the next round.
        settle(0.3);
    }
    // The header row itself opens nothing.
    hall->didSelectRow(*hall->table, ui::IndexPath::forRow(0, 0));
    ui::test::settle();
    EXPECT_EQ(topName(), "QHTaskHallViewController");
}

TEST_F(TaskHall, TheWindowBubbleShowsARewardForASecond) {
    // The window comes first, because the shared bubble is expected to hang directly on it.
    show(std::make_shared<ui::ViewController>());
    auto bubble = QHGetShellView::sharedInstance();
    EXPECT_EQ(bubble, QHGetShellView::sharedInstance());
    EXPECT_EQ(bubble->superview(), window);
    EXPECT_TRUE(bubble->isHidden());
    bubble->showShell("20");
    EXPECT_FALSE(bubble->isHidden());
    EXPECT_TRUE(ui::test::findByText("+20"));
    ui::test::advance(0.6);
    // At 0.6 seconds the second reward replaces the first. At 1.2 the first one's second is over
    // but the newer has had 0.6, so the bubble must stay; at 1.7 the newer has had 1.1 and it must
    // be gone.
    bubble->showShell("5");
    ui::test::advance(0.6);
    EXPECT_FALSE(bubble->isHidden()) << "the newer reward keeps its second";
    EXPECT_EQ(bubble->pointLbl->text(), "+5");
    ui::test::advance(0.5);
    EXPECT_TRUE(bubble->isHidden());
}

// Needs no server or window, so it runs without the fixture: the cell reads dataDict for section 0
// and the entry of dataArray at the row for section 1.
TEST(TaskHallCell, ShowsTheRecordOfItsSectionAndRow) {
    // One cell is reused for every case on purpose, which makes their order matter: the unknown
    // status 9 shows "已完成" because the case before it did. Row 9 lies past the array and falls
    // back to an empty title, "x 0" and "未达成".
    QHTaskHallCell cell;
    cell.dataDict = task("完善个人信息", 100, 1, 102);
    cell.dataArray = Json::array({task("分享文章", 20, 0, 120), task("收藏文章", 10, 2, 121), task("?", 5, 9, 1)});
    struct Case {
        ui::IndexPath path;
        std::string title, count, icon;
        bool button;
        std::string label;  // shown when the button is hidden
    } cases[] = {
        {ui::IndexPath::forRow(0, 0), "完善个人信息", "x 100", "home_xsrw", true, ""},
        {ui::IndexPath::forRow(0, 1), "分享文章", "x 20", "toolBox_shareRead", false, "未达成"},
        {ui::IndexPath::forRow(1, 1), "收藏文章", "x 10", "toolBox_collect", false, "已完成"},
        // An unknown status leaves the last state as it was.
        {ui::IndexPath::forRow(2, 1), "?", "x 5", "toolBox_thzx", false, "已完成"},
        {ui::IndexPath::forRow(9, 1), "", "x 0", "", false, "未达成"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        cell.updateData(c.path);
        EXPECT_EQ(cell.titleLabel->text(), c.title);
        EXPECT_EQ(cell.countLabel->text(), c.count);
        // Section 0 is skipped because its icon name is not checked through getImageName here.
        if (c.path.section != 0) {
            EXPECT_EQ(QHTaskHallCell::getImageName(c.path), c.icon);
        }
        EXPECT_EQ(!cell.resultBtn->isHidden(), c.button);
        if (c.button) {
            EXPECT_EQ(cell.resultBtn->currentTitle(), "领取");
        }
        // The button and the label exclude each other, so a reused cell has to hide one whenever
        // it shows the other.
        EXPECT_EQ(cell.resultLabel->isHidden(), c.button);
        if (!c.button) {
            EXPECT_EQ(cell.resultLabel->text(), c.label);
        }
    }
    // The icon name depends on the path alone, not on the cell's data: row 7 still has one
    // although the array holds three records, and row 8 gets an empty name.
    EXPECT_EQ(QHTaskHallCell::getImageName(ui::IndexPath::forRow(7, 1)), "common_gzzj");
    EXPECT_EQ(QHTaskHallCell::getImageName(ui::IndexPath::forRow(8, 1)), "");
}
