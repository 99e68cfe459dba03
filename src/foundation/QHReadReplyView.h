#pragma once
// The comment and reply box pages lay over their content: cancel and send buttons, a text area
// that starts with the prompt "我来说两句" as its text, and a counter of the typed characters.
// It rises above the keyboard while the user types, checks the text on sending and hands it
// (or the cancellation) to its delegate.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// Hears how the box was left: true and the text on a send, false and "" on a cancel.
class QHReadReplyViewDelegate {
public:
    virtual ~QHReadReplyViewDelegate() = default;
    virtual void didFinishReadReplyAction(bool isSend, const std::string& content) = 0;
};

class QHReadReplyView : public ui::View, public ui::TextViewDelegate {
    struct Passkey {};

public:
    // The prompt the text area holds as its text while nothing is typed.
    static constexpr const char* kPlaceholder = "我来说两句";
    // No insertion at the caret may make the text longer than this, whatever the limit for
    // sending; a change over a selection may.
    static constexpr size_t kMaxEditLength = 255;
    // The keyboard height the box rises above.
    static constexpr double kKeyboardHeight = 252;
    static constexpr double kMoveDuration = 0.35;

    // A box of `frame` whose sent texts may have at most `maxTextCount` characters. It counts
    // its text from the start.
    static std::shared_ptr<QHReadReplyView> make(const ui::Rect& frame, int64_t maxTextCount);
    QHReadReplyView(Passkey, const ui::Rect& frame, int64_t maxTextCount);

    const char* className() const override { return "QHReadReplyView"; }

    int64_t maxCount() const { return maxCount_; }
    std::weak_ptr<QHReadReplyViewDelegate> delegate;
    const std::shared_ptr<ui::TextView>& editView() const { return editView_; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<ui::Button>& sendButton() const { return sendButton_; }

    // Counting the text again after pages reappear, and not while they are away.
    void addKeyBordObserveNotification();
    void removeKeyBordObserveNotification();
    bool isObservingText() const { return static_cast<bool>(textObserver_); }
    // Ends editing and moves the box back to the middle of the screen.
    void keybordDismiss();
    // Shows the length of the text area's text against the limit.
    void getTextViewText();

    void cancleBtnClick();
    void submitBtnClick();
    // Escape is the cancel button.
    bool keyPressed(const ui::KeyPress& press) override;

    // ui::TextViewDelegate
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;

private:
    void build();
    void setCount(size_t count);
    void moveTo(double y);
    static void showAlert(const std::string& message);

    int64_t maxCount_;
    std::shared_ptr<ui::Button> cancelButton_;
    std::shared_ptr<ui::Button> sendButton_;
    std::shared_ptr<ui::TextView> editView_;
    std::shared_ptr<ui::Label> countLabel_;
    core::Observer textObserver_;
    bool resignAfterChange_ = false;
};
