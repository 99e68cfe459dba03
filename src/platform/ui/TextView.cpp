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
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder() || !window()) return false;
    if (auto d = delegate.lock(); d && !d->textViewShouldBeginEditing(*this)) return false;
    return View::becomeFirstResponder();
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (auto d = delegate.lock(); d && !d->textViewShouldEndEditing(*this)) return false;
    return View::resignFirstResponder();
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

bool TextView::insertText(const std::string& text) {
    if (!editing_ || !editable_) return false;
    auto keep = shared_from_this();
    TextRange range = selection_;
    if (auto d = delegate.lock(); d && !d->shouldChangeText(*this, range, text)) return false;
    setSelectedRange(range);
    range = selection_;
    text_ = replaceRange(text_, range, text);
    attributed_.reset();
    selection_ = {range.location + utf16Length(text), 0};
    changed();
    return true;
}

bool TextView::deleteBackward() {
    if (!editing_ || !editable_) return false;
    TextRange range = selection_;
    if (range.length == 0) {
        if (range.location == 0) return false;
        size_t start = utf16Length(text_.substr(0, utf8Offset(text_, range.location - 1)));
        range = {start, range.location - start};
    }
    auto keep = shared_from_this();
    if (auto d = delegate.lock(); d && !d->shouldChangeText(*this, range, "")) return false;
    setSelectedRange(range);
    range = selection_;
    text_ = replaceRange(text_, range, "");
    attributed_.reset();
    selection_ = {range.location, 0};
    changed();
    return true;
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
