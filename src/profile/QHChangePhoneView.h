#pragma once
// The popup form that changes the user's phone number with an SMS code: a phone field, a code
// field with its resend countdown, and cancel and submit. Its owner moves it, sends the change
// and closes it.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class QHChangePhoneViewDelegate {
public:
    virtual ~QHChangePhoneViewDelegate() = default;
    virtual void changePhoneViewShouldMove(double distance) = 0;
    virtual void changePhoneViewShouldRestore() = 0;
    virtual void didSubmitChangePhoneView(const std::string& phone, const std::string& code, int64_t type) = 0;
    virtual void dismissChangePhoneView() = 0;
};

class QHChangePhoneView : public ui::View, public ui::TextFieldDelegate {
public:
    static std::shared_ptr<QHChangePhoneView> make(const ui::Rect& frame);
    explicit QHChangePhoneView(const ui::Rect& frame);
    const char* className() const override { return "QHChangePhoneView"; }

    int64_t type = 0;
    std::weak_ptr<QHChangePhoneViewDelegate> delegate;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::TextField> phoneTF;
    std::shared_ptr<ui::TextField> codeTF;
    std::shared_ptr<ui::Button> codeBtn;
    // Seconds left on the resend countdown; 60 when none ran yet or one ran out.
    int64_t time = 60;
    core::ScopedTimer timer;

    void setPhoneType(int64_t phoneType);
    void reset();
    void getCodeBtnClick();
    void submitBtnClick();
    void cancelBtnClick();
    void updateTime();
    void updateTimes();
    bool isCodeRequestRunning() const { return codeRequestRunning_; }

    // ui::TextFieldDelegate
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    void stopCountdown();
    std::shared_ptr<QHChangePhoneViewDelegate> owner() const { return delegate.lock(); }
    bool codeRequestRunning_ = false;
};
