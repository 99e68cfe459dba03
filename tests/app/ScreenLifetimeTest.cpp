// Every screen the app can open by name is let go once it is popped: nothing it started (a
// request block, an observer, a timer, a page) keeps it alive afterwards.
#include <gtest/gtest.h>

#include <string>

#include "app/screens/AppScreens.h"
#include "foundation/GlobalModel.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Alert.h"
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

}  // namespace
