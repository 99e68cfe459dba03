#include "web/QHHomeAdWebViewController.h"

#include "foundation/GlobalModel.h"
#include "platform/webview/WebView.h"

void QHHomeAdWebViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    web = makeWebView(webPageFrame());
    setWebViewDelegate(web, weakDelegate());
    setCustomJS(web);
    web->loadURL(url);
    view()->addSubview(web);
    showWebLoadingHUD();
    currentWebUser()->shareModel = 3;
}
