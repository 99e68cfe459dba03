/*
 * Shows a web page for the chosen period and loads another when the segment changes. Both the
 * first load and later ones get their address from trackAddress, which takes the segment index as
 * the period, so the strip's order must match its keys.
 */
#include "team/QHMyTeamMovementWebController.h"

#include "platform/core/Settings.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Screen.h"
#include "platform/webview/WebView.h"
#include "web/WebPageSupport.h"
#include "team/TeamSupport.h"

std::string QHMyTeamMovementWebController::trackAddress(int64_t period) {
    static const char* const keys[] = {"team.trackPageToday", "team.trackPageWeek", "team.trackPageMonth"};
    if (period < 0 || period > 2) return "";
    const std::string address = core::Settings::shared().string(keys[period]);
    // An empty setting is returned as it is; joined to the base, it would load the bare server
    // address. The join adds no slash, so one of the two settings must supply it.
    if (address.empty() || address.find("://") != std::string::npos) return address;
    return core::Settings::shared().string("api.mainBase") + address;
}

void QHMyTeamMovementWebController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    setTitleString("组员工作轨迹");
    const auto screen = ui::Screen::size();
    web = makeWebView({0, 64, screen.width, screen.height - 64});
    // Delegate and script are set before loadURL, so they are in place for the first page.
    setWebViewDelegate(web, weakDelegate());
    setCustomJS(web);
    web->loadURL(trackAddress(0));
    view()->addSubview(web);
    showWebLoadingHUD();
    initTopView();
}

void QHMyTeamMovementWebController::initTopView() {
    std::weak_ptr<QHMyTeamMovementWebController> weak =
        std::static_pointer_cast<QHMyTeamMovementWebController>(shared_from_this());
    segmentedControl = team::addPeriodStrip(*this, [weak] {
        if (auto screen = weak.lock()) screen->segmentedControlClick();
    });
}

void QHMyTeamMovementWebController::segmentedControlClick() {
    const std::string address = trackAddress(segmentedControl->selectedSegmentIndex());
    // Without an address the current page stays and no loading HUD is raised.
    if (address.empty()) return;
    web->loadURL(address);
    showWebLoadingHUD();
}
