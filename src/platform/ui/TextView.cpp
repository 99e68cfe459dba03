/*
 * Holds a multi-line text with its selection and scrolls it by moving the y of the view's own
 * bounds. Typed input ends up in type, which puts the change to the delegate, and an accepted
 * change goes on to changed, which settles the scroll and caret before telling delegate and
 * observers. Text set in code skips those questions and notices. A touch starts editing when it is
 * lifted; once editing is on, a press places the caret and moves select. The layout source built
 * here serves caret work and measuring alike, so its width and origin have to agree.
 */
#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/NotificationCenter.h"
#include "platform/render/TextLayout.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"

namespace ui {

namespace {
void post(const char* name, const View* view) {
    core::NotificationCenter::defaultCenter().post(name, notificationObject(view));
}
}  // namespace

// The text scrolls inside the view, so what lies outside it is not drawn.
TextView::TextView() {
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
}

TextView::TextView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
}

void TextView::setText(const std::string& text) {
    forgetEdits();
    text_ = text;
    attributed_.reset();
    // Written straight to the field, so the delegate hears of no selection change. The length has
    // to be read after text_ is replaced, or the caret would land at the old text's end.
    selection_ = {editedLength(), 0};
    // Asking for the present offset only pulls it back into range. With the view 200 high and
    // scrolled to 300, a new text needing 260 moves it to 60.
    scrollTo(bounds().y);
    keepCaretVisible();
    setNeedsDisplay();
}

void TextView::setAttributedText(std::optional<AttributedString> text) {
    forgetEdits();
    attributed_ = std::move(text);
    // Measuring and editing read text_, so it has to follow the attributed text; no attributed
    // text leaves both empty.
    text_ = attributed_ ? attributed_->string() : std::string();
    selection_ = {editedLength(), 0};
    scrollTo(bounds().y);
    keepCaretVisible();
    setNeedsDisplay();
}

void TextView::setEditable(bool editable) {
    editable_ = editable;
    // Resigning asks the delegate. insertText and deleteBackward test editable_ besides editing_,
    // so they refuse from here on whatever the answer is.
    if (!editable && isFirstResponder()) resignFirstResponder();
}

void TextView::setSelectedRange(TextRange range) {
    size_t len = editedLength();
    // The location is cut first so that the unsigned len - location cannot wrap. With a length of
    // 10, {8, 5} becomes {8, 2} and {12, 3} becomes {10, 0}.
    range.location = std::min(range.location, len);
    range.length = std::min(range.length, len - range.location);
    bool differs = range != selection_;
    selection_ = range;
    // The delegate is told after the new range is stored, and only of a real change during
    // editing.
    if (differs && editing_)
        if (auto d = delegate.lock()) d->textViewDidChangeSelection(*this);
}

bool TextView::becomeFirstResponder() {
    return becomeFirstResponderAsking<View>(*this, [this] {
        auto d = delegate.lock();
        return !d || d->textViewShouldBeginEditing(*this);
    });
}

bool TextView::resignFirstResponder() {
    return resignFirstResponderAsking<View>(*this, [this] {
        auto d = delegate.lock();
        return !d || d->textViewShouldEndEditing(*this);
    });
}

void TextView::didBecomeFirstResponder() {
    // The delegate or an observer may let go of the view while being told; this reference keeps it
    // alive to the last line.
    auto keep = shared_from_this();
    editing_ = true;
    editingSessionChanged();
    selection_ = {editedLength(), 0};
    keepCaretVisible();
    setNeedsDisplay();
    if (auto d = delegate.lock()) d->textViewDidBeginEditing(*this);
    post(kTextViewTextDidBeginEditingNotification, this);
}

void TextView::didResignFirstResponder() {
    auto keep = shared_from_this();
    // The state is settled before the delegate is called, so it sees isEditing() as false, and a
    // drag still under way no longer selects.
    editing_ = false;
    editingSessionChanged();
    selecting_ = false;
    setNeedsDisplay();
    if (auto d = delegate.lock()) d->textViewDidEndEditing(*this);
    post(kTextViewTextDidEndEditingNotification, this);
}

void TextView::touchesBegan(const Touch& touch) {
    selecting_ = false;
    if (isEditingText()) {
        editingPressed(touch.locationIn(this));
        // Set only for a press made while editing; it makes the following moves extend the
        // selection and keeps the whole touch from the base class.
        selecting_ = true;
        return;
    }
    View::touchesBegan(touch);
}

void TextView::touchesMoved(const Touch& touch) {
    if (selecting_) {
        editingDragged(touch.locationIn(this));
        return;
    }
    View::touchesMoved(touch);
}

void TextView::touchesEnded(const Touch& touch) {
    const bool selecting = selecting_;
    selecting_ = false;
    if (selecting) return;  // the press placed the caret, the moves selected
    // Editing starts on release and not on press. A view that is read-only or takes no touches
    // leaves the release to the base class.
    if (editable_ && isUserInteractionEnabled() && !isDragInList(*this, touch)) {
        beginEditingAt(touch.locationIn(this));
        return;
    }
    View::touchesEnded(touch);
}

bool TextView::beginEditingAt(Point point) {
    auto keep = shared_from_this();
    // A true answer is not enough: editing_ is set in didBecomeFirstResponder, and the delegate
    // called from there may end the editing at once. The press comes afterwards because that
    // method puts the caret at the end of the text.
    if (!becomeFirstResponder() || !editing_) return false;
    editingPressed(point);
    return true;
}

void TextView::touchesCancelled(const Touch& touch) {
    selecting_ = false;
    View::touchesCancelled(touch);
}

void TextView::didMoveToWindow() {
    View::didMoveToWindow();
    // This is also called when the view leaves its window, and then there is no window.
    if (window()) attachEditMenu();
}

bool TextView::gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const {
    // While editing, a drag in the text selects, and the text follows the selection where more
    // of it is there than shows. Where all of it shows, a drag that goes mostly up or down in a
    // form that moves only that way moves the form, as in a one-line field.
    if (editing_ && dynamic_cast<const PanGestureRecognizer*>(&recognizer) &&
        (!dragsOnlyVertically(recognizer) || (scrollEnabled_ && contentSize().height > bounds().height)))
        return false;
    return View::gestureRecognizerShouldBegin(recognizer);
}

bool TextView::keyPressed(const KeyPress& press) { return editingKeyPressed(press); }

bool TextView::scrollWheel(Point, const WheelMove& move) {
    if (!scrollEnabled_ || move.dy == 0) return false;
    const double before = bounds().y;
    scrollTo(before + move.dy);
    // False at either end of the text, where scrollTo changes nothing, so the result tells whether
    // the wheel moved the text.
    return bounds().y != before;
}

void TextView::scrollEditingBy(double dy) {
    if (scrollEnabled_) scrollTo(bounds().y + dy);
}

void TextView::scrollTo(double y) {
    if (y <= 0 && bounds().y == 0) return;  // at the top already: nothing to measure
    // The largest offset puts the content's end at the view's lower edge: content 500 in a height
    // of 200 gives 300. Content that fits gives 0.
    const double most = std::max(0.0, contentSize().height - bounds().height);
    y = std::clamp(y, 0.0, most);
    if (y == bounds().y) return;
    Rect b = bounds();
    b.y = y;
    setBounds(b);
    setNeedsDisplay();
}

void TextView::selectEdited(TextRange range) {
    setSelectedRange(range);
    setNeedsDisplay();
}

namespace {
// The source but for its text.
render::TextLayoutSource styleOf(const render::TextLayoutSource& source) {
    // The text is left out so that a long one is not copied. A field that editingLayoutSource sets
    // has to be copied here too, or laysOut would see a difference whenever it is not at its
    // default.
    render::TextLayoutSource style;
    style.font = source.font;
    style.runs = source.runs;
    style.width = source.width;
    style.alignment = source.alignment;
    style.lineSpacing = source.lineSpacing;
    style.kern = source.kern;
    return style;
}
}  // namespace

bool TextView::laysOut(const render::TextLayoutSource& laidOut, bool sameText) const {
    if (!sameText && laidOut.text != text_) return false;
    // Both sides are built without text, so only font, runs, width and the other style fields are
    // compared.
    render::TextLayoutSource style = editingLayoutSource(false);
    return style == styleOf(laidOut);
}

render::TextLayoutSource TextView::editingLayoutSource() const { return editingLayoutSource(true); }

render::TextLayoutSource TextView::editingLayoutSourceTaking(std::string&& text) const {
    render::TextLayoutSource source = editingLayoutSource(false);
    // The style is the view's own but the text is the caller's, which may differ from text_.
    source.text = std::move(text);
    return source;
}

render::TextLayoutSource TextView::editingLayoutSource(bool withText) const {
    render::TextLayoutSource source;
    if (withText) source.text = text_;
    source.font = font_;
    // A view 200 wide with no side insets gives 200 - 2 * 5 = 190. The floor of 1 keeps the width
    // positive in a very narrow view.
    source.width = std::max(1.0, bounds().width - inset_.left - inset_.right - 2 * kLineFragmentPadding);
    source.alignment = alignment_;
    if (attributed_) {
        source.runs = render::runsOf(*attributed_);
        source.lineSpacing = attributed_->lineSpacing().value_or(0);
        source.kern = attributed_->kern().value_or(0);
    }
    return source;
}

Point TextView::editingTextOrigin(const render::TextLayout&) const {
    // The same left inset and padding that editingLayoutSource takes off the width; change the two
    // together.
    return {inset_.left + kLineFragmentPadding, inset_.top};
}

void TextView::scrollCaretIntoView(const Rect& caret, const render::TextLayout&) {
    if (!scrollEnabled_) return;
    // The caret with the inset's room above and below it.
    const double top = caret.y;
    // The caret is measured from the text's origin, inset_.top below the content's top, so its own
    // y already leaves that room above it. With insets of 8, a caret at 300 that is 15 high ends
    // at 331, and a view 200 high at offset 0 scrolls to 131.
    const double bottom = inset_.top + caret.maxY() + inset_.bottom;
    double y = bounds().y;
    if (bottom > y + bounds().height) y = bottom - bounds().height;
    // Tested last, so the top wins where the caret and its room are taller than the view.
    if (top < y) y = top;
    if (y == bounds().y) return;
    Rect b = bounds();
    b.y = std::max(0.0, y);
    setBounds(b);
    setNeedsDisplay();
}

void TextView::changed() {
    // Scroll and caret are settled before anyone is told. The caller, type, holds the reference
    // that keeps the view alive through both notices.
    scrollTo(bounds().y);
    keepCaretVisible();
    setNeedsDisplay();
    if (auto d = delegate.lock()) d->textViewDidChange(*this);
    post(kTextViewTextDidChangeNotification, this);
}

bool TextView::type(TextRange range, const std::string& replacement) {
    auto keep = shared_from_this();
    auto ask = [this](TextRange r, const std::string& text) {
        auto d = delegate.lock();
        return !d || d->shouldChangeText(*this, r, text);
    };
    // A change that is turned down returns before changed, so nothing scrolls and no text notice
    // goes out.
    if (!typeText({text_, attributed_, selection_, keyboardType, true, this, maxLength}, range, replacement, ask,
                  [this](TextRange r) { setSelectedRange(r); }))
        return false;
    changed();
    return true;
}

bool TextView::insertText(const std::string& text) {
    if (!editing_ || !editable_) return false;
    return type(selection_, text);
}

bool TextView::deleteBackward() {
    if (!editing_ || !editable_) return false;
    auto range = backspaceRange(text_, selection_, editedUnits());
    // With no range to delete the result is false and the delegate is not asked.
    return range && type(*range, "");
}

Rect TextView::textRect() const {
    Rect r = bounds().inset(inset_);
    return r.insetBy(kLineFragmentPadding, 0);
}

Size TextView::contentSize() const {
    // An empty text (or a trailing line break) still takes a line. The text's height is the
    // drawn layout's: scrolling after each change lays nothing out again.
    double lh = render::lineHeight(font_);
    double h = text_.empty() ? lh : editingLayout()->size().height;
    if (!text_.empty() && text_.back() == '\n') h += lh;
    // Lines wrap to the view's width, so the content is just as wide and scrolls only up and down.
    return {bounds().width, std::ceil(h + inset_.top + inset_.bottom)};
}

Size TextView::sizeThatFits(Size size) const {
    double width = size.width > 0 ? size.width : bounds().width;
    double inner = std::max(0.0, width - inset_.left - inset_.right - 2 * kLineFragmentPadding);
    double h = render::lineHeight(font_);
    // With no room left for a line, the text is measured without a width to wrap to.
    if (!text_.empty() && inner <= 0) {
        render::TextOptions options;
        options.numberOfLines = 0;
        h = render::measureText(text_, font_, options).height;
    } else if (!text_.empty()) {
        // Measured by the layout the text is drawn with, so the height is the one drawn; at the
        // view's own width that is the layout already made.
        render::TextLayoutSource source = editingLayoutSource();
        // Both widths come from the same subtractions in the same order, so the exact comparison
        // holds at the view's own width. Another width needs a layout made just for this answer.
        if (source.width == inner) {
            h = wholeLayout()->size().height;
        } else {
            source.width = inner;
            h = render::TextLayout(source).size().height;
        }
    }
    return {width, std::ceil(h + inset_.top + inset_.bottom)};
}

}  // namespace ui
