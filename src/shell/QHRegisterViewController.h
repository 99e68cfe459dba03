#pragma once
// The registration screen: a phone number the server is asked about first, the agreement link,
// then the code step. Kept for the registration road; nothing opens it yet.
#include <memory>

#include "foundation/QHBaseViewController.h"

namespace ui {
class TextField;
}

class QHRegisterViewController : public QHBaseViewController {
public:
    const char* className() const override { return "QHRegisterViewController"; }

    std::shared_ptr<ui::TextField> phoneTF;

    void viewDidLoad() override;
    void nextBtnClick();
    // The user agreement page.
    void protocolBtnClick();

private:
    // The number's check is under way: another tap waits for it.
    bool checking_ = false;
};

// The white rounded holder of a code field and a phone field.
class QHVerifyLoginView : public ui::View {
public:
    explicit QHVerifyLoginView(const ui::Rect& frame);
    const char* className() const override { return "QHVerifyLoginView"; }

    std::shared_ptr<ui::TextField> verifyTF;
    std::shared_ptr<ui::TextField> phoneTF;
};
