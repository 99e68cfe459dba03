/*
 * Runs a one-line text field: its text and selection, its editing session, its touches and its
 * geometry. Typing and deleting go through type, which asks the delegate, and then through
 * changed, which scrolls to the caret, redraws and tells the listeners; the setters skip both and
 * announce nothing. text_ is the plain text that lengths and emptiness are read from, attributed_
 * its optional styled form, and selection_ counts UTF-16 units of it. Text that is too wide is
 * shifted by scrollX_, which starts at 0 when editing begins or ends. The text's room depends on
 * the side views' frames and on whether the field is being edited.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/NotificationCenter.h"
#include "platform/render/TextLayout.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {

namespace {
constexpr double kClearButtonSize = 19;

void post(const char* name, const View* view) {
    core::NotificationCenter::defaultCenter().post(name, notificationObject(view));
}
}  // namespace

TextField::TextField() = default;

TextField::TextField(const Rect& frame) : Control(frame) {}

void TextField::setText(const std::string& text) {
    forgetEdits();
    text_ = text;
    // Plain text replaces a styled one, or the old attributes would be laid over the new string.
    attributed_.reset();
    // The caret goes to the end, counted after the new text is in place.
    selection_ = {editedLength(), 0};
    keepCaretVisible();
    setNeedsDisplay();
}

void TextField::setAttributedText(std::optional<AttributedString> text) {
    forgetEdits();
    attributed_ = std::move(text);
    // The plain copy is kept in step with the styled text; passing none empties the field.
    text_ = attributed_ ? attributed_->string() : std::string();
    selection_ = {editedLength(), 0};
    keepCaretVisible();
    setNeedsDisplay();
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> placeholder) {
    attributedPlaceholder_ = std::move(placeholder);
    placeholder_ = attributedPlaceholder_ ? attributedPlaceholder_->string() : std::string();
    setNeedsDisplay();
}

Color TextField::placeholderColor() const {
    // The colour at the placeholder's first unit stands for all of it; without one it is grey.
    if (attributedPlaceholder_) {
        if (auto c = attributedPlaceholder_->attributesAt(0).foregroundColor) return *c;
    }
    return Color::gray(0.7);
}

void TextField::setLeftView(const ViewPtr& view) {
    // The old view goes first, so passing null just removes it and passing the same view adds it
    // again.
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = view;
    if (view) addSubview(view);
    setNeedsLayout();
}

void TextField::setRightView(const ViewPtr& view) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = view;
    if (view) addSubview(view);
    setNeedsLayout();
}

void TextField::setSelectedRange(TextRange range) {
    size_t len = editedLength();
    // The location is cut first, so the subtraction below cannot wrap. In a text of 10 units,
    // location 8 with length 5 becomes length 2, and location 12 becomes 10 with length 0.
    range.location = std::min(range.location, len);
    range.length = std::min(range.length, len - range.location);
    selection_ = range;
}

bool TextField::showsSideView(TextFieldViewMode mode) const {
    switch (mode) {
        case TextFieldViewMode::Always: return true;
        case TextFieldViewMode::WhileEditing: return editing_;
        case TextFieldViewMode::UnlessEditing: return !editing_;
        default: return false;
    }
}

bool TextField::isClearButtonShown() const { return !text_.empty() && showsSideView(clearButtonMode); }

// --- Editing

bool TextField::becomeFirstResponder() {
    // Without a delegate the answer is yes.
    return becomeFirstResponderAsking<Control>(*this, [this] {
        auto d = delegate.lock();
        return !d || d->textFieldShouldBeginEditing(*this);
    });
}

bool TextField::resignFirstResponder() {
    return resignFirstResponderAsking<Control>(*this, [this] {
        auto d = delegate.lock();
        return !d || d->textFieldShouldEndEditing(*this);
    });
}

void TextField::didBecomeFirstResponder() {
    // The delegate, the targets and the observers called below may let go of the field; this holds
    // it until they are done.
    auto keep = shared_from_this();
    // Set before the delegate is called and the layout is asked for, since the side views and the
    // clear button depend on it.
    editing_ = true;
    editingSessionChanged();
    if (clearsOnBeginEditing) text_.clear();
    selection_ = {editedLength(), 0};
    scrollX_ = 0;
    keepCaretVisible();
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate.lock()) d->textFieldDidBeginEditing(*this);
    sendActions(EditingDidBegin);
    post(kTextFieldTextDidBeginEditingNotification, this);
}

void TextField::didResignFirstResponder() {
    auto keep = shared_from_this();
    editing_ = false;
    editingSessionChanged();
    selecting_ = false;
    // At rest the text shows from its start again.
    scrollX_ = 0;
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate.lock()) d->textFieldDidEndEditing(*this);
    sendActions(EditingDidEnd);
    post(kTextFieldTextDidEndEditingNotification, this);
}

void TextField::changed() {
    // The caret is brought into view before the action and the notification, so listeners find the
    // field up to date.
    keepCaretVisible();
    setNeedsDisplay();
    sendActions(EditingChanged);
    post(kTextFieldTextDidChangeNotification, this);
}

bool TextField::type(TextRange range, const std::string& replacement) {
    auto keep = shared_from_this();
    auto ask = [this](TextRange r, const std::string& text) {
        auto d = delegate.lock();
        return !d || d->shouldChangeCharacters(*this, r, text);
    };
    // A maxLength of 0 means no limit of its own, and the general one for a single line applies.
    const size_t limit = maxLength > 0 ? maxLength : kMaxOneLineUnits;
    // A refused edit ends here, so nothing is announced for it.
    if (!typeText({text_, attributed_, selection_, keyboardType, false, this, limit}, range, replacement, ask,
                  [this](TextRange r) { setSelectedRange(r); }))
        return false;
    changed();
    return true;
}

bool TextField::insertText(const std::string& text) {
    if (!editing_ || !isEnabled()) return false;
    return type(selection_, text);
}

bool TextField::deleteBackward() {
    if (!editing_ || !isEnabled()) return false;
    // Gives no range when there is nothing to delete, and then the delegate is not asked.
    auto range = backspaceRange(text_, selection_, editedUnits());
    return range && type(*range, "");
}

bool TextField::pressReturn() {
    if (!editing_) return false;
    auto keep = shared_from_this();
    if (auto d = delegate.lock(); d && !d->textFieldShouldReturn(*this)) return false;
    // Read before the action is sent, since a target may change the list. Return ends editing only
    // if something listens for this event, and only if the target has not ended it already.
    bool endsOnExit = hasTargets(EditingDidEndOnExit);
    sendActions(EditingDidEndOnExit);
    if (endsOnExit && isFirstResponder()) resignFirstResponder();
    return true;
}

bool TextField::pressClear() {
    if (!isClearButtonShown()) return false;
    auto keep = shared_from_this();
    // Clearing asks this question alone, not shouldChangeCharacters.
    if (auto d = delegate.lock(); d && !d->textFieldShouldClear(*this)) return false;
    text_.clear();
    attributed_.reset();
    selection_ = {};
    changed();
    return true;
}

bool TextField::onClearButton(Point point) const {
    // The button is 19 points wide and 8 more count on each side, so it takes touches over 35 by
    // 35.
    return isClearButtonShown() && clearButtonRect().insetBy(-8, -8).contains(point);
}

void TextField::tapped(const Touch& touch) {
    if (onClearButton(touch.locationIn(this))) {
        // The button shown on a field at rest clears at the first tap, and the field takes the
        // typing, as a tap on its text would.
        auto keep = shared_from_this();
        pressClear();
        if (!editing_) becomeFirstResponder();
        return;
    }
    if (editing_) return;  // the press placed the caret already
    beginEditingAt(touch.locationIn(this));
}

bool TextField::beginEditingAt(Point point) {
    auto keep = shared_from_this();
    // Success alone is not enough: the delegate may have ended the editing again while it was told
    // of its start.
    if (!becomeFirstResponder() || !editing_) return false;
    // The caret goes where the text was clicked, read from the start of the text as it showed
    // before editing.
    scrollX_ = 0;
    editingPressed(point);
    return true;
}

// --- Desktop editing

bool TextField::keyPressed(const KeyPress& press) { return editingKeyPressed(press); }

void TextField::touchesBegan(const Touch& touch) {
    selecting_ = false;
    // A drag selects only if it began in a field already being edited and off the clear button.
    if (isEditingText() && !onClearButton(touch.locationIn(this))) {
        editingPressed(touch.locationIn(this));
        selecting_ = true;
    }
    Control::touchesBegan(touch);
}

void TextField::touchesMoved(const Touch& touch) {
    if (selecting_) editingDragged(touch.locationIn(this));
    Control::touchesMoved(touch);
}

void TextField::touchesEnded(const Touch& touch) {
    selecting_ = false;
    Control::touchesEnded(touch);
}

void TextField::touchesCancelled(const Touch& touch) {
    selecting_ = false;
    Control::touchesCancelled(touch);
}

bool TextField::gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const {
    // While editing, a drag in the field selects text, unless it goes mostly up or down in a form
    // that moves only that way: then it moves the form.
    if (editing_ && dynamic_cast<const PanGestureRecognizer*>(&recognizer) && !dragsOnlyVertically(recognizer))
        return false;
    return Control::gestureRecognizerShouldBegin(recognizer);
}

void TextField::didMoveToWindow() {
    Control::didMoveToWindow();
    // Also runs when the field leaves its window, and then there is nothing to attach to.
    if (window()) attachEditMenu();
}

void TextField::selectEdited(TextRange range) {
    // setSelectedRange does not redraw, so a selection made by the user asks for it here.
    setSelectedRange(range);
    setNeedsDisplay();
}

render::TextLayoutSource TextField::editingLayoutSource() const {
    render::TextLayoutSource source;
    source.text = displayText();
    // Secure entry shows small round dots; the CJK face's bullet is a full-width sign.
    source.font = secure_ ? Font::named("Arial", font_.size) : font_;
    // Secure entry leaves the attributes out, so the dots all share one font.
    if (attributed_ && !secure_) source.runs = render::runsOf(*attributed_);
    return source;
}

Point TextField::editingTextOrigin(const render::TextLayout& layout) const {
    const Rect rect = textRect();
    const Size size = layout.size();
    double x = rect.x;
    // Two points are kept for the caret. In a rect 202 wide, text 100 wide moves by 51 when
    // centred and by 102 when right-aligned. Text that does not fit ignores the alignment and
    // follows the scroll.
    if (size.width <= std::max(0.0, rect.width - 2)) {
        if (alignment_ == TextAlignment::Center) x += (rect.width - size.width) / 2;
        if (alignment_ == TextAlignment::Right) x += rect.width - size.width;
    } else {
        x -= scrollX_;
    }
    return {x, rect.y + (rect.height - size.height) / 2};
}

void TextField::scrollCaretIntoView(const Rect& caret, const render::TextLayout& layout) {
    const double width = layout.size().width;
    const double room = std::max(0.0, textRect().width - 2);  // the caret is 2 points wide
    if (width <= room) {
        scrollX_ = 0;
    } else {
        // Scrolls no further than needed. With room 200 and text 500 wide, a caret at 350 scrolls
        // to 150, and one then at 100 scrolls back to 100.
        if (caret.x - scrollX_ > room) scrollX_ = caret.x - room;
        if (caret.x < scrollX_) scrollX_ = caret.x;
        // After a deletion the old scroll may pass the end of the text; this pulls it back so no
        // empty room shows. The width exceeds the room here, so the bounds are in order.
        scrollX_ = std::clamp(scrollX_, 0.0, width - room);
    }
    setNeedsDisplay();
}

// --- Geometry

std::string TextField::displayText() const {
    if (!secure_) return text_;
    std::string dots;
    // One dot for each UTF-16 unit, itself one unit long, so selection indexes fit the dots as
    // they fit the text. A character made of a surrogate pair shows two.
    for (size_t i = 0, n = utf16Length(text_); i < n; ++i) dots += "\u2022";
    return dots;
}

Rect TextField::clearButtonRect() const {
    // In a rounded field 200 wide without a right view, the right edge is 195, the button starts
    // at 174 and the text ends at 172.
    double right = bounds().maxX() - (borderStyle_ == TextBorderStyle::RoundedRect ? 5 : 0);
    if (rightView_ && showsSideView(rightViewMode_)) right = rightView_->frame().x;
    return {right - kClearButtonSize - 2, bounds().midY() - kClearButtonSize / 2, kClearButtonSize,
            kClearButtonSize};
}

Rect TextField::textRect() const {
    double pad = borderStyle_ == TextBorderStyle::None ? 0 : 7;
    double left = bounds().x + pad;
    double right = bounds().maxX() - pad;
    if (leftView_ && showsSideView(leftViewMode_)) left = leftView_->frame().maxX();
    if (rightView_ && showsSideView(rightViewMode_)) right = rightView_->frame().x;
    // Replaces the limit set by the right view, as the button's own place already allows for that
    // view.
    if (isClearButtonShown()) right = clearButtonRect().x - 2;
    double lh = render::lineHeight(font_);
    return {left, bounds().midY() - lh / 2, std::max(0.0, right - left), lh};
}

void TextField::layoutSubviews() {
    if (leftView_) {
        // Visibility can change with editing, which is why both responder callbacks ask for a new
        // layout. The views keep their own size.
        leftView_->setHidden(!showsSideView(leftViewMode_));
        Rect f = leftView_->frame();
        leftView_->setFrame({0, bounds().midY() - f.height / 2, f.width, f.height});
    }
    if (rightView_) {
        rightView_->setHidden(!showsSideView(rightViewMode_));
        Rect f = rightView_->frame();
        rightView_->setFrame({bounds().maxX() - f.width, bounds().midY() - f.height / 2, f.width, f.height});
    }
}

Size TextField::sizeThatFits(Size) const {
    // 14 is the 7 points textRect leaves on both sides. A bordered field whose text measures 80.3
    // comes to 94.3 and is rounded up to 95. The side views are not counted.
    double pad = borderStyle_ == TextBorderStyle::None ? 0 : 14;
    auto measured = render::measureText(text_.empty() ? placeholder_ : displayText(), font_);
    double lh = render::lineHeight(font_);
    return {std::ceil(measured.width + pad), std::ceil(std::max(lh, measured.height) + (pad > 0 ? 12 : 0))};
}

}  // namespace ui
