#pragma once
// What every web page screen shares: the hosts whose pages get the bridge, the server
// addresses pages are built on, the user-agent suffix, the values pages read back (stored
// login answer, device message) and the page command convention.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/AppDelegateBase.h"
#include "platform/core/Json.h"
#include "platform/ui/Geometry.h"

#include "platform/webview/WebView.h"

// Appended once to the web engine's user agent, so the maker's pages know they run in the app.
inline constexpr const char* kTallyoBrowserSuffix = " / Tallyo Browser";
// Posted with the last share record when a share comes back; every web page passes it on.
inline constexpr const char* kWebViewShareCompleteNotification = "NSNotification_WebView_ShareComplete";
// The loading text of every web page.
inline constexpr const char* kWebPageLoadingText = "网页加载中";

// Origins ("scheme://host:port") of the three server bases and of the setting
// "web.allowedHosts" (whose entries may be a full address, or "host:port" or a bare host under
// the bases' schemes): only their pages get "CustomJS", the plan bridge, page commands and
// "helper://" hand-overs.
std::vector<std::string> webBridgeHosts();
// The main REST base ("api.mainBase"), ending in "/".
std::string webMainRestBase();
// The web site's root: the legacy base without its "rest.php?r=" tail.
std::string webSiteRoot();

// Registers "UserAgent" and "User-Agent" as the engine's agent followed by the suffix, unless
// the agent a new web view would send already ends with it.
void registerWebUserAgentSuffix();
// Gives a web view made by a page screen the registered user agent. Its pages get no bridge and
// no page commands until the screen's setCustomJS gives it the bridge's hosts.
void prepareWebView(ui::WebView& webView);

// The JSON text of the stored login answer ("login_result_dict"); nullopt when none is stored.
std::optional<std::string> storedLoginAnswerText();
// The device message {"devicetype", "system_version", "nettype"} as JSON text, encoded with the
// device-message key.
std::string deviceMessageText();

// A page command address "kvthelper:<name>…": its name and argument (the whole address with
// percent escapes read as UTF-8). nullopt for other addresses and for "kvthelper" without a
// second part.
struct PageCommand {
    std::string name;
    std::string argument;
};
std::optional<PageCommand> parsePageCommand(const std::string& url);

// The frame of a page's web view: below the 64-point bar, full width, down to the screen's
// bottom less `bottomBarHeight`.
ui::Rect webPageFrame(double bottomBarHeight = 0);

// Bridge arguments read as the page's script engine hands them to native text parameters: a
// string as it is, a missing value or null as "", any other value as its JSON text.
std::string bridgeTextArgument(const Json& arguments, size_t index);

// What a page screen answers for its web view: the should-start question, commit, finish and
// failure. A screen opens a screen or a page from a navigation only when a person made it
// (navigation.madeByPerson); any other navigation it lets load or cancels, and page commands
// ("kvthelper:", "helper://") are the page's scripts talking to it, answered whoever sent them.
// A person's navigation off the web never reaches the screen (answerLinkOffTheWeb).
class WebPageDelegate {
public:
    virtual ~WebPageDelegate() = default;
    virtual bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation);
    virtual void webViewDidCommitLoad(ui::WebView& webView, const ui::WebCommit& commit);
    virtual void webViewDidFinishLoad(ui::WebView& webView);
    virtual void webViewDidFailLoad(ui::WebView& webView, const ui::WebError& error);
};
// Runs `open`, which pushes or presents what a page's navigation leads to, only when a person made
// that navigation: what a page does by itself opens nothing. Every screen opens a screen or page
// from a navigation through here. True when it ran.
bool openForPerson(const ui::WebNavigation& navigation, const std::function<void()>& open);

// A person's navigation (a tapped link, a submitted form, a location a click set) to an address
// that is neither a web page nor a page command, answered alike on every page before its screen's
// own rule: a "tel:" address asks to dial its number (askToDial), a "mailto:" one goes to the mail
// program (openMailLink), any other says "无法打开该链接". True when it was such a navigation,
// which then never loads.
bool answerLinkOffTheWeb(const ui::WebNavigation& navigation);

// What a page screen shows when its web view refused the address it was given to load: "网页地址为空"
// for none (a screen opened without one), "无法打开该链接" for one off the web; nullopt for other
// failures.
std::optional<std::string> refusedAddressText(const ui::WebError& error);
// Shows refusedAddressText over a page screen's `view` when `error` is such a refusal: the page
// stays empty, so the word stays with it (the screen's bar free), until the screen clears its HUDs
// for a load of its own.
void showRefusedAddress(const ui::ViewPtr& view, const ui::WebError& error);

// Makes `delegate` the web view's delegate, its question asked after answerLinkOffTheWeb; it is not retained, and a gone delegate lets every
// load go on and hears nothing.
void setWebViewDelegate(const std::shared_ptr<ui::WebView>& webView, std::weak_ptr<WebPageDelegate> delegate);

// The JSON of a "helper://" hand-over: the text after the first "://" read as standard Base64
// of 7-bit ASCII JSON. Null when any step fails.
Json decodeHelperHandOver(const std::string& url);
