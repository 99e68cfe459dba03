#pragma once
// A read-only text: plain with one font and colour, or attributed.
#include <optional>
#include <string>

#include "platform/ui/Text.h"
#include "platform/ui/View.h"

namespace ui {

class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);
    const char* className() const override { return "UILabel"; }

    const std::string& text() const { return text_; }
    // Plain text replaces any attributed text.
    void setText(const std::string& text);
    const std::optional<AttributedString>& attributedText() const { return attributed_; }
    // Attributed text also becomes the plain text; nullopt clears both.
    void setAttributedText(std::optional<AttributedString> text);

    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    const std::optional<Color>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<Color> color) { highlightedTextColor_ = color; setNeedsDisplay(); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; setNeedsDisplay(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; setNeedsDisplay(); }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    // 0: as many lines as the text needs.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSize_ = adjusts; setNeedsDisplay(); }
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor) { minimumScaleFactor_ = factor; setNeedsDisplay(); }
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double width) { preferredMaxLayoutWidth_ = width; }
    const std::optional<Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> color) { shadowColor_ = color; setNeedsDisplay(); }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset) { shadowOffset_ = offset; setNeedsDisplay(); }

    // The colour the text is drawn in now (highlighted, disabled or normal).
    Color currentTextColor() const;
    // Line spacing and kern of the attributed text (0 for plain text).
    double lineSpacing() const;
    double kern() const;
    // The font to measure with: the attributed text's largest font, else the label's.
    Font measuringFont() const;

    // Text size within `size` (width limits wrapping when lines are not 1), rounded up.
    Size sizeThatFits(Size size) const override;
    // The rectangle the text is drawn in: the fitted text centred vertically in the bounds.
    Rect textRect() const;

private:
    void contentDidChange();

    std::string text_;
    std::optional<AttributedString> attributed_;
    Font font_ = Font::system(17);
    Color textColor_ = Color::black();
    std::optional<Color> highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    TextAlignment alignment_ = TextAlignment::Left;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncatingTail;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
    double preferredMaxLayoutWidth_ = 0;
    std::optional<Color> shadowColor_;
    Size shadowOffset_{0, -1};
};

using LabelPtr = std::shared_ptr<Label>;

}  // namespace ui
