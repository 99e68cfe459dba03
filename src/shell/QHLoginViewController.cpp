/*
 * Builds the login form in code and runs both ways of logging in through one second text field.
 * switchMode sets isLogin_, which decides how that field looks and whether submitBtnClick sends it
 * as "password" or "vcode". In code mode getVcode closes isCanGetVCode_, and a one-second timer
 * counts time_ down until updateTimes opens it again. Server answers and timer ticks reach the
 * screen through weak pointers, so they do nothing once it is gone. The tab ripple at the end
 * draws itself from a single progress value.
 */
#include "shell/QHLoginViewController.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "api/SilentLogin.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/core/Keychain.h"
#include "platform/core/UserDefaults.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/QHVerifyLoginViewController.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

ui::Color tabColor() { return UIColor::colorWithHexString("37bc9b"); }
const char* const kGetCode = "获取验证码";

// For 60 this gives "60秒重新获取", the title the code button carries while it is waiting.
std::string countdownTitle(int64_t seconds) { return std::to_string(seconds) + "秒重新获取"; }

ui::Size screenSize() {
    if (auto window = ui::Application::shared().keyWindow()) return {window->bounds().width, window->bounds().height};
    return ui::Window::kDefaultSize;
}

// The 3.5-inch phones (320 x 480 points) need room above the keyboard.
bool isSmallScreen() {
    auto size = screenSize();
    return size.width == 320 && size.height == 480;
}

// Half the height as corner radius gives round ends: 12.5 for a tab 25 high. The selected title is
// white, so the caller must also give a selected tab a coloured background.
std::shared_ptr<ui::Button> makeTab(const std::string& title, const ui::Rect& frame) {
    auto button = std::make_shared<ui::Button>();
    button->setFrame(frame);
    button->setTitle(title);
    button->setTitleColor(UIColor::black95());
    button->setTitleColor(ui::Color::white(), ui::ControlStateSelected);
    button->titleLabel()->setFont(UIFont::regular(15));
    button->setCornerRadius(frame.height / 2);
    return button;
}

}  // namespace

// The order of construction matters: later frames are derived from earlier ones, pwdTF copies
// phoneTF's delegate, and views added later cover those added before.
void QHLoginViewController::viewDidLoad() {
    isLogin_ = true;
    time_ = 60;
    isCanGetVCode_ = true;
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(true);
        nav->interactivePopGestureRecognizer()->setEnabled(false);
    }
    auto root = view();
    root->setBackgroundColor(ui::Color::rgb255(239, 239, 244));  // grouped-table background
    const double W = screenSize().width;
    // H is the height of the top bar and T the offset of its contents, which leaves 64 - 20 = 44
    // points for the title and the back button.
    const double T = 20, H = 64;
    const auto guard = std::weak_ptr<QHLoginViewController>(
        std::static_pointer_cast<QHLoginViewController>(shared_from_this()));
    // Turns a member function into a touch handler. The screen owns its controls, so a strong
    // pointer in the handler would form a cycle and keep the screen alive.
    auto on = [guard](void (QHLoginViewController::*action)()) {
        return [guard, action](ui::Control&) {
            if (auto self = guard.lock()) ((*self).*action)();
        };
    };

    // Holds all but the top bar, so moveContainer can shift the form while the bar stays in place.
    // The bar is added after it and therefore covers what slides up.
    bgView = std::make_shared<ui::View>();
    bgView->setFrame(root->bounds());
    bgView->setBackgroundColor(ui::Color::clear());
    root->addSubview(bgView);

    auto topBar = std::make_shared<ui::View>();
    topBar->setFrame({0, 0, W, H});
    topBar->setBackgroundColor(UIColor::brandBlue());
    root->addSubview(topBar);
    auto title = std::make_shared<ui::Label>(ui::Rect{70, T, W - 140, H - T});
    title->setText("登录");
    title->setTextColor(ui::Color::white());
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setFont(UIFont::regular(18));
    topBar->addSubview(title);
    auto back = std::make_shared<ui::Button>();
    back->setFrame({0, T, 80, 44});
    back->setImage(render::Image::named("navBar_back"));
    back->setAccessibilityIdentifier("back");
    back->addTarget(on(&QHLoginViewController::cancelBtnClick), ui::TouchUpInside);
    topBar->addSubview(back);

    // Centres the tab in the left column. With W = 320 the column is 154 wide from x = 12, so the
    // tab starts at (154 - 60) / 2 + 12 = 59 and its middle is at 89.
    loginBtn = makeTab("登录", {((W - 12) / 2 - 60) / 2 + 12, H + 40, 60, 25});
    loginBtn->setSelected(true);
    loginBtn->setBackgroundColor(tabColor());
    loginBtn->addTarget(on(&QHLoginViewController::changeToLogin), ui::TouchUpInside);
    bgView->addSubview(loginBtn);
    // The same for the right column, which starts at W / 2: with W = 320 the tab runs from 160 +
    // 22 = 182 to 292.
    otherLoginBtn = makeTab("验证码登录", {W / 2 + ((W - 12) / 2 - 110) / 2, H + 40, 110, 25});
    otherLoginBtn->setBackgroundColor(ui::Color::clear());
    otherLoginBtn->addTarget(on(&QHLoginViewController::changeToOtherLogin), ui::TouchUpInside);
    bgView->addSubview(otherLoginBtn);

    for (const auto& tab : {loginBtn, otherLoginBtn}) {
        auto ripple = std::make_shared<LoginTabRipple>();
        ripple->setFrame(tab->bounds());
        ripple->setBackgroundColor(ui::Color::clear());
        // The ripple lies over the whole tab; if it took touches, the tab's own handler would not
        // get them.
        ripple->setUserInteractionEnabled(false);
        ripple->setHidden(true);
        tab->addSubview(ripple);
        (tab == loginBtn ? loginRipple : otherLoginRipple) = ripple;
    }

    const double tabBottom = loginBtn->frame().maxY();
    auto man = render::Image::named("login_man");
    leftManImgv_ = std::make_shared<ui::ImageView>(man);
    // The figures are added before the white card, which hides what lies behind it. With tabBottom
    // = 129 the card starts at 164: the left figure, from 146, shows its upper 18 points, while
    // the right one, from 181, is hidden.
    leftManY_ = tabBottom + 17;
    leftManImgv_->setFrame({loginBtn->center().x - 18, leftManY_, 36, 35});
    bgView->addSubview(leftManImgv_);
    rightManImgv_ = std::make_shared<ui::ImageView>(man);
    rightManY_ = tabBottom + 52;
    rightManImgv_->setFrame({otherLoginBtn->center().x - 18, rightManY_, 36, 35});
    bgView->addSubview(rightManImgv_);

    auto card = std::make_shared<ui::View>();
    card->setFrame({12, tabBottom + 35, W - 24, 110});
    card->setBackgroundColor(ui::Color::white());
    card->setCornerRadius(4);
    card->setClipsToBounds(true);
    bgView->addSubview(card);
    const double cardW = W - 24;
    auto separator = std::make_shared<ui::View>();
    // The line ends at 55, where the second row begins; two rows of 55 make up the card's height
    // of 110.
    separator->setFrame({0, 54.5, cardW, 0.5});
    separator->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
    card->addSubview(separator);

    auto self = std::static_pointer_cast<QHLoginViewController>(shared_from_this());
    auto endOnDone = [](ui::Control& field) { field.resignFirstResponder(); };
    phoneTF = std::make_shared<ui::TextField>();
    phoneTF->setFrame({10, 0, cardW - 20, 55});
    phoneTF->setPlaceholder("请输入手机号");
    phoneTF->setFont(UIFont::regular(15));
    phoneTF->returnKeyType = ui::ReturnKeyType::Done;
    phoneTF->clearButtonMode = ui::TextFieldViewMode::UnlessEditing;
    // The delegate is held weakly because the screen owns the field.
    phoneTF->delegate = std::weak_ptr<ui::TextFieldDelegate>(std::shared_ptr<ui::TextFieldDelegate>(self));
    phoneTF->addTarget(endOnDone, ui::EditingDidEndOnExit);
    // The remembered number also serves as the keychain account under which the password is looked
    // up below.
    const std::string account = core::UserDefaults::standard().stringForKey("account").value_or("");
    if (notEmpty(account)) phoneTF->setText(account);
    card->addSubview(phoneTF);

    // Hidden in password mode. switchMode shows it in code mode as the button that requests a
    // code.
    forgetBtn = std::make_shared<ui::Button>();
    forgetBtn->setFrame({cardW - 90, 55, 90, 55});
    forgetBtn->setTitle("忘记密码");
    forgetBtn->setTitleColor(tabColor());
    forgetBtn->titleLabel()->setFont(UIFont::regular(12));
    forgetBtn->setHidden(true);
    forgetBtn->addTarget(on(&QHLoginViewController::actionBtnClick), ui::TouchUpInside);
    card->addSubview(forgetBtn);

    pwdTF = std::make_shared<ui::TextField>();
    // The width leaves room for the button: with W = 320 the card is 296 wide, the field ends at
    // 10 + 196 = 206 and the button starts at 296 - 90 = 206.
    pwdTF->setFrame({10, 55, cardW - 100, 55});
    pwdTF->setPlaceholder("请输入密码");
    pwdTF->setSecureTextEntry(true);
    pwdTF->setFont(UIFont::regular(15));
    pwdTF->returnKeyType = ui::ReturnKeyType::Done;
    pwdTF->delegate = phoneTF->delegate;
    pwdTF->addTarget(endOnDone, ui::EditingDidEndOnExit);
    if (auto password = core::Keychain::shared().read(kKeychainService, account); password && notEmpty(*password))
        pwdTF->setText(*password);
    card->addSubview(pwdTF);

    auto submit = std::make_shared<ui::Button>();
    submit->setFrame({12, card->frame().maxY() + 15, W - 24, 40});
    submit->setTitle("登   录");
    submit->setTitleColor(ui::Color::white());
    submit->titleLabel()->setFont(UIFont::regular(15));
    submit->setBackgroundColor(tabColor());
    submit->setCornerRadius(4);
    submit->setClipsToBounds(true);
    submit->addTarget(on(&QHLoginViewController::submitBtnClick), ui::TouchUpInside);
    bgView->addSubview(submit);
}

void QHLoginViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Ends the countdown ticks once the screen is leaving.
    timer_.invalidate();
}

void QHLoginViewController::cancelBtnClick() { dismissViewController(true); }

void QHLoginViewController::changeToLogin() { switchMode(true); }
void QHLoginViewController::changeToOtherLogin() { switchMode(false); }

void QHLoginViewController::switchMode(bool passwordMode) {
    auto left = leftManImgv_, right = rightManImgv_;
    // Targets come from the stored starting positions, not from the current frames, so choosing
    // the same tab twice moves nothing further. With 146 and 181 stored, code mode swaps them: the
    // left figure sinks to 181 behind the card and the right one rises to 146.
    const double leftY = passwordMode ? leftManY_ : leftManY_ + 35;
    const double rightY = passwordMode ? rightManY_ : rightManY_ - 35;
    // The chosen tab ripples once the figures have moved.
    std::weak_ptr<LoginTabRipple> ripple = passwordMode ? loginRipple : otherLoginRipple;
    ui::animate(
        0.3,
        [left, right, leftY, rightY] {
            auto lf = left->frame();
            lf.y = leftY;
            left->setFrame(lf);
            auto rf = right->frame();
            rf.y = rightY;
            right->setFrame(rf);
        },
        [ripple](bool) {
            if (auto shown = ripple.lock()) shown->start();
        });

    // A password filled in from the keychain must not be shown in clear or sent as a code, so
    // the second field starts empty whenever the mode changes.
    if (isLogin_ != passwordMode) pwdTF->setText("");
    // Must follow the comparison above, which needs the previous mode to tell a real change from a
    // tap on the tab already chosen.
    isLogin_ = passwordMode;
    auto selected = passwordMode ? loginBtn : otherLoginBtn;
    auto other = passwordMode ? otherLoginBtn : loginBtn;
    selected->setSelected(true);
    other->setSelected(false);
    selected->setBackgroundColor(tabColor());
    other->setBackgroundColor(ui::Color::clear());
    if (passwordMode) {
        pwdTF->setPlaceholder("请输入密码");
        pwdTF->setSecureTextEntry(true);
        forgetBtn->setHidden(true);
        forgetBtn->setTitle("忘记密码");
        // Going back to password mode ends the wait, so a code can be requested at once on the
        // next switch.
        isCanGetVCode_ = true;
        stopTimer();
    } else {
        pwdTF->setPlaceholder("请输入您的验证码");
        pwdTF->setSecureTextEntry(false);
        forgetBtn->setHidden(false);
        forgetBtn->setTitle(kGetCode);
    }
}

void QHLoginViewController::actionBtnClick() {
    if (!isLogin_ && isCanGetVCode_) getVcode();
}

void QHLoginViewController::getVcode() {
    // Closed before the request goes out, so a second tap does nothing while the answer is
    // pending. It stays closed after a success, until the countdown has run, and opens again at
    // once after a failure.
    isCanGetVCode_ = false;
    // A braced list of pairs whose first parts are strings becomes a JSON object here, not an
    // array.
    Json params = {{"phone", phoneTF->text()}};
    showText("正在获取验证码,请稍后");
    std::weak_ptr<QHLoginViewController> guard = std::static_pointer_cast<QHLoginViewController>(shared_from_this());
    (void)HTTPManager::login_vcode(
        params,
        [guard](bool) {
            auto self = guard.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            self->time_ = 60;
            // The title is set by hand because the timer's first tick comes a second later.
            self->forgetBtn->setTitle(countdownTitle(self->time_));
            self->updateTime();
        },
        [guard](bool, const api::Message& message) {
            auto self = guard.lock();
            if (!self) return;
            self->isCanGetVCode_ = true;
            // Clearing comes before showText: the message is itself a HUD in this view and would
            // be removed with the others.
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            self->showText(message.value_or(""));
        });
}

void QHLoginViewController::updateTime() {
    std::weak_ptr<QHLoginViewController> guard =
        std::static_pointer_cast<QHLoginViewController>(shared_from_this());
    timer_ = core::Timer::scheduled(1.0, true, [guard](core::Timer&) {
        if (auto self = guard.lock()) self->updateTimes();
    });
}

// Runs once a second. From 60, the first tick shows 59 and the sixtieth shows 0; the next one
// finds time_ at 0, opens the button and restores its title, about 61 seconds after the start.
void QHLoginViewController::updateTimes() {
    if (time_ > 0) {
        --time_;
        forgetBtn->setTitle(countdownTitle(time_));
        return;
    }
    isCanGetVCode_ = true;
    stopTimer();
    forgetBtn->setTitle(kGetCode);
}

// Leaves time_ and isCanGetVCode_ as they are: callers open the flag themselves, and getVcode sets
// time_ back to 60.
void QHLoginViewController::stopTimer() { timer_.invalidate(); }

void QHLoginViewController::submitBtnClick() {
    // The countdown ends before the checks below, so the code button is free again even when one
    // of them stops the login.
    stopTimer();
    isCanGetVCode_ = true;
    forgetBtn->setTitle(kGetCode);
    phoneTF->resignFirstResponder();
    pwdTF->resignFirstResponder();
    // Brings the form back down, since giving up focus from code does not pass through
    // textFieldShouldReturn.
    if (isSmallScreen()) moveContainer(0);

    const std::string phone = phoneTF->text();
    const std::string second = pwdTF->text();
    // The checks run in order and the first that fails ends the method, so one alert at most is
    // shown and nothing is sent.
    if (!notEmpty(phone)) return showAlert("请输入手机号");
    if (!GlobalModel::checkPhone(phone)) return showAlert("请确认手机号码输入正确");
    if (!notEmpty(second)) return showAlert(isLogin_ ? "请输入密码" : "请输入验证码");

    // Fixed at the moment of sending: the mode may be switched before the answer comes, and the
    // answer must be handled as the kind of login that was sent.
    const bool passwordMode = isLogin_;
    Json params = {{"account", phone}};
    params[passwordMode ? "password" : "vcode"] = second;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    // A screen closed before the answer came logs nobody in.
    std::weak_ptr<QHLoginViewController> guard = std::static_pointer_cast<QHLoginViewController>(shared_from_this());
    (void)HTTPManager::login(
        params,
        [guard, phone, second, passwordMode](bool, const api::Message&, const Json& data) {
            auto self = guard.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // A code login passes no password, so the one-time code is not handed on as if it were
            // one.
            installLoggedInUser(data, phone, passwordMode ? std::optional<std::string>(second) : std::nullopt);
            // Copied out now, so that the completion needs nothing from a screen that may be gone
            // by then.
            const bool rebuild = self->from == 1;
            self->dismissViewController(true, [rebuild] {
                if (!rebuild) return;
                if (auto delegate = sharedAppDelegate()) delegate->postInitAppIndexViewController();
            });
        },
        [guard](bool, const api::Message& message) {
            auto self = guard.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            self->showText(message.value_or(""));
        });
}

void QHLoginViewController::moneyBtnClick() {
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<QHVerifyLoginViewController>(), true);
}

void QHLoginViewController::showText(const std::string& text) {
    // Reuses the loading HUD as a plain text message that goes away after two seconds, or sooner
    // if an answer clears the view's HUDs.
    auto hud = HdMsgBox::sharedInstance()->showHUDLoading(view());
    hud->setMode(ui::HUDMode::Text);
    hud->setLabelText(text);
    hud->hide(true, 2.0);
}

void QHLoginViewController::showAlert(const std::string& message) {
    // The empty delegate means that nobody is told of the button press; the alert informs and asks
    // nothing.
    auto alert = std::make_shared<ui::AlertView>("提示", message, std::weak_ptr<ui::AlertViewDelegate>(), "确定");
    alert->show();
}

// Takes a position, not a distance. Going from one field to the other asks for -100 twice and the
// form still rises just once.
void QHLoginViewController::moveContainer(double y) {
    auto container = bgView;
    ui::animate(0.35, [container, y] {
        auto frame = container->frame();
        frame.y = y;
        container->setFrame(frame);
    });
}

void QHLoginViewController::textFieldDidBeginEditing(ui::TextField&) {
    if (isSmallScreen()) moveContainer(-100);
}

// Moves the form back down on return. Giving up focus is left to the EditingDidEndOnExit action
// that viewDidLoad put on both fields.
bool QHLoginViewController::textFieldShouldReturn(ui::TextField&) {
    if (isSmallScreen()) moveContainer(0);
    return true;
}

// ---- LoginTabRipple

void LoginTabRipple::start() {
    // Resetting first makes a restart begin in the middle again. At 0 drawContent paints nothing,
    // so the view can be shown before the first step arrives.
    progress_ = 0;
    setHidden(false);
    setNeedsDisplay();
    animation_.start(kDuration, [this](double progress) {
        progress_ = progress;
        setNeedsDisplay();
    }, [this] {
        setHidden(true);
        progress_ = 0;
    });
}

void LoginTabRipple::drawContent(render::Canvas& canvas, const ui::Rect& bounds) const {
    // Nothing is painted at either end of the run. Returning before save keeps the canvas's save
    // and restore paired.
    if (progress_ <= 0 || progress_ >= 1) return;
    canvas.save();
    // The circles grow beyond the tab's height, so they are cut to its round ends.
    canvas.clipRoundedRect(bounds, bounds.height / 2);
    const ui::Point middle{bounds.midX(), bounds.midY()};
    // Half the diagonal is the distance from the middle to a corner, so at full spread the circle
    // covers the tab: for 60 x 25 it is 65 / 2 = 32.5.
    const double reach = std::hypot(bounds.width, bounds.height) / 2;
    const auto disc = [&](double radius) { return ui::Rect{middle.x - radius, middle.y - radius, 2 * radius, 2 * radius}; };
    canvas.fillEllipse(disc(progress_ * reach), ui::Color{1, 1, 1, 0.18 * (1 - progress_)});
    // Two rings, the second a little behind the first.
    for (const double lag : {0.0, 0.3}) {
        // Stretches the time left after the lag to the range 0 to 1, so both rings finish
        // together. At progress 0.5 the first is at 0.5 and the second at 0.2 / 0.7, about 0.29;
        // up to 0.3 the second is not drawn.
        const double spread = (progress_ - lag) / (1 - lag);
        if (spread <= 0) continue;
        // Rings thin and fade as they grow: at spread 0.5 the line is 2 wide with an opacity of
        // 0.35.
        canvas.strokeEllipse(disc(spread * reach), ui::Color{1, 1, 1, 0.7 * (1 - spread)}, 1 + 2 * (1 - spread));
    }
    canvas.restore();
}
