/*
 * Launches the app through AppDelegate on a virtual clock and checks the tab bar built by
 * postInitAppIndexViewController: its titles and images, which tabs demand a user, and how its
 * stacks behave when a tab is chosen. The fixture keeps just the delegate and reads the current
 * tab bar from it on each call, because a new entry replaces the bar. Taps go through the bar's
 * user selection path and are then settled, so the checks see finished transitions. Login state
 * lives in the global model and analytics events in a shared instance, so tests compare event
 * counts instead of assuming an empty log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "foundation/GlobalModel.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "shell/AppDelegate.h"
#include "shell/QHAppIndexViewController.h"
#include "support/TestHome.h"

namespace {

// The order is the tab order: tapTab turns a title's position into the bar's index, so "咨询" is
// index 2.
const std::vector<std::string> kTitles = {"首页", "微阅读", "咨询", "我的"};

// The launched app entering its main interface.
class QHAppIndexViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        core::UserDefaults::resetStandard();
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        ASSERT_TRUE(ui::Application::shared().launch(Json::object()));
        delegate->postInitAppIndexViewController();
        ui::test::settle();
    }

    void logIn() {
        auto data = Json::parse(tallyo::test::readFixture("login/login_answer.json"))["data"];
        GlobalModel::parseGlobalModelWithLoginDictionary(data);
    }

    // An index outside the bar throws from at(), and a tab that is not a navigation controller
    // gives null, which callers dereference unchecked.
    std::shared_ptr<ui::NavigationController> stack(int index) const {
        return std::dynamic_pointer_cast<ui::NavigationController>(delegate->tabBar->viewControllers().at(index));
    }

    bool tapTab(const std::string& title) {
        // What a tap on the bar's item does.
        auto at = std::find(kTitles.begin(), kTitles.end(), title);
        if (at == kTitles.end()) return false;
        // The selection may be refused, so a true result from tapTab means only that the title is
        // known, not that the tab changed.
        delegate->tabBar->userSelectedIndex(at - kTitles.begin());
        ui::test::settle();
        return true;
    }

    size_t eventCount() const { return services::LinuxAnalytics::instance().events().size(); }

    std::shared_ptr<AppDelegate> delegate;
};

}  // namespace

TEST_F(QHAppIndexViewControllerTest, BuildsFourTabsWithTheirTitlesAndImages) {
    auto tabs = delegate->tabBar;
    ASSERT_TRUE(tabs);
    EXPECT_EQ(delegate->window->rootViewController(), tabs);
    ASSERT_EQ(tabs->viewControllers().size(), 4u);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    for (int i = 0; i < 4; ++i) {
        auto root = stack(i)->viewControllers().at(0);
        EXPECT_EQ(root->title(), kTitles[i]);
        EXPECT_EQ(stack(i)->tabBarItem().title, kTitles[i]);
        EXPECT_TRUE(stack(i)->tabBarItem().image) << kTitles[i];
        EXPECT_TRUE(stack(i)->tabBarItem().selectedImage) << kTitles[i];
        EXPECT_EQ(stack(i)->tabBarItem().titlePositionAdjustment.y, -4);
    }
    EXPECT_GT(ui::Application::shared().registerForRemoteNotificationsCount(), 0);
    EXPECT_EQ(ui::Application::shared().currentUserNotificationSettings().types, 7u);
    ui::test::screenshot("tab_bar");
}

TEST_F(QHAppIndexViewControllerTest, TabsNeedingAUserOpenTheLoginScreen) {
    struct Case {
        std::string title;
        bool loggedIn;
        int64_t selected;
        std::string event;  // empty: none logged, login presented instead
    };
    // The order matters because the login is never undone: the three cases without a user must
    // come before those with one.
    const std::vector<Case> cases = {
        {"咨询", false, 0, ""},
        {"我的", false, 0, ""},
        {"微阅读", false, 1, "v6_wyd_click"},
        {"我的", true, 3, "v6_wd_click"},
        {"咨询", true, 2, "v6_jl_click"},
        {"首页", true, 0, "v6_sy_click"},
    };
    for (const auto& c : cases) {
        if (c.loggedIn && !delegate->globalModel->isLogin()) logIn();
        // A fresh bar puts the selection back to 0 and drops a login screen presented by the case
        // before, so an expected 0 for "咨询" means the tap was turned down.
        delegate->postInitAppIndexViewController();
        ui::test::settle();
        // Counted after the rebuild, so that events logged while the interface was being made do
        // not count as the tap's.
        auto before = eventCount();
        ASSERT_TRUE(tapTab(c.title)) << c.title;
        EXPECT_EQ(delegate->tabBar->selectedIndex(), c.selected) << c.title;
        auto presented = delegate->tabBar->presentedViewController();
        if (c.event.empty()) {
            EXPECT_EQ(eventCount(), before) << c.title;
            auto nav = std::dynamic_pointer_cast<ui::NavigationController>(presented);
            ASSERT_TRUE(nav) << c.title;
            EXPECT_STREQ(nav->viewControllers().at(0)->className(), "QHLoginViewController");
        } else {
            EXPECT_FALSE(presented) << c.title;
            ASSERT_EQ(eventCount(), before + 1) << c.title;
            auto event = services::LinuxAnalytics::instance().events().back();
            EXPECT_EQ(event.eventId, c.event);
            EXPECT_EQ(Json::parse(event.attributes), Json({{"view", "QHAppIndexViewController"}}));
        }
    }
}

TEST_F(QHAppIndexViewControllerTest, AChosenTabShowsItsRootScreenAgain) {
    // Tab 1 is not on show here, so its extra screen must go when the tab is switched to, while
    // tab 0 loses its own on being tapped again.
    stack(1)->pushViewController(std::make_shared<ui::ViewController>(), false);
    stack(0)->pushViewController(std::make_shared<ui::ViewController>(), false);
    ui::test::settle();
    // A second tap on the tab shown, then a switch to a tab with a pushed screen.
    ASSERT_TRUE(tapTab("首页"));
    EXPECT_EQ(stack(0)->viewControllers().size(), 1u);
    ASSERT_TRUE(tapTab("微阅读"));
    EXPECT_EQ(stack(1)->viewControllers().size(), 1u);
}

TEST_F(QHAppIndexViewControllerTest, EachEntryMakesANewTabBarOnTheHomeTab) {
    // Holding the old bar keeps its address from being reused, so the inequality below really
    // proves that a new one was made.
    auto first = delegate->tabBar;
    ASSERT_TRUE(tapTab("微阅读"));
    stack(1)->pushViewController(std::make_shared<ui::ViewController>(), false);
    delegate->postInitAppIndexViewController();
    ui::test::settle();
    EXPECT_NE(delegate->tabBar, first);
    EXPECT_EQ(delegate->window->rootViewController(), delegate->tabBar);
    EXPECT_EQ(delegate->tabBar->selectedIndex(), 0);
    // stack() looks in the new bar, so 1 means that the screen pushed on the old bar was not
    // carried over.
    EXPECT_EQ(stack(1)->viewControllers().size(), 1u);
}
