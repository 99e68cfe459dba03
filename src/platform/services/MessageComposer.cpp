/*
 * Builds the message screen in code and records what it sends in a list shared by all composers.
 * Cancel and send both end in finish, which reports to the delegate at most once; send first takes
 * the editor's text and stores the message. The body must be set before the view loads to show up
 * in the editor.
 */
#include "platform/services/MessageComposer.h"

#include "platform/core/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

namespace services {

namespace {
// Guards sentStore(); each use of the list holds it.
std::mutex sentMutex;
// Created at first use, so it exists whenever a caller needs it, whatever the order of static
// initialization.
std::vector<SentMessage>& sentStore() {
    static std::vector<SentMessage> messages;
    return messages;
}
}  // namespace

MessageComposeViewController::MessageComposeViewController() = default;

bool MessageComposeViewController::canSendText() { return core::Settings::shared().boolean("services.sms.canSendText"); }

void MessageComposeViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    const double width = root->bounds().width;

    auto cancelButton = std::make_shared<ui::Button>(ui::Rect{10, 20, 60, 44}, ui::ButtonType::System);
    cancelButton->setTitle("取消");
    cancelButton->setTitleColor(ui::Color::rgb(0x007aff));
    // The buttons belong to the controller's own view, so a strong pointer in their handlers would
    // form a cycle and keep the controller alive. If the controller is gone, a press does nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    cancelButton->addTarget([weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<MessageComposeViewController>(weak.lock())) self->cancel();
    }, ui::TouchUpInside);
    root->addSubview(cancelButton);

    auto title = std::make_shared<ui::Label>(ui::Rect{80, 20, width - 160, 44});
    title->setText("新信息");
    title->setFont(ui::Font::boldSystem(17));
    title->setTextAlignment(ui::TextAlignment::Center);
    root->addSubview(title);

    auto sendButton = std::make_shared<ui::Button>(ui::Rect{width - 70, 20, 60, 44}, ui::ButtonType::System);
    sendButton->setTitle("发送");
    sendButton->setTitleColor(ui::Color::rgb(0x007aff));
    sendButton->addTarget([weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<MessageComposeViewController>(weak.lock())) self->send();
    }, ui::TouchUpInside);
    root->addSubview(sendButton);

    editor_ = std::make_shared<ui::TextView>(ui::Rect{10, 74, width - 20, 200});
    editor_->setFont(ui::Font::system(16));
    editor_->setText(body);
    root->addSubview(editor_);
}

void MessageComposeViewController::send() {
    // Checked here as well as in finish, since otherwise a second press would store the message
    // again before finish turned it away.
    if (finished_) return;
    // There is no editor until the view has loaded; sending before that uses the body as the
    // caller set it.
    if (editor_) body = editor_->text();
    {
        // The inner block releases the lock before the delegate runs. A delegate that calls
        // sentMessages() would otherwise lock the same non-recursive mutex twice on one thread.
        std::lock_guard lock(sentMutex);
        sentStore().push_back({body, attachments});
    }
    finish(MessageComposeResult::Sent);
}

void MessageComposeViewController::cancel() { finish(MessageComposeResult::Cancelled); }

void MessageComposeViewController::finish(MessageComposeResult result) {
    if (finished_) return;
    // Set before the delegate is told, so a delegate that calls send or cancel from its callback
    // gets no second report.
    finished_ = true;
    if (auto delegate = messageComposeDelegate.lock()) delegate->messageComposeViewControllerDidFinishWithResult(*this, result);
}

std::vector<std::string> MessageComposeViewController::sentBodies() {
    std::lock_guard lock(sentMutex);
    std::vector<std::string> bodies;
    for (const auto& message : sentStore()) bodies.push_back(message.body);
    return bodies;
}

std::vector<SentMessage> MessageComposeViewController::sentMessages() {
    std::lock_guard lock(sentMutex);
    return sentStore();
}

bool MessageComposeViewController::addAttachmentData(std::string data, std::string type, std::string fileName) {
    // The type may be empty; only the bytes and the file name are required.
    if (data.empty() || fileName.empty()) return false;
    attachments.push_back({std::move(data), std::move(type), std::move(fileName)});
    return true;
}

void MessageComposeViewController::clearSentBodies() {
    std::lock_guard lock(sentMutex);
    sentStore().clear();
}

}  // namespace services
