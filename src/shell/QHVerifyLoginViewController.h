#pragma once
// The phone step of a login by SMS code, which also starts a registration: the number is
// checked here and the code step takes over.
#include <memory>

#include "foundation/QHBaseViewController.h"

namespace ui {
class TextField;
}

class QHVerifyLoginViewController : public QHBaseViewController {
public:
    const char* className() const override { return "QHVerifyLoginViewController"; }

    std::shared_ptr<ui::TextField> phoneTF;

    void viewDidLoad() override;
    void nextBtnClick();
};
