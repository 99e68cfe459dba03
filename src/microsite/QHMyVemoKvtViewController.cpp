/*
 * Shows the agent's microsite in a web view and shares its address. The share panel opens from the
 * navigation bar or from the page's own "share" command, and both end in showPanel. A chosen
 * target goes through selectShareButton to send, at once if the thumbnail request has answered,
 * otherwise when it does. While the screen lives it replaces the user's share kind, which the
 * destructor puts back.
 */
#include "microsite/QHMyVemoKvtViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareButtonsView.h"
#include "foundation/QHShareContent.h"
#include "microsite/MicrositeSupport.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "platform/webview/WebView.h"
#include "web/QHCommonWebViewController.h"

namespace {

constexpr const char* kShareEvent = "v6_grwz_click_fx";
constexpr const char* kCustomPages = "mcustomv2";
constexpr int32_t kPageShareKind = 3;

}  // namespace

QHMyVemoKvtViewController::QHMyVemoKvtViewController() = default;

QHMyVemoKvtViewController::~QHMyVemoKvtViewController() {
    // The destructor may run while the thumbnail is still loading, so the request is cancelled
    // here. If the view never loaded there is neither a task nor a saved share kind, and both
    // checks skip.
    if (thumbnailTask_) thumbnailTask_->cancel();
    // The page's share kind is the page's own; whoever comes next finds the kind it left.
    if (previousShareModel_) currentUser()->shareModel = *previousShareModel_;
}

void QHMyVemoKvtViewController::setScreenValue(const std::string& key, const Json& value) {
    // Text is stored as it is, other values are converted, and one that can't be converted leaves
    // uid empty.
    if (key == "uid") uid = value.is_string() ? value.get<std::string>() : json_convert::toText(value).value_or("");
}

void QHMyVemoKvtViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    setNavigationBarRightButtonTitle("分享");
    auto user = currentUser();
    const std::string address = micrositeAddress();

    web = makeWebView(webPageFrame());
    // Delegate, script and allowed hosts are all in place before loadURL, so they already apply to
    // the first page.
    setWebViewDelegate(web, weakDelegate());
    view()->addSubview(web);
    setCustomJS(web);
    web->setAllowedHosts(micrositeBridgeHosts());
    web->loadURL(address);
    showWebLoadingHUD();

    // Saved before it is overwritten: if the kind was 1, the page runs with 3 and the destructor
    // restores 1.
    previousShareModel_ = user->shareModel;
    user->shareModel = kPageShareKind;

    shareButtonsView = QHShareButtonsView::make({0, 0, ui::Screen::size().width - 20, QHShareButtonsView::viewForHeight()});
    shareButtonsView->delegate = std::dynamic_pointer_cast<QHShareButtonsViewDelegate>(shared_from_this());

    shareContent = std::make_shared<QHShareContent>();
    // The underscore comes only with a company: company "A" and name "B" start the title with
    // "A_B", no company with just "B".
    const std::string company = notEmpty(user->company) ? user->company + "_" : std::string();
    shareContent->title = company + user->realname + "的移动微站，竭诚为您服务。";
    shareContent->thumbImageUrl = user->avatar;
    shareContent->url = address;

    // The thumbnail comes off the main loop; a target chosen before it arrives waits for it.
    std::weak_ptr<QHMyVemoKvtViewController> weakSelf =
        std::static_pointer_cast<QHMyVemoKvtViewController>(shared_from_this());
    // The callback holds the share content itself but the screen only weakly, so a pending request
    // doesn't keep the screen alive.
    auto content = shareContent;
    thumbnailTask_ = QHShareContent::fetchThumbnail(user->avatar, [weakSelf, content](ui::ImagePtr thumbnail) {
        content->thumbImage = thumbnail;
        auto self = weakSelf.lock();
        if (!self) return;
        // Set whatever image arrives, since the callback doesn't check it; a null thumbnail also
        // releases the waiting target.
        self->thumbnailReady_ = true;
        if (auto target = self->pendingTarget_) {
            // Cleared before sending, so the same choice can't go out twice.
            self->pendingTarget_.reset();
            self->send(*target);
        }
    });
}

void QHMyVemoKvtViewController::navigationBarRightButtonPressed(ui::Control*) { showPanel(); }

// Reached from the page's command, and the analytics event is counted here alone; the navigation
// bar button opens the panel without it.
void QHMyVemoKvtViewController::share(const std::string&) {
    services::Analytics::shared().event(kShareEvent, Json{{"view", className()}});
    showPanel();
}

void QHMyVemoKvtViewController::showPanel() {
    // The panel is built in viewDidLoad, so before that a call does nothing.
    if (shareButtonsView) ui::Popup::present(*this, shareButtonsView, ui::PopupAnimation::Fade, false);
}

std::map<std::string, QHWebBaseViewController::PageCommandHandler> QHMyVemoKvtViewController::pageCommands() {
    std::weak_ptr<QHMyVemoKvtViewController> weakSelf =
        std::static_pointer_cast<QHMyVemoKvtViewController>(shared_from_this());
    // The handler table may outlive a call, so it holds the screen weakly and a command for a
    // vanished screen is dropped.
    return {{"share", [weakSelf](const std::string& argument) {
                 if (auto self = weakSelf.lock()) self->share(argument);
             }}};
}

// Reports the microsite's address to the server when a target is chosen. Sharing doesn't wait for
// the answer: success is ignored and a failure at most shows a message.
void QHMyVemoKvtViewController::startShareInterface() {
    Json parameters = currentUser()->mustParameters();
    if (!parameters.is_object()) parameters = Json::object();
    parameters["url"] = micrositeAddress();
    std::weak_ptr<QHMyVemoKvtViewController> weakSelf =
        std::static_pointer_cast<QHMyVemoKvtViewController>(shared_from_this());
    (void)HTTPManager::shareinterface(
        parameters, [](bool) {},
        [weakSelf](bool shown, const api::Message& message) {
            auto self = weakSelf.lock();
            if (self && shown) self->showHttpRequestFailMessage(message);
        });
}

// The report goes out first, even if the share itself has to wait for the thumbnail. A second
// choice made during the wait replaces the first, as one target is remembered. The panel closes
// either way.
void QHMyVemoKvtViewController::selectShareButton(int index) {
    startShareInterface();
    if (thumbnailReady_) send(index);
    else pendingTarget_ = index;
    dismissShareButtonsView();
}

void QHMyVemoKvtViewController::send(int index) {
    if (!shareContent) return;
    auto user = currentUser();
    // Indexes 0 to 4 are passed on unchanged as the share target, 5 is the text message, and other
    // values do nothing.
    switch (index) {
        case 0: case 1: case 2: case 3: case 4: user->shareLinkToTarget(index, *shareContent); break;
        case 5:
            user->shareLinkToSms(*shareContent);
            // The message body is the title followed directly by the address, with no separator.
            presentMessageComposer(shareContent->title + shareContent->url);
            break;
        default: break;
    }
}

void QHMyVemoKvtViewController::messageComposeViewControllerDidFinishWithResult(
    services::MessageComposeViewController& controller, services::MessageComposeResult) {
    controller.dismissViewController(true);
}

// Custom pages are tested first, so an address containing that mark opens in its own screen even
// if it also starts with "kvthelper".
bool QHMyVemoKvtViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    const std::string& url = navigation.url;
    if (url.find(kCustomPages) != std::string::npos) {
        QHCommonWebViewController::openForPerson(navigation, navigationController());
        return false;
    }
    // The prefix must stand at the very start. A command that runs stops the load; one that
    // runPageCommand turns down is left to the web view.
    if (url.rfind("kvthelper", 0) == 0) return !runPageCommand(url);
    return true;
}

void QHMyVemoKvtViewController::webViewDidFinishLoad(ui::WebView& webView) {
    QHWebBaseViewController::webViewDidFinishLoad(webView);
    // Done after each finished load, not just the first, and after the base class has handled the
    // finish.
    addShareToShowShareView(webView);
}
