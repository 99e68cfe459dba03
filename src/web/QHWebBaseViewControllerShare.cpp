// The share panel of the web pages: the page's share data filled into the payload, the panel
// shown over the screen, the chosen target's sender, and the text-message composer.
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareButtonsView.h"
#include "foundation/QHShareContent.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "web/QHIndustryDataWebViewController.h"
#include "web/QHWebBaseViewController.h"

namespace {

// The delegate is passed as an empty weak pointer, so nothing in this code hears the button; use
// this only for notices that need no answer.
void showAlert(const std::string& title, const std::string& message) {
    auto alert = std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(),
                                                 std::string("确定"));
    alert->show();
}

// Sends `content` to target 0-4 through the current user's senders: whether the target's
// client took it. False for other targets.
bool sendToTarget(int index, const QHShareContent& content) {
    return currentUser()->shareLinkToTarget(index, content);
}

}  // namespace

// ---- QHWebBaseViewController

void QHWebBaseViewController::share(const std::string& text) {
    JsonData data(text);
    // The panel is built on the first call and kept for later ones. Its height is worked out from
    // the same platform list that make() gets for the buttons, so both must keep reading one
    // value.
    if (!shareButtonsView) {
        // The key is read in exactly this spelling; a payload without it yields an empty list.
        std::string platforms = data.strValue("platfrom", "");
        double width = ui::Screen::size().width - 20;
        shareButtonsView = QHShareButtonsView::make({0, 0, width, QHShareButtonsView::viewForHeightWithPlatfrom(platforms)},
                                                    platforms);
        shareButtonsView->delegate = std::dynamic_pointer_cast<QHShareButtonsViewDelegate>(shared_from_this());
    }
    if (!shareContent) shareContent = std::make_shared<QHShareContent>();
    // An unreadable payload stops here, before any field is written, so the share data of an
    // earlier call stays as it was and no panel opens.
    if (!data.valid()) {
        showAlert("提示", "分享数据获取失败");
        return;
    }
    shareContent->title = data.strValue("title", "");
    shareContent->descrip = data.strValue("content", "");
    std::string picture = data.strValue("imgUrl", "");
    std::string address = picture.rfind("http", 0) == 0 ? picture : webMainRestBase() + picture;
    shareContent->thumbImageUrl = address;
    shareContent->url = data.strValue("shortlink", "");
    // The fetch can outlast the screen. The callback therefore holds the screen weakly, but the
    // payload strongly, so storing the thumbnail is valid even when the screen is gone.
    std::weak_ptr<QHWebBaseViewController> weakSelf = std::static_pointer_cast<QHWebBaseViewController>(shared_from_this());
    auto content = shareContent;
    // The picture is fetched off the main loop; the panel opens once it is there (or is not).
    QHShareContent::fetchThumbnail(address, [weakSelf, content](ui::ImagePtr thumbnail) {
        content->thumbImage = thumbnail;
        auto self = weakSelf.lock();
        if (!self || !self->shareButtonsView) return;
        ui::Popup::present(*self, self->shareButtonsView, ui::PopupAnimation::Fade, false);
    });
}

// Target 5 is the text message and goes through the composer; other numbers go to sendToTarget,
// whose answer is not used here. The panel closes in each case, also when there is no payload.
void QHWebBaseViewController::selectShareButton(int index) {
    if (shareContent) {
        currentUser()->shareUrl = shareContent->url;
        if (index == 5) {
            currentUser()->shareLinkToSms(*shareContent);
            presentMessageComposer(shareContent->title + shareContent->descrip + shareContent->url);
        } else {
            sendToTarget(index, *shareContent);
        }
    }
    dismissShareButtonsView();
}

void QHWebBaseViewController::dismissShareButtonsView() {
    // Asking for a current popup first lets the select methods call this whether or not the panel
    // is up.
    if (ui::Popup::current(*this)) ui::Popup::dismiss(*this, ui::PopupAnimation::Fade);
}

// True means that the composer was presented, not that a message went out; the outcome arrives
// later in messageComposeViewControllerDidFinishWithResult. False comes after the alert on a
// device that cannot send text.
bool QHWebBaseViewController::presentMessageComposer(const std::string& body) {
    if (!services::MessageComposeViewController::canSendText()) {
        showAlert("", "设备不支持短信功能");
        return false;
    }
    auto composer = std::make_shared<services::MessageComposeViewController>();
    composer->body = body;
    composer->messageComposeDelegate =
        std::dynamic_pointer_cast<services::MessageComposeViewControllerDelegate>(shared_from_this());
    presentViewController(composer, true);
    return true;
}

void QHWebBaseViewController::messageComposeViewControllerDidFinishWithResult(
    services::MessageComposeViewController& controller, services::MessageComposeResult result) {
    // Only a sent message is announced as a completed share. Other results just close the
    // composer, which happens in each case.
    if (result == services::MessageComposeResult::Sent)
        core::NotificationCenter::defaultCenter().post(kWebViewShareCompleteNotification, currentUser()->shareDict);
    controller.dismissViewController(true);
}

// ---- QHIndustryDataWebViewController

void QHIndustryDataWebViewController::makeSharePanel() {
    // Each call makes a new panel and a new payload object. Replacing the payload also makes
    // takeHandOver drop a thumbnail still being fetched for the old one, because it compares the
    // pointers.
    double width = ui::Screen::size().width - 20;
    shareButtonsView = QHShareButtonsView::make({0, 0, width, QHShareButtonsView::viewForHeight()});
    shareButtonsView->delegate = std::dynamic_pointer_cast<QHShareButtonsViewDelegate>(shared_from_this());
    shareContent = std::make_shared<QHShareContent>();
}

void QHIndustryDataWebViewController::setShareTitle(const std::string& title) {
    // Before makeSharePanel has run there is no payload, and the title is dropped.
    if (shareContent) shareContent->title = title;
}

void QHIndustryDataWebViewController::takeHandOver(const std::string& url) {
    Json handOver = decodeHelperHandOver(url);
    // Anything but an object with an object under "params" leaves the dictionary null, so values
    // of an earlier hand-over never linger.
    dictionary = handOver.is_object() && handOver.contains("params") && handOver["params"].is_object()
                     ? handOver["params"]
                     : Json();
    // Counted before the early returns below, so even an unreadable hand-over outdates a fetch
    // that is still running.
    ++handOverSerial_;
    // The page may hand its data over after its load finished and the bar was built: the star
    // follows the latest hand-over.
    if (favBtn) favBtn->setSelected(intValue(dictionary, "isCollected") == 1);
    if (!shareContent) return;
    std::string picture = strValue(dictionary, "imgurl", "");
    // Cleared at once, so the previous picture cannot go out with the new link while the fetch
    // runs, or when the new data names no picture.
    shareContent->thumbImage = nullptr;
    shareContent->thumbImageUrl = picture;
    shareContent->url = strValue(dictionary, "shortLink", "");
    if (picture.empty()) return;
    std::weak_ptr<QHIndustryDataWebViewController> weakSelf =
        std::static_pointer_cast<QHIndustryDataWebViewController>(shared_from_this());
    // If hand-over 1 starts a fetch and hand-over 2 arrives first, the callback holds 1, finds 2
    // in the screen and leaves the payload alone.
    uint64_t serial = handOverSerial_;
    auto content = shareContent;
    QHShareContent::fetchThumbnail(picture, [weakSelf, serial, content](ui::ImagePtr thumbnail) {
        auto self = weakSelf.lock();
        // A newer hand-over or a new payload (after a login) replaced this one.
        if (!self || self->handOverSerial_ != serial || self->shareContent != content) return;
        content->thumbImage = thumbnail;
    });
}

void QHIndustryDataWebViewController::shareBtnClick(ui::Control*) {
    // Without a login the click ends at the login screen; nothing here reopens the panel
    // afterwards.
    if (!currentUser()->isLogin()) {
        goToLogin();
        return;
    }
    if (shareButtonsView) ui::Popup::present(*this, shareButtonsView, ui::PopupAnimation::Fade, false);
}

void QHIndustryDataWebViewController::selectShareButton(int index) { selectShareButtonWithIdea(index, nullptr); }

// The flag is ignored: this and selectShareButton both end in selectShareButtonWithIdea with a
// null idea.
void QHIndustryDataWebViewController::selectShareButtonWithCard(int index, bool) {
    selectShareButtonWithIdea(index, nullptr);
}

void QHIndustryDataWebViewController::selectShareButtonWithIdea(int index, const Json& idea) {
    // Stays false without a payload. For a text message it becomes true once the composer is
    // shown, for other targets when the sender says the client took the share.
    bool taken = false;
    if (shareContent) {
        if (index == 5) {
            currentUser()->shareLinkToSms(*shareContent);
            taken = presentMessageComposer(shareContent->title + shareContent->url);
        } else {
            taken = sendToTarget(index, *shareContent);
        }
    }
    dismissShareButtonsView();

    // Only a share a target took is reported: a missing client or no text messages on the
    // device shared nothing.
    if (!taken) return;
    auto user = currentUser();
    Json parameters = user->mustParameters();
    // Setting a key on a JSON value that is neither an object nor null throws, so any other kind
    // is replaced by an empty object first.
    if (!parameters.is_object()) parameters = Json::object();
    parameters["type"] = 0;
    parameters["userid"] = user->userid.value_or("");
    parameters["textid"] = longValue(dictionary, "id");
    std::string ideaText = idea.is_string() ? idea.get<std::string>() : std::string();
    // The first non-empty text wins: the idea, then the user's stored suggestion, then "". A null
    // idea, as both select methods above pass, therefore reports the suggestion.
    parameters["point"] = notEmpty(ideaText) ? ideaText : notEmpty(user->suggest) ? user->suggest : std::string();
    (void)HTTPManager::sharefeedback(parameters, [](bool) {}, [](bool, const api::Message&) {});
}
