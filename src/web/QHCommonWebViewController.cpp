#include "web/QHCommonWebViewController.h"

#include <cctype>
#include <utility>

#include "foundation/Dialing.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/NavigationController.h"
#include "platform/webview/WebView.h"

namespace {

// The address's scheme in lower case ("tel", "mailto"); empty when it has none.
std::string schemeOf(const std::string& address) {
    const size_t colon = address.find(':');
    if (colon == std::string::npos) return "";
    std::string scheme = address.substr(0, colon);
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

}  // namespace

void QHCommonWebViewController::setScreenValue(const std::string& key, const Json& value) {
    const std::string text = json_convert::toText(value).value_or("");
    if (key == "url") url = text;
    else if (key == "htmlStr") htmlStr = text;
    else if (key == "titleStr") titleStr = text;
}

void QHCommonWebViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    if (notEmpty(titleStr)) setTitleString(titleStr);
    web = makeWebView(webPageFrame());
    setWebViewDelegate(web, weakDelegate());
    setCustomJS(web);
    if (notEmpty(url)) {
        web->loadURL(url);
    } else {
        // HTML text comes from outside (a push message's content): shown, never run.
        web->setPageScriptsEnabled(false);
        textLoadAwaited = true;
        web->loadHTML(htmlStr);
    }
    view()->addSubview(web);
    showWebLoadingHUD();
}

bool QHCommonWebViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    const auto type = navigation.type;
    const bool tapped = type == ui::WebNavigationType::LinkClicked || type == ui::WebNavigationType::FormSubmitted;
    if (!notEmpty(url) && !tapped) {
        // The text itself moves only when tapped: after its own load, what it asks by itself
        // (a refresh it carries) opens nothing.
        return std::exchange(textLoadAwaited, false);
    }
    return openTappedLink(navigation, navigationController());
}

bool QHCommonWebViewController::openTappedLink(const ui::WebNavigation& link,
                                               const std::shared_ptr<ui::NavigationController>& navigation) {
    return openTappedLink(link, [&] { openForPerson(link, navigation); });
}

bool QHCommonWebViewController::openTappedLink(const ui::WebNavigation& link, const std::function<void()>& open) {
    if (link.type != ui::WebNavigationType::LinkClicked) return true;
    // A dial link asks to dial, a mail link goes to the desktop's mail program; only web links
    // open a page. Another scheme (a page command, a local file in outside content) would show
    // an empty page, and opens nothing.
    const std::string scheme = schemeOf(link.url);
    if (scheme == "tel") ::openForPerson(link, [&] { askToDial(link.url); });
    else if (scheme == "mailto") ::openForPerson(link, [&] { openMailLink(link.url); });
    else if (ui::isWebAddress(link.url)) ::openForPerson(link, open);
    return false;
}

void QHCommonWebViewController::openForPerson(const ui::WebNavigation& link,
                                              const std::shared_ptr<ui::NavigationController>& navigation) {
    ::openForPerson(link, [&] {
        if (!navigation) return;
        auto page = std::make_shared<QHCommonWebViewController>();
        page->url = link.url;
        page->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(page, true);
    });
}

void QHCommonWebViewController::webViewDidFinishLoad(ui::WebView& webView) {
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    if (notEmpty(titleStr)) setTitleString(titleStr);
    else takeTitleFromPage(webView);
}
