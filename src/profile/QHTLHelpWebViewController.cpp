/*
 * Opens the help page under the site root and watches its navigation: an address containing
 * "feedback" is held back and handed to the native feedback screen, while others load as usual.
 */
#include "profile/QHTLHelpWebViewController.h"

#include "foundation/QHHelper.h"
#include "platform/webview/WebView.h"
#include "web/WebPageSupport.h"

void QHTLHelpWebViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    web = openWebPage(webSiteRoot() + "about/app_new_content.html");
}

bool QHTLHelpWebViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    // The test is a plain substring search, so "feedback" anywhere in the address, even in a
    // query, stops the load.
    if (navigation.url.find("feedback") == std::string::npos) return true;
    openForPerson(navigation, [&] { QHHelper::pushFeedBackVCWithNavigation(navigationController()); });
    return false;
}
