#pragma once
// The step "设置密码": a new password typed twice for the verified number. It finishes a
// registration (`from` 1: the user is logged in with the answer and a login screen follows) or
// a password reset (any other `from`: the user is logged out and must log in again).
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/TextField.h"

class QHPasswordSettingViewController : public QHBaseViewController,
                                        public ui::TextFieldDelegate,
                                        public ui::AlertViewDelegate {
public:
    const char* className() const override { return "QHPasswordSettingViewController"; }

    std::string phone;
    std::string vcode;
    // 1 on the registration road, anything else on the reset road.
    int64_t from = 0;

    ui::ViewPtr bgView;
    std::shared_ptr<ui::TextField> phoneTF;
    std::shared_ptr<ui::TextField> pwdTF;
    std::shared_ptr<ui::TextField> rePwdTF;

    void viewDidLoad() override;
    // "跳过" (registration road only): the new main interface, keeping the login.
    void navigationBarRightButtonPressed(ui::Control* sender) override;
    void nextBtnClick();
    void rePwdTFDone();

    // ui::TextFieldDelegate
    void textFieldDidBeginEditing(ui::TextField& field) override;
    // ui::AlertViewDelegate: the reset's "修改成功,需重新登录" was answered.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

private:
    // Phones whose usable height leaves no room above the keyboard for the last field.
    static bool needsKeyboardRoom();
    void moveBackground(double y);
};
