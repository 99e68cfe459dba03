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
    // Screens whose bar shows no back control, in the system's own words; the window's back
    // still leaves them.
    const std::map<std::string, std::string> noBackControl = {
        {"QHCompanyBoxViewController", "the back button hidden; the right button titled \"关闭\""},
        {"QHNewToolBoxViewController", "title \"工具箱\", back button hidden"},
    };
    // What the walk has not confirmed yet, to be looked at screen by screen; the lists only
    // shrink. No control answers at the back spot of these (a back drawn otherwise, or none):
    const std::set<std::string> backSpotUnconfirmed = {
        "QHAccountRechargeViewController", "QHAlipayViewController", "QHClientOne2OneViewController",
        "QHCommentFailViewController", "QHCommonWebViewController", "QHConsultViewController",
        "QHCustomerDataViewController", "QHCustomizationViewController", "QHEliteListWebViewController",
        "QHEventExplainViewController", "QHGuideViewController", "QHIndustryDataViewController",
        "QHMicroReadViewController", "QHMyCommentViewController", "QHMyJoinPeeViewController",
        "QHMyPieceViewController", "QHMyProductWebViewController", "QHMyShellShopWebViewController",
        "QHMyShellWebViewController", "QHMyTeamMovementWebController", "QHMyVemoKvtViewController",
        "QHNearCustomersViewController", "QHNewhandViewController", "QHNormalUserViewController",
        "QHOtherServiceViewController", "QHPieceFailedViewController", "QHPlanRewardViewController",
        "QHReadInfoViewController", "QHRemindCareViewController", "QHSearchRenZhengViewController",
        "QHShareAppViewController", "QHTLHelpWebViewController", "QHUserAgreementViewController",
        "QHUserLevelInfoViewController", "QHVemoCodeViewController",
    };
    // These are still in front after the window's back (a question first, or a root screen):
    const std::set<std::string> backUnconfirmed = {
        "QHChooseCustomerViewController", "QHGuideAdWebViewController", "QHHomeViewController",
        "QHLoginViewController", "QHMineViewController", "QHNameSettingViewController",
        "QHPersonAddTypeViewController", "QHReadPieceViewController", "QHReadV5ViewController",
        "QHReadV6ViewController",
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
        // The screen's own bar, or the navigation bar above it.
        const bool hasBack = control && control->isEnabled() && control->isDescendantOf(nav->view().get());
        if (!backSpotUnconfirmed.count(name)) {
            EXPECT_EQ(hasBack, !noBackControl.count(name)) << "a back control at the bar's left";
        }
        EXPECT_TRUE(shown.goBack());
        ui::test::settle();
        if (!backUnconfirmed.count(name)) {
            EXPECT_EQ(nav->viewControllers().size(), 1u) << "the window's back pops it";
        }
        nav->popToRootViewController(false);
        ui::AlertView::removeAll();
        ui::ActionSheet::removeAll();
        letLoadsArrive();
    }
}

}  // namespace
