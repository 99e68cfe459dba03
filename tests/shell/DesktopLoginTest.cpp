/*
 * Logs a person in through the desktop window, with a loopback server answering the login request.
 * SetUp sets the server address and reply, launches the app and waits for the window to open. The
 * test then finds views by the text they show, sends presses and typed text through the window,
 * and runs the main loop until the expected state appears. Controllers and models are read to
 * check results, not used to drive the app.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "foundation/GlobalModel.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/Window.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "shell/AppDelegate.h"
#include "shell/QHAppIndexViewController.h"
#include "shell/QHLoginViewController.h"
#include "support/LoopbackServer.h"
#include "support/TestHome.h"
#include "support/Waits.h"

using tallyo::test::LoopbackServer;
using Reply = tallyo::test::Reply;

namespace {

// The app as `tallyo` runs it: launched, shown in the desktop window on the real clock, used
// only through the window's pointer and typing path.
class DesktopLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body is not run. TearDown still runs, with
        // window null.
        if (!desktop::initialise()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
        // The address and the reply are set before the launch, so they are in place for whatever
        // the app requests.
        core::Settings::shared().set("api.mainBase", server.baseUrl());
        server.on("/login", Reply::text(tallyo::test::readFixture("login/login_answer.json"), "application/json"));
        core::UserDefaults::resetStandard();
        core::UserDefaults::standard().setBool(AppDelegate::guideFlagKey(), true);
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        ASSERT_TRUE(ui::Application::shared().launch(Json::object()));
        window = std::make_unique<desktop::Window>();
        window->present();
        // The window opens while the loop runs, so the test waits for isOpen() before it sends
        // input.
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return window->isOpen(); }, tallyo::test::kPageWait));
    }
    void TearDown() override { ui::test::screenshotIfFailed(HasFailure(), "desktop-login"); }

    // A click of the mouse at the centre of what shows `text`.
    bool click(const std::string& text) {
        auto view = ui::test::findByText(text);
        if (!view) return false;
        auto key = ui::Application::shared().keyWindow();
        // Bounds are in the view's own coordinates, while the pointer calls need the window's. A
        // view of 100 by 40 placed at (20, 300) in the window is pressed at (70, 320).
        ui::Rect frame = view->convertRectTo(view->bounds(), key.get());
        window->pointerPressed(frame.center());
        window->pointerReleased(frame.center());
        return true;
    }
    // Keeps the main loop turning while it waits, and gives false if the time runs out first.
    bool waitFor(const std::function<bool()>& condition, double seconds = tallyo::test::kPageWait) {
        return core::RunLoop::main().runUntil(condition, seconds);
    }
    // Gives null at each step that does not fit: nothing presented over the root, no navigation
    // controller, or an empty stack. front() is the bottom of the stack, so the login screen is
    // found even with others pushed above it.
    std::shared_ptr<QHLoginViewController> presentedLogin() const {
        auto front = delegate->window->frontController();
        if (!front || front == delegate->window->rootViewController()) return nullptr;
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(front);
        if (!nav || nav->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<QHLoginViewController>(nav->viewControllers().front());
    }

    // Declared first and therefore destroyed last, so the server outlives the window and this
    // fixture's hold on the delegate.
    LoopbackServer server;
    std::shared_ptr<AppDelegate> delegate;
    std::unique_ptr<desktop::Window> window;
};

}  // namespace

TEST_F(DesktopLoginTest, PersonLogsInThroughTheWindowAndReachesTheTabs) {
    ASSERT_TRUE(waitFor([&] { return ui::test::findByText("我的") != nullptr; }));
    // The Mine tab needs a user: the login screen comes.
    ASSERT_TRUE(click("我的"));
    // A person types once the screen has arrived: a screen on its way in takes no touch.
    ASSERT_TRUE(waitFor([&] { return presentedLogin() && ui::test::findByText("登   录") && !ui::touchesHeld(); }));
    auto login = presentedLogin();

    // The placeholder is the text by which click() finds the empty field, and the click comes
    // before commitText() so that the typing goes to that field.
    ASSERT_TRUE(click("请输入手机号"));
    window->commitText("13800138000");
    ASSERT_TRUE(click("请输入密码"));
    window->commitText("123456");
    EXPECT_EQ(login->phoneTF->text(), "13800138000");
    EXPECT_EQ(login->pwdTF->text(), "123456");
    ASSERT_TRUE(click("登   录"));

    // The login counts as finished once the root presents nothing.
    ASSERT_TRUE(waitFor([&] { return !delegate->window->rootViewController()->presentedViewController(); }));
    // One click must send one request; a repeated send fails here.
    ASSERT_EQ(server.requestsTo("/login").size(), 1u);
    EXPECT_EQ(server.lastRequestTo("/login").param("account"), "13800138000");
    EXPECT_TRUE(delegate->globalModel->isLogin());
    EXPECT_STREQ(delegate->window->rootViewController()->className(), "QHAppIndexViewController");
    for (const char* tab : {"首页", "微阅读", "咨询", "我的"}) EXPECT_TRUE(ui::test::findByText(tab)) << tab;

    // Logged in, the Mine tab now opens.
    ASSERT_TRUE(click("我的"));
    // Indexes count from zero, so 3 is the fourth of the tabs listed above.
    EXPECT_TRUE(waitFor([&] { return delegate->tabBar->selectedIndex() == 3; }, tallyo::test::kPageWait));
    window->redrawIfNeeded();
    EXPECT_GT(window->redrawRequests(), 0u);
}
