// The task hall: sections by the lists the server sends, the obtainable shells, a row tap
// routed by its task's index, and a claim that runs once however often "领取" is tapped.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "rewards/QHTaskHallViewController.h"
#include "rewards/RewardsFixture.h"

using tallyo::test::Reply;
using tallyo::test::RewardsFixture;

namespace {

Json task(const std::string& title, int value, int status, int index) {
    return {{"title", title}, {"value", value}, {"status", status}, {"index", index}};
}

class TaskHall : public RewardsFixture {
protected:
    void open(const Json& lists) {
        server.on("/v6_getConch", Reply::envelope(0, "ok", "300"));
        server.on("/v6_getTaskList", Reply::envelope(0, "ok", lists));
        show(std::make_shared<ui::ViewController>());
        hall = std::make_shared<QHTaskHallViewController>();
        nav->pushViewController(hall, false);
        ASSERT_TRUE(waitForRequests("/v6_getTaskList", 1));
        settle(0.3);
    }

    std::shared_ptr<QHTaskHallViewController> hall;
};

}  // namespace

TEST_F(TaskHall, SectionsFollowTheListsTheServerSends) {
    const Json newer = Json::array({task("完善个人信息（新人专属）", 50, 0, 102)});
    const Json today = Json::array({task("每日签到", 20, 1, 19), task("分享文章", 50, 2, 120)});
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The hall was left with newcomer tasks: a null list empties them.
        server.on("/v6_getTaskList", Reply::envelope(0, "ok", c.lists));
        const size_t before = server.requestsTo("/v6_getTaskList").size();
        hall->loadTaskData();
        ASSERT_TRUE(waitForRequests("/v6_getTaskList", before + 1));
        settle(0.3);
        EXPECT_EQ(hall->numberOfSections(*hall->table), c.sections);
        for (size_t i = 0; int64_t(i) + 1 < c.sections; ++i) {
            auto header = std::dynamic_pointer_cast<ui::View>(hall->viewForHeader(*hall->table, int64_t(i) + 1));
            auto label = header ? std::dynamic_pointer_cast<ui::Label>(header->viewWithTag(999)) : nullptr;
            EXPECT_EQ(label ? label->text() : std::string(), i < c.titles.size() ? c.titles[i] : "") << i;
        }
        EXPECT_EQ(hall->willGetPoint, c.obtainable);
    }
}

TEST_F(TaskHall, ARowOpensItsTaskOnlyWhileNotReached) {
    standIn("QHAuthenUpgrateViewController");
    open({{"newerStatus", nullptr}, {"todayTasks", Json::array({task("认证升级", 100, 0, 110), task("认证升级", 100, 1, 110)})}});
    hall->didSelectRow(*hall->table, ui::IndexPath::forRow(0, 0));
    hall->didSelectRow(*hall->table, ui::IndexPath::forRow(1, 1));
    ui::test::settle();
    EXPECT_EQ(topName(), "QHTaskHallViewController");
    hall->didSelectRow(*hall->table, ui::IndexPath::forRow(0, 1));
    ui::test::settle();
    EXPECT_EQ(topName(), "QHAuthenUpgrateViewController");
}

TEST_F(TaskHall, ADoubleTapClaimsOnce) {
    open({{"newerStatus", nullptr}, {"todayTasks", Json::array({task("每日签到", 20, 1, 19), task("分享文章", 50, 0, 120)})}});
    server.on("/getReward", Reply::envelope(0, "领取成功", nullptr).delayed(0.3));
    int changed = 0;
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
    settle(0.5);
    const auto claims = server.requestsTo("/getReward");
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0].param("index"), "19");
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(hall->bubble->isHidden());
    EXPECT_EQ(hall->pointLbl->text(), "+20");
    ui::test::advance(1.0);
    EXPECT_TRUE(hall->bubble->isHidden());
    EXPECT_GE(server.requestsTo("/v6_getConch").size(), 2u) << "the balance is asked again";
}
