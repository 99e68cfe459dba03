#include "web/QHCommonWebViewController.h"

#include <utility>

#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/NavigationController.h"
#include "platform/webview/WebView.h"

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
    // Opened with neither an address nor a text, the web view refuses the empty address and the
    // person is told so.
    if (notEmpty(url) || !notEmpty(htmlStr)) {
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
    // Only web links open a page; a page command is no page. A tapped link off the web is
    // answered as on every page: the web view's question does so before the screen's rule, and
    // the rule asked on its own does the same.
    if (answerLinkOffTheWeb(link)) return false;
    if (ui::isWebAddress(link.url)) ::openForPerson(link, open);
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
