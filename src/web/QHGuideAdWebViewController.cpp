/*
 * Loads the address stored in the user defaults and, on the left button, hands control to the app
 * delegate.
 */
#include "web/QHGuideAdWebViewController.h"

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "platform/core/UserDefaults.h"
#include "platform/webview/WebView.h"

void QHGuideAdWebViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    web = openWebPage(core::UserDefaults::standard().stringForKey("welcomeURL").value_or(""));
    currentUser()->shareModel = 3;
}

void QHGuideAdWebViewController::navigationBarLeftButtonPressed(ui::Control*) {
    // Without a shared delegate the press does nothing.
    if (auto delegate = sharedAppDelegateBase()) delegate->postInitAppIndexViewController();
}
