#pragma once
// The one text measure for labels, buttons, text views and row heights. It lays text out with the
// same Pango settings the renderer draws with, so a height computed here is the height drawn.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace render {

struct TextOptions {
    double maxWidth = 0;        // 0: no limit
    int numberOfLines = 1;      // 0: unlimited
    double lineSpacing = 0;     // extra points between lines
    double kern = 0;            // extra points between characters
    bool charWrap = false;      // wrap by character instead of by word
};

struct TextSize {
    double width = 0;
    double height = 0;
};

// Size in points of the laid-out text (unrounded). Width never exceeds a non-zero maxWidth; with
// numberOfLines > 0 only the first lines count. Empty text measures 0 x 0.
TextSize measureText(const std::string& text, const ui::Font& font, const TextOptions& options = {});

// A range of attributed text with its own font, colour or background. `location` and `length`
// count UTF-16 units, as attributed-string ranges do; parts outside the text are ignored.
struct TextRun {
    size_t location = 0;
    size_t length = 0;
    std::optional<ui::Font> font;
    std::optional<ui::Color> colour;
    std::optional<ui::Color> background;
    std::optional<double> kern;
    bool underline = false;
    bool strikethrough = false;
    double baselineOffset = 0;  // points up

    bool operator==(const TextRun&) const = default;
};

// The same measure for attributed text: runs with another font change the size.
TextSize measureText(const std::string& text, const ui::Font& font, const TextOptions& options,
                     const std::vector<TextRun>& runs);

// Height of one line of the font (what an empty field or a one-line label of that font takes).
double lineHeight(const ui::Font& font);

}  // namespace render
