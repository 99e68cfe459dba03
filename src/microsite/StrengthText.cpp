/*
 * Draws and measures a strength's text with the same label set-up, so a row's height and its text
 * agree.
 */
#include "microsite/StrengthText.h"

#include <limits>

#include "platform/ui/Label.h"
#include "tools/Extensions/UIFontAdditions.h"

std::shared_ptr<ui::Label> makeStrengthLabel(double width) {
    // The height stays 0 until showStrengthText fits it.
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 10, width, 0});
    label->setNumberOfLines(3);
    label->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

void showStrengthText(ui::Label& label, const std::string& text, double width) {
    ui::TextAttributes spacing;
    spacing.lineSpacing = 5;
    ui::AttributedString attributed(text);
    // The range counts UTF-16 units, not bytes: "公司" is 6 bytes in UTF-8 but 2 units.
    attributed.addAttributes(spacing, {0, ui::utf16Length(text)});
    label.setAttributedText(attributed);
    // The height is left open, so the label's three-line limit is what caps it.
    const auto fitted = label.sizeThatFits({width, std::numeric_limits<double>::max()});
    label.setFrame({10, 10, width, fitted.height});
}

double strengthRowHeight(const std::string& text, double width) {
    // Measured by a label set up as the rows' own, so the height is what the row draws.
    auto scratch = makeStrengthLabel(width);
    showStrengthText(*scratch, text, width);
    // 10 above the label and 10 below: a fitted height of 54 gives a row of 74.
    return scratch->frame().height + 20;
}
