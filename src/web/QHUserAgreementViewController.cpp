/*
 * Opens a fixed page under the main REST address, leaving load events to the base.
 */
#include "web/QHUserAgreementViewController.h"

#include "platform/webview/WebView.h"

void QHUserAgreementViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    setTitleString("用户协议");
    web = openWebPage(webMainRestBase() + "user_service", false);
}
