/*
 * Builds web views, ties them to the screen and carries calls between page and native code. Posted
 * bridge calls go through dispatchBridgeCall to virtual methods, two values are stored in the web
 * view ahead of time for direct reading, and command addresses are looked up in the screen's own
 * table. jsContext links these parts: setCustomJS sets it, and the refresh and the share callback
 * do nothing once its web view is gone.
 */
#include "web/QHWebBaseViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"
#include "platform/webview/WebView.h"
#include "web/WebPageSupport.h"

namespace {

constexpr const char* kCommandScheme = "kvthelper";
constexpr const char* kLoginSuccess = "NSNotification_Login_Success";
// Values the page reads back at once rather than through a posted call.
constexpr const char* kUserInfo = "getUserInfo";
// setCustomJS compares these two names with the bridgeMethodNames entries to keep them out of the
// posted methods, so the spelling has to match exactly.
constexpr const char* kDeviceMsg = "getDeviceMsg";

}  // namespace

QHWebBaseViewController::QHWebBaseViewController() = default;
QHWebBaseViewController::~QHWebBaseViewController() = default;

const std::vector<std::string>& QHWebBaseViewController::bridgeMethodNames() {
    // Built once and kept for the life of the program, so the returned reference stays valid. A
    // new posted name also needs a branch in dispatchBridgeCall, or its calls are ignored.
    static const std::vector<std::string> names = {
        "share",           "getUserInfo",       "getLocation", "onGetAddress", "showActivity",    "getDeviceMsg",
        "setReadingInfo", "setWebReadingInfo", "setCanShare", "isComment",    "activatedSuccess",
    };
    return names;
}

void QHWebBaseViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    // Subclasses have to call this method before making a web view, so that the user agent is
    // registered by then.
    registerWebUserAgentSuffix();
    std::weak_ptr<ui::ViewController> weakSelf = shared_from_this();
    shareCompleteObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        kWebViewShareCompleteNotification, [weakSelf](const core::Notification& note) {
            // Casting an expired pointer gives null, so this one test covers a screen that is
            // already gone.
            if (auto self = std::static_pointer_cast<QHWebBaseViewController>(weakSelf.lock()))
                self->shareComplete(note.object);
        });
    // The stored login answer a page reads changes with every login and field update.
    loginObserver_ = core::NotificationCenter::defaultCenter().addObserver(kLoginSuccess, [weakSelf](const core::Notification&) {
        // The refresh is posted instead of run inside the notification, and jsContext is read only
        // then, so a web view swapped in by that time is the one refreshed. The second weak
        // pointer covers a screen that goes away in between.
        if (auto self = std::static_pointer_cast<QHWebBaseViewController>(weakSelf.lock()))
            dispatch::main([weak = std::weak_ptr<QHWebBaseViewController>(self)] {
                if (auto page = weak.lock()) page->refreshSynchronousValues();
            });
    });
}

std::shared_ptr<ui::WebView> QHWebBaseViewController::openWebPage(const std::string& address, bool bridged) {
    auto webView = makeWebView(webPageFrame());
    setWebViewDelegate(webView, weakDelegate());
    // Without the bridge jsContext is not set here, so a screen with no other bridged view gets no
    // value refresh and no share callback.
    if (bridged) setCustomJS(webView);
    view()->addSubview(webView);
    webView->loadURL(address);
    showWebLoadingHUD();
    return webView;
}

std::weak_ptr<WebPageDelegate> QHWebBaseViewController::weakDelegate() {
    // WebPageDelegate is a separate base of this class, unrelated to the type shared_from_this
    // returns, so the cast has to go sideways at run time. The result shares the screen's
    // ownership count, which lets the web view notice when the screen is gone.
    return std::dynamic_pointer_cast<WebPageDelegate>(shared_from_this());
}

std::shared_ptr<ui::WebView> QHWebBaseViewController::makeWebView(const ui::Rect& frame) {
    auto webView = std::make_shared<ui::WebView>(frame);
    prepareWebView(*webView);
    return webView;
}

void QHWebBaseViewController::setCustomJS(const std::shared_ptr<ui::WebView>& webView) {
    if (!webView) return;
    jsContext = webView;
    webView->setAllowedHosts(webBridgeHosts());
    std::vector<std::string> posted;
    // Of the eleven names, nine are posted; the other two are supplied as values by
    // refreshSynchronousValues.
    for (const auto& name : bridgeMethodNames())
        if (name != kUserInfo && name != kDeviceMsg) posted.push_back(name);
    webView->setBridgeMethods(posted);
    std::weak_ptr<QHWebBaseViewController> weakSelf = std::static_pointer_cast<QHWebBaseViewController>(shared_from_this());
    // The screen can own the web view, which owns this callback, so a strong capture would keep
    // both alive.
    webView->onBridgeCall = [weakSelf](const std::string& method, const Json& arguments) {
        if (auto self = weakSelf.lock()) self->dispatchBridgeCall(method, arguments);
    };
    // Fills in the values before the caller loads the page; afterwards only a login notification
    // renews them.
    refreshSynchronousValues();
}

void QHWebBaseViewController::refreshSynchronousValues() {
    auto webView = jsContext.lock();
    if (!webView) return;
    webView->setSynchronousValue(kUserInfo, getUserInfo());
    webView->setSynchronousValue(kDeviceMsg, getDeviceMsg());
}

void QHWebBaseViewController::dispatchBridgeCall(const std::string& method, const Json& arguments) {
    // A call without arguments hands on null. For arguments ["a", 1], setReadingInfo gets "a"
    // while showActivityWithArguments gets the whole array. Names without a branch, including the
    // two read as values, are ignored.
    const Json first = arguments.is_array() && !arguments.empty() ? arguments[0] : Json();
    if (method == "share") share(bridgeTextArgument(arguments, 0));
    else if (method == "getLocation") getLocation();
    else if (method == "onGetAddress") onGetAddress(bridgeTextArgument(arguments, 0));
    else if (method == "showActivity") showActivityWithArguments(arguments.is_array() ? arguments : Json::array());
    else if (method == "setReadingInfo") setReadingInfo(first);
    else if (method == "setWebReadingInfo") setWebReadingInfo(first);
    else if (method == "setCanShare") setCanShare();
    else if (method == "isComment") isComment(first);
    else if (method == "activatedSuccess") activatedSuccess();
}

std::optional<std::string> QHWebBaseViewController::getUserInfo() { return storedLoginAnswerText(); }

std::string QHWebBaseViewController::getDeviceMsg() { return deviceMessageText(); }

void QHWebBaseViewController::shareComplete(const Json& shareDict) {
    auto webView = jsContext.lock();
    if (!webView) return;
    // Invalid UTF-8 is replaced, since dump would otherwise throw. The record goes as one string
    // argument: {"a":1} reaches the page as text it has to parse.
    std::string text = shareDict.dump(-1, ' ', false, Json::error_handler_t::replace);
    webView->callFunction("onShareComplete", Json::array({text}));
}

// ---- Page commands

std::map<std::string, QHWebBaseViewController::PageCommandHandler> QHWebBaseViewController::pageCommands() { return {}; }

bool QHWebBaseViewController::runPageCommand(const std::string& url) {
    auto command = parsePageCommand(url);
    if (!command) return false;
    // The table is made anew on each call and kept in a local, because `found` points into it. An
    // unknown name or an empty handler returns false, and the caller then treats the address as an
    // ordinary one.
    auto commands = pageCommands();
    auto found = commands.find(command->name);
    if (found == commands.end() || !found->second) return false;
    found->second(command->argument);
    return true;
}

// ---- Web view delegate

bool QHWebBaseViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation&) {
    // Page commands are not run here; a screen that has them overrides this method and calls
    // runPageCommand.
    return true;
}

void QHWebBaseViewController::webViewDidFinishLoad(ui::WebView& webView) {
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    takeTitleFromPage(webView);
}

void QHWebBaseViewController::webViewDidFailLoad(ui::WebView&, const ui::WebError& error) {
    // A failed load never reaches the finish event, so the loading HUD has to be removed here as
    // well.
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    showRefusedAddress(view(), error);
}

void QHWebBaseViewController::takeTitleFromPage(ui::WebView& webView) {
    std::weak_ptr<QHWebBaseViewController> weakSelf = std::static_pointer_cast<QHWebBaseViewController>(shared_from_this());
    webView.evaluateScript("document.title", [weakSelf](const Json& result, const std::optional<std::string>& error) {
        auto self = weakSelf.lock();
        // An error keeps the present title; a result that is not a string clears it.
        if (!self || error) return;
        self->setTitleString(result.is_string() ? result.get<std::string>() : std::string());
    });
}

void QHWebBaseViewController::showWebLoadingHUD() {
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string(kWebPageLoadingText), view());
}

// ---- Injected scripts

std::string QHWebBaseViewController::commandScript(const std::string& function, const std::string& command) {
    // commandScript("share", "share") gives CustomJS.share = function () {
    // location.href='kvthelper:share'}. Both texts are inserted unescaped, so they have to be
    // plain names without quotes, and the page must already have a CustomJS object.
    return "CustomJS." + function + " = function () { location.href='" + kCommandScheme + ":" + command + "'}";
}

std::string QHWebBaseViewController::userInfoScript(const std::optional<std::string>& loginAnswer) {
    // The answer goes inside a single-quoted string literal: written as a JSON string (which
    // escapes quotes, backslashes and line ends) with its single quotes escaped as well, so
    // no stored text can end the literal early and run as script.
    std::string literal = "(null)";
    // Without a stored answer the page's function returns the text "(null)", not a JavaScript
    // null.
    if (loginAnswer) {
        std::string quoted = Json(*loginAnswer).dump(-1, ' ', true, Json::error_handler_t::replace);
        literal.clear();
        for (char c : quoted.substr(1, quoted.size() - 2)) {
            if (c == '\'') literal += "\\'";
            else literal += c;
        }
    }
    // The script assigns a new CustomJS object and so drops functions added to it before; scripts
    // from commandScript have to be injected after this one.
    return "var CustomJS = {}; (function initialize() { CustomJS.getUserInfo = function () { return '" + literal +
           "';};})(); ";
}

void QHWebBaseViewController::addHideAdDivToWebView(ui::WebView& webView) {
    // Relies on the page providing `$`. The raw string ends at the first closing parenthesis
    // followed by a double quote, so an edited script must not contain that pair.
    webView.evaluateScript(R"($(".pagefoottallyoshare").css({"display":"none"});)");
}

void QHWebBaseViewController::addShareToShowShareView(ui::WebView& webView) {
    // The resulting navigation has an effect only on a screen that calls runPageCommand and has
    // "share" in its table.
    webView.evaluateScript(commandScript("share", "share"));
}

void QHWebBaseViewController::addCloseCurrentPageJsToWebView(ui::WebView& webView) {
    webView.evaluateScript(commandScript("closeCurrentPage", "closeCurrentPage"));
}

void QHWebBaseViewController::addchangePersonInfoJsToWebView(ui::WebView& webView) {
    webView.evaluateScript(commandScript("showActivity", "PersonData"));
}

void QHWebBaseViewController::addIdentificationActivityJsToWebView(ui::WebView& webView) {
    // Sets the same CustomJS.showActivity as addchangePersonInfoJsToWebView, so whichever is
    // injected last decides which command the page sends.
    webView.evaluateScript(commandScript("showActivity", "identificationActivity"));
}

void QHWebBaseViewController::addResetUAJsToWebView(ui::WebView& webView) {
    webView.evaluateScript(commandScript("resetua", "resetua"));
}

void QHWebBaseViewController::addAcountPayByWeiXinJsToWebView(ui::WebView& webView) {
    webView.evaluateScript("CustomJS.payByWeiXin(cmd) = function (cmd) { location.href='kvthelper:payByWeiXin'}");
}

void QHWebBaseViewController::addUserInfoJsToWebView(ui::WebView& webView) {
    // Reads the stored answer directly, so an override of getUserInfo has no influence here. The
    // text is fixed at injection, and a later login shows only after injecting again.
    webView.evaluateScript(userInfoScript(storedLoginAnswerText()));
}

void QHWebBaseViewController::addShareToShowMyIdea(ui::WebView& webView) {
    webView.evaluateScript(R"($(".share_view").html())");
}
