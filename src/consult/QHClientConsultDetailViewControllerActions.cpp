// The consultation detail's actions: answering through the reply box, the upgrade offers, the
// favourite mark and the consultation's share.
#include <nlohmann/json.hpp>

#include "consult/ConsultReplyParts.h"
#include "consult/QHClientConsultDetailViewController.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/core/Settings.h"
#include "platform/render/Image.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "web/WebPageSupport.h"

namespace {

constexpr const char* kUpgradeScreen = "QHAuthenUpgrateViewController";
// Set on the upgrade alert and compared again in alertViewClickedButtonAtIndex, so an answer to
// another alert opens nothing.
constexpr int64_t kUpgradeAlertTag = 100;

// The legacy base without its trailing "rest.php?r=".
std::string legacySiteBase() {
    std::string base = core::Settings::shared().string("api.legacyBase");
    const std::string route = "rest.php?r=";
    // The size is tested first because the subtraction is unsigned and would wrap on a base
    // shorter than the 11 characters of the route. With "host/rest.php?r=" (16 characters) the
    // comparison starts at 5 and the erase leaves "host/"; a base with another ending is returned
    // unchanged.
    if (base.size() >= route.size() && base.compare(base.size() - route.size(), route.size(), route) == 0)
        base.erase(base.size() - route.size());
    return base;
}

}  // namespace

// Only the button tagged 1 answers. Below level 1 the reply box is never built here: the upgrade
// alert goes up instead, and its answer comes back through the alert delegate method below.
void QHClientConsultDetailViewController::barButtonItemClick(const ui::Button& sender) {
    if (sender.tag() != 1) return;
    if (currentUser()->agent_level < 1) {
        consult::showUpgradeAlert(std::static_pointer_cast<ui::AlertViewDelegate>(weakSelf().lock()), kUpgradeAlertTag);
        return;
    }
    auto box = replyView();
    ui::Popup::present(*this, box, ui::PopupAnimation::Fade, false);
    box->editView()->becomeFirstResponder();
}

void QHClientConsultDetailViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
    if (alert.tag() == kUpgradeAlertTag && index != alert.cancelButtonIndex()) consult::pushScreen(*this, kUpgradeScreen);
}

void QHClientConsultDetailViewController::statusBtnClick() {
    if (currentUser()->agent_level < 1) consult::pushScreen(*this, kUpgradeScreen);
}

void QHClientConsultDetailViewController::didFinishReadReplyAction(bool isSend, const std::string& content) {
    auto weak = weakSelf();
    // Sending waits for the popup's dismissal callback. The content is copied into it because the
    // reference may not live that long, and the weak handle means a page that has gone away sends
    // nothing.
    ui::Popup::dismiss(*this, ui::PopupAnimation::Fade, [weak, isSend, content] {
        if (!isSend) return;
        if (auto detail = weak.lock()) detail->sendText(content);
    });
}

// The outcome is left to two blocks: the success one is called without the answer's arguments, the
// failure one is given the text that was not delivered.
void QHClientConsultDetailViewController::sendText(const std::string& text) {
    Json parameters = baseParameters();
    parameters["content"] = text;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    (void)HTTPManager::rqa_answer(
        parameters, [sent = replySentBlock()](bool, const api::Message&) { sent(); }, replyFailedBlock(text));
}

// ---- Favourite

void QHClientConsultDetailViewController::navigationBarRightButtonPressed(ui::Control*) {
    consult::logEvent("v6_khzx_click_sc", className());
    auto weak = weakSelf();
    // The tap only schedules the request, which goes out after kFavouriteDelay. The weak capture
    // keeps the waiting timer from holding the page alive.
    favouriteTimer_ = core::Timer::scheduled(kFavouriteDelay, false, [weak](core::Timer&) {
        if (auto detail = weak.lock()) detail->sendAction();
    });
}

// The flag and the bar image change together here; setting isCollection alone would leave the old
// image showing.
void QHClientConsultDetailViewController::setFavourite(bool favourite) {
    isCollection = favourite;
    setNavigationBarRightButtonImage(favourite ? "dialogue_collection" : "dialogue_uncollection");
}

void QHClientConsultDetailViewController::sendAction() {
    Json parameters = baseParameters();
    // Before the first answer the record has no id: the page's own names the same question.
    const auto recordId = strValue(questionRecord, "q_id");
    parameters["qid"] = recordId ? *recordId : std::to_string(qid);
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    auto weak = weakSelf();
    (void)HTTPManager::rww_favq(
        parameters,
        [weak](bool) {
            auto detail = weak.lock();
            if (!detail) return;
            auto box = HdMsgBox::sharedInstance();
            box->hideAllHUDsInView(detail->view());
            // The new state is the opposite of the local flag, not a value read from the answer.
            // The message below reads the flag after the flip: false becomes true and shows
            // "收藏成功".
            detail->setFavourite(!detail->isCollection);
            box->showHUDTextOnly(detail->isCollection ? "收藏成功" : "取消收藏成功", 1.0, detail->view());
            if (auto owner = detail->delegate.lock()) owner->refreshTable();
        },
        [weak](bool, const api::Message& message) {
            if (auto detail = weak.lock()) detail->showHttpRequestFailMessage(message);
        });
}

// ---- Share

void QHClientConsultDetailViewController::refreshShareContent() {
    // These are copies, so they follow a changed questionRecord only when this runs again. Missing
    // fields become empty strings; question 52 shared by user 7 gives a link ending in
    // "qashare/52/7".
    shareContent_.title = strValue(questionRecord, "q_title").value_or("");
    shareContent_.descrip = strValue(questionRecord, "q_content").value_or("");
    shareContent_.url = legacySiteBase() + "qashare/" + strValue(questionRecord, "q_id").value_or("") + "/" +
                        currentUser()->userid.value_or("");
}

// The earlier shareModel is saved only when none is held. If it was 2, the first opening saves 2
// and sets 4; a second opening before dismissal must not save that 4, or 2 would be lost.
void QHClientConsultDetailViewController::showSharePanel() {
    auto user = currentUser();
    // The consultation kind holds for this share only; the kind before it comes back after.
    if (!shareModelBefore_) shareModelBefore_ = user->shareModel;
    user->shareModel = 4;
    // The thumbnail is made once and kept for later openings. If the icon is missing or cannot be
    // scaled it stays null, and the next opening tries again.
    if (!shareContent_.thumbImage) {
        if (auto icon = render::Image::named("icon-120")) {
            auto small = icon->scaledTo({100, 100});
            shareContent_.thumbImage = small ? render::Image::fromResourceData(small->encodeJPEG(0.1)) : nullptr;
        }
    }
    shareButtonsView_ = QHShareButtonsView::make(
        {0, 0, ui::Screen::size().width - 20, QHShareButtonsView::viewForHeight()});
    shareButtonsView_->delegate = std::static_pointer_cast<QHShareButtonsViewDelegate>(weakSelf().lock());
    ui::Popup::present(*this, shareButtonsView_, ui::PopupAnimation::Fade, false);
}

void QHClientConsultDetailViewController::selectShareButton(int index) {
    auto user = currentUser();
    user->shareUrl = shareContent_.url;
    // Indexes 0 to 4 are passed on unchanged as the share target and 5 is the text message;
    // another index shares nothing and just closes the panel.
    switch (index) {
        case 0: case 1: case 2: case 3: case 4: user->shareLinkToTarget(index, shareContent_); break;
        case 5: {
            user->shareLinkToSms(shareContent_);
            if (!services::MessageComposeViewController::canSendText()) {
                auto alert = std::make_shared<ui::AlertView>("", "设备不支持短信功能", std::weak_ptr<ui::AlertViewDelegate>{},
                                                             std::string("确定"));
                alert->show();
                // Leaves the switch only, so the panel is still dismissed below after the alert.
                break;
            }
            auto composer = std::make_shared<services::MessageComposeViewController>();
            composer->body = shareContent_.title + "," + shareContent_.descrip + "," + shareContent_.url;
            // The page is the composer's delegate because it has to close the composer itself once
            // the person is done.
            composer->messageComposeDelegate =
                std::static_pointer_cast<services::MessageComposeViewControllerDelegate>(weakSelf().lock());
            presentViewController(composer, true);
            break;
        }
        default: break;
    }
    // Comes after the share calls, so they are made while shareModel is still 4; dismissing puts
    // the earlier kind back.
    dismissShareButtonsView();
}

void QHClientConsultDetailViewController::dismissShareButtonsView() {
    // Clearing the saved kind makes a repeated call harmless: it finds nothing to restore and
    // cannot overwrite a shareModel set since.
    if (shareModelBefore_) {
        currentUser()->shareModel = *shareModelBefore_;
        shareModelBefore_.reset();
    }
    // Another popup on this page is left alone. The null test matters when no panel was made and
    // no popup is showing, since two null pointers compare equal.
    if (ui::Popup::current(*this) == shareButtonsView_ && shareButtonsView_)
        ui::Popup::dismiss(*this, ui::PopupAnimation::Fade);
}

void QHClientConsultDetailViewController::messageComposeViewControllerDidFinishWithResult(
    services::MessageComposeViewController& controller, services::MessageComposeResult) {
    // The result is ignored: sent, cancelled or failed, the composer closes.
    controller.dismissViewController(true);
}
