#include "shell/QHVerifyLoginViewController.h"

#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "shell/AccountForm.h"
#include "shell/QHEditVerifyViewController.h"
#include "tools/Extensions/UIColorAdditions.h"

void QHVerifyLoginViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("验证码登陆");
    setNavigationBarLeftButtonTitle("返回");
    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    const double W = ui::Screen::size().width;

    phoneTF = std::make_shared<ui::TextField>();
    phoneTF->setPlaceholder("请输入手机号");
    phoneTF->keyboardType = ui::KeyboardType::PhonePad;
    const double lineBottom =
        account_form::addRow(root, 64 + 50, "手机号码", 92, UIColor::colorWithRedi(102, 102, 102), phoneTF, W);

    std::weak_ptr<QHVerifyLoginViewController> guard =
        std::static_pointer_cast<QHVerifyLoginViewController>(shared_from_this());
    account_form::addNextButton(root, lineBottom + 20, W, [guard] {
        if (auto self = guard.lock()) self->nextBtnClick();
    });
}

void QHVerifyLoginViewController::nextBtnClick() {
    const std::string phone = phoneTF->text();
    if (!notEmpty(phone)) {
        account_form::showAlert("请输入手机号码");
        return;
    }
    if (!GlobalModel::checkPhone(phone)) {
        account_form::showAlert("手机号码格式错误");
        return;
    }
    phoneTF->resignFirstResponder();
    auto next = std::make_shared<QHEditVerifyViewController>();
    next->phoneString = phone;
    if (auto nav = navigationController()) nav->pushViewController(next, true);
}
