#pragma once
// Alerts (title, message, buttons, an optional text field) and action sheets (a list of
// choices from the bottom). Both lay themselves over the key window until a button is pressed;
// nobody else needs to keep them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace ui {

class AlertView;
class ActionSheet;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView& alert, int64_t index) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView& alert, int64_t index) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView& alert, int64_t index) {}
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput };

class AlertView : public View {
public:
    // Buttons are numbered: the cancel button first (0) when there is one, then the others.
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
    const char* className() const override { return "UIAlertView"; }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; rebuild(); }
    const std::string& message() const { return message_; }
    void setMessage(const std::string& message) { message_ = message; rebuild(); }
    std::weak_ptr<AlertViewDelegate> delegate;
    // Also told of the pressed button, after the delegate (for callers without a delegate class).
    std::function<void(AlertView&, int64_t)> onClick;
    // Set on a page's dialog, which never holds the person: the window's back (Alt+Left, the
    // pointer's back button, a click on the back control under the dimming) calls it to end the
    // page's dialogs, and then goes back (Window::endDialogsForBack). Null on the app's own
    // alerts, which the back waits for.
    std::function<void()> onBack;

    int64_t addButtonWithTitle(const std::string& title);
    int64_t numberOfButtons() const { return int64_t(buttons_.size()); }
    std::string buttonTitleAtIndex(int64_t index) const;
    int64_t cancelButtonIndex() const { return cancelIndex_; }
    int64_t firstOtherButtonIndex() const;

    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle style);
    // The input field (index 0) of the text-input styles; null otherwise.
    TextFieldPtr textFieldAtIndex(int64_t index) const;

    // Lays the alert over the key window (over a dimmed screen); newer alerts go on top.
    void show();
    bool isVisible() const { return visible_; }
    // What a press on button `index` does: the delegate hears the click, then the alert goes.
    void pressButton(int64_t index);
    // Goes away without a click (the delegate hears only the dismissal).
    void dismissWithClickedButtonIndex(int64_t index, bool animated);
    // The button Return presses, drawn bold: a notice's only button, or the one answer besides
    // cancel of an alert the person types into; -1 on every other alert, where Return does
    // nothing (the person chose nothing).
    int64_t preferredButtonIndex() const;
    // The button Escape presses, one that does nothing but close: the one titled "取消" where
    // the cancel place holds an action, else the cancel button, else a notice's only button;
    // -1 when there is none.
    int64_t closingButtonIndex() const;

    // Escape presses the closing button, Return the preferred one when there is one (Return in
    // the text field too, which has the keys from the showing on). An alert in front takes
    // every key (true), so nothing behind it moves.
    bool keyPressed(const KeyPress& press) override;

    // The alerts showing now, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
    // Takes every alert away without telling anyone (the windows they covered are closing).
    static void removeAll();

private:
    void rebuild();
    std::string title_;
    std::string message_;
    std::vector<std::string> buttons_;
    int64_t cancelIndex_ = -1;
    AlertViewStyle style_ = AlertViewStyle::Default;
    TextFieldPtr field_;
    ViewPtr overlay_;
    bool visible_ = false;
};

using AlertViewPtr = std::shared_ptr<AlertView>;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int64_t index) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& sheet, int64_t index) {}
};

class ActionSheet : public View {
public:
    // Buttons are numbered: the destructive one first, then the others, the cancel button last.
    ActionSheet(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> delegate,
                std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                std::vector<std::string> otherButtonTitles = {});
    const char* className() const override { return "UIActionSheet"; }

    const std::optional<std::string>& title() const { return title_; }
    std::weak_ptr<ActionSheetDelegate> delegate;
    std::function<void(ActionSheet&, int64_t)> onClick;

    int64_t numberOfButtons() const { return int64_t(buttons_.size()); }
    std::string buttonTitleAtIndex(int64_t index) const;
    int64_t cancelButtonIndex() const { return cancelIndex_; }
    int64_t destructiveButtonIndex() const { return destructiveIndex_; }
    int64_t firstOtherButtonIndex() const { return firstOther_; }

    // Shows the sheet from the bottom of `view`'s window (the key window without one).
    void showInView(const ViewPtr& view);
    bool isVisible() const { return visible_; }
    void pressButton(int64_t index);
    void dismissWithClickedButtonIndex(int64_t index, bool animated);
    // Escape presses the cancel button; Return presses nothing, as a sheet's choices are the
    // person's to make, one by one. The sheet takes every key.
    bool keyPressed(const KeyPress& press) override;

    static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();
    static void removeAll();

private:
    void build(const Rect& screen);
    std::optional<std::string> title_;
    std::vector<std::string> buttons_;
    int64_t cancelIndex_ = -1;
    int64_t destructiveIndex_ = -1;
    int64_t firstOther_ = -1;
    ViewPtr overlay_;
    bool visible_ = false;
};

using ActionSheetPtr = std::shared_ptr<ActionSheet>;

}  // namespace ui
