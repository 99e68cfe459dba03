// The conversation page's replying: the level gate of client threads, the reply box and sending.
#include <nlohmann/json.hpp>

#include "consult/ConsultReplyParts.h"
#include "consult/QHChatViewController.h"
#include "foundation/HdMsgBox.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "web/WebPageSupport.h"

namespace {
// Marks the upgrade alert, so that the click callback acts on this alert and no other.
constexpr int64_t kUpgradeAlertTag = 200;
}

std::shared_ptr<QHReadReplyView> QHChatViewController::replyView() {
    if (!replyView_) {
        replyView_ = QHReadReplyView::make({0, 0, ui::Screen::size().width, 160}, kReplyMaxCount);
        replyView_->delegate = std::static_pointer_cast<QHReadReplyViewDelegate>(
            std::static_pointer_cast<QHChatViewController>(shared_from_this()));
        // The notice rule may have run before the box existed, so its last result is applied now.
        replyView_->setHidden(replyHidden_);
        // viewWillAppear() has already passed when the page is on screen, so the box is registered
        // here; otherwise the next appearance does it.
        if (isViewLoaded() && view()->window()) replyView_->addKeyBordObserveNotification();
    }
    replyView_->editView()->becomeFirstResponder();
    return replyView_;
}

void QHChatViewController::barButtonItemClick(const ui::Button& sender) {
    // Taps from bar buttons with another tag are ignored.
    if (sender.tag() != 1) return;
    // Only threads of type 1 have this gate; a level of 1 or more goes straight to the reply box.
    if (type == 1 && currentUser()->agent_level < 1) {
        consult::showUpgradeAlert(std::static_pointer_cast<ui::AlertViewDelegate>(weakSelf().lock()), kUpgradeAlertTag);
        return;
    }
    auto box = replyView();
    ui::Popup::present(*this, box, ui::PopupAnimation::Fade, false);
    box->editView()->becomeFirstResponder();
}

void QHChatViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
    // The cancel button leaves the page as it is; any other button of this alert opens the upgrade
    // screen.
    if (alert.tag() == kUpgradeAlertTag && index != alert.cancelButtonIndex())
        consult::pushScreen(*this, "QHAuthenUpgrateViewController");
}

void QHChatViewController::didFinishReadReplyAction(bool isSend, const std::string& content) {
    auto weak = weakSelf();
    // Sending waits until the popup is dismissed. The text is copied into the closure, so it does
    // not depend on the box, and a page that is gone by then sends nothing.
    ui::Popup::dismiss(*this, ui::PopupAnimation::Fade, [weak, isSend, content] {
        if (!isSend) return;
        if (auto chat = weak.lock()) chat->sendText(content);
    });
}

void QHChatViewController::sendText(const std::string& text) {
    HdMsgBox::sharedInstance()->showHUDLoadingWithText("正在发送", view());
    Json parameters = threadParameters();
    parameters["content"] = text;
    auto weak = weakSelf();
    // Shared by all three send routes. It keeps its own copy of the text to put back into the box.
    auto failed = [weak, text](bool, const api::Message& message) {
        auto chat = weak.lock();
        if (!chat) return;
        chat->showHttpRequestFailMessage(message);
        // The typed text waits in the box for another try.
        if (chat->replyView_) chat->replyView_->editView()->setText(text);
    };
    if (isClientThread()) {
        // No answer yet: the server makes one; the thread keeps asking with answer id 0.
        if (ria_id == 0) parameters.erase("aid");
        // Client threads carry the sender mark as "qa", peer chats as "ra".
        parameters["qa"] = senderMark();
        // The two routes below report success with different arguments, so both wrap this one
        // closure.
        auto sent = [weak] {
            auto chat = weak.lock();
            if (!chat) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(chat->view());
            // Offset 0 fetches the newest messages, which is how the sent one gets into the list;
            // nothing is added locally.
            chat->offset = 0;
            chat->isTopRefresh = false;
            chat->loadChatData();
        };
        // With two or more records held the text goes to rqa_addqa; with one or none it goes to
        // rqa_answer.
        if (placer().count() > 1)
            (void)HTTPManager::rqa_addqa(parameters, [sent](bool) { sent(); }, failed);
        else
            (void)HTTPManager::rqa_answer(parameters, [sent](bool, const api::Message&) { sent(); }, failed);
        return;
    }
    parameters["ra"] = senderMark();
    (void)HTTPManager::addchat(
        parameters,
        [weak](bool) {
            auto chat = weak.lock();
            if (!chat) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(chat->view());
            // Makes listArrived() scroll to the bottom after the reload, even if the last pull was
            // for older messages.
            chat->isTopRefresh = false;
            chat->loadChatData();
        },
        failed);
}
