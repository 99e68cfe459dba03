/*
 * Walks the account screens of the launched app: phone number or registration, code, name,
 * password and the login that follows. Each test scripts the answers of a loopback server, pushes
 * a screen on the home tab's stack, fills its fields and taps, then checks the request sent, the
 * screen on top and what was stored. The user model, the user defaults and the keychain are shared
 * state that these steps change. Countdowns and fading messages move only when a test advances the
 * virtual clock, while requests are waited for in real time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "foundation/GlobalModel.h"
#include "platform/core/Keychain.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "shell/AppDelegate.h"
#include "shell/QHAppIndexViewController.h"
#include "shell/QHEditVerifyViewController.h"
#include "shell/QHLoginViewController.h"
#include "shell/QHNameSettingViewController.h"
#include "shell/QHPasswordSettingViewController.h"
#include "shell/QHRegisterViewController.h"
#include "shell/QHVerifyLoginViewController.h"
#include "support/LoopbackServer.h"
#include "support/TestHome.h"
#include "support/Waits.h"

using tallyo::test::LoopbackServer;
using Reply = tallyo::test::Reply;

namespace {

// Passwords are filed in the keychain under this service name together with the phone number.
const char* const kService = "com.kvt.mate";
const char* const kPhone = "13800138000";

// Parsed anew on each call, so a test may change its copy without touching the next one. The user
// id in it is 77, which the tests expect to meet again.
Json loginAnswer() { return Json::parse(tallyo::test::readFixture("login/login_answer.json")); }

// The launched app on its tabs, against a loopback server, with the account screens pushed on
// the home tab's stack; the clock is virtual, requests run in real time.
class AccountStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        // Set before the launch, so that the requests the app makes from then on go to the
        // loopback server.
        core::Settings::shared().set("api.mainBase", server.baseUrl());
        // The code step asks for a code as soon as it appears, so a success is ready by default.
        // In these envelopes 0 means success, and 1 a refusal whose text the screen shows.
        server.on("/vcode", Reply::envelope(0, "发送成功", nullptr));
        core::UserDefaults::resetStandard();
        // Comes after the reset, which would wipe the flag, and before the launch, which has to
        // end on the tabs for stack() to work.
        core::UserDefaults::standard().setBool(AppDelegate::guideFlagKey(), true);
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        ASSERT_TRUE(ui::Application::shared().launch(Json::object()));
        ui::test::settle();
        // Added once the launch has settled, so announcements made during it are not counted. The
        // returned observer is kept in a member for as long as the test listens.
        logins = core::NotificationCenter::defaultCenter().addObserver(
            "NSNotification_Login_Success", [this](const core::Notification& n) {
                if (!n.object.is_null()) return;  // restores from the store carry an object
                // The id is read from the model at the moment of the announcement. If the login
                // were announced before the new user was in place, an empty or old id would be
                // recorded here.
                loginUserIds.push_back(delegate->globalModel ? delegate->globalModel->userid.value_or("") : "");
            });
    }
    // Runs while the screens still stand, so a failed test can leave a picture of them.
    void TearDown() override { ui::test::screenshotIfFailed(HasFailure(), "account"); }

    // Looked up on each call and not cached, because some steps replace the whole tab bar, and
    // with it this stack.
    std::shared_ptr<ui::NavigationController> stack() const {
        return std::dynamic_pointer_cast<ui::NavigationController>(delegate->tabBar->selectedViewController());
    }
    // The configuring function runs before the push, because a screen may use its phone number as
    // soon as it appears; the code step sends it to the server then.
    template <typename Screen>
    std::shared_ptr<Screen> push(std::function<void(Screen&)> configure = {}) {
        auto screen = std::make_shared<Screen>();
        if (configure) configure(*screen);
        stack()->pushViewController(screen, false);
        return screen;
    }
    // Runs the loop in real time until `condition` holds; the virtual clock stands still.
    static bool waitFor(const std::function<bool()>& condition) { return core::RunLoop::main().runUntil(condition, tallyo::test::kPageWait); }
    ui::ViewControllerPtr top() const { return stack()->viewControllers().back(); }
    static bool shows(const std::string& text, const ui::ViewPtr& root) { return ui::test::findByText(text, root) != nullptr; }
    // Sets the text without giving the field focus, so no keyboard is involved. The keyboard test
    // uses the driver's own typing instead.
    static void type(const std::shared_ptr<ui::TextField>& field, const std::string& text) { field->setText(text); }
    // Empty when no alert is up, so a missing alert fails a comparison instead of crashing.
    static std::string alertMessage() {
        auto alert = ui::test::topAlert();
        return alert ? alert->message() : "";
    }

    // Declared before the delegate and therefore destroyed after it, so the server is still there
    // while the app is taken down.
    LoopbackServer server;
    std::shared_ptr<AppDelegate> delegate;
    core::Observer logins;
    std::vector<std::string> loginUserIds;
};

// --- The code step

TEST_F(AccountStepsTest, CodeStepCountsDownAMinuteAndOffersANewCode) {
    auto step = push<QHEditVerifyViewController>([](auto& s) { s.phoneString = kPhone; });
    // Counting starts once the server has accepted the request, so this also waits for the request
    // to arrive.
    ASSERT_TRUE(waitFor([&] { return step->isCounting(); }));
    EXPECT_EQ(server.lastRequest().param("phone"), kPhone);
    EXPECT_TRUE(shows("填写验证码", step->view()));
    EXPECT_TRUE(shows(kPhone, step->view()));

    struct Tick {
        // Seconds since the previous row, not since the start.
        double after;
        std::string line;  // empty: the line is hidden and the re-request button shown
    };
    // The waits add up to 0, 1, 50, 59, 60 and 61 seconds, which leave 60, 59, 10, 1 and 0. The
    // line still stands at 0 and gives way to the button one second later.
    const std::vector<Tick> ticks = {
        {0, "接受短信大约需要60秒钟"}, {1, "接受短信大约需要59秒钟"}, {49, "接受短信大约需要10秒钟"},
        {9, "接受短信大约需要1秒钟"},  {1, "接受短信大约需要0秒钟"},  {1, ""},
    };
    for (const auto& tick : ticks) {
        ui::test::advance(tick.after);
        SCOPED_TRACE(tick.line);
        EXPECT_EQ(step->timeLabel->isHidden(), tick.line.empty());
        // The time line and the button take turns: exactly one of them is visible in each row.
        EXPECT_EQ(step->reButton->isHidden(), !tick.line.empty());
        if (!tick.line.empty()) {
            EXPECT_EQ(step->timeLabel->text(), tick.line);
        }
    }
    EXPECT_FALSE(step->isCounting());

    // A new code starts again from 60.
    ASSERT_TRUE(ui::test::tapText("重新获取验证码", step->view()));
    // The button sends a new request, and the countdown waits for its answer as it did the first
    // time.
    ASSERT_TRUE(waitFor([&] { return step->isCounting(); }));
    EXPECT_EQ(server.requestsTo("/vcode").size(), 2u);
    EXPECT_EQ(step->timeLabel->text(), "接受短信大约需要60秒钟");
    // The number is blue, whatever its digits.
    ui::test::advance(1);
    // The attributed text is optional, so it is checked before its runs are read.
    ASSERT_TRUE(step->timeLabel->attributedText());
    auto runs = step->timeLabel->attributedText()->runs();
    ASSERT_FALSE(runs.empty());
    // Eight characters stand before the number, and one second into the count it reads 59, so the
    // last run starts at 8 and is 2 long.
    EXPECT_EQ(runs.back().range, (ui::TextRange{8, 2}));
}

TEST_F(AccountStepsTest, CodeStepEndsItsCountdownWhenLeft) {
    // The test holds its own reference, so the step outlives the pop. It is leaving the screen,
    // not being destroyed, that has to stop the countdown.
    auto step = push<QHEditVerifyViewController>([](auto& s) { s.phoneString = kPhone; });
    ASSERT_TRUE(waitFor([&] { return step->isCounting(); }));
    ui::test::advance(3);
    stack()->popViewController(false);
    ui::test::settle();
    EXPECT_FALSE(step->isCounting());
    ui::test::advance(60);
    EXPECT_EQ(step->time, 57);  // nothing ticked after the screen left
}

TEST_F(AccountStepsTest, CodeStepRequestFailureOffersANewCodeAtOnce) {
    server.on("/vcode", Reply::envelope(1, "手机号码未注册", nullptr));
    auto step = push<QHEditVerifyViewController>([](auto& s) { s.phoneString = kPhone; });
    // No countdown ever starts on a refusal, so the button's appearance is the sign that the
    // answer has come.
    ASSERT_TRUE(waitFor([&] { return !step->reButton->isHidden(); }));
    EXPECT_TRUE(step->timeLabel->isHidden());
    EXPECT_FALSE(step->isCounting());
    EXPECT_TRUE(shows("手机号码未注册", step->view()));
    // The refusal text is taken away by a timer on the virtual clock, so it stays until the test
    // advances far enough.
    ui::test::advance(2.5);
    EXPECT_FALSE(shows("手机号码未注册", step->view()));
}

TEST_F(AccountStepsTest, CodeStepNextChecksTheCodeThenLogsIn) {
    auto step = push<QHEditVerifyViewController>([](auto& s) { s.phoneString = kPhone; });
    ASSERT_TRUE(waitFor([&] { return step->isCounting(); }));

    // An empty code sends nothing and the countdown goes on.
    ASSERT_TRUE(ui::test::tapText("下一步", step->view()));
    EXPECT_EQ(alertMessage(), "请输入验证码");
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    EXPECT_TRUE(step->isCounting());
    EXPECT_TRUE(server.requestsTo("/login").empty());

    // A wrong code: the countdown stops and the server's word is shown.
    server.on("/login", Reply::envelope(1, "验证码错误", nullptr));
    type(step->numberTF, "0000");
    ASSERT_TRUE(ui::test::tapText("下一步", step->view()));
    // Checked before the loop runs again, so it is the tap that stops the countdown and not the
    // server's answer.
    EXPECT_FALSE(step->isCounting());
    EXPECT_FALSE(step->reButton->isHidden());
    ASSERT_TRUE(waitFor([&] { return shows("验证码错误", step->view()); }));
    auto sent = server.lastRequestTo("/login");
    EXPECT_EQ(sent.param("account"), kPhone);
    EXPECT_EQ(sent.param("vcode"), "0000");
    // A refused code leaves the user on this step, still logged out.
    EXPECT_EQ(top(), step);
    EXPECT_FALSE(GlobalModel::sharedInstance()->isLogin());
}

TEST_F(AccountStepsTest, CodeStepLeadsNewUsersToTheNameAndOthersToThePassword) {
    struct Case {
        bool accountSafe;
        Json realname;
        std::string next;
        int64_t from;
    };
    // Without accountSafe, the placeholder name, an empty name and a null all count as having no
    // name and lead to the name step; a real name leads straight to the password. With accountSafe
    // the name plays no part, and the password step gets from 0, the value that makes it the reset
    // road.
    const std::vector<Case> cases = {
        {false, "Tallyo用户", "QHNameSettingViewController", 1},
        {false, "", "QHNameSettingViewController", 1},
        {false, nullptr, "QHNameSettingViewController", 1},
        {false, "张晓明", "QHPasswordSettingViewController", 1},
        {true, "Tallyo用户", "QHPasswordSettingViewController", 0},
        {true, "张晓明", "QHPasswordSettingViewController", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next + " " + c.realname.dump());
        // Each round starts from the root and an empty list, so the screen and the single login
        // checked below belong to this round.
        stack()->popToRootViewController(false);
        loginUserIds.clear();
        Json answer = loginAnswer();
        answer["data"]["realname"] = c.realname;
        server.on("/login", Reply::json(answer));
        auto step = push<QHEditVerifyViewController>([&](auto& s) {
            s.phoneString = kPhone;
            s.isAccountSafe = c.accountSafe;
        });
        ASSERT_TRUE(waitFor([&] { return step->isCounting(); }));
        type(step->numberTF, "123456");
        ASSERT_TRUE(ui::test::tapText("下一步", step->view()));
        ASSERT_TRUE(waitFor([&] { return top() != step; }));
        // One announcement, and its observers find the new user in place.
        EXPECT_EQ(loginUserIds, std::vector<std::string>{"77"});
        EXPECT_EQ(top()->className(), c.next);
        EXPECT_TRUE(top()->hidesBottomBarWhenPushed());
        // The class name has been compared already, so the cast that succeeds merely gives access
        // to the fields of the expected screen. Phone, code and origin have to travel along
        // because the later steps send them or branch on them.
        if (auto name = std::dynamic_pointer_cast<QHNameSettingViewController>(top())) {
            EXPECT_EQ(name->phone, kPhone);
            EXPECT_EQ(name->vcode, "123456");
            EXPECT_EQ(name->from, c.from);
        } else if (auto password = std::dynamic_pointer_cast<QHPasswordSettingViewController>(top())) {
            EXPECT_EQ(password->phone, kPhone);
            EXPECT_EQ(password->vcode, "123456");
            EXPECT_EQ(password->from, c.from);
        }
        // The step writes neither the account nor the keychain.
        EXPECT_FALSE(core::UserDefaults::standard().stringForKey("account"));
        EXPECT_FALSE(core::Keychain::shared().read(kService, kPhone));
    }
}

// --- The phone step and the registration screen

TEST_F(AccountStepsTest, PhoneStepChecksTheNumberBeforeTheCodeStep) {
    struct Case {
        std::string phone, alert;
    };
    // Blanks count as an empty field, and ten digits are one short of a valid number.
    const std::vector<Case> cases = {{"", "请输入手机号码"}, {"  ", "请输入手机号码"}, {"1380013800", "手机号码格式错误"}};
    auto phoneStep = push<QHVerifyLoginViewController>();
    ui::test::settle();
    EXPECT_TRUE(shows("验证码登陆", phoneStep->view()));
    for (const auto& c : cases) {
        type(phoneStep->phoneTF, c.phone);
        ASSERT_TRUE(ui::test::tapText("下一步", phoneStep->view()));
        EXPECT_EQ(alertMessage(), c.alert);
        ASSERT_TRUE(ui::test::answerAlert("确定"));
    }
    // All three were refused on the device. This also shows that the phone step sends nothing
    // merely by appearing.
    EXPECT_EQ(server.requestCount(), 0u);
    type(phoneStep->phoneTF, kPhone);
    ASSERT_TRUE(ui::test::tapText("下一步", phoneStep->view()));
    // No wait is needed: a number that passes leads on at once, and it is the code step that talks
    // to the server.
    auto code = std::dynamic_pointer_cast<QHEditVerifyViewController>(top());
    ASSERT_TRUE(code);
    EXPECT_EQ(code->phoneString, kPhone);
}

TEST_F(AccountStepsTest, RegistrationAsksTheServerBeforeCheckingTheNumber) {
    server.on("/check_reg", Reply::envelope(0, "", nullptr));
    auto screen = push<QHRegisterViewController>();
    ui::test::settle();
    EXPECT_TRUE(shows("点击下一步表示你已同意《Morvane使用协议》", screen->view()));

    ASSERT_TRUE(ui::test::tapText("下一步", screen->view()));
    EXPECT_EQ(alertMessage(), "请输入手机号码");
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    // An empty field is the one fault found without the server.
    EXPECT_EQ(server.requestCount(), 0u);

    type(screen->phoneTF, "12345");
    ASSERT_TRUE(ui::test::tapText("下一步", screen->view()));
    // The alert about the format comes only after the server has answered, so unlike the empty
    // case it has to be waited for.
    ASSERT_TRUE(waitFor([&] { return ui::test::topAlert() != nullptr; }));
    EXPECT_EQ(server.requestsTo("/check_reg").size(), 1u);
    EXPECT_EQ(alertMessage(), "手机号码格式错误");
    ASSERT_TRUE(ui::test::answerAlert("确定"));

    type(screen->phoneTF, kPhone);
    ASSERT_TRUE(ui::test::tapText("下一步", screen->view()));
    ASSERT_TRUE(waitFor([&] { return top() != screen; }));
    EXPECT_EQ(std::dynamic_pointer_cast<QHEditVerifyViewController>(top())->phoneString, kPhone);

    // A refusal is the server's to word.
    stack()->popToRootViewController(false);
    server.on("/check_reg", Reply::envelope(1, "该手机号已注册", nullptr));
    screen = push<QHRegisterViewController>();
    ui::test::settle();
    type(screen->phoneTF, kPhone);
    ASSERT_TRUE(ui::test::tapText("下一步", screen->view()));
    // The number is well-formed, so what keeps the screen in place is the refusal alone.
    EXPECT_TRUE(waitFor([&] { return shows("该手机号已注册", screen->view()); }));
    EXPECT_EQ(top(), screen);
}

TEST_F(AccountStepsTest, ARequestUnderWayIsNotSentTwice) {
    // The registration screen's check shows no HUD, so its button stays reachable.
    server.on("/check_reg", Reply::envelope(0, "", nullptr).delayed(0.5));
    auto screen = push<QHRegisterViewController>();
    ui::test::settle();
    type(screen->phoneTF, kPhone);
    ASSERT_TRUE(ui::test::tapText("下一步", screen->view()));
    // The answer is held back for half a second, so this tap falls while the first request is
    // still open.
    ASSERT_TRUE(ui::test::tapText("下一步", screen->view()));
    ASSERT_TRUE(waitFor([&] { return top() != screen; }));
    EXPECT_EQ(server.requestsTo("/check_reg").size(), 1u);
    // The root, the registration screen and the code step; a second answer would have pushed a
    // fourth.
    EXPECT_EQ(stack()->viewControllers().size(), 3u);  // one code step
    // That step asks for its code as it appears; the request is let reach the server before
    // the counting below starts.
    ASSERT_TRUE(waitFor([&] { return !server.requestsTo("/vcode").empty(); }));

    // A new code asked for twice while the first request runs goes out once.
    stack()->popToRootViewController(false);
    server.on("/vcode", Reply::envelope(1, "发送失败", nullptr));
    auto step = push<QHEditVerifyViewController>([](auto& s) { s.phoneString = kPhone; });
    ASSERT_TRUE(waitFor([&] { return !step->reButton->isHidden(); }));
    ui::test::advance(3);  // the failure text has gone
    server.on("/vcode", Reply::envelope(0, "发送成功", nullptr).delayed(0.5));
    // Earlier steps have asked for codes too, so the count is taken here and only the increase is
    // checked.
    const size_t before = server.requestsTo("/vcode").size();
    // Called and not tapped, so both calls reach the step whatever may cover its button.
    step->reGetVcode();
    step->reGetVcode();
    ASSERT_TRUE(waitFor([&] { return step->isCounting(); }));
    EXPECT_EQ(server.requestsTo("/vcode").size(), before + 1);
}

// --- The name step

TEST_F(AccountStepsTest, NameStepSendsAnyNonEmptyNameAndGoesOnToThePassword) {
    // The name request carries the id of the logged-in user, so the model has to be filled first;
    // 77 is expected in the request below.
    GlobalModel::parseGlobalModelWithLoginDictionary(loginAnswer()["data"]);
    server.on("/setRealName", Reply::envelope(0, "设置成功", nullptr));
    int announced = 0;
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_home_setRealName", [&](const core::Notification&) { ++announced; });

    // Blanks are treated as no name at all: the alert appears and no request goes out.
    for (const std::string empty : {"", "   "}) {
        auto name = push<QHNameSettingViewController>();
        ui::test::settle();
        type(name->nameTF, empty);
        ASSERT_TRUE(ui::test::tapText("下一步", name->view()));
        EXPECT_EQ(alertMessage(), "请输入2-4位中文字符");
        ASSERT_TRUE(ui::test::answerAlert("确定"));
        stack()->popToRootViewController(false);
    }
    EXPECT_EQ(server.requestCount(), 0u);

    // The server judges the name; one character, five, or Latin letters all go out.
    for (const std::string text : {"张", "欧阳娜娜娜", "Alex"}) {
        SCOPED_TRACE(text);
        auto name = push<QHNameSettingViewController>([](auto& s) {
            s.phone = kPhone;
            s.vcode = "123456";
            s.from = 1;
        });
        ui::test::settle();
        type(name->nameTF, text);
        ASSERT_TRUE(ui::test::tapText("下一步", name->view()));
        ASSERT_TRUE(waitFor([&] { return top() != name; }));
        auto sent = server.lastRequestTo("/setRealName");
        EXPECT_EQ(sent.param("realname"), text);
        EXPECT_EQ(sent.param("userid"), "77");
        // The model takes the new name only through this step, since no login follows that would
        // bring it.
        EXPECT_EQ(delegate->globalModel->realname, text);
        auto password = std::dynamic_pointer_cast<QHPasswordSettingViewController>(top());
        ASSERT_TRUE(password);
        EXPECT_EQ(password->phone, kPhone);
        EXPECT_EQ(password->vcode, "123456");
        EXPECT_EQ(password->from, 1);
        stack()->popToRootViewController(false);
    }
    // One announcement for each of the three accepted names, none for the two blank ones.
    EXPECT_EQ(announced, 3);

    server.on("/setRealName", Reply::envelope(1, "姓名格式不正确", nullptr));
    auto name = push<QHNameSettingViewController>();
    ui::test::settle();
    type(name->nameTF, "Alex");
    ASSERT_TRUE(ui::test::tapText("下一步", name->view()));
    EXPECT_TRUE(waitFor([&] { return shows("姓名格式不正确", name->view()); }));
    EXPECT_EQ(top(), name);

    // Its back button ends the road in a new main interface, logged in.
    auto before = delegate->tabBar;
    name->navigationBarLeftButtonPressed(nullptr);
    // The old tab bar is still held by the test, so the new one cannot sit at the same address and
    // pass for it by chance.
    EXPECT_NE(delegate->tabBar, before);
    EXPECT_EQ(delegate->window->rootViewController(), delegate->tabBar);
    EXPECT_TRUE(delegate->globalModel->isLogin());
}

// --- The password step

TEST_F(AccountStepsTest, PasswordStepChecksBothFieldsBeforeSending) {
    struct Case {
        std::string password, again, alert;
    };
    // The order of the checks shows in the alerts: two empty fields are called empty, any
    // difference comes next, and the length is judged last. Lengths 5 and 21 lie just outside the
    // accepted 6 to 20.
    const std::vector<Case> cases = {
        {"", "", "密码不能为空"},
        {"", "abcdef", "两次输入密码不一致"},
        {"abcdef", "", "两次输入密码不一致"},
        {"abcdef", "abcdeg", "两次输入密码不一致"},
        {"abcde", "abcde", "请输入6到20位密码"},
        {std::string(21, 'a'), std::string(21, 'a'), "请输入6到20位密码"},
    };
    auto step = push<QHPasswordSettingViewController>([](auto& s) { s.phone = kPhone; });
    ui::test::settle();
    EXPECT_EQ(step->phoneTF->text(), kPhone);
    // The number is shown for information; the password is set for the account that passed the
    // code step.
    EXPECT_FALSE(step->phoneTF->isEnabled());
    EXPECT_FALSE(shows("跳过", step->view()));  // the reset road cannot skip
    for (const auto& c : cases) {
        type(step->pwdTF, c.password);
        type(step->rePwdTF, c.again);
        ASSERT_TRUE(ui::test::tapText("下一步", step->view()));
        EXPECT_EQ(alertMessage(), c.alert) << c.password << " / " << c.again;
        ASSERT_TRUE(ui::test::answerAlert("确定"));
    }
    // Every one of these pairs is stopped on the device.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(AccountStepsTest, PasswordStepOnTheRegistrationRoadLogsInOnceAndKeepsTheNewPassword) {
    (void)core::Keychain::shared().store(kService, kPhone, "old-password");
    // The server answers a password change with a full login answer, which is what lets this road
    // log the user in without a second request.
    server.on("/forget_password", Reply::json(loginAnswer()));
    auto step = push<QHPasswordSettingViewController>([](auto& s) {
        s.phone = kPhone;
        s.vcode = "123456";
        s.from = 1;
    });
    ui::test::settle();
    EXPECT_TRUE(shows("跳过", step->view()));
    type(step->pwdTF, "new-secret");
    type(step->rePwdTF, "new-secret");
    ASSERT_TRUE(ui::test::tapText("下一步", step->view()));
    // On this road a login screen is presented over the step and not pushed, so the stack does not
    // change and the presented controller is what to wait for.
    ASSERT_TRUE(waitFor([&] { return step->presentedViewController() != nullptr; }));
    ui::test::settle();

    auto sent = server.lastRequestTo("/forget_password");
    EXPECT_EQ(sent.param("phone"), kPhone);
    EXPECT_EQ(sent.param("password"), "new-secret");
    EXPECT_EQ(sent.param("vcode"), "123456");
    EXPECT_EQ(loginUserIds, std::vector<std::string>{"77"});
    EXPECT_TRUE(delegate->globalModel->isLogin());
    EXPECT_EQ(core::UserDefaults::standard().stringForKey("account"), kPhone);
    // The silent re-logins find the password just set, not the one it replaced.
    EXPECT_EQ(core::Keychain::shared().read(kService, kPhone), "new-secret");
    auto login = std::dynamic_pointer_cast<QHLoginViewController>(step->presentedViewController());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->from, 1);
    EXPECT_TRUE(login->hidesBottomBarWhenPushed());

    // Backing out of that login screen leaves the user logged in on this step.
    login->cancelBtnClick();
    // Lets the dismissal finish before the presented controller is checked.
    ui::test::settle();
    EXPECT_FALSE(step->presentedViewController());
    EXPECT_EQ(top(), step);
    EXPECT_TRUE(delegate->globalModel->isLogin());

    // "跳过" rebuilds the main interface.
    auto before = delegate->tabBar;
    ASSERT_TRUE(ui::test::tapText("跳过", step->view()));
    EXPECT_NE(delegate->tabBar, before);
    EXPECT_EQ(delegate->window->rootViewController(), delegate->tabBar);
}

TEST_F(AccountStepsTest, PasswordStepOnTheResetRoadLogsOutAndAsksForANewLogin) {
    // Logged in beforehand, with an account and a password stored, so that the logout and the
    // removal below have something to act on. The step is pushed without from, which makes it the
    // reset road.
    GlobalModel::parseGlobalModelWithLoginDictionary(loginAnswer()["data"]);
    core::UserDefaults::standard().setObject("account", kPhone);
    (void)core::Keychain::shared().store(kService, kPhone, "old-password");
    server.on("/forget_password", Reply::json(loginAnswer()));
    auto step = push<QHPasswordSettingViewController>([](auto& s) {
        s.phone = kPhone;
        s.vcode = "123456";
    });
    ui::test::settle();
    type(step->pwdTF, "new-secret");
    type(step->rePwdTF, "new-secret");
    ASSERT_TRUE(ui::test::tapText("下一步", step->view()));
    ASSERT_TRUE(waitFor([&] { return ui::test::topAlert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "修改成功,需重新登录");
    // Looked at while the alert is still up: the logout and the removal of the old password do not
    // wait for the user's answer. The account name stays, and the login screen is filled from it
    // further down.
    EXPECT_FALSE(delegate->globalModel->isLogin());
    EXPECT_EQ(core::UserDefaults::standard().stringForKey("account"), kPhone);
    EXPECT_FALSE(core::Keychain::shared().read(kService, kPhone));

    ASSERT_TRUE(ui::test::answerAlert("确定"));
    ui::test::settle();
    // Confirming takes the stack back to its root, so the password step is gone when the login is
    // dismissed.
    EXPECT_EQ(stack()->viewControllers().size(), 1u);
    // The login comes inside a navigation controller of its own, presented by the tab bar.
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(delegate->tabBar->presentedViewController());
    ASSERT_TRUE(nav);
    auto login = std::dynamic_pointer_cast<QHLoginViewController>(nav->viewControllers().front());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->from, 1);
    EXPECT_EQ(login->phoneTF->text(), kPhone);
    // The phone number is filled in but the password is not, so the user has to type the new one.
    EXPECT_EQ(login->pwdTF->text(), "");
}

TEST_F(AccountStepsTest, PasswordStepMakesRoomForTheKeyboardOnlyOnShortScreens) {
    struct Case {
        ui::Size screen;
        // The top of the content while the last field has focus: on the 480-point screen it moves
        // up from 64 to 0, on the 667-point one it stays at 64.
        double whileTyping;
    };
    const std::vector<Case> cases = {{{320, 480}, 0}, {{375, 667}, 64}};
    // The screen size is shared by the whole process, so it is put back at the end for the tests
    // that follow.
    const ui::Size original = ui::Screen::size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.height);
        ui::Screen::setSize(c.screen);
        auto step = push<QHPasswordSettingViewController>([](auto& s) { s.phone = kPhone; });
        ui::test::settle();
        EXPECT_EQ(step->bgView->frame().y, 64);
        // Typing through the driver gives the field focus, which setting its text would not do,
        // and the layout responds to focus.
        ASSERT_TRUE(ui::test::type(step->pwdTF, "a"));
        ui::test::advance(0.4);
        EXPECT_EQ(step->bgView->frame().y, 64);  // only the last field needs the room
        ASSERT_TRUE(ui::test::type(step->rePwdTF, "a"));
        // Gives the move time to finish on the virtual clock before the frame is read.
        ui::test::advance(0.4);
        EXPECT_EQ(step->bgView->frame().y, c.whileTyping);
        // Return gives up the focus of the last field, and the content goes back to 64 on both
        // screens.
        ASSERT_TRUE(ui::test::pressReturn(step->rePwdTF));
        ui::test::advance(0.4);
        EXPECT_EQ(step->bgView->frame().y, 64);
        EXPECT_FALSE(step->rePwdTF->isFirstResponder());
        stack()->popToRootViewController(false);
    }
    ui::Screen::setSize(original);
}

TEST_F(AccountStepsTest, PasswordStepFailureKeepsTheScreenAndItsInput) {
    server.on("/forget_password", Reply::envelope(1, "验证码已过期", nullptr));
    auto step = push<QHPasswordSettingViewController>([](auto& s) {
        s.phone = kPhone;
        // The registration road is used because there a success would log the user in; the empty
        // login list below therefore shows that the refusal prevented it.
        s.from = 1;
    });
    ui::test::settle();
    type(step->pwdTF, "new-secret");
    type(step->rePwdTF, "new-secret");
    ASSERT_TRUE(ui::test::tapText("下一步", step->view()));
    ASSERT_TRUE(waitFor([&] { return shows("验证码已过期", step->view()); }));
    EXPECT_EQ(top(), step);
    // The typed password is kept, so the user can try again without entering it twice more.
    EXPECT_EQ(step->pwdTF->text(), "new-secret");
    EXPECT_FALSE(delegate->globalModel->isLogin());
    EXPECT_TRUE(loginUserIds.empty());
}

}  // namespace
