/*
 * Builds a one-field form for the real name, sends the name to the server and, once it is
 * accepted, stores it and pushes the password step. The number, the code and the road value are
 * not used here, only copied to the next screen, so the opener has to set them before the button
 * is tapped. The answer reaches the screen through a weak pointer, so storing the name and posting
 * the notification do not depend on the screen still being open.
 */
#include "shell/QHNameSettingViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "shell/AccountForm.h"
#include "shell/AppDelegate.h"
#include "shell/QHPasswordSettingViewController.h"
#include "tools/Extensions/UIColorAdditions.h"

void QHNameSettingViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("姓名");
    setNavigationBarLeftButtonTitle("返回");
    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    const double W = ui::Screen::size().width;

    nameTF = std::make_shared<ui::TextField>();
    nameTF->setPlaceholder("输入您的真实姓名(2-4位中文字符)");
    const double lineBottom =
        account_form::addRow(root, 64 + 50, "姓 名", 60, UIColor::colorWithRedi(102, 102, 102), nameTF, W);

    // The button lives inside this screen's own view, so a strong capture here would let the
    // screen keep itself alive.
    std::weak_ptr<QHNameSettingViewController> guard =
        std::static_pointer_cast<QHNameSettingViewController>(shared_from_this());
    account_form::addNextButton(root, lineBottom + 20, W, [guard] {
        if (auto self = guard.lock()) self->nextBtnClick();
    });
}

void QHNameSettingViewController::navigationBarLeftButtonPressed(ui::Control*) {
    if (auto delegate = sharedAppDelegate()) delegate->postInitAppIndexViewController();
}

void QHNameSettingViewController::nextBtnClick() {
    nameTF->resignFirstResponder();
    // The server judges the name; only an empty one is refused here.
    const std::string name = nameTF->text();
    if (!notEmpty(name)) {
        account_form::showAlert("请输入2-4位中文字符");
        return;
    }
    Json params = Json::object();
    if (auto delegate = sharedAppDelegate(); delegate && delegate->globalModel)
        params = delegate->globalModel->mustParameters();
    // Set after the shared parameters, because assigning those replaces the whole object. Without
    // a global model the request carries the name alone.
    params["realname"] = name;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHNameSettingViewController> guard = std::static_pointer_cast<QHNameSettingViewController>(shared_from_this());
    (void)HTTPManager::setRealName(
        params,
        [guard, name](bool, const api::Message&) {
            // The server took the name: the stored user has it even when the screen was closed.
            GlobalModel::setValue(name, "realname");
            auto self = guard.lock();
            // With the screen gone there is nothing to push, but listeners still have to hear that
            // the name changed.
            if (!self) {
                core::NotificationCenter::defaultCenter().post("NSNotification_home_setRealName");
                return;
            }
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            auto next = std::make_shared<QHPasswordSettingViewController>();
            next->phone = self->phone;
            next->vcode = self->vcode;
            next->from = self->from;
            next->setHidesBottomBarWhenPushed(true);
            // Without a navigation controller the new screen is simply dropped, and the
            // notification below still goes out.
            if (auto nav = self->navigationController()) nav->pushViewController(next, true);
            core::NotificationCenter::defaultCenter().post("NSNotification_home_setRealName");
        },
        [guard](bool, const api::Message& message) {
            if (auto self = guard.lock()) self->showHttpRequestFailMessage(message);
        });
}
