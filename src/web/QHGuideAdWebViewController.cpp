#include "web/QHGuideAdWebViewController.h"

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "platform/core/UserDefaults.h"
#include "platform/webview/WebView.h"

void QHGuideAdWebViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    web = makeWebView(webPageFrame());
    setWebViewDelegate(web, weakDelegate());
    setCustomJS(web);
    web->loadURL(core::UserDefaults::standard().stringForKey("welcomeURL").value_or(""));
    view()->addSubview(web);
    showWebLoadingHUD();
    currentWebUser()->shareModel = 3;
}

void QHGuideAdWebViewController::navigationBarLeftButtonPressed(ui::Control*) {
    if (auto delegate = sharedAppDelegateBase()) delegate->postInitAppIndexViewController();
}
