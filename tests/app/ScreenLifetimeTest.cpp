// Every screen the app can open by name is let go once it is popped: nothing it started (a
// request block, an observer, a timer, a page) keeps it alive afterwards.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/screens/AppScreens.h"
#include "foundation/GlobalModel.h"
#include "platform/desktop/Window.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/test/Driver.h"
#include "platform/ui/ViewController.h"
#include "shell/AppDelegate.h"
#include "support/ScreenFixture.h"

namespace {

using tallyo::test::Reply;

class ScreenLifetime : public tallyo::test::ScreenFixture {
protected:
    void SetUp() override {
        setenv("GTK_A11Y", "none", 0);
        core::RunLoop::main().useVirtualClock();
        pointBasesAtServer();
        // Every request gets an empty success, so each screen gets as far as its first answer.
        server.otherwise([](const tallyo::test::ReceivedRequest&) {
            return Reply::envelope(0, "ok", Json::array());
        });
        registerAppScreens();
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        GlobalModel::parseGlobalModelWithLoginDictionary(Json{{"userid", "77"}, {"password", "pw"}, {"realname", "张三"}});
    }

    // Lets the screen's first loads answer: transfers end and what they posted runs.
    void letLoadsArrive() {
        auto& http = net::HttpClient::shared();
        for (int round = 0; round < 3; ++round) {
            waitFor([&] { return http.activeCount() == 0; }, 5);
            ui::test::advance(1);
        }
    }
};

TEST_F(ScreenLifetime, EveryRegisteredScreenIsFreedAfterItsPop) {
    auto root = std::make_shared<ui::ViewController>();
    show(root);
    for (const auto& name : ui::ScreenRegistry::shared().names()) {
        SCOPED_TRACE(name);
        size_t before = ui::ViewController::liveControllerCount();
        {
            auto screen = ui::ScreenRegistry::shared().make(name);
            ASSERT_TRUE(screen);
            nav->pushViewController(screen, false);
        }
        letLoadsArrive();
        if (auto presented = root->presentedViewController()) root->dismissViewController(false);
        nav->popToRootViewController(false);
        ui::AlertView::removeAll();
        ui::ActionSheet::removeAll();
        letLoadsArrive();
        EXPECT_EQ(ui::ViewController::liveControllerCount(), before)
            << "alive: " << testing::PrintToString(ui::ViewController::liveControllerNames());
    }
}

// A person leaves every screen opened by name as they came: a back control shows where the bar
// has one, and the window's back (Alt+Left, the pointer's back button) pops the screen.
TEST_F(ScreenLifetime, EveryScreenPushedByNameShowsABackControlAndTheWindowsBackPopsIt) {
    // Screens that show no back control, in the system's own words; the window's back still
    // leaves them.
    const std::map<std::string, std::string> noBackControl = {
        {"QHCompanyBoxViewController", "the back button hidden; the right button titled \"关闭\""},
        {"QHNewToolBoxViewController", "title \"工具箱\", back button hidden"},
        {"QHGuideViewController", "four full-screen pictures that the agent swipes through"},
        // A tab's own screen: its bar holds other buttons.
        {"QHHomeViewController", "the first tab \"首页\"; the message button at the left"},
        {"QHReadV6ViewController", "the root screen of tab 1 (\"微阅读\")"},
        {"QHMineViewController", "the root screen of tab 3 (\"我的\")"},
        {"QHReadV5ViewController", "under a bar of its own with a settings button and a discovery button"},
        // A pager's page: the pager's bar above it holds the back.
        {"QHConsultViewController", "a page of the consultation tab's pager; hides its own page bar"},
        {"QHClientOne2OneViewController", "the page \"专业咨询\"; no title and no bar of its own"},
        {"QHMyJoinPeeViewController", "the page \"我参与的\" of \"我的交流\""},
        {"QHMyCommentViewController", "a list page of the comments pager"},
        {"QHCommentFailViewController", "a list page of the comments pager"},
        {"QHMyPieceViewController", "a list page of the pager that draws a two-title bar"},
        {"QHPieceFailedViewController", "a list page of the pager that draws a two-title bar"},
        {"QHReadInfoViewController", "page 0 \"保险资讯\" of the reading tab"},
        {"QHReadPieceViewController", "the page \"分享段子\"; hides the base screen's page bar"},
        {"QHMicroReadViewController", "the page \"微阅读\" of the collections pager"},
        {"QHRemindCareViewController", "a page of the customer tab's pager"},
        {"QHNearCustomersViewController", "\"附近客户\": without a navigation bar of its own"},
        {"QHNormalUserViewController", "page 0 \"付费认证\" of the certification upgrade pager"},
        {"QHOtherServiceViewController", "page 1 \"钻石介绍\" of the certification upgrade pager"},
    };
    if (!desktop::initialise()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
    auto root = std::make_shared<ui::ViewController>();
    show(root);
    desktop::Window shown(window);
    // Where the bar's back button lies: the left of the 44-point bar under the status bar.
    const ui::Point backSpot{22, 42};
    for (const auto& name : ui::ScreenRegistry::shared().names()) {
        SCOPED_TRACE(name);
        // A screen that enters the app (a login, the launch) puts the main interface in the
        // window; the next screen is pushed where the walk can see it again.
        if (window->rootViewController() != nav) window->setRootViewController(nav);
        auto screen = ui::ScreenRegistry::shared().make(name);
        ASSERT_TRUE(screen);
        nav->pushViewController(screen, false);
        letLoadsArrive();
        ui::AlertView::removeAll();
        ui::ActionSheet::removeAll();
        if (root->presentedViewController()) root->dismissViewController(false);
        ui::test::settle();
        EXPECT_EQ(nav->topViewController(), screen) << "the screen stays once it has loaded";
        ui::ViewPtr hit = window->hitTest(backSpot);
        auto* control = dynamic_cast<ui::Control*>(hit.get());
        for (ui::View* v = hit.get(); v && !control; v = v->superview().get()) control = dynamic_cast<ui::Control*>(v);
        // The screen's own bar, or the navigation bar above it. A load's HUD leaves it free.
        const bool hasBack = control && control->isEnabled() && control->accessibilityIdentifier() == "back" &&
                             control->isDescendantOf(nav->view().get());
        EXPECT_EQ(hasBack, !noBackControl.count(name)) << "a back control at the bar's left";
        EXPECT_TRUE(shown.goBack());
        ui::test::settle();
        // Popped; or, for a screen that enters the app on its back, the app's main interface.
        if (window->rootViewController() == nav) {
            EXPECT_EQ(nav->viewControllers().size(), 1u) << "the window's back pops it";
        }
        nav->popToRootViewController(false);
        ui::AlertView::removeAll();
        ui::ActionSheet::removeAll();
        letLoadsArrive();
    }
}

}  // namespace
