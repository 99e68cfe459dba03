/*
 * Shows alerts and action sheets as views on a dimmed overlay and reports which button was chosen.
 * Showing one puts it in a static list, lays out its buttons and adds the overlay to a window if
 * there is one. Taps and keys both end in pressButton, which tells the delegate, then onClick,
 * then dismisses; dismissing takes the view out of the window and the list. The lists hold strong
 * references, so a shown alert or sheet lives on without its caller, while button callbacks hold
 * weak ones. The visible_ flag guards these paths, so a second press or dismissal does nothing.
 */
#include "platform/ui/Alert.h"

#include <algorithm>

#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Alerts on show, the latest last, made on first use. The strong references here are what keep a
// shown alert alive.
std::vector<AlertViewPtr>& alerts() {
    static std::vector<AlertViewPtr> list;
    return list;
}

std::vector<ActionSheetPtr>& sheets() {
    static std::vector<ActionSheetPtr> list;
    return list;
}

Rect screenRect(const std::shared_ptr<Window>& window) {
    return window ? window->bounds() : Screen::bounds();
}

ViewPtr dimmedOverlay(const Rect& bounds) {
    auto overlay = make<View>(bounds);
    overlay->setBackgroundColor(Color::black().withAlpha(0.4));
    // Lets the dimming follow the window when its size changes.
    overlay->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    return overlay;
}

const Color kSystemBlue = Color::rgb(0x007aff);
const Color kSeparator = Color::gray(0.8);

// The button a key answers with: Escape the one that only closes, Return the preferred one;
// -1 for none (an alert or sheet in front still takes the key).
int64_t keyedButton(const KeyPress& press, int64_t closingIndex, int64_t preferredIndex) {
    if (press.key == Key::Escape) return closingIndex;
    if (press.key == Key::Return) return preferredIndex;
    return -1;
}

// What the app's buttons that only close are called, wherever an alert places them.
constexpr const char* kCloseTitle = "取消";

}  // namespace

// --- Alert

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : delegate(std::move(delegate)), title_(std::move(title)), message_(std::move(message)) {
    // A cancel button always takes index 0 and the others follow: cancel "No" with "A" and "B"
    // gives 0, 1 and 2. Without one, the others start at 0.
    if (cancelButtonTitle) {
        buttons_.push_back(*cancelButtonTitle);
        cancelIndex_ = 0;
    }
    for (auto& t : otherButtonTitles) buttons_.push_back(t);
    setBackgroundColor(Color::gray(0.97, 1));
    setCornerRadius(12);
    setClipsToBounds(true);
}

// Buttons are only ever appended, so an index returned here stays good for the alert's life, also
// when the alert is laid out again.
int64_t AlertView::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    if (visible_) rebuild();
    return int64_t(buttons_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int64_t index) const {
    return index >= 0 && index < int64_t(buttons_.size()) ? buttons_[size_t(index)] : std::string();
}

// An alert with nothing but a cancel button gives -1: first would be 1, which is past the end.
int64_t AlertView::firstOtherButtonIndex() const {
    int64_t first = cancelIndex_ == 0 ? 1 : 0;
    return first < int64_t(buttons_.size()) ? first : -1;
}

void AlertView::setAlertViewStyle(AlertViewStyle style) {
    style_ = style;
    if (style == AlertViewStyle::Default) {
        // Going back to the default style drops the field with whatever was typed. Switching
        // between the other styles keeps the same field and its text.
        field_.reset();
    } else {
        if (!field_) {
            field_ = make<TextField>(Rect{0, 0, 240, 28});
            field_->setBorderStyle(TextBorderStyle::Line);
            field_->setFont(Font::system(13));
            field_->setBackgroundColor(Color::white());
        }
        field_->setSecureTextEntry(style == AlertViewStyle::SecureTextInput);
        // The style may be set repeatedly; without this check each call would add another target
        // for Return.
        if (!field_->hasTargets(EditingDidEndOnExit)) {
            // Return in the field answers as Return on the alert does.
            std::weak_ptr<View> weak = weak_from_this();
            // The alert owns the field and the field its target, so a strong reference here would
            // keep the alert alive for ever. The weak one is only usable if a shared pointer
            // already holds the alert when the style is set.
            field_->addTarget(
                [weak](Control&) {
                    if (auto self = std::static_pointer_cast<AlertView>(weak.lock()))
                        self->pressButton(self->preferredButtonIndex());
                },
                EditingDidEndOnExit);
        }
    }
    if (visible_) rebuild();
}

TextFieldPtr AlertView::textFieldAtIndex(int64_t index) const { return index == 0 ? field_ : nullptr; }

void AlertView::rebuild() {
    // Works on a copy, because removing a subview changes the list being walked.
    auto old = subviews();
    for (auto& sub : old) sub->removeFromSuperview();
    const double width = 270;
    // The running top edge of the next element; at the end it is the height of the whole alert.
    double y = 20;
    auto addLabel = [&](const std::string& text, const Font& font) {
        if (text.empty()) return;
        auto label = make<Label>(Rect{16, y, width - 32, 0});
        label->setText(text);
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        // The label is made with no height, then measured at its width of 238 (270 less 32) with
        // any number of lines. A title 20 high puts the message at 20 + 20 + 4 = 44.
        Size fit = label->sizeThatFits({width - 32, 0});
        label->setFrame({16, y, width - 32, fit.height});
        addSubview(label);
        y += fit.height + 4;
    };
    addLabel(title_, Font::boldSystem(17));
    addLabel(message_, Font::system(13));
    if (field_) {
        y += 8;
        field_->setFrame({15, y, width - 30, 28});
        addSubview(field_);
        y += 28;
    }
    y += 16;
    // The button Return presses is the one drawn bold; without one, the cancel button is, as on
    // the phone.
    const int64_t preferred = preferredButtonIndex();
    const int64_t bold = preferred >= 0 ? preferred : cancelIndex_;
    auto addButton = [&](int64_t index, const Rect& frame) {
        auto line = make<View>(Rect{frame.x, frame.y, frame.width, 0.5});
        line->setBackgroundColor(kSeparator);
        addSubview(line);
        auto button = make<Button>(frame);
        button->setTitle(buttons_[size_t(index)]);
        button->setTitleColor(kSystemBlue);
        button->titleLabel()->setFont(index == bold ? Font::boldSystem(17) : Font::system(17));
        // Carries the index in buttons_, which differs from the place on screen when the cancel
        // button is moved to the end.
        button->setTag(index);
        std::weak_ptr<View> weak = weak_from_this();
        button->addTarget(
            [weak, index](Control&) {
                if (auto self = std::static_pointer_cast<AlertView>(weak.lock())) self->pressButton(index);
            },
            TouchUpInside);
        addSubview(button);
    };
    // Two buttons share a row only when each title fits its half; else they stand in a column.
    auto fitsHalf = [&](const std::string& title) {
        auto label = make<Label>();
        label->setText(title);
        // Measured in bold, since either of the two may be the bold one. The limit is 270 / 2 - 16
        // = 119.
        label->setFont(Font::boldSystem(17));
        return label->sizeThatFits({0, 0}).width <= width / 2 - 16;
    };
    if (buttons_.size() == 2 && fitsHalf(buttons_[0]) && fitsHalf(buttons_[1])) {
        addButton(0, {0, y, width / 2, 44});
        addButton(1, {width / 2, y, width / 2, 44});
        auto divider = make<View>(Rect{width / 2, y, 0.5, 44});
        divider->setBackgroundColor(kSeparator);
        addSubview(divider);
        y += 44;
    } else {
        // The cancel button comes last in a column, as on the phone.
        for (size_t i = 0; i < buttons_.size(); ++i) {
            // Only the drawing order changes: three buttons with cancel at 0 are drawn as 1, 2, 0,
            // and each still reports its own index.
            if (int64_t(i) == cancelIndex_) continue;
            addButton(int64_t(i), {0, y, width, 44});
            y += 44;
        }
        if (cancelIndex_ >= 0) {
            addButton(cancelIndex_, {0, y, width, 44});
            y += 44;
        }
    }
    // show() sets overlay_ before it lays out, so a shown alert is centred in its overlay. On a
    // 320 by 568 screen an alert 168 high lands at x 25, y 200.
    Rect screen = overlay_ ? overlay_->bounds() : screenRect(Application::shared().keyWindow());
    setFrame({(screen.width - width) / 2, (screen.height - y) / 2, width, y});
}

void AlertView::show() {
    // A second call would otherwise put the alert in the list twice and lose the first overlay.
    if (visible_) return;
    visible_ = true;
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    alerts().push_back(self);
    auto window = Application::shared().keyWindow();
    overlay_ = dimmedOverlay(screenRect(window));
    rebuild();
    overlay_->addSubview(self);
    // Without a window the alert still counts as visible and can be answered by key or from code.
    if (window) window->addSubview(overlay_);
    // What is typed goes into the field at once, as the keyboard rises with the alert.
    if (field_) field_->becomeFirstResponder();
}

void AlertView::pressButton(int64_t index) {
    // Also where the -1 of preferredButtonIndex ends when Return in the field has no button to
    // press.
    if (!visible_ || index < 0 || index >= int64_t(buttons_.size())) return;
    // A handler may drop the caller's reference and the dismissal drops the list's; this one keeps
    // the alert alive until the function returns.
    auto keep = shared_from_this();
    if (auto d = delegate.lock()) d->alertViewClickedButtonAtIndex(*this, index);
    if (onClick) onClick(*this, index);
    // If a handler has already dismissed the alert, this call finds it not visible and returns at
    // once, so the delegate hears of one dismissal only.
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int64_t index, bool) {
    if (!visible_) return;
    auto keep = std::static_pointer_cast<AlertView>(shared_from_this());
    // The alert is still on screen and in the list for this call; for the one at the end it is
    // neither.
    if (auto d = delegate.lock()) d->alertViewWillDismissWithButtonIndex(*this, index);
    // Cleared before editing ends, so that a press or dismissal set off by the field losing focus
    // finds the alert closed.
    visible_ = false;
    endEditing(true);
    if (overlay_) overlay_->removeFromSuperview();
    removeFromSuperview();
    overlay_.reset();
    auto& list = alerts();
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    // By now visible_ is false and the list entry gone, so the delegate may show this alert again
    // from here. It is locked afresh because it may have gone since the first call.
    if (auto d = delegate.lock()) d->alertViewDidDismissWithButtonIndex(*this, index);
}

// With "Call" at the cancel index 0 and kCloseTitle at 1 the answer is 1. Several buttons with
// neither that title nor a cancel index give -1, and Escape then presses nothing.
int64_t AlertView::closingButtonIndex() const {
    // The cancel place may hold an action (a call to make): the button named for closing wins.
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] == kCloseTitle) return int64_t(i);
    if (cancelIndex_ >= 0) return cancelIndex_;
    // A notice's one button only acknowledges it.
    return buttons_.size() == 1 ? 0 : -1;
}

int64_t AlertView::preferredButtonIndex() const {
    const auto count = int64_t(buttons_.size());
    // A notice's one button only acknowledges it.
    if (count == 1) return 0;
    // Elsewhere Return acts only for a person who typed into the alert: its one answer besides
    // cancel sends what they typed. A question (delete, leave, log out) waits for a click.
    if (!field_) return -1;
    // With a field, cancel and one other button leave others at 1, so Return presses index 1.
    // Cancel and two others leave 2, and Return presses none.
    const int64_t others = count - (cancelIndex_ >= 0 ? 1 : 0);
    return others == 1 ? firstOtherButtonIndex() : -1;
}

// Returns true for every key while the alert is visible, even one that presses nothing, which
// tells the caller that the key is taken.
bool AlertView::keyPressed(const KeyPress& press) {
    if (!visible_) return false;
    // The press may let the last reference to this go: nothing of it is read after.
    if (const int64_t index = keyedButton(press, closingButtonIndex(), preferredButtonIndex()); index >= 0)
        pressButton(index);
    return true;
}

// Hands out a copy, so a caller can dismiss alerts while walking it.
std::vector<AlertViewPtr> AlertView::visibleAlerts() { return alerts(); }

// Closes everything silently: neither the delegate nor onClick hears of it.
void AlertView::removeAll() {
    // The list is emptied before any view is removed, so code that runs during the removal sees no
    // alerts left, and the local list keeps each one alive meanwhile.
    auto list = std::move(alerts());
    alerts().clear();
    for (auto& alert : list) {
        alert->visible_ = false;
        if (alert->overlay_) alert->overlay_->removeFromSuperview();
        alert->removeFromSuperview();
        alert->overlay_.reset();
        // Dropping the callbacks also frees what they captured, which could be the alert itself.
        alert->onClick = nullptr;
        alert->onBack = nullptr;
    }
}

// --- Action sheet

ActionSheet::ActionSheet(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : delegate(std::move(delegate)), title_(std::move(title)) {
    // The order fixes the indices: destructive first, then the others, cancel last. "Delete", "A",
    // "B" and a cancel button become 0, 1, 2 and 3, with firstOther_ at 1.
    if (destructiveButtonTitle) {
        destructiveIndex_ = 0;
        buttons_.push_back(*destructiveButtonTitle);
    }
    if (!otherButtonTitles.empty()) firstOther_ = int64_t(buttons_.size());
    for (auto& t : otherButtonTitles) buttons_.push_back(t);
    if (cancelButtonTitle) {
        cancelIndex_ = int64_t(buttons_.size());
        buttons_.push_back(*cancelButtonTitle);
    }
}

std::string ActionSheet::buttonTitleAtIndex(int64_t index) const {
    return index >= 0 && index < int64_t(buttons_.size()) ? buttons_[size_t(index)] : std::string();
}

// Puts the title and all buttons but cancel into one rounded group, and cancel into a block of its
// own below. The sheet is then placed against the bottom edge of the given screen.
void ActionSheet::build(const Rect& screen) {
    auto old = subviews();
    for (auto& sub : old) sub->removeFromSuperview();
    const double margin = 8, rowHeight = 57;
    double width = screen.width - 2 * margin;
    auto group = make<View>();
    group->setBackgroundColor(Color::gray(0.97, 1));
    group->setCornerRadius(4);
    group->setClipsToBounds(true);
    double y = 0;
    if (title_ && !title_->empty()) {
        auto label = make<Label>(Rect{16, 0, width - 32, 0});
        label->setText(*title_);
        label->setFont(Font::system(13));
        label->setTextColor(Color::gray(0.56));
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        Size fit = label->sizeThatFits({width - 32, 0});
        label->setFrame({16, 14, width - 32, fit.height});
        group->addSubview(label);
        // 14 above the text and 14 below it.
        y = fit.height + 28;
    }
    auto makeButton = [&](int64_t index, const Rect& frame) {
        auto button = make<Button>(frame);
        button->setTitle(buttons_[size_t(index)]);
        button->setTitleColor(index == destructiveIndex_ ? Color::rgb(0xff3b30) : Color::rgb(0x007aff));
        button->titleLabel()->setFont(index == cancelIndex_ ? Font::boldSystem(20) : Font::system(20));
        button->setTag(index);
        std::weak_ptr<View> weak = weak_from_this();
        button->addTarget(
            [weak, index](Control&) {
                if (auto self = std::static_pointer_cast<ActionSheet>(weak.lock())) self->pressButton(index);
            },
            TouchUpInside);
        return button;
    };
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (int64_t(i) == cancelIndex_) continue;
        // The first row gets a separator only when a title stands above it.
        if (y > 0) {
            auto line = make<View>(Rect{0, y, width, 0.5});
            line->setBackgroundColor(kSeparator);
            group->addSubview(line);
        }
        group->addSubview(makeButton(int64_t(i), {0, y, width, rowHeight}));
        y += rowHeight;
    }
    // The group can be sized only now, when y has passed every row.
    group->setFrame({margin, 0, width, y});
    addSubview(group);
    double total = y;
    if (cancelIndex_ >= 0) {
        auto cancel = makeButton(cancelIndex_, {margin, y + margin, width, rowHeight});
        cancel->setBackgroundColor(Color::white());
        cancel->setCornerRadius(4);
        addSubview(cancel);
        // Two rows without a title give y = 114, so cancel sits at 122 and the total is 114 + 8 +
        // 57 = 179, or 187 with the bottom margin. On a screen 568 high the sheet starts at 381.
        total = y + margin + rowHeight;
    }
    total += margin;
    setFrame({0, screen.height - total, screen.width, total});
}

void ActionSheet::showInView(const ViewPtr& view) {
    if (visible_) return;
    visible_ = true;
    auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
    sheets().push_back(self);
    std::shared_ptr<Window> window = view ? view->window() : nullptr;
    // Covers both no view and a view that is not in a window.
    if (!window) window = Application::shared().keyWindow();
    Rect screen = screenRect(window);
    overlay_ = dimmedOverlay(screen);
    // A tap beside the sheet is its cancel button; but not the second click of the double click
    // that showed it: within a double click's time of its showing, a press there lands nowhere,
    // as one on a screen in transition does.
    std::weak_ptr<View> weak = self;
    // The recognizer sits on the overlay, which also contains the sheet, so taps inside the
    // sheet's frame have to be sorted out here. The weak reference avoids a cycle through
    // overlay_. A sheet without a cancel button stays open.
    auto beside = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& g) {
        auto sheet = std::static_pointer_cast<ActionSheet>(weak.lock());
        if (!sheet || sheet->frame().contains(g.locationInView(sheet->superview().get()))) return;
        if (sheet->cancelButtonIndex() >= 0) sheet->pressButton(sheet->cancelButtonIndex());
    });
    // The showing time is fixed when the sheet appears. Shown at 10.0 with a double click time of
    // 0.4, a press at 10.3 is ignored and one at 10.5 counts; a touch without a press time is let
    // through.
    beside->shouldReceiveTouch = [shownAt = inputClock()](const Touch& touch) {
        return !touch.pressedAt || *touch.pressedAt >= shownAt + doubleClickTime();
    };
    overlay_->addGestureRecognizer(beside);
    build(screen);
    overlay_->addSubview(self);
    if (window) window->addSubview(overlay_);
}

void ActionSheet::pressButton(int64_t index) {
    if (!visible_ || index < 0 || index >= int64_t(buttons_.size())) return;
    // Keeps the sheet alive through the handlers and the dismissal, which drops the list's
    // reference.
    auto keep = shared_from_this();
    if (auto d = delegate.lock()) d->actionSheetClickedButtonAtIndex(*this, index);
    if (onClick) onClick(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

// Unlike an alert, a sheet tells its delegate only once, after it has left the window and the
// list. The delegate can therefore show it again from that call.
void ActionSheet::dismissWithClickedButtonIndex(int64_t index, bool) {
    if (!visible_) return;
    auto keep = std::static_pointer_cast<ActionSheet>(shared_from_this());
    visible_ = false;
    if (overlay_) overlay_->removeFromSuperview();
    removeFromSuperview();
    overlay_.reset();
    auto& list = sheets();
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    if (auto d = delegate.lock()) d->actionSheetDidDismissWithButtonIndex(*this, index);
}

// Escape presses the cancel button if there is one. Return has no preferred button here, so it is
// taken without pressing anything.
bool ActionSheet::keyPressed(const KeyPress& press) {
    if (!visible_) return false;
    // The press may let the last reference to this go: nothing of it is read after.
    if (const int64_t index = keyedButton(press, cancelIndex_, -1); index >= 0) pressButton(index);
    return true;
}

std::vector<ActionSheetPtr> ActionSheet::visibleSheets() { return sheets(); }

// Closes the sheets without telling their delegates. As with alerts, the shared list is emptied
// first and the local one keeps each sheet alive until it is taken down.
void ActionSheet::removeAll() {
    auto list = std::move(sheets());
    sheets().clear();
    for (auto& sheet : list) {
        sheet->visible_ = false;
        if (sheet->overlay_) sheet->overlay_->removeFromSuperview();
        sheet->removeFromSuperview();
        sheet->overlay_.reset();
        sheet->onClick = nullptr;
    }
}

}  // namespace ui
