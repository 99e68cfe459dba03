#pragma once
// The text-message composer: a screen the app presents with a body and recipients; the user
// sends or cancels and its delegate hears which. On Linux no message leaves the machine: the
// composer keeps every body it "sent" so that tests and the desktop shell can see it, and
// whether text can be sent at all comes from the setting "services.sms.canSendText".
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {
class TextView;
class Button;
}  // namespace ui

namespace services {

enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

class MessageComposeViewController;

class MessageComposeViewControllerDelegate {
public:
    virtual ~MessageComposeViewControllerDelegate() = default;
    // The presenter dismisses the composer.
    virtual void messageComposeViewControllerDidFinishWithResult(MessageComposeViewController& controller,
                                                                 MessageComposeResult result) = 0;
};

// A file sent with a message: its bytes, type ("image/jpg") and file name.
struct MessageAttachment {
    std::string data;
    std::string type;
    std::string fileName;
};

// A message as it was sent: the body and its attachments.
struct SentMessage {
    std::string body;
    std::vector<MessageAttachment> attachments;
};

class MessageComposeViewController : public ui::ViewController {
public:
    MessageComposeViewController();
    const char* className() const override { return "MFMessageComposeViewController"; }

    static bool canSendText();

    std::string body;
    std::vector<std::string> recipients;
    std::weak_ptr<MessageComposeViewControllerDelegate> messageComposeDelegate;
    std::vector<MessageAttachment> attachments;

    // Attaches a file; false (nothing attached) when there are no bytes or no file name.
    bool addAttachmentData(std::string data, std::string type, std::string fileName);

    // What the composer's buttons do: "发送" sends the body as it stands in the editor,
    // "取消" cancels. Each tells the delegate once; a second press does nothing.
    void send();
    void cancel();

    // The bodies sent in this run, oldest first, and the same messages with their attachments.
    static std::vector<std::string> sentBodies();
    static std::vector<SentMessage> sentMessages();
    static void clearSentBodies();

    // ui::ViewController
    void viewDidLoad() override;

private:
    void finish(MessageComposeResult result);
    std::shared_ptr<ui::TextView> editor_;
    bool finished_ = false;
};

using MessageComposeViewControllerPtr = std::shared_ptr<MessageComposeViewController>;

}  // namespace services
