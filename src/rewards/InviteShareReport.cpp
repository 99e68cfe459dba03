/*
 * Turns the share notice into one server call through a single reporter that the joined pages own
 * together. A static weak pointer finds the living reporter; when the last holder lets go it
 * expires, and the next join builds one that observes afresh.
 */
#include "rewards/InviteShareReport.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/QHBaseViewController.h"
#include "web/WebPageSupport.h"

std::shared_ptr<InviteShareReport> InviteShareReport::join(const std::shared_ptr<QHBaseViewController>& page) {
    static std::weak_ptr<InviteShareReport> shared;
    auto reporter = shared.lock();
    if (!reporter) {
        reporter = std::make_shared<InviteShareReport>(Key{});
        // Weak, since the reporter owns the observer and a strong capture would keep it alive for
        // good.
        std::weak_ptr<InviteShareReport> weak = reporter;
        reporter->observer_ = core::NotificationCenter::defaultCenter().addObserver(
            "NSNotification_InviteFriend_Success", [weak](const core::Notification&) {
                if (auto self = weak.lock()) self->report();
            });
        shared = reporter;
    }
    reporter->page_ = page;
    return reporter;
}

void InviteShareReport::report() {
    auto user = currentUser() ? currentUser() : GlobalModel::sharedInstance();
    Json parameters = user->mustParameters();
    if (!parameters.is_object()) parameters = Json::object();
    // Taken now, so a page that joins while the call runs does not receive this call's failure.
    std::weak_ptr<QHBaseViewController> page = page_;
    (void)HTTPManager::v6_shareApp(
        parameters, [](bool, const api::Message&, const Json&) {},
        [page](bool shown, const api::Message& message) {
            auto screen = page.lock();
            if (!screen) return;
            if (shown) screen->showHttpRequestFailMessage(message);
            else HdMsgBox::sharedInstance()->hideAllHUDsInView(screen->view());
        });
}
