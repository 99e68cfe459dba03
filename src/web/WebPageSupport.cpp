/*
 * Gives the page screens their common ground: server addresses and bridge origins from the
 * settings, the user agent, the values pages read, and the parsing of page addresses.
 * setWebViewDelegate ties a web view's callbacks to a screen; a navigation passes
 * answerLinkOffTheWeb first and reaches the screen only if that did not answer it. The parsers
 * report bad input as nullopt or null rather than throwing it at the caller.
 * registerWebUserAgentSuffix has to run before prepareWebView for the suffix to be sent.
 */
#include "web/WebPageSupport.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "foundation/AppDelegateBase.h"
#include "foundation/Dialing.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/core/Crypto.h"
#include "platform/core/Device.h"
#include "platform/core/JsonText.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "platform/webview/BridgeScript.h"
#include "platform/webview/WebView.h"
#include "web/JoDes.h"

namespace {

constexpr double kBarHeight = 64;
constexpr const char* kLegacyTail = "rest.php?r=";

// The origins an address or allow-list entry stands for, each once; an entry without a scheme
// takes `schemes`.
void addHost(std::vector<std::string>& hosts, const std::string& address, const std::vector<std::string>& schemes) {
    for (const auto& origin : ui::allowedOriginsOf(address, schemes))
        if (std::find(hosts.begin(), hosts.end(), origin) == hosts.end()) hosts.push_back(origin);
}

}  // namespace

std::vector<std::string> webBridgeHosts() {
    auto& settings = core::Settings::shared();
    std::vector<std::string> hosts;
    // An entry that names no scheme is reached as the server is: over the bases' schemes only,
    // so a host the app speaks https to is not also trusted over plain http.
    std::vector<std::string> schemes;
    // The bases go first because they also collect the schemes that the extra entries need. With
    // only https bases, a bare "h2" in the setting is allowed under https alone. A base without a
    // usable origin adds no scheme.
    for (const char* key : {"api.mainBase", "api.legacyBase", "api.payBase"}) {
        const std::string base = settings.string(key);
        addHost(hosts, base, {});
        const std::string origin = ui::webOriginOf(base);
        const std::string scheme = origin.substr(0, origin.find(':'));
        if (!origin.empty() && std::find(schemes.begin(), schemes.end(), scheme) == schemes.end())
            schemes.push_back(scheme);
    }
    // A setting that is not a list adds nothing, and entries that are not strings are skipped.
    Json extra = settings.json("web.allowedHosts");
    if (extra.is_array())
        for (const auto& entry : extra)
            if (entry.is_string()) addHost(hosts, entry.get<std::string>(), schemes);
    return hosts;
}

std::string webMainRestBase() { return core::Settings::shared().string("api.mainBase"); }

std::string webSiteRoot() {
    std::string base = core::Settings::shared().string("api.legacyBase");
    const std::string tail = kLegacyTail;
    if (base.size() >= tail.size() && base.compare(base.size() - tail.size(), tail.size(), tail) == 0)
        base.erase(base.size() - tail.size());
    return base;
}

void registerWebUserAgentSuffix() {
    auto& defaults = core::UserDefaults::standard();
    // What "navigator.userAgent" reads in a new web view: the registered agent, else the engine's.
    std::string agent = defaults.stringForKey("UserAgent").value_or(ui::WebView::defaultUserAgent());
    const std::string suffix = kTallyoBrowserSuffix;
    // Makes repeated calls harmless: the first registers the agent with the suffix, the next finds
    // it at the end and returns, so it is not appended twice.
    if (agent.size() >= suffix.size() && agent.compare(agent.size() - suffix.size(), suffix.size(), suffix) == 0)
        return;
    defaults.registerDefaults(Json{{"UserAgent", agent + suffix}, {"User-Agent", agent + suffix}});
}

void prepareWebView(ui::WebView& webView) {
    // With no agent registered, the web view keeps its own.
    if (auto agent = core::UserDefaults::standard().stringForKey("UserAgent")) webView.setCustomUserAgent(*agent);
}

std::optional<std::string> storedLoginAnswerText() {
    Json answer = core::UserDefaults::standard().objectForKey("login_result_dict");
    if (answer.is_null()) return std::nullopt;
    return JsonData::jsonStringForObj(answer);
}

std::string deviceMessageText() {
    char version[32];
    // One decimal is always written, so a version number of 14 is sent as "14.0".
    std::snprintf(version, sizeof version, "%.1f", json_convert::leadingDouble(core::Device::systemVersion()));
    Json message = {
        {"devicetype", GlobalModel::deviceString()},
        {"system_version", version},
        {"nettype", GlobalModel::getNetWorkType()},
    };
    return JoDes::encode(core::dumpJson(message), core::Settings::shared().string("web.deviceMessageKey"));
}

// The name is the text between the first and second colon, or all the rest when there is no second
// one. In "kvthelper:share:abc" the colons stand at 9 and 15, so the name has 15 - 9 - 1 = 5
// letters, "share". An empty name, as in "kvthelper::abc", is no command.
std::optional<PageCommand> parsePageCommand(const std::string& url) {
    const std::string scheme = "kvthelper";
    if (url.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
    size_t colon = url.find(':');
    if (colon == std::string::npos) return std::nullopt;
    size_t end = url.find(':', colon + 1);
    std::string name = url.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
    if (name.empty()) return std::nullopt;
    // The argument is the address less "kvthelper" and the command; with the colon between
    // them that text never occurs, so the whole address is passed, unescaped.
    std::string argument = url;
    const std::string prefix = scheme + name + ":";
    if (argument.compare(0, prefix.size(), prefix) == 0) argument.erase(0, prefix.size());
    // GLib returns null for a malformed escape; then, or when the result is not UTF-8, the
    // argument keeps its escapes. The returned buffer belongs to this function and must be freed
    // even if it is not used.
    if (char* unescaped = g_uri_unescape_string(argument.c_str(), nullptr)) {
        if (g_utf8_validate(unescaped, -1, nullptr)) argument = unescaped;
        g_free(unescaped);
    }
    return PageCommand{name, argument};
}

ui::Rect webPageFrame(double bottomBarHeight) {
    ui::Size screen = ui::Screen::size();
    // On a 390 by 844 screen with a 50-point bottom bar, the page starts at y = 64 and is 844 - 64
    // - 50 = 730 high.
    return {0, kBarHeight, screen.width, screen.height - kBarHeight - bottomBarHeight};
}

std::string bridgeTextArgument(const Json& arguments, size_t index) {
    if (!arguments.is_array() || index >= arguments.size()) return {};
    const Json& value = arguments[index];
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    // The replace handler matters: by default dump() throws on text that is not valid UTF-8, and
    // this text comes from a page.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool WebPageDelegate::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation&) { return true; }

bool answerLinkOffTheWeb(const ui::WebNavigation& navigation) {
    // What a script does by itself is left to the screen's own rule.
    if (!navigation.madeByPerson) return false;
    const char* written = g_uri_peek_scheme(navigation.url.c_str());  // lower case, interned by GLib
    // GLib gives null for an address without a scheme. It then reads as "", matches none of the
    // names below and ends in the alert.
    const std::string scheme = written ? written : "";
    // Web pages and page commands are each screen's own.
    if (scheme == "http" || scheme == "https" || scheme == "kvthelper" || scheme == "helper") return false;
    if (scheme == "tel") askToDial(navigation.url);
    else if (scheme == "mailto") openMailLink(navigation.url);
    else HdMsgBox::sharedInstance()->showAlertTitle("提示", "无法打开该链接", {}, std::nullopt, "确定");
    return true;
}

std::optional<std::string> refusedAddressText(const ui::WebError& error) {
    // The web view's own refusal of an address, before the engine saw it.
    if (error.domain != "WebView" || error.code != ui::kWebViewNotAWebAddress) return std::nullopt;
    return std::string(error.url.empty() ? "网页地址为空" : "无法打开该链接");
}

void showRefusedAddress(const ui::ViewPtr& view, const ui::WebError& error) {
    if (auto text = refusedAddressText(error))
        HdMsgBox::sharedInstance()->showHUDTextOnly(*text, std::numeric_limits<double>::infinity(), view);
}

bool openForPerson(const ui::WebNavigation& navigation, const std::function<void()>& open) {
    if (!navigation.madeByPerson) return false;
    open();
    return true;
}
void WebPageDelegate::webViewDidCommitLoad(ui::WebView&, const ui::WebCommit&) {}
void WebPageDelegate::webViewDidFinishLoad(ui::WebView&) {}
void WebPageDelegate::webViewDidFailLoad(ui::WebView&, const ui::WebError&) {}

void setWebViewDelegate(const std::shared_ptr<ui::WebView>& webView, std::weak_ptr<WebPageDelegate> delegate) {
    // The callbacks are stored in the web view itself; capturing it strongly would make it own
    // itself and never be freed.
    std::weak_ptr<ui::WebView> weakView = webView;
    webView->shouldStartLoad = [delegate, weakView](const ui::WebNavigation& navigation) {
        auto target = delegate.lock();
        auto view = weakView.lock();
        if (!target || !view) return true;
        // The order counts: when a person's "tel:" link has been answered, the load is cancelled
        // and the delegate is not asked. Otherwise the delegate's answer decides.
        return !answerLinkOffTheWeb(navigation) && target->webViewShouldStartLoad(*view, navigation);
    };
    webView->didCommitLoad = [delegate, weakView](const ui::WebCommit& commit) {
        auto target = delegate.lock();
        auto view = weakView.lock();
        if (target && view) target->webViewDidCommitLoad(*view, commit);
    };
    webView->didFinishLoad = [delegate, weakView] {
        auto target = delegate.lock();
        auto view = weakView.lock();
        if (target && view) target->webViewDidFinishLoad(*view);
    };
    webView->didFailLoad = [delegate, weakView](const ui::WebError& error) {
        auto target = delegate.lock();
        auto view = weakView.lock();
        if (target && view) target->webViewDidFailLoad(*view, error);
    };
}

Json decodeHelperHandOver(const std::string& url) {
    size_t separator = url.find("://");
    if (separator == std::string::npos) return nullptr;
    auto bytes = core::base64Decode(std::string_view(url).substr(separator + 3));
    if (!bytes.ok()) return nullptr;
    for (char c : bytes.value())
        if (static_cast<unsigned char>(c) >= 0x80) return nullptr;
    JsonData parsed(bytes.value());
    if (!parsed.valid() || !parsed.node()) return nullptr;
    // Returned as a copy, since the parsed document ends with this function.
    return *parsed.node();
}
