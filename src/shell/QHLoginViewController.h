#pragma once
// The one login screen: phone number with a password or with an SMS code. A successful login
// makes the answer the current user, remembers the number (user default "account") and, for a
// password login, the password (keychain item of service "com.kvt.mate").
#include <cstdint>
#include <memory>
#include <string>

#include "api/SilentLogin.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui

// The ripple a login tab shows once it became the selected one: rings spread from its middle and
// fade within half a second, inside the tab's round ends. It takes no touch and hides when done.
class LoginTabRipple : public ui::View {
public:
    static constexpr double kDuration = 0.5;
    const char* className() const override { return "LoginTabRipple"; }
    // From the start, in place of a ripple under way.
    void start();
    bool isRippling() const { return animation_.isRunning(); }
    // How far the ripple has spread, 0 to 1.
    double progress() const { return progress_; }
    void drawContent(render::Canvas& canvas, const ui::Rect& bounds) const override;

private:
    ui::ListAnimation animation_;
    double progress_ = 0;
};

class QHLoginViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    const char* className() const override { return "QHLoginViewController"; }

    // 1: the main interface is rebuilt once the dismissal after a login has finished.
    int64_t from = 0;

    // The keychain service of the last password login.
    static constexpr const char* kKeychainService = kLoginKeychainService;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void cancelBtnClick();
    void changeToLogin();
    void changeToOtherLogin();
    void actionBtnClick();
    void getVcode();
    void updateTime();
    void updateTimes();
    void submitBtnClick();
    // Pushes the phone step of a code login; no control of this screen calls it.
    void moneyBtnClick();

    // State the tests read.
    bool isLogin() const { return isLogin_; }
    bool isCanGetVCode() const { return isCanGetVCode_; }
    int64_t time() const { return time_; }
    std::shared_ptr<ui::TextField> phoneTF;
    std::shared_ptr<ui::TextField> pwdTF;
    std::shared_ptr<ui::Button> forgetBtn;
    std::shared_ptr<ui::Button> loginBtn;
    std::shared_ptr<ui::Button> otherLoginBtn;
    std::shared_ptr<LoginTabRipple> loginRipple;
    std::shared_ptr<LoginTabRipple> otherLoginRipple;
    std::shared_ptr<ui::View> bgView;

    // ui::TextFieldDelegate
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    void switchMode(bool passwordMode);
    void stopTimer();
    void showText(const std::string& text);
    void showAlert(const std::string& message);
    void moveContainer(double y);

    bool isLogin_ = true;
    int64_t time_ = 60;
    bool isCanGetVCode_ = true;
    core::ScopedTimer timer_;
    std::shared_ptr<ui::ImageView> leftManImgv_;
    std::shared_ptr<ui::ImageView> rightManImgv_;
    double leftManY_ = 0;
    double rightManY_ = 0;
};
