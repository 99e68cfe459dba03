/*
 * Opens the card page under the main web base and connects it to native screens. The page asks for
 * a screen by navigating to a URL with the command prefix; webViewShouldStartLoad hands such a URL
 * to runPageCommand, and pageCommands supplies the handlers by name.
 */
#include "microsite/QHVemoCodeViewController.h"

#include "foundation/HdMsgBox.h"
#include "foundation/QHHelper.h"
#include "platform/webview/WebView.h"

void QHVemoCodeViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    setTitleString("微名片");
    web = openWebPage(webMainRestBase() + "wCard");
}

void QHVemoCodeViewController::PersonData(const std::string&) {
    QHHelper::pushChangePersonInfoVCWithnavigation(navigationController());
}

void QHVemoCodeViewController::buttonClick(const std::string&) {
    QHHelper::pushScreenNamed("QHMineSettingViewController", navigationController());
}

std::map<std::string, QHWebBaseViewController::PageCommandHandler> QHVemoCodeViewController::pageCommands() {
    // The handlers hold the screen weakly, so the returned map does not keep it alive.
    std::weak_ptr<QHVemoCodeViewController> weakSelf = std::static_pointer_cast<QHVemoCodeViewController>(shared_from_this());
    return {
        {"PersonData", [weakSelf](const std::string& argument) {
             if (auto self = weakSelf.lock()) self->PersonData(argument);
         }},
        {"buttonClick", [weakSelf](const std::string& argument) {
             if (auto self = weakSelf.lock()) self->buttonClick(argument);
         }},
    };
}

bool QHVemoCodeViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    // Calling rfind with position 0 tests the prefix only. When runPageCommand returns true the
    // load is stopped; other URLs load normally.
    if (navigation.url.rfind("kvthelper", 0) == 0) return !runPageCommand(navigation.url);
    return true;
}

void QHVemoCodeViewController::webViewDidFinishLoad(ui::WebView& webView) {
    QHWebBaseViewController::webViewDidFinishLoad(webView);
    addchangePersonInfoJsToWebView(webView);
}
