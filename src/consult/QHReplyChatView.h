#pragma once
// A one-line reply bar for conversation screens: a text area that holds "回复:" while nothing is
// typed, a blue "发送" and, in its second form, an add-more button. It follows the keyboard and
// hands the typed text to its delegate; the owner clears it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

class QHReplyChatViewDelegate {
public:
    virtual ~QHReplyChatViewDelegate() = default;
    virtual void addMore() {}
    // The typed text, as typed.
    virtual void sendText(const std::string& text) {}
    // The keyboard height the bar has just taken into account (0: the keyboard went down).
    virtual void replyChatViewFrameChange(double height) {}
};

class QHReplyChatView : public ui::View, public ui::TextViewDelegate {
    struct Passkey {};

public:
    static constexpr const char* kPlaceholder = "回复:";
    static constexpr double kMoveDuration = 0.35;
    static constexpr double kSendDelay = 1.0;

    // Type 1 has the add-more button and leaves its position to the delegate; type 0 moves
    // itself with the keyboard.
    static std::shared_ptr<QHReplyChatView> make(const ui::Rect& frame, int64_t type);
    QHReplyChatView(Passkey, const ui::Rect& frame, int64_t type);
    const char* className() const override { return "QHReplyChatView"; }

    int64_t type() const { return type_; }
    void setType(int64_t type) { type_ = type; }
    std::weak_ptr<QHReplyChatViewDelegate> delegate;

    const std::shared_ptr<ui::TextView>& replyTV() const { return replyTV_; }
    const std::shared_ptr<ui::Button>& sendButton() const { return sendButton_; }
    const std::shared_ptr<ui::Button>& addMoreButton() const { return addMoreButton_; }

    // Follows the keyboard's notices (did show, will change frame, did hide) until removed.
    void addKeyBordObserveNotification();
    void removeKeyBordObserveNotification();
    // Shows `text`, or the placeholder for nothing, an empty text or spaces only.
    void setContentText(const std::optional<std::string>& text);
    // Puts the placeholder back into an empty field, closes the keyboard and moves the bar to
    // the bottom of the screen.
    void reset();
    // Tells the delegate, and a type 0 bar rises above a keyboard of that height.
    void keyBoardFrameChangeToHeight(double height);

    // "发送": sends once, a second after the last of quick repeated taps.
    void sendBtnClick();
    void sendAction();

    // ui::TextViewDelegate
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;

private:
    void build();
    void moveTo(double y);
    void keyboardNotice(const core::Notification& note, bool hidden);

    int64_t type_;
    std::shared_ptr<ui::TextView> replyTV_;
    std::shared_ptr<ui::Button> sendButton_;
    std::shared_ptr<ui::Button> addMoreButton_;
    core::Observer didShow_;
    core::Observer willChange_;
    core::Observer didHide_;
    core::ScopedTimer pendingSend_;
    bool closeAfterChange_ = false;
};
