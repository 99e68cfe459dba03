/*
 * Shows one plan book in a full-screen web view and answers the calls its page makes through the
 * script bridge. The url has to arrive through setScreenValue before viewDidLoad, which loads it
 * once. A share call fills shareContent, waits for the picture if there is one, and opens the
 * panel; the button chosen there sends the same shareContent on. Bridge calls that navigate are
 * passed to the main thread first.
 */
#include "plans/QHNewPlanViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareContent.h"
#include "platform/core/Dispatch.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "platform/webview/WebView.h"

namespace {

void showAlert(const std::string& title, const std::string& message) {
    auto alert = std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(), std::string("确定"));
    alert->show();
}

}  // namespace

void QHNewPlanViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "url") url = json_convert::toText(value).value_or("");
}

void QHNewPlanViewController::viewDidLoad() {
    QHWebPlanBaseViewController::viewDidLoad();
    // Hidden rather than removed, because webViewDidFailLoad shows it again.
    navView->setHidden(true);
    const auto screen = ui::Screen::size();
    web = makeWebView({0, 20, screen.width, screen.height - 20});
    setWebViewDelegate(web, weakDelegate());
    // The bridge is set up before the load starts and once more in webViewDidFinishLoad.
    setCustomJS(web);
    web->loadURL(url);
    view()->addSubview(web);
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("网页加载中"), view());

    shareKind_.hold();
    shareButtonsView = QHShareButtonsView::make({0, 0, screen.width - 20, QHShareButtonsView::viewForHeight()});
    shareButtonsView->delegate = std::dynamic_pointer_cast<QHShareButtonsViewDelegate>(shared_from_this());
    shareContent = std::make_shared<QHShareContent>();
}

void QHNewPlanViewController::viewWillAppear(bool animated) {
    QHWebPlanBaseViewController::viewWillAppear(animated);
    // Taken again on every appearance, since viewWillDisappear gives it up, for example when the
    // feedback page is pushed over this one.
    shareKind_.hold();
}

void QHNewPlanViewController::viewWillDisappear(bool animated) {
    QHWebPlanBaseViewController::viewWillDisappear(animated);
    shareKind_.release();
}

void QHNewPlanViewController::webViewDidFinishLoad(ui::WebView& webView) {
    QHWebPlanBaseViewController::webViewDidFinishLoad(webView);
    setCustomJS(web);
}

void QHNewPlanViewController::webViewDidFailLoad(ui::WebView& webView, const ui::WebError& error) {
    QHWebPlanBaseViewController::webViewDidFailLoad(webView, error);
    // The page draws its own way out; when it cannot load, the bar's back button is the way.
    navView->setHidden(false);
    view()->bringSubviewToFront(navView);
}

// ---- The plan bridge

void QHNewPlanViewController::closePlanList() {
    // Held weakly, so a page that is gone by the time the main thread gets here is left alone.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    dispatch::main([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto navigation = self->navigationController()) navigation->popViewController(true);
    });
}

// The name is turned into text before the hop to the main thread, so the block owns its copy. A
// name other than "WebViewActivity", or a value with no text, does nothing.
void QHNewPlanViewController::showActivity(const Json& value) {
    const std::string name = json_convert::toText(value).value_or("");
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    dispatch::main([weak, name] {
        auto self = weak.lock();
        if (!self || name != "WebViewActivity") return;
        QHHelper::pushFeedBackVCWithNavigation(self->navigationController());
    });
}

// An open panel is closed first, because presentPanel will not open a second one. Text that does
// not parse ends in an alert and leaves shareContent untouched; a missing field becomes an empty
// string.
void QHNewPlanViewController::share(const std::string& text) {
    services::Analytics::shared().event("v6_jhs_click_fx", {{"view", "QHNewPlanViewController"}});
    dismissShareButtonsView();
    JsonData data(text);
    if (!data.valid()) {
        showAlert("提示", "分享数据获取失败");
        return;
    }
    shareContent->title = data.strValue("title", "");
    shareContent->descrip = data.strValue("content", "");
    shareContent->thumbImageUrl = data.strValue("imgUrl", "");
    shareContent->url = data.strValue("shortlink", "");
    // Cleared so that the picture of an earlier share cannot go out with this one.
    shareContent->thumbImage = nullptr;
    // Raised before the branch, so a share without a picture also outdates a pending fetch: if
    // share 1 is still fetching when share 2 arrives, the answer carrying 1 no longer matches and
    // is dropped.
    const uint64_t serial = ++shareSerial_;
    if (shareContent->thumbImageUrl.empty()) {
        presentPanel();
        return;
    }
    std::weak_ptr<QHNewPlanViewController> weak = std::static_pointer_cast<QHNewPlanViewController>(shared_from_this());
    // The picture is fetched off the main thread within the share limits; the panel opens once it
    // came or failed. A newer share replaces this one.
    QHShareContent::fetchPicture(shareContent->thumbImageUrl, [weak, serial](ui::ImagePtr picture) {
        auto self = weak.lock();
        if (!self || serial != self->shareSerial_) return;
        self->shareContent->thumbImage = picture;
        self->presentPanel();
    });
}

void QHNewPlanViewController::presentPanel() {
    if (!ui::Popup::current(*this)) ui::Popup::present(*this, shareButtonsView, ui::PopupAnimation::Fade, false);
}

// ---- Share panel

void QHNewPlanViewController::selectShareButton(int index) {
    auto user = currentUser();
    switch (index) {
        case 0: case 1: case 2: case 3: case 4: user->shareLinkToTarget(index, *shareContent); break;
        case 5:
            user->shareLinkToSms(*shareContent);
            if (services::MessageComposeViewController::canSendText()) {
                auto composer = std::make_shared<services::MessageComposeViewController>();
                // The three parts are joined with nothing between them, so "A", "B" and the link
                // read as "AB" followed directly by the link.
                composer->body = shareContent->title + shareContent->descrip + shareContent->url;
                composer->messageComposeDelegate =
                    std::dynamic_pointer_cast<services::MessageComposeViewControllerDelegate>(shared_from_this());
                presentViewController(composer, true);
            } else {
                showAlert("", "设备不支持短信功能");
            }
            break;
        default: break;
    }
    dismissShareButtonsView();
}

// Does nothing when no popup is up, which lets share and selectShareButton call it without
// checking.
void QHNewPlanViewController::dismissShareButtonsView() {
    if (ui::Popup::current(*this)) ui::Popup::dismiss(*this, ui::PopupAnimation::Fade);
}

// The result is not looked at: sent, cancelled or failed, the composer just closes.
void QHNewPlanViewController::messageComposeViewControllerDidFinishWithResult(services::MessageComposeViewController& controller,
                                                                              services::MessageComposeResult) {
    controller.dismissViewController(true);
}
