#include "foundation/WrittenPlaceholder.h"

#include "foundation/JsonData.h"
#include "platform/ui/TextView.h"
#include "tools/Extensions/UIColorAdditions.h"

namespace {

ui::Color placeholderGrey() { return UIColor::colorWithRedi(153, 153, 153); }

}  // namespace

WrittenPlaceholder::WrittenPlaceholder(std::string placeholder, size_t maxUnits, ui::Color textColor)
    : placeholder_(std::move(placeholder)), maxUnits_(maxUnits), textColor_(textColor) {}

void WrittenPlaceholder::show(ui::TextView& view, const std::string& text) const {
    if (text.empty()) {
        view.setText(placeholder_);
        view.setTextColor(placeholderGrey());
    } else {
        view.setText(text);
        view.setTextColor(textColor_);
    }
}

std::string WrittenPlaceholder::text(const ui::TextView& view) const {
    return view.text() == placeholder_ ? std::string() : view.text();
}

bool WrittenPlaceholder::isBlank(const ui::TextView& view) const {
    return view.text() == placeholder_ || !notEmpty(view.text());
}

void WrittenPlaceholder::didBeginEditing(ui::TextView& view) const {
    if (view.text() != placeholder_) return;
    view.setText("");
    view.setTextColor(textColor_);
}

void WrittenPlaceholder::didEndEditing(ui::TextView& view) const {
    if (view.text().empty()) show(view);
}

bool WrittenPlaceholder::fits(const std::string& current, ui::TextRange range, const std::string& replacement,
                              size_t maxUnits) {
    if (maxUnits == 0 || range.length > 0) return true;
    return ui::utf16Length(current) + ui::utf16Length(replacement) <= maxUnits;
}

bool WrittenPlaceholder::shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) const {
    if (replacement == "\n") {
        // Return closes the keyboard and never puts a line break in.
        view.resignFirstResponder();
        return false;
    }
    return fits(view.text(), range, replacement, maxUnits_);
}
