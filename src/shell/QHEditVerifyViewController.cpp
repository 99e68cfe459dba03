/*
 * Runs the code step of signing in: the screen requests a text message as soon as it loads, counts
 * down, then logs in with what was typed. getVcode sends the request, and its success starts a
 * one-second timer that drives updateTimes until stopCountdown swaps the waiting line for the
 * re-request button. time, timer_ and requesting_ carry the state between these methods, so time
 * has to be reset before getVcode is called. nextBtnClick ends the countdown, installs the user
 * from the login reply and pushes the name or the password screen. Callbacks hold the screen
 * weakly and do nothing once it is gone.
 */
#include "shell/QHEditVerifyViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "api/SilentLogin.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "shell/AccountForm.h"
#include "shell/AppDelegate.h"
#include "shell/QHNameSettingViewController.h"
#include "shell/QHPasswordSettingViewController.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// The default nickname the server gives a new account.
const char* const kDefaultNickname = "Tallyo用户";

// Both the first line after a request and each tick use this text. Eight characters stand before
// the number, and updateTimes relies on that offset when it colours the digits.
std::string waitText(int64_t seconds) { return "接受短信大约需要" + std::to_string(seconds) + "秒钟"; }

}  // namespace

// phoneString has to be set by now: it is copied into the label here and sent with the code
// request at the end of this method.
void QHEditVerifyViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("填写验证码");
    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    const double W = ui::Screen::size().width;
    // The buttons are held by the view and the view by the screen, so a strong pointer in their
    // actions would keep the screen alive in a cycle.
    std::weak_ptr<QHEditVerifyViewController> guard =
        std::static_pointer_cast<QHEditVerifyViewController>(shared_from_this());
    // Turns a member method into a plain callback that first checks whether the screen still
    // exists, so the two buttons below need no lambda of their own.
    auto on = [guard](void (QHEditVerifyViewController::*action)()) {
        return [guard, action] {
            if (auto self = guard.lock()) ((*self).*action)();
        };
    };

    auto prompt = std::make_shared<ui::Label>(ui::Rect{10, 64, W - 20, 60});
    ui::AttributedString promptText("我们已经发送验证码到你的手机：",
                                    {.font = UIFont::regular(14), .foregroundColor = UIColor::colorWithRedi(153, 153, 153)});
    // Characters 6 to 8 of the prompt are "验证码". The range is fixed, so a change to the wording
    // before them has to move it too.
    promptText.addAttributes({.foregroundColor = account_form::blue()}, {6, 3});
    prompt->setNumberOfLines(2);
    prompt->setTextAlignment(ui::TextAlignment::Center);
    prompt->setAttributedText(promptText);
    root->addSubview(prompt);

    auto phone = std::make_shared<ui::Label>(ui::Rect{0, 124, W, 30});
    phone->setText(phoneString);
    phone->setFont(ui::Font::named("Arial-BoldMT", 30));
    phone->setTextAlignment(ui::TextAlignment::Center);
    phone->setTextColor(UIColor::colorWithRedi(18, 18, 18));
    root->addSubview(phone);

    numberTF = std::make_shared<ui::TextField>();
    numberTF->setPlaceholder("请输入验证码");
    account_form::addRow(root, 164, "验证码", 92, UIColor::colorWithRedi(102, 102, 102), numberTF, W);

    timeLabel = std::make_shared<ui::Label>(ui::Rect{10, 224.5, W - 20, 20});
    timeLabel->setFont(UIFont::regular(14));
    timeLabel->setTextAlignment(ui::TextAlignment::Center);
    timeLabel->setTextColor(UIColor::colorWithRedi(92, 92, 92));
    root->addSubview(timeLabel);

    reButton = std::make_shared<ui::Button>();
    // Same height and vertical position as the waiting line: the two share one place, and the code
    // shows one while hiding the other.
    reButton->setFrame({(W - 150) / 2, 224.5, 150, 20});
    reButton->setTitle("重新获取验证码");
    reButton->setTitleColor(ui::Color::black());
    reButton->titleLabel()->setFont(UIFont::regular(14));
    // Hidden until a request fails or a countdown ends. Before the first reply neither the button
    // nor any waiting text is seen.
    reButton->setHidden(true);
    reButton->addTarget([action = on(&QHEditVerifyViewController::reGetVcode)](ui::Control&) { action(); },
                        ui::TouchUpInside);
    root->addSubview(reButton);

    account_form::addNextButton(root, 254.5, W, on(&QHEditVerifyViewController::nextBtnClick));

    // Set before the request, because the success handler prints this value and the timer counts
    // down from it.
    time = 60;
    getVcode();
}

// A countdown left running would tick on for a screen nobody sees, so it ends when the screen
// leaves; the re-request button is there when it comes back.
void QHEditVerifyViewController::viewWillDisappear(bool animated) {
    QHBaseViewController::viewWillDisappear(animated);
    // Without a running countdown the line and the button stay as they are, so leaving during the
    // first request does not bring up the re-request button.
    if (timer_) stopCountdown();
}

// Asks for a code and leaves the rest to the two handlers: success shows the waiting line and
// starts the timer, failure offers the button again.
void QHEditVerifyViewController::getVcode() {
    // A second call while a request is open is dropped, so two quick taps send one message. Both
    // handlers clear the flag, otherwise no further code could be requested.
    if (requesting_) return;
    requesting_ = true;
    auto box = HdMsgBox::sharedInstance();
    box->showHUDTextOnly("正在获取验证码,请稍后", 2.0, view());
    std::weak_ptr<QHEditVerifyViewController> guard = std::static_pointer_cast<QHEditVerifyViewController>(shared_from_this());
    (void)HTTPManager::login_vcode(
        Json{{"phone", phoneString}},
        [guard](bool) {
            auto self = guard.lock();
            if (!self) return;
            self->requesting_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            self->timeLabel->setText(waitText(self->time));
            self->timeLabel->setHidden(false);
            self->reButton->setHidden(true);
            self->startCountdown();
        },
        [guard](bool, const api::Message& message) {
            auto self = guard.lock();
            if (!self) return;
            self->requesting_ = false;
            self->timeLabel->setHidden(true);
            self->reButton->setHidden(false);
            auto box = HdMsgBox::sharedInstance();
            // The progress text is cleared before the error is shown; in the opposite order the
            // error would be removed along with it.
            box->hideAllHUDsInView(self->view());
            box->showHUDTextOnly(message, 2.0, self->view());
        });
}

void QHEditVerifyViewController::startCountdown() {
    std::weak_ptr<QHEditVerifyViewController> guard =
        std::static_pointer_cast<QHEditVerifyViewController>(shared_from_this());
    // The timer repeats until stopCountdown invalidates it; updateTimes decides when that happens.
    timer_ = core::Timer::scheduled(1.0, true, [guard](core::Timer&) {
        if (auto self = guard.lock()) self->updateTimes();
    });
}

void QHEditVerifyViewController::stopCountdown() {
    timer_.invalidate();
    timeLabel->setHidden(true);
    reButton->setHidden(false);
}

// One tick. From 60 the first tick shows 59 and the sixtieth shows 0; the tick after that finds
// time at 0 and swaps the line for the button.
void QHEditVerifyViewController::updateTimes() {
    if (time <= 0) {
        stopCountdown();
        return;
    }
    --time;
    const std::string number = std::to_string(time);
    ui::AttributedString line(waitText(time));
    // The digits are plain ASCII, so their byte count is also their character count: "59" colours
    // characters 8 and 9, "5" only character 8.
    line.addAttributes({.foregroundColor = account_form::blue()}, {8, number.size()});
    timeLabel->setAttributedText(line);
}

void QHEditVerifyViewController::reGetVcode() {
    // The last countdown may have been cut short by a login attempt, say at 37, so the full minute
    // is restored first.
    time = 60;
    getVcode();
}

void QHEditVerifyViewController::nextBtnClick() {
    const std::string code = numberTF->text();
    if (code.empty()) {
        account_form::showAlert("请输入验证码");
        return;
    }
    // The countdown ends before the reply is known, so after a failed login the user can request a
    // new code at once.
    stopCountdown();
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHEditVerifyViewController> guard = std::static_pointer_cast<QHEditVerifyViewController>(shared_from_this());
    (void)HTTPManager::login(
        Json{{"account", phoneString}, {"vcode", code}},
        [guard, code](bool, const api::Message&, const Json& data) {
            auto self = guard.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // The parse installs the user and announces the login once.
            installLoggedInUser(data);

            const std::string realname = strValue(data, "realname").value_or("");
            // An account counts as new when it has an id but no name, or when it still bears the
            // default nickname. With no name and no id it is not new and goes to the password
            // step.
            const bool newUser = (!notEmpty(realname) && notEmpty(strValue(data, "userid").value_or(""))) ||
                                 realname == kDefaultNickname;
            ui::ViewControllerPtr next;
            // Coming from account and security outranks the new-user test: that path leads to the
            // password step even for an account without a name.
            if (!self->isAccountSafe && newUser) {
                auto name = std::make_shared<QHNameSettingViewController>();
                name->phone = self->phoneString;
                name->vcode = code;
                name->from = 1;
                next = name;
            } else {
                auto password = std::make_shared<QHPasswordSettingViewController>();
                password->phone = self->phoneString;
                password->vcode = code;
                // Tells the password screen how it was reached: 0 from account and security, 1
                // from an ordinary login.
                password->from = self->isAccountSafe ? 0 : 1;
                next = password;
            }
            next->setHidesBottomBarWhenPushed(true);
            if (auto nav = self->navigationController()) nav->pushViewController(next, true);
        },
        [guard](bool, const api::Message& message) {
            auto self = guard.lock();
            if (!self) return;
            auto box = HdMsgBox::sharedInstance();
            box->hideAllHUDsInView(self->view());
            box->showHUDTextOnly(message, 2.0, self->view());
        });
}
