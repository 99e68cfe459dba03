/*
 * Holds a label's text and style and works out the size and place of that text. Setters that can
 * change the measured size go through contentDidChange, which also asks the superview for layout;
 * colour, alignment and line break mode only ask for a redraw. Measuring always reads text_, so
 * the attributed setter keeps that string in step.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/render/TextMeasure.h"

namespace ui {

Label::Label() { setUserInteractionEnabled(false); }

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::contentDidChange() {
    setNeedsDisplay();
    // Whoever sized this label to its text (a button, a cell) lays out again.
    if (auto super = superview()) super->setNeedsLayout();
}

void Label::setText(const std::string& text) {
    text_ = text;
    attributed_.reset();
    contentDidChange();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    attributed_ = std::move(text);
    text_ = attributed_ ? attributed_->string() : std::string();
    contentDidChange();
}

void Label::setFont(const Font& font) {
    font_ = font;
    contentDidChange();
}

void Label::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    // Negative counts become 0, which means no limit on lines.
    numberOfLines_ = std::max(0, lines);
    contentDidChange();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    setNeedsDisplay();
}

Color Label::currentTextColor() const {
    // Highlight wins over disabled: a disabled label that is highlighted with a highlight colour
    // set shows that colour at full strength.
    if (highlighted_ && highlightedTextColor_) return *highlightedTextColor_;
    if (!enabled_) return textColor_.withAlpha(textColor_.a * 0.44);
    return textColor_;
}

double Label::lineSpacing() const { return attributed_ ? attributed_->lineSpacing().value_or(0) : 0; }

double Label::kern() const { return attributed_ ? attributed_->kern().value_or(0) : 0; }

Font Label::measuringFont() const {
    if (attributed_) {
        if (auto f = attributed_->largestFont(); f && f->size > font_.size) return *f;
    }
    return font_;
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    render::TextOptions options;
    options.numberOfLines = numberOfLines_;
    // A width of 0 means no wrapping limit. One line ignores both widths; otherwise the preferred
    // width applies when it is the smaller or no width was given: 300 offered with 200 preferred
    // wraps at 200.
    double width = numberOfLines_ == 1 ? 0 : size.width;
    if (numberOfLines_ != 1 && preferredMaxLayoutWidth_ > 0 && (width <= 0 || preferredMaxLayoutWidth_ < width))
        width = preferredMaxLayoutWidth_;
    options.maxWidth = width > 0 ? width : 0;
    options.lineSpacing = lineSpacing();
    options.kern = kern();
    options.charWrap = lineBreakMode_ == LineBreakMode::CharWrap;
    auto measured = render::measureText(text_, measuringFont(), options);
    return {std::ceil(measured.width), std::ceil(measured.height)};
}

Rect Label::textRect() const {
    // sizeThatFits does not read the height, so 0 will do. A fitted height of 20 in bounds 44 high
    // starts 12 points down.
    Size fit = sizeThatFits({bounds().width, 0});
    double height = std::min(fit.height, bounds().height);
    return {bounds().x, bounds().y + (bounds().height - height) / 2, bounds().width, height};
}

}  // namespace ui
