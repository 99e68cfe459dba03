/*
 * Decides which links of a proposal's web page load in place, and finds the screen to return to
 * after an answer. Each navigation passes webViewShouldStartLoad, where false means that something
 * else has taken the link over: a native screen, a general web screen or a page command. The share
 * command reaches share through pageCommands, and once a page has loaded, its title and share data
 * are picked up.
 */
#include "plans/QHPlanPreViewViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareContent.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "platform/webview/WebView.h"
#include "microsite/MicrositeSupport.h"
#include "plans/PlanSupport.h"
#include "plans/QHPlanPersonInfoViewController.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/QHCommonWebViewController.h"
#include "foundation/QHHelper.h"

// ---- The page

bool QHPlanPreViewViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    const std::string& address = navigation.url;
    auto user = currentUser();
    const std::string userid = user->userid.value_or("");
    // The id is checked first because the address to compare is built from it. This match is
    // exact, unlike the substring test for feedback below.
    if (!userid.empty() && address == micrositeAddress(userid)) {
        openForPerson(navigation, [&] {
            QHHelper::pushScreenNamed("QHMyVemoKvtViewController", navigationController(), {{"uid", userid}});
        });
        return false;
    }
    if (address.find("feedback") != std::string::npos) {
        QHCommonWebViewController::openForPerson(navigation, navigationController());
        return false;
    }
    if (runPageCommand(address)) return false;
    return true;
}

void QHPlanPreViewViewController::webViewDidFinishLoad(ui::WebView& webView) {
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    takeTitleFromPage(webView);
    addShareToShowShareView(webView);
}

std::map<std::string, QHWebBaseViewController::PageCommandHandler> QHPlanPreViewViewController::pageCommands() {
    std::weak_ptr<QHPlanPreViewViewController> weak = std::static_pointer_cast<QHPlanPreViewViewController>(shared_from_this());
    return {{"share", [weak](const std::string& argument) {
                 if (auto page = weak.lock()) page->share(argument);
             }}};
}

void QHPlanPreViewViewController::share(const std::string&) {
    auto alert = std::make_shared<ui::AlertView>("", "分享到朋友圈", std::weak_ptr<ui::AlertViewDelegate>(),
                                                 std::string("取消"), std::vector<std::string>{"确定"});
    std::weak_ptr<QHPlanPreViewViewController> weak = std::static_pointer_cast<QHPlanPreViewViewController>(shared_from_this());
    alert->onClick = [weak](ui::AlertView& shown, int64_t index) {
        auto page = weak.lock();
        // shareContent is looked at when the button is tapped, not when the alert opens, so
        // content that arrives in between still counts.
        if (!page || index == shown.cancelButtonIndex() || !page->shareContent) return;
        currentUser()->shareLinkToWechatTimeline(*page->shareContent);
    };
    alert->show();
}

// ---- Sending

void QHPlanPreViewViewController::backbuttonClick() {
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

// Searches from the top, so the newest form wins: with the form at index 2 of six screens the
// answer is index 1. A form at index 0 has nothing below it and gives null. Without a form, six
// screens give index 0 and five give null.
ui::ViewControllerPtr QHPlanPreViewViewController::answerReturn(const std::vector<ui::ViewControllerPtr>& stack) const {
    // The screen that opened the insured person form: the one below that form, else six from
    // the top, else (a shorter stack) the root.
    for (size_t i = stack.size(); i-- > 0;) {
        if (!std::dynamic_pointer_cast<QHPlanPersonInfoViewController>(stack[i])) continue;
        return i > 0 ? stack[i - 1] : nullptr;
    }
    return stack.size() >= 6 ? stack[stack.size() - 6] : nullptr;
}
