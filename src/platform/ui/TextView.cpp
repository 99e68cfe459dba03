#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/NotificationCenter.h"
#include "platform/render/TextMeasure.h"

namespace ui {

namespace {
void post(const char* name, const View* view) {
    core::NotificationCenter::defaultCenter().post(name, notificationObject(view));
}
}  // namespace

TextView::TextView() { setBackgroundColor(Color::white()); }

TextView::TextView(const Rect& frame) : View(frame) { setBackgroundColor(Color::white()); }

void TextView::setText(const std::string& text) {
    text_ = text;
    attributed_.reset();
    selection_ = {utf16Length(text_), 0};
    setNeedsDisplay();
}

void TextView::setAttributedText(std::optional<AttributedString> text) {
    attributed_ = std::move(text);
    text_ = attributed_ ? attributed_->string() : std::string();
    selection_ = {utf16Length(text_), 0};
    setNeedsDisplay();
}

void TextView::setEditable(bool editable) {
    editable_ = editable;
    if (!editable && isFirstResponder()) resignFirstResponder();
}

void TextView::setSelectedRange(TextRange range) {
    size_t len = utf16Length(text_);
    range.location = std::min(range.location, len);
    range.length = std::min(range.length, len - range.location);
    bool differs = range != selection_;
    selection_ = range;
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
    auto keep = shared_from_this();
    editing_ = true;
    selection_ = {utf16Length(text_), 0};
    if (auto d = delegate.lock()) d->textViewDidBeginEditing(*this);
    post(kTextViewTextDidBeginEditingNotification, this);
}

void TextView::didResignFirstResponder() {
    auto keep = shared_from_this();
    editing_ = false;
    if (auto d = delegate.lock()) d->textViewDidEndEditing(*this);
    post(kTextViewTextDidEndEditingNotification, this);
}

void TextView::touchesEnded(const Touch& touch) {
    if (editable_ && isUserInteractionEnabled()) {
        becomeFirstResponder();
        return;
    }
    View::touchesEnded(touch);
}

void TextView::changed() {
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
    if (!typeText({text_, attributed_, selection_}, range, replacement, ask, [this](TextRange r) { setSelectedRange(r); }))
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
    auto range = backspaceRange(text_, selection_);
    return range && type(*range, "");
}

Rect TextView::textRect() const {
    Rect r = bounds().inset(inset_);
    return r.insetBy(kLineFragmentPadding, 0);
}

Size TextView::contentSize() const {
    double width = std::max(0.0, bounds().width - inset_.left - inset_.right - 2 * kLineFragmentPadding);
    render::TextOptions options;
    options.maxWidth = width;
    options.numberOfLines = 0;
    if (attributed_) {
        options.lineSpacing = attributed_->lineSpacing().value_or(0);
        options.kern = attributed_->kern().value_or(0);
    }
    // An empty text (or a trailing line break) still takes a line.
    double lh = render::lineHeight(font_);
    double h = text_.empty() ? lh : render::measureText(text_, font_, options).height;
    if (!text_.empty() && text_.back() == '\n') h += lh;
    return {bounds().width, std::ceil(h + inset_.top + inset_.bottom)};
}

Size TextView::sizeThatFits(Size size) const {
    double width = size.width > 0 ? size.width : bounds().width;
    double inner = std::max(0.0, width - inset_.left - inset_.right - 2 * kLineFragmentPadding);
    render::TextOptions options;
    options.maxWidth = inner;
    options.numberOfLines = 0;
    double lh = render::lineHeight(font_);
    double h = text_.empty() ? lh : render::measureText(text_, font_, options).height;
    return {width, std::ceil(h + inset_.top + inset_.bottom)};
}

}  // namespace ui
