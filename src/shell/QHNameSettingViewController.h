#pragma once
// The name step of a new account: the user's real name, sent to the server, then the password
// step.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"

namespace ui {
class TextField;
}

class QHNameSettingViewController : public QHBaseViewController {
public:
    const char* className() const override { return "QHNameSettingViewController"; }

    // The verified number and the code typed for it; both go on to the password step.
    std::string phone;
    std::string vcode;
    // 1 on the registration road; handed on to the password step.
    int64_t from = 0;
    std::shared_ptr<ui::TextField> nameTF;

    void viewDidLoad() override;
    // The road ends here in a new main interface; the user is logged in already.
    void navigationBarLeftButtonPressed(ui::Control* sender) override;
    void nextBtnClick();
};
