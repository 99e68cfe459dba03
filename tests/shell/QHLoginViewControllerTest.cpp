/*
 * Drives the login screen against a loopback server, from typed input to what ends up in the
 * global model, the user defaults and the keychain. Each test presents the screen over the tab
 * bar, fills its two fields, taps the login button and waits for either the dismissal or a
 * message. The second field holds a password or a code depending on the mode, which changes the
 * parameter sent and whether anything is kept in the keychain. Two clocks are in play: requests
 * take real time while animations and countdowns follow the virtual clock, so waits for an answer
 * use runUntil and waits for time to pass use advance.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "foundation/GlobalModel.h"
#include "platform/core/Keychain.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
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

const char* const kService = "com.kvt.mate";

// The launched app with its tab bar, against a loopback server; the login screen is presented
// from the window's root as the tab gate does it.
class QHLoginViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        // The server address is in the settings before the launch, so requests made from then on
        // go to the loopback server.
        core::Settings::shared().set("api.mainBase", server.baseUrl());
        core::UserDefaults::resetStandard();
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        ASSERT_TRUE(ui::Application::shared().launch(Json::object()));
        delegate->postInitAppIndexViewController();
        ui::test::settle();
    }
    void TearDown() override { ui::test::screenshotIfFailed(HasFailure(), "login"); }

    // The screen is given its from value before it is presented and is shown without animation.
    // The returned pointer is an owner, so tests can go on reading the fields after the dismissal;
    // a test about the screen's lifetime has to drop it.
    std::shared_ptr<QHLoginViewController> present(int64_t from = 0) {
        auto login = std::make_shared<QHLoginViewController>();
        login->from = from;
        delegate->tabBar->presentViewController(std::make_shared<ui::NavigationController>(login), false);
        ui::test::settle();
        return login;
    }

    void answerLogin(const std::string& body) { server.on("/login", Reply::text(body, "application/json")); }
    static std::string loginAnswer() { return tallyo::test::readFixture("login/login_answer.json"); }

    // True means that the button was found and tapped, not that the login was accepted: input
    // turned down by the screen's own checks gives true as well.
    bool submit(QHLoginViewController& login) {
        return ui::test::tapText("登   录", login.view());
    }
    bool waitForDismissal() {
        // The request runs in real time, the dismissal's animation on the virtual clock.
        bool gone = core::RunLoop::main().runUntil(
            [&] {
                // Each poll moves the virtual clock by a tenth of a second; without it the closing
                // animation would stand still and the wait would run to its limit of 10.
                ui::test::advance(0.1);
                // The bar is read from the delegate on each poll because a login may replace it
                // while the wait is running.
                return !delegate->tabBar->presentedViewController();
            },
            10);
        ui::test::settle();
        return gone;
    }

    LoopbackServer server;
    std::shared_ptr<AppDelegate> delegate;
};

}  // namespace

TEST_F(QHLoginViewControllerTest, InputIsCheckedBeforeAnythingIsSent) {
    struct Case {
        bool codeMode;
        std::string phone, second, message;
    };
    // The rows follow the order of the checks: blanks count as empty, "1380013800" is one digit
    // short of eleven, and "23800138000" has eleven digits but starts with a 2. The password and
    // the code have separate messages for a missing value.
    const std::vector<Case> cases = {
        {false, "", "secret", "请输入手机号"},
        {false, "   ", "secret", "请输入手机号"},
        {false, "1380013800", "secret", "请确认手机号码输入正确"},
        {false, "23800138000", "secret", "请确认手机号码输入正确"},
        {false, "13800138000", "", "请输入密码"},
        {true, "13800138000", "  ", "请输入验证码"},
    };
    auto login = present();
    for (const auto& c : cases) {
        // One screen serves all the rows, so the mode is set for each row before the fields are
        // filled.
        if (c.codeMode) login->changeToOtherLogin();
        else login->changeToLogin();
        login->phoneTF->setText(c.phone);
        login->pwdTF->setText(c.second);
        ASSERT_TRUE(submit(*login));
        auto alert = ui::test::topAlert();
        ASSERT_TRUE(alert) << c.message;
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_TRUE(ui::test::answerAlert("确定"));
    }
    // One count at the end covers all the rows, since a request from any of them would have raised
    // it.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(QHLoginViewControllerTest, PasswordLoginStoresTheUserTheAccountAndThePassword) {
    // The second round starts with the first round's user still logged in. The password differs
    // per round, so finding "pass-1" in the keychain shows that the older "pass-0" was
    // overwritten.
    for (int64_t from : {0, 1}) {
        answerLogin(loginAnswer());
        // Taken before the login, since it is the only way to tell afterwards whether the
        // delegate's bar was replaced.
        auto tabsBefore = delegate->tabBar;
        auto login = present(from);
        login->phoneTF->setText("13800138000");
        login->pwdTF->setText("pass-" + std::to_string(from));
        ASSERT_TRUE(submit(*login));
        ASSERT_TRUE(waitForDismissal()) << from;
        auto request = server.lastRequest();
        EXPECT_EQ(request.param("account"), "13800138000");
        EXPECT_EQ(request.param("password"), "pass-" + std::to_string(from));
        // The password goes under its own parameter, and the code's parameter must be absent
        // altogether.
        EXPECT_FALSE(request.param("vcode"));
        EXPECT_TRUE(delegate->globalModel->isLogin());
        EXPECT_EQ(delegate->globalModel->userid, "77");
        EXPECT_EQ(core::UserDefaults::standard().stringForKey("account"), "13800138000");
        EXPECT_EQ(core::Keychain::shared().read(kService, "13800138000"), "pass-" + std::to_string(from));
        // Only a screen opened with from = 1 rebuilds the main interface.
        EXPECT_EQ(delegate->tabBar != tabsBefore, from == 1) << from;
        EXPECT_EQ(delegate->window->rootViewController(), delegate->tabBar);
    }
}

TEST_F(QHLoginViewControllerTest, CodeLoginStartsWithAnEmptyCodeAndStoresNoPassword) {
    // The account and its password are stored before the screen is made, so that both fields can
    // be checked as filled in from them.
    core::UserDefaults::standard().setObject("account", "13800138000");
    ASSERT_TRUE(core::Keychain::shared().store(kService, "13800138000", "kept-secret"));
    answerLogin(loginAnswer());
    auto login = present();
    EXPECT_EQ(login->phoneTF->text(), "13800138000");
    EXPECT_EQ(login->pwdTF->text(), "kept-secret");
    EXPECT_TRUE(login->pwdTF->isSecureTextEntry());

    ASSERT_TRUE(ui::test::tapText("验证码登录", login->view()));
    // This isLogin belongs to the screen and tells whether the password tab is chosen; the global
    // model's isLogin tells whether there is a user.
    EXPECT_FALSE(login->isLogin());
    EXPECT_EQ(login->pwdTF->text(), "");
    EXPECT_FALSE(login->pwdTF->isSecureTextEntry());
    EXPECT_EQ(login->pwdTF->placeholder(), "请输入您的验证码");
    EXPECT_FALSE(login->forgetBtn->isHidden());

    // A number other than the stored one separates two checks: nothing is saved for the new
    // account, and the old account's password stays as it was.
    login->phoneTF->setText("13900139000");
    login->pwdTF->setText("4321");
    ASSERT_TRUE(submit(*login));
    ASSERT_TRUE(waitForDismissal());
    auto request = server.lastRequest();
    EXPECT_EQ(request.param("vcode"), "4321");
    EXPECT_FALSE(request.param("password"));
    EXPECT_EQ(core::UserDefaults::standard().stringForKey("account"), "13900139000");
    EXPECT_FALSE(core::Keychain::shared().read(kService, "13900139000"));
    EXPECT_EQ(core::Keychain::shared().read(kService, "13800138000"), "kept-secret");
}

TEST_F(QHLoginViewControllerTest, ARefusedLoginKeepsTheScreenAndTheUser) {
    // A code other than 0 is a refusal even though the server did answer; its message is what the
    // screen shows.
    answerLogin(R"({"code":1,"message":"密码错误"})");
    auto login = present();
    login->phoneTF->setText("13800138000");
    login->pwdTF->setText("wrong");
    ASSERT_TRUE(submit(*login));
    // The message appears only after the answer has arrived, so this waits on the run loop instead
    // of advancing the clock.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return ui::test::findByText("密码错误", login->view()) != nullptr; }, tallyo::test::kPageWait));
    EXPECT_TRUE(delegate->tabBar->presentedViewController());
    EXPECT_FALSE(delegate->globalModel->isLogin());
    EXPECT_FALSE(core::UserDefaults::standard().stringForKey("account"));
    // The message is temporary and must be gone after two and a half virtual seconds.
    ui::test::advance(2.5);
    EXPECT_FALSE(ui::test::findByText("密码错误", login->view()));

    // Backing out changes nothing, whatever from is.
    login->from = 1;
    auto tabs = delegate->tabBar;
    login->cancelBtnClick();
    ASSERT_TRUE(waitForDismissal());
    EXPECT_EQ(delegate->tabBar, tabs);
    EXPECT_FALSE(delegate->globalModel->isLogin());
}

// A login closed before its answer came lets go of the screen at once, and the late answer logs
// nobody in and keeps no password.
TEST_F(QHLoginViewControllerTest, AnAnswerAfterTheScreenClosedLogsNobodyIn) {
    // The answer is held back for half a second, which leaves time to close the screen while the
    // request is still open.
    server.on("/login", Reply::text(loginAnswer(), "application/json").delayed(0.5));
    std::weak_ptr<QHLoginViewController> closed;
    {
        auto login = present();
        // Only a weak pointer outlives the block; a strong one would keep the screen alive and
        // make the check on expiry fail.
        closed = login;
        login->phoneTF->setText("13800138000");
        login->pwdTF->setText("secret");
        ASSERT_TRUE(submit(*login));
        // Closing only after the server has seen the request ensures that there is a late answer
        // to test; otherwise the test could pass with nothing sent.
        ASSERT_TRUE(server.waitForRequests(1));
        login->cancelBtnClick();
    }
    ASSERT_TRUE(waitForDismissal());
    EXPECT_TRUE(closed.expired()) << "the request does not keep the screen";
    // No active request means that the transfer is over, and the drain then runs what it queued on
    // the main loop. Checking earlier could miss a login made by the late answer.
    ASSERT_TRUE(core::RunLoop::main().runUntil([] { return net::HttpClient::shared().activeCount() == 0; }, tallyo::test::kPageWait));
    core::RunLoop::main().drain();
    EXPECT_FALSE(delegate->globalModel->isLogin());
    EXPECT_FALSE(core::Keychain::shared().read(kService, "13800138000"));
}

TEST_F(QHLoginViewControllerTest, TheCodeCountdown) {
    server.on("/vcode", Reply::text(R"({"code":0,"message":"ok"})", "application/json"));
    auto login = present();
    login->changeToOtherLogin();
    login->phoneTF->setText("13800138000");
    // Reads the button afresh on each call. It still works after the dismissal because this test
    // holds the screen.
    auto title = [&] { return ui::test::textOf(*login->forgetBtn); };

    ASSERT_TRUE(ui::test::tap(login->forgetBtn));
    // The button is blocked from the tap itself, before the answer has come, so a quick second tap
    // cannot send another request.
    EXPECT_FALSE(login->isCanGetVCode());
    // The count starts with the answer, not the tap, so the test waits for the 60 to appear before
    // it moves the clock.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return title() == "60秒重新获取"; }, tallyo::test::kPageWait));
    EXPECT_EQ(server.lastRequestTo("/vcode").param("phone"), "13800138000");
    ui::test::advance(1);
    EXPECT_EQ(title(), "59秒重新获取");
    ASSERT_TRUE(ui::test::tap(login->forgetBtn));  // refused while counting
    // With the second already passed this makes 60, so the title reads 0 while the button is still
    // blocked. One more second restores the title and frees it, 61 in all.
    ui::test::advance(59);
    EXPECT_EQ(title(), "0秒重新获取");
    EXPECT_FALSE(login->isCanGetVCode());
    ui::test::advance(1);
    EXPECT_EQ(title(), "获取验证码");
    EXPECT_TRUE(login->isCanGetVCode());
    // The tap made during the count must not have reached the server, so one request is all there
    // is.
    EXPECT_EQ(server.requestsTo("/vcode").size(), 1u);

    // A second request counts from 60 again; leaving the screen stops the count.
    ASSERT_TRUE(ui::test::tap(login->forgetBtn));
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return title() == "60秒重新获取"; }, tallyo::test::kPageWait));
    ui::test::advance(3);
    EXPECT_EQ(title(), "57秒重新获取");
    login->cancelBtnClick();
    ASSERT_TRUE(waitForDismissal());
    // A count still running would have gone from 57 to 52 by now.
    ui::test::advance(5);
    EXPECT_EQ(title(), "57秒重新获取");

    // A refused request frees the button at once.
    server.on("/vcode", Reply::text(R"({"code":1,"message":"手机号有误"})", "application/json"));
    auto again = present();
    again->changeToOtherLogin();
    ASSERT_TRUE(ui::test::tap(again->forgetBtn));
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return again->isCanGetVCode(); }, tallyo::test::kPageWait));
    EXPECT_TRUE(ui::test::findByText("手机号有误", again->view()));
    EXPECT_EQ(ui::test::textOf(*again->forgetBtn), "获取验证码");
}

// A tab chosen (the one already selected too) ripples once the figures have moved: rings spread
// over half a second, then go; the other tab stays still.
TEST_F(QHLoginViewControllerTest, AChosenTabRipplesOnceTheFiguresHaveMoved) {
    auto login = present();
    struct Case {
        const char* what;
        bool codeTab;
    } cases[] = {{"the code tab", true}, {"the code tab again", true}, {"the password tab", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The ripple expected to move belongs to the tapped tab, and the other one is watched to
        // make sure it stays hidden.
        const auto tab = c.codeTab ? login->otherLoginBtn : login->loginBtn;
        const auto ripple = c.codeTab ? login->otherLoginRipple : login->loginRipple;
        const auto still = c.codeTab ? login->loginRipple : login->otherLoginRipple;
        ASSERT_TRUE(ui::test::tap(tab));
        EXPECT_EQ(login->isLogin(), !c.codeTab);
        EXPECT_FALSE(ripple->isRippling()) << "the figures move first";
        EXPECT_TRUE(ripple->isHidden());
        // The figures take the first 0.3 seconds, so this lands halfway through the ripple, where
        // its progress is strictly between 0 and 1.
        ui::test::advance(0.3 + LoginTabRipple::kDuration / 2);
        EXPECT_TRUE(ripple->isRippling());
        EXPECT_FALSE(ripple->isHidden());
        EXPECT_GT(ripple->progress(), 0);
        EXPECT_LT(ripple->progress(), 1);
        // The ripple is laid out in the tab's own coordinates and covers it exactly, which is why
        // the hit test below matters.
        EXPECT_EQ(ripple->frame(), tab->bounds());
        EXPECT_FALSE(still->isRippling());
        EXPECT_TRUE(still->isHidden());
        // It takes no touch: the tab under it does.
        EXPECT_EQ(tab->hitTest(tab->bounds().center()), tab);
        // Half of the ripple was left, so another full duration goes well past its end.
        ui::test::advance(LoginTabRipple::kDuration);
        EXPECT_FALSE(ripple->isRippling());
        EXPECT_TRUE(ripple->isHidden());
    }
}

TEST_F(QHLoginViewControllerTest, LooksRight) {
    auto login = present();
    ui::test::screenshot("login_password");
    login->changeToOtherLogin();
    // Gives whatever the change of tab animates time to end, so that the picture shows the screen
    // at rest.
    ui::test::advance(1);
    ui::test::screenshot("login_code");
}
