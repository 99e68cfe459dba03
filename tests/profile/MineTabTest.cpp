// The Mine tab: its badge over the message store, its header figures, its counters and menu, and
// what it does on the announcements of other screens.
#include "platform/core/NotificationCenter.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/test/Lists.h"
#include "foundation/QHIconLabelCell.h"
#include "profile/LabValueButton.h"
#include "profile/QHMineViewController.h"
#include "ProfileFixture.h"

using namespace profiletest;

namespace {

// Opens the Mine page against the loopback server and reads back the analytics events that its
// taps log.
class MineTab : public ProfileFixture {
protected:
    std::shared_ptr<QHMineViewController> open() {
        // The reply is registered before the page is shown, because the page asks for the shell
        // count by itself and no test triggers that request.
        server.on("/v6_getConch", Reply::envelope(0, "ok", "300"));
        auto mine = std::make_shared<QHMineViewController>();
        show(mine);
        return mine;
    }
    // Returns the whole log in order. The log is one shared instance and is not emptied here, so
    // tests compare its length before and after, or look at the last entry.
    static std::vector<std::string> eventIds() {
        std::vector<std::string> ids;
        for (const auto& event : services::LinuxAnalytics::instance().events()) ids.push_back(event.eventId);
        return ids;
    }
};

// Builds count system messages; with read set to true they are all read, which gives the case
// without a badge.
Json unread(int count, bool read = false) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(message(3, 1, "系统通知" + std::to_string(i), read));
    return list;
}

}  // namespace

TEST_F(MineTab, BadgeCountsUnreadRecordsOfTheStore) {
    // Three elements that are not records, two unread messages and a read one: the badge must say
    // 2.
    Json mixed = Json::array({nullptr, "text", 5, message(1, 1, "a"), message(1, 1, "b", true), message(1, 1, "c")});
    struct Case {
        const char* what;
        // No value means that no file is written, which differs from an empty list.
        std::optional<Json> store;
        bool hidden;
        std::string text;
    } cases[] = {
        {"no file", std::nullopt, true, "0"},
        {"all read", unread(3, true), true, "0"},
        {"99 unread", unread(99), false, "99"},
        {"100 unread", unread(100), false, "99+"},
        {"150 unread", unread(150), false, "99+"},
        {"elements that are not records are skipped", mixed, false, "2"},
    };
    // One page serves all cases, so each result also shows that the announcement replaces the
    // badge of the case before.
    auto mine = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed first, or the case without a file would read a store left by an earlier test.
        std::filesystem::remove(storePath());
        if (c.store) writeStore(*c.store);
        core::NotificationCenter::defaultCenter().post("NSNotification_home_updatePushMessage");
        EXPECT_EQ(mine->redPoint->isHidden(), c.hidden);
        // The text is checked on a hidden badge too, where it must be back at "0". The cap starts
        // above 99: 99 shows as "99" and 100 as "99+".
        EXPECT_EQ(mine->redPoint->text(), c.text);
        // A single digit must not shrink the badge below this width.
        EXPECT_GE(mine->redPoint->frame().width, 13);
    }
}

// At level 0 the icon depends on the end date: a real date gives the normal icon and blanks give
// none. Levels 1 to 3 have their own icon without a date. Level 4 has no icon, yet its row still
// says certified.
TEST_F(MineTab, HeaderShowsTheUserAndItsLevel) {
    struct Case {
        int64_t level;
        const char* endDate;
        std::string icon;
        std::string rowValue;
    } cases[] = {
        {0, "2027-01-01", "mine_userIcon_normal", "当前等级: 普通用户"},
        {0, "   ", "", "当前等级: 普通用户"},
        {1, "", "mine_userIcon_rz", "当前等级: 认证用户"},
        {2, "", "mine_userIcon_zs", "当前等级: 认证用户"},
        {3, "", "mine_userIcon_gz", "当前等级: 认证用户"},
        {4, "2027-01-01", "", "当前等级: 认证用户"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(QHMineViewController::levelIconName(c.level, c.endDate), c.icon);
        // The login comes before the page is built, so the header is filled from this case's level
        // and date.
        logIn({{"agent_level", c.level}, {"s_end_date", c.endDate}});
        auto mine = std::make_shared<QHMineViewController>();
        show(mine);
        EXPECT_EQ(mine->getValueLabelTextWith({0, 0}), c.rowValue);
        // Ties the name to the picture: an image is set exactly when the name is not empty, so a
        // name without a matching resource fails here.
        EXPECT_EQ(mine->levalIcon->image() != nullptr, !c.icon.empty());
    }
}

TEST_F(MineTab, CountersReadTheUserAndTheShellAnswer) {
    logIn({{"money", "12.5"}, {"red", 3}, {"company", "平安人寿"}});
    auto mine = open();
    EXPECT_EQ(mine->nameLabel->text(), "张三");
    EXPECT_EQ(mine->companyLabel->text(), "平安人寿");
    EXPECT_EQ(mine->moneyBtn->valueLabel->text(), "12.5元");
    EXPECT_EQ(mine->redGoodsBtn->valueLabel->text(), "3个");
    // The value reads on top of the name.
    EXPECT_DOUBLE_EQ(mine->moneyBtn->valueLabel->frame().y, 8.5);
    EXPECT_DOUBLE_EQ(mine->moneyBtn->nameLabel->frame().y, 36.5);
    // This count comes from the server, so the main loop has to run until the reply has arrived;
    // the other counters are filled from the user at once.
    ASSERT_TRUE(waitFor([&] { return mine->beiKeBtn->valueLabel->text() == "300个"; }));
    // The answer is kept in the user model as well as shown.
    EXPECT_EQ(user()->shell, "300");
}

TEST_F(MineTab, AnnouncementsRedrawWhatTheyConcern) {
    logIn({{"money", "10"}, {"red", 1}});
    auto mine = open();
    // Lets the shell reply in first, so that it cannot arrive in the middle of the redraws checked
    // below.
    ASSERT_TRUE(waitFor([&] { return mine->beiKeBtn->valueLabel->text() == "300个"; }));
    // Only the red-packet counter follows its announcement.
    user()->red = 7;
    // Changed without an announcement of its own. The label must stay at "10元", which proves that
    // the red-packet announcement redraws one counter and not the whole header.
    user()->money = "99";
    core::NotificationCenter::defaultCenter().post("NSNotification_Mine_redGoods", Json{{"red", 7}});
    EXPECT_EQ(mine->redGoodsBtn->valueLabel->text(), "7个");
    EXPECT_EQ(mine->moneyBtn->valueLabel->text(), "10元");

    core::NotificationCenter::defaultCenter().post("NSNotification_Mine_Activate");
    // This announcement changes the user model itself: the type becomes 2.
    EXPECT_EQ(user()->type, 2);

    // The announcement carries no picture, and the avatar ends up without an image.
    core::NotificationCenter::defaultCenter().post("NSNotification_MineSetting_Change_MyAvatar", Json::object());
    EXPECT_EQ(mine->avatarImg->image(), nullptr);
}

TEST_F(MineTab, RowsAndCountersOpenTheirScreensAfterTheirEvents) {
    auto mine = open();
    struct Case {
        std::function<void()> tap;
        std::string opens;
        std::string event;  // empty: none logged
    } cases[] = {
        {[&] { ui::test::tapRow(*mine->table, {0, 0}); }, "QHAuthenUpgrateViewController", "v6_wd_click_rzsj"},
        {[&] { ui::test::tapRow(*mine->table, {0, 1}); }, "QHCustomerTeamManageController", "v6_wd_click_khtd"},
        {[&] { ui::test::tapRow(*mine->table, {1, 0}); }, "QHMyCollectViewController", "v6_wd_click_sc"},
        {[&] { ui::test::tapRow(*mine->table, {1, 1}); }, "QHMinePeersViewController", "v6_wd_click_jl"},
        {[&] { ui::test::tapRow(*mine->table, {1, 2}); }, "QHLifeInsurancePlanViewController", "v6_wd_click_jhs"},
        {[&] { ui::test::tapRow(*mine->table, {1, 3}); }, "QHShareAppViewController", "v6_wd_click_fxapp"},
        {[&] { ui::test::tapRow(*mine->table, {2, 0}); }, "QHFeedbackViewController", "v6_wd_click_yjfk"},
        {[&] { ui::test::tapRow(*mine->table, {2, 1}); }, "QHSystemSettingViewController", "v6_wd_click_sz"},
        {[&] { ui::test::tap(mine->moneyBtn); }, "QHAccountRechargeViewController", ""},
        {[&] { ui::test::tap(mine->redGoodsBtn); }, "QHRedGoodsViewController", "v6_wd_click_hb"},
        {[&] { ui::test::tap(mine->beiKeBtn); }, "QHMyShellShopWebViewController", "v6_wd_click_bk"},
        {[&] { ui::test::tap(mine->messageBtn); }, "QHMessageCategoryViewController", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opens);
        // Tapping a lower row may have left the table scrolled, so each case starts from the top.
        ui::test::scrollToStart(*mine->table);
        const auto before = eventIds().size();
        c.tap();
        ASSERT_EQ(std::string(top()->className()), c.opens);
        EXPECT_TRUE(top()->hidesBottomBarWhenPushed());
        const auto ids = eventIds();
        if (c.event.empty()) {
            // Compares lengths, as the last entry would still be the event of an earlier case.
            EXPECT_EQ(ids.size(), before);
        } else {
            ASSERT_FALSE(ids.empty());
            EXPECT_EQ(ids.back(), c.event);
        }
        // Back to the Mine page without animation; otherwise the next tap would happen beneath the
        // screen just opened.
        navigation->popToRootViewController(false);
        ui::test::settle();
    }
}
