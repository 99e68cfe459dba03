/*
 * Opens the two shell pages on the server's addresses and links them: the right button of the
 * record page pushes the shop by its class name. Both run the base class's viewDidLoad before
 * opening their web page.
 */
#include "rewards/QHShellPages.h"

#include "foundation/GlobalModel.h"
#include "foundation/QHHelper.h"
#include "platform/core/Bundle.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/webview/WebView.h"
#include "web/QHCommonWebViewController.h"
#include "web/WebPageSupport.h"

// Each value is escaped by itself, so a reserved character inside it cannot end its parameter: an
// id "a&b" goes out as "uid=a%26b".
std::string QHMyShellShopWebViewController::shopAddress(const std::string& userid, const std::string& password) {
    // The shop reads the credentials from its address.
    return webSiteRoot() + "conchshop?uid=" + net::percentEncode(userid) + "&password=" + net::percentEncode(password) +
           "&ver=" + net::percentEncode(core::Bundle::buildVersion());
}

void QHMyShellShopWebViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    auto user = currentUser() ? currentUser() : GlobalModel::sharedInstance();
    // A user without an id or password still gets an address, with that parameter left empty.
    web = openWebPage(shopAddress(user->userid.value_or(""), user->password.value_or("")));
}

bool QHMyShellShopWebViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    return QHCommonWebViewController::openTappedLink(navigation, navigationController());
}

void QHMyShellWebViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    setTitleString("我的贝壳");
    setNavigationBarRightButtonTitle("商城");
    web = openWebPage(webMainRestBase() + "rewardlog");
}

void QHMyShellWebViewController::navigationBarRightButtonPressed(ui::Control*) {
    QHHelper::pushScreenNamed("QHMyShellShopWebViewController", navigationController());
}
