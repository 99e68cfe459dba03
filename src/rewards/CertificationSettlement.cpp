/*
 * Builds one request out of an order, sends it by one of two server calls, and brings local state
 * and the screen up to date from the answer. The order's receive dictionary alone decides the
 * route. The answer handlers hold the screen weakly, so waiting for the server does not keep a
 * closed page alive. On the activation route the stored balance and type change before the screen
 * is looked for, while messages, `answered` and the re-login need a living screen. The re-login
 * comes last because it can pop the page.
 */
#include "rewards/CertificationSettlement.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "api/SilentLogin.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/Money.h"
#include "foundation/QHBaseViewController.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "web/WebPageSupport.h"

namespace {

constexpr const char* kSettlingText = "认证中，请耐心等待";

}  // namespace

// Works on a copy, so the caller's order stays as it was. Parameters that are not an object are
// replaced by an empty one, so that the key writes below are valid.
CertificationRequest certificationRequest(const CertificationOrder& order) {
    CertificationRequest request;
    request.parameters = order.parameters.is_object() ? order.parameters : Json::object();
    request.parameters["r_id"] = order.redIDstring;
    if (order.receiveDict.is_object()) {
        request.realName = true;
        // Written after "r_id", so a key of the receive dictionary replaces a parameter of the
        // same name. An empty object still takes this route.
        for (auto it = order.receiveDict.begin(); it != order.receiveDict.end(); ++it)
            request.parameters[it.key()] = it.value();
    } else {
        request.parameters["method"] = "cash";
        request.parameters["action"] = "activation";
    }
    return request;
}

void reloginAfterCertification(const std::shared_ptr<QHBaseViewController>& screen) {
    std::weak_ptr<QHBaseViewController> weak = screen;
    (void)silentLogin([weak] {
        core::NotificationCenter::defaultCenter().post("NSNotification_Mine_shimingrenzheng");
        // The level is read when the delay ends, so it is that of the current user at that moment.
        // Level 0 leaves the stack alone.
        dispatch::after(0.5, [weak] {
            if (currentUser()->userlevel == 0) return;
            auto self = weak.lock();
            if (!self) return;
            if (auto navigation = self->navigationController()) navigation->popToRootViewController(true);
        });
    });
}

void settleCertification(const CertificationOrder& order, const std::shared_ptr<QHBaseViewController>& screen,
                         std::function<void()> answered) {
    const CertificationRequest request = certificationRequest(order);
    std::weak_ptr<QHBaseViewController> weak = screen;
    if (screen) HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string(kSettlingText), screen->view());
    if (request.realName) {
        (void)HTTPManager::realname_certification(
            request.parameters,
            [weak, answered](bool, const api::Message& message, const Json&) {
                // With the screen gone the real-name answer does nothing more, the re-login
                // included.
                auto self = weak.lock();
                if (!self) return;
                HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
                HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2, self->view());
                if (answered) answered();
                reloginAfterCertification(self);
            },
            [weak, answered](bool shown, const api::Message& message) {
                auto self = weak.lock();
                if (!self) return;
                if (shown) self->showHttpRequestFailMessage(message);
                else HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
                if (answered) answered();
                reloginAfterCertification(self);
            });
        return;
    }
    // Copied out because `order` is a reference, and the answer may come after the caller's order
    // has ended, as the local one in finalAuth does.
    const int64_t accountUse = order.accountUseCents;
    (void)HTTPManager::activate_account(
        request.parameters,
        [weak, answered, accountUse](bool) {
            // The balance is spent once the server accepted, whatever became of the screen.
            const int64_t left = centsOf(Json(currentUser()->money)) - accountUse;
            // Stored before the notice is posted, so an observer that reads the balance finds the
            // new one.
            GlobalModel::setValue(yuanText(left), "money");
            auto& center = core::NotificationCenter::defaultCenter();
            center.post("NSNotification_Mine_MoneyChanged");
            GlobalModel::setValue("2", "type");
            center.post("NSNotification_Mine_Certification");
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            if (answered) answered();
            reloginAfterCertification(self);
        },
        [weak, answered](bool shown, const api::Message& message) {
            // A refused activation ends here, with the balance, the type and the login left as
            // they were.
            auto self = weak.lock();
            if (!self) return;
            if (shown) self->showHttpRequestFailMessage(message);
            else HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            if (answered) answered();
        });
}
