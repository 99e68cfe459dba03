/*
 * Prepares web views for plan pages and routes what those pages ask to virtual methods that a
 * derived screen overrides. viewDidLoad registers the user agent, which makeWebView then reads, so
 * the web view has to be made after it. setCustomJS installs the bridge: three methods arrive as
 * calls through dispatchBridgeCall, and two are answered from values stored in the web view
 * beforehand.
 */
#include "web/QHWebPlanBaseViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "platform/webview/WebView.h"
#include "tools/Extensions/UIColorAdditions.h"

QHWebPlanBaseViewController::QHWebPlanBaseViewController() = default;
QHWebPlanBaseViewController::~QHWebPlanBaseViewController() = default;

const std::vector<std::string>& QHWebPlanBaseViewController::bridgeMethodNames() {
    static const std::vector<std::string> names = {"getUserInfo", "closePlanList", "share", "showActivity",
                                                   "getDeviceMsg"};
    return names;
}

void QHWebPlanBaseViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    registerWebUserAgentSuffix();
}

void QHWebPlanBaseViewController::viewWillAppear(bool animated) {
    QHBaseViewController::viewWillAppear(animated);
    // Set on each appearance, because viewWillDisappear puts the grey back whenever the screen is
    // left.
    view()->setBackgroundColor(UIColor::brandBlue());
}

void QHWebPlanBaseViewController::viewWillDisappear(bool animated) {
    QHBaseViewController::viewWillDisappear(animated);
    view()->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
}

std::weak_ptr<WebPageDelegate> QHWebPlanBaseViewController::weakDelegate() {
    return std::dynamic_pointer_cast<WebPageDelegate>(shared_from_this());
}

// The view comes back without bridge or delegate; those are added through setCustomJS and
// setWebViewDelegate, the latter taking weakDelegate().
std::shared_ptr<ui::WebView> QHWebPlanBaseViewController::makeWebView(const ui::Rect& frame) {
    auto webView = std::make_shared<ui::WebView>(frame);
    prepareWebView(*webView);
    return webView;
}

void QHWebPlanBaseViewController::setCustomJS(const std::shared_ptr<ui::WebView>& webView) {
    if (!webView) return;
    jsContext = webView;
    webView->setAllowedHosts(webBridgeHosts());
    webView->setBridgeMethods({"closePlanList", "share", "showActivity"});
    // The web view stores this callback, so a strong pointer would let it keep the screen alive. A
    // call that comes after the screen is gone is dropped.
    std::weak_ptr<QHWebPlanBaseViewController> weakSelf =
        std::static_pointer_cast<QHWebPlanBaseViewController>(shared_from_this());
    webView->onBridgeCall = [weakSelf](const std::string& method, const Json& arguments) {
        if (auto self = weakSelf.lock()) self->dispatchBridgeCall(method, arguments);
    };
    // Both values are computed now, not when the page asks. A login made later reaches the page
    // only after another setCustomJS, hence the call before each load.
    webView->setSynchronousValue("getUserInfo", getUserInfo());
    webView->setSynchronousValue("getDeviceMsg", getDeviceMsg());
}

// Names other than these three are ignored. For the arguments [{"id":7}], share receives the text
// {"id":7} and showActivity the object itself; without arguments they get "" and null.
void QHWebPlanBaseViewController::dispatchBridgeCall(const std::string& method, const Json& arguments) {
    if (method == "closePlanList") closePlanList();
    else if (method == "share") share(bridgeTextArgument(arguments, 0));
    else if (method == "showActivity") showActivity(arguments.is_array() && !arguments.empty() ? arguments[0] : Json());
}

std::optional<std::string> QHWebPlanBaseViewController::getUserInfo() { return storedLoginAnswerText(); }

std::string QHWebPlanBaseViewController::getDeviceMsg() { return deviceMessageText(); }

void QHWebPlanBaseViewController::webViewDidFinishLoad(ui::WebView& webView) {
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    std::weak_ptr<QHWebPlanBaseViewController> weakSelf =
        std::static_pointer_cast<QHWebPlanBaseViewController>(shared_from_this());
    // The title arrives later through the callback. A script error keeps the present title, while
    // a result that is not a string clears it.
    webView.evaluateScript("document.title", [weakSelf](const Json& result, const std::optional<std::string>& error) {
        auto self = weakSelf.lock();
        if (self && !error) self->setTitleString(result.is_string() ? result.get<std::string>() : std::string());
    });
}

void QHWebPlanBaseViewController::webViewDidFailLoad(ui::WebView&, const ui::WebError& error) {
    // The loading HUD has to go first: hiding after showRefusedAddress would take its message away
    // too.
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    showRefusedAddress(view(), error);
}
