/*
 * Checks a password typed twice, sends it with the verified number and code, and then finishes
 * along one of two roads chosen by the value of from. Registration installs the answered user and
 * presents a login screen; a reset clears the stored login and shows an alert whose answer leads
 * to the login screen. The stored login is changed before the screen is looked up, so it happens
 * even if the screen has closed. On short displays the form slides up while the confirmation field
 * is edited. The opener has to set the number, the code and the road before the view loads,
 * because the layout already reads them.
 */
#include "shell/QHPasswordSettingViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "api/SilentLogin.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/UserDAO.h"
#include "platform/core/Keychain.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/AccountForm.h"
#include "shell/AppDelegate.h"
#include "shell/QHLoginViewController.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
constexpr double kBarBottom = 64;
}

// A display 480 high needs the slide, one 568 high does not.
bool QHPasswordSettingViewController::needsKeyboardRoom() { return ui::Screen::size().height < 500; }

void QHPasswordSettingViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("设置密码");
    setNavigationBarLeftButtonTitle("返回");
    if (from == 1) setNavigationBarRightButtonTitle("跳过");
    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    const double W = ui::Screen::size().width;
    const double H = ui::Screen::size().height;

    bgView = std::make_shared<ui::View>();
    bgView->setFrame({0, kBarBottom, W, H - kBarBottom});
    bgView->setBackgroundColor(ui::Color::white());
    // Placed beneath the navigation bar, so when the form slides up to y 0 its top passes behind
    // the bar instead of covering it.
    root->insertSubviewBelow(bgView, navView);

    auto note = std::make_shared<ui::Label>(ui::Rect{10, 0, W - 20, 60});
    note->setNumberOfLines(2);
    note->setTextAlignment(ui::TextAlignment::Center);
    note->setFont(UIFont::regular(14));
    note->setTextColor(UIColor::colorWithRedi(153, 153, 153));
    note->setText("请设置Tallyo密码,方便你使用手机号+密码登陆TallyoAPP和Morvane网站");
    bgView->addSubview(note);

    auto self = std::static_pointer_cast<QHPasswordSettingViewController>(shared_from_this());
    std::weak_ptr<QHPasswordSettingViewController> guard = self;

    phoneTF = std::make_shared<ui::TextField>();
    phoneTF->setPlaceholder("请输入手机号码");
    phoneTF->setText(phone);
    phoneTF->setTextColor(UIColor::colorWithRedi(102, 102, 102));
    // The number is shown for information only. It was verified together with the code, so it must
    // not be edited here.
    phoneTF->setEnabled(false);
    double y = account_form::addRow(bgView, note->frame().maxY() + 10, "手机号码", 92,
                                    UIColor::colorWithRedi(102, 102, 102), phoneTF, W);

    pwdTF = std::make_shared<ui::TextField>();
    pwdTF->setPlaceholder("请输入6-20位密码");
    pwdTF->setSecureTextEntry(true);
    y = account_form::addRow(bgView, y + 10, "密码", 92, UIColor::colorWithRedi(47, 47, 47), pwdTF, W);

    rePwdTF = std::make_shared<ui::TextField>();
    rePwdTF->setPlaceholder("请再次填写确认");
    rePwdTF->setSecureTextEntry(true);
    // Only this field reports to the delegate, as the last one is the one the keyboard could hide.
    rePwdTF->delegate = std::weak_ptr<ui::TextFieldDelegate>(std::shared_ptr<ui::TextFieldDelegate>(self));
    y = account_form::addRow(bgView, y + 10, "确认密码", 92, UIColor::colorWithRedi(47, 47, 47), rePwdTF, W);
    // The return key ends editing through this event, which closes the keyboard and lets the form
    // slide back down.
    rePwdTF->addTarget(
        [guard](ui::Control&) {
            if (auto me = guard.lock()) me->rePwdTFDone();
        },
        ui::EditingDidEndOnExit);

    account_form::addNextButton(bgView, y + 20, W, [guard] {
        if (auto me = guard.lock()) me->nextBtnClick();
    });
}

void QHPasswordSettingViewController::navigationBarRightButtonPressed(ui::Control*) {
    // The button has a title only on the registration road; this check keeps the action tied to
    // the same condition.
    if (from != 1) return;
    if (auto delegate = sharedAppDelegate()) delegate->postInitAppIndexViewController();
}

void QHPasswordSettingViewController::moveBackground(double y) {
    // The animation block holds the view itself and not the screen, so it stays valid if the
    // screen closes.
    auto container = bgView;
    ui::animate(0.35, [container, y] {
        auto frame = container->frame();
        frame.y = y;
        container->setFrame(frame);
    });
}

void QHPasswordSettingViewController::textFieldDidBeginEditing(ui::TextField& field) {
    if (&field == rePwdTF.get() && needsKeyboardRoom()) moveBackground(0);
}

void QHPasswordSettingViewController::rePwdTFDone() {
    rePwdTF->resignFirstResponder();
    if (needsKeyboardRoom()) moveBackground(kBarBottom);
}

void QHPasswordSettingViewController::nextBtnClick() {
    const std::string password = pwdTF->text();
    const std::string again = rePwdTF->text();
    // Only two empty fields count as empty. With one filled in, the comparison below reports a
    // mismatch instead.
    if (password.empty() && again.empty()) {
        account_form::showAlert("密码不能为空");
        return;
    }
    if (password != again) {
        account_form::showAlert("两次输入密码不一致");
        return;
    }
    // Both entries are equal by now, so checking one of them is enough.
    if (!GlobalModel::checkPassWordLength(password)) {
        account_form::showAlert("请输入6到20位密码");
        return;
    }

    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHPasswordSettingViewController> guard =
        std::static_pointer_cast<QHPasswordSettingViewController>(shared_from_this());
    // The road and the account are copied now because the answer may arrive when the screen no
    // longer exists to be asked.
    const bool registering = from == 1;
    const std::string account = phoneTF->text();
    (void)HTTPManager::forget_password(
        Json{{"phone", phone}, {"password", password}, {"vcode", vcode}},
        [guard, password, registering, account](bool, const api::Message&, const Json& data) {
            // The server has the new password now, so the stored login follows it even when the
            // screen was closed meanwhile; only what is shown needs the screen.
            if (registering) {
                // The silent re-logins read the password of "account" from the keychain; an item
                // left from before would hold the password just replaced.
                installLoggedInUser(data, account, password);
            } else {
                // After a reset the old login no longer matches the server. The user is cleared
                // and the remembered password removed, so a silent login cannot go on using the
                // replaced one.
                UserDAO::clearGlobalModel();
                (void)core::Keychain::shared().remove(kLoginKeychainService,
                                                      core::UserDefaults::standard().stringForKey("account").value_or(""));
            }
            // Everything above must run without the screen; everything below only changes what is
            // shown.
            auto self = guard.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            if (registering) {
                auto login = std::make_shared<QHLoginViewController>();
                login->from = 1;
                login->setHidesBottomBarWhenPushed(true);
                self->presentViewController(login, true);
                return;
            }
            // The screen is passed as the alert's delegate, and the way to the login screen
            // continues in alertViewClickedButtonAtIndex.
            account_form::showAlert("修改成功,需重新登录",
                                    std::weak_ptr<ui::AlertViewDelegate>(std::shared_ptr<ui::AlertViewDelegate>(self)));
        },
        [guard](bool, const api::Message& message) {
            // A refusal leaves the stored login and the typed fields as they are, so the user can
            // try again.
            auto self = guard.lock();
            if (!self) return;
            auto box = HdMsgBox::sharedInstance();
            box->hideAllHUDsInView(self->view());
            box->showHUDTextOnly(message, 2.0, self->view());
        });
}

void QHPasswordSettingViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
    if (index == alert.cancelButtonIndex()) return;
    // The stack goes back to its root first, so closing the login screen later does not reveal the
    // finished password form.
    if (auto nav = navigationController()) nav->popToRootViewController(true);
    auto delegate = sharedAppDelegate();
    if (!delegate || !delegate->window || !delegate->window->rootViewController()) return;
    auto login = std::make_shared<QHLoginViewController>();
    login->from = 1;
    // Presented from the window's root because this screen has just been popped and may no longer
    // be in the view hierarchy.
    delegate->window->rootViewController()->presentViewController(std::make_shared<ui::NavigationController>(login),
                                                                   true);
}
