#include "rewards/QHEventExplainViewController.h"

#include "platform/webview/WebView.h"
#include "web/WebPageSupport.h"

void QHEventExplainViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    setTitleString("活动说明");
    web = makeWebView(webPageFrame());
    setWebViewDelegate(web, weakDelegate());
    view()->addSubview(web);
    web->loadURL(webMainRestBase() + "activityInfo");
    showWebLoadingHUD();
}
