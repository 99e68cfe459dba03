/*
 * Shows the "activityInfo" page under the web base address, with its own title.
 */
#include "rewards/QHEventExplainViewController.h"

#include "platform/webview/WebView.h"
#include "web/WebPageSupport.h"

void QHEventExplainViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    setTitleString("活动说明");
    web = openWebPage(webMainRestBase() + "activityInfo", false);
}
