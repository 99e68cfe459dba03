#include "web/QHUserAgreementViewController.h"

#include "platform/webview/WebView.h"

void QHUserAgreementViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    setTitleString("用户协议");
    web = makeWebView(webPageFrame());
    setWebViewDelegate(web, weakDelegate());
    web->loadURL(webMainRestBase() + "user_service");
    view()->addSubview(web);
    showWebLoadingHUD();
}
