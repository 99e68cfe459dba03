#include "shell/QHRegisterViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextField.h"
#include "shell/AccountForm.h"
#include "shell/QHEditVerifyViewController.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
const char* const kAgreementText = "点击下一步表示你已同意《Morvane使用协议》";
}

void QHRegisterViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("注册");
    setNavigationBarLeftButtonTitle("返回");
    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    const double W = ui::Screen::size().width;
    std::weak_ptr<QHRegisterViewController> guard =
        std::static_pointer_cast<QHRegisterViewController>(shared_from_this());

    phoneTF = std::make_shared<ui::TextField>();
    phoneTF->setPlaceholder("请输入手机号");
    const double lineBottom =
        account_form::addRow(root, 64 + 50, "手机号码", 92, UIColor::colorWithRedi(102, 102, 102), phoneTF, W);

    auto agreement = std::make_shared<ui::Label>(ui::Rect{10, lineBottom + 20, W - 20, 20});
    ui::AttributedString text(kAgreementText,
                              {.font = UIFont::regular(14), .foregroundColor = UIColor::colorWithRedi(92, 92, 92)});
    // The agreement's name with its brackets: from "《" to the end.
    const size_t nameStart = ui::utf16Length("点击下一步表示你已同意");
    text.addAttributes({.foregroundColor = account_form::blue(), .underline = true},
                       {nameStart, text.length() - nameStart});
    agreement->setAttributedText(text);
    root->addSubview(agreement);

    auto agreementBtn = std::make_shared<ui::Button>();
    agreementBtn->setFrame({10, agreement->frame().y, W - 20, 30});
    agreementBtn->setBackgroundColor(ui::Color::clear());
    agreementBtn->addTarget(
        [guard](ui::Control&) {
            if (auto self = guard.lock()) self->protocolBtnClick();
        },
        ui::TouchUpInside);
    root->addSubview(agreementBtn);

    account_form::addNextButton(root, agreement->frame().maxY() + 20, W, [guard] {
        if (auto self = guard.lock()) self->nextBtnClick();
    });
}

void QHRegisterViewController::protocolBtnClick() {
    auto page = ui::ScreenRegistry::shared().make("QHUserAgreementViewController");
    if (!page) return;
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void QHRegisterViewController::nextBtnClick() {
    const std::string phone = phoneTF->text();
    if (!notEmpty(phone)) {
        account_form::showAlert("请输入手机号码");
        return;
    }
    if (checking_) return;
    checking_ = true;
    std::weak_ptr<QHRegisterViewController> guard = std::static_pointer_cast<QHRegisterViewController>(shared_from_this());
    (void)HTTPManager::check_reg(
        Json{{"phone", phone}},
        [guard, phone](bool) {
            auto self = guard.lock();
            if (!self) return;
            self->checking_ = false;
            if (!GlobalModel::checkPhone(phone)) {
                account_form::showAlert("手机号码格式错误");
                return;
            }
            self->phoneTF->resignFirstResponder();
            auto next = std::make_shared<QHEditVerifyViewController>();
            next->phoneString = phone;
            if (auto nav = self->navigationController()) nav->pushViewController(next, true);
        },
        [guard](bool, const api::Message& message) {
            auto self = guard.lock();
            if (!self) return;
            self->checking_ = false;
            self->showHttpRequestFailMessage(message);
        });
}

QHVerifyLoginView::QHVerifyLoginView(const ui::Rect& frame) {
    setFrame(frame);
    setBackgroundColor(ui::Color::white());
    setCornerRadius(4);
    setClipsToBounds(true);
}
