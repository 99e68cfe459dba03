#pragma once
// The step "填写验证码": asks the server to text a code to a phone number, counts down a minute
// before another may be asked for, logs in with the typed code and pushes the name or the
// password step.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "platform/core/RunLoop.h"

namespace ui {
class TextField;
}

class QHEditVerifyViewController : public QHBaseViewController {
public:
    const char* className() const override { return "QHEditVerifyViewController"; }

    // The number the code goes to; set before the screen is shown.
    std::string phoneString;
    void setPhoneString(const std::string& phone) { phoneString = phone; }
    // From account and security: the password step follows as a password reset.
    bool isAccountSafe = false;
    void setIsAccountSafe(bool value) { isAccountSafe = value; }

    // Seconds left before another code may be asked for.
    int64_t time = 60;
    std::shared_ptr<ui::TextField> numberTF;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Button> reButton;
    bool isCounting() const { return static_cast<bool>(timer_); }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void getVcode();
    void updateTimes();
    void reGetVcode();
    void nextBtnClick();

private:
    void startCountdown();
    // Ends the countdown: no timer, the line hidden, the re-request button shown.
    void stopCountdown();
    core::ScopedTimer timer_;
    // A code request is under way: the re-request button waits for it.
    bool requesting_ = false;
};
