/*
 * Shows a server page picked by the agent's level and turns the names that page sends back into
 * native screens. viewDidLoad builds the address from the current user, or from the shared model
 * when there is none, and keeps the web view it gets. showActivity pushes onto the navigation
 * controller this screen sits in.
 */
#include "rewards/QHUserLevelInfoViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/QHHelper.h"
#include "platform/core/Dispatch.h"
#include "platform/ui/NavigationController.h"
#include "platform/webview/WebView.h"
#include "web/WebPageSupport.h"

std::string QHUserLevelInfoViewController::levelAddress(int64_t agentLevel) {
    return webMainRestBase() + "userlevelInfo?userlevel=" + std::to_string(agentLevel);
}

void QHUserLevelInfoViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    setTitleString("会员等级");
    auto user = currentUser() ? currentUser() : GlobalModel::sharedInstance();
    web = openWebPage(levelAddress(user->agent_level));
}

void QHUserLevelInfoViewController::showActivity(const Json& value) {
    // A value that is not a string becomes an empty name, which matches neither branch below.
    const std::string name = value.is_string() ? value.get<std::string>() : "";
    std::weak_ptr<QHUserLevelInfoViewController> weak =
        std::static_pointer_cast<QHUserLevelInfoViewController>(shared_from_this());
    // The block copies the name and holds the screen weakly, so a screen that is gone by then
    // pushes nothing.
    dispatch::main([weak, name] {
        auto self = weak.lock();
        if (!self) return;
        auto navigation = self->navigationController();
        if (!navigation) return;
        if (name == "ActivationActivity") QHHelper::pushTallyoActivateVCWithNavigation(navigation);
        else if (name == "RealNameIdentifyActivity") QHHelper::pushScreenNamed("QHMineRealNameController", navigation);
    });
}
