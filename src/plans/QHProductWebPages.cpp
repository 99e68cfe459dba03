/*
 * Shows server pages in web views, two of them forms that can close their own screen. A derived
 * viewDidLoad() hands its address to loadPage(); a navigation then passes
 * webViewShouldStartLoad(), which turns page commands into native calls instead of loads, and a
 * finished load gets the closing script. The address must be known before viewDidLoad() runs.
 */
#include "plans/QHProductWebPages.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/webview/WebView.h"
#include "plans/PlanSupport.h"

// ---- QHClosablePageController

void QHClosablePageController::loadPage(const std::string& address, bool showsLoading) {
    web = makeWebView(webPageFrame());
    web->loadURL(address);
    setWebViewDelegate(web, weakDelegate());
    view()->addSubview(web);
    setCustomJS(web);
    if (showsLoading) showWebLoadingHUD();
}

std::map<std::string, QHWebBaseViewController::PageCommandHandler> QHClosablePageController::pageCommands() {
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    // The handler holds the screen weakly and does nothing once the screen is gone or stands in no
    // navigation stack.
    return {{"closeCurrentPage", [weak](const std::string&) {
                 auto self = weak.lock();
                 if (!self) return;
                 if (auto navigation = self->navigationController()) navigation->popViewController(true);
             }}};
}

bool QHClosablePageController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    // An address that ran as a page command must not load as well, so the result is reversed: true
    // from runPageCommand() stops the navigation.
    return !runPageCommand(navigation.url);
}

void QHClosablePageController::webViewDidFinishLoad(ui::WebView& webView) {
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    takeTitleFromPage(webView);
    addCloseCurrentPageJsToWebView(webView);
}

// ---- QHCorrectProdectWebViewController

void QHCorrectProdectWebViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "url") url = json_convert::toText(value).value_or("");
}

void QHCorrectProdectWebViewController::viewDidLoad() {
    QHClosablePageController::viewDidLoad();
    loadPage(url, true);
}

// ---- QHProductFeedbackViewController

std::string QHProductFeedbackViewController::pageAddress(const std::string& userid) {
    // Escaping keeps an id such as a&b from ending the parameter early.
    return webMainRestBase() + "noProductFeedBack?uid=" + net::percentEncode(userid);
}

void QHProductFeedbackViewController::viewDidLoad() {
    QHClosablePageController::viewDidLoad();
    loadPage(pageAddress(currentUser()->userid.value_or("")), false);
}

// ---- QHPlanRewardViewController

void QHPlanRewardViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    setTitleString("有奖征集");
    web = openWebPage(webMainRestBase() + "action0525");
}
