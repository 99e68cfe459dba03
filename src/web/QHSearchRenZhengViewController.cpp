/*
 * Opens a fixed page under the site root, leaving load events to the base.
 */
#include "web/QHSearchRenZhengViewController.h"

#include "platform/webview/WebView.h"

void QHSearchRenZhengViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    setTitleString("资格证查询");
    web = openWebPage(webSiteRoot() + "renzheng", false);
}
