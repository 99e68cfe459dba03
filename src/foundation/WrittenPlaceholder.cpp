/*
 * Makes a text view show a placeholder as ordinary text in another colour, and limits how long its
 * text may grow. No flag records that the placeholder is showing: the view's text is compared with
 * it each time, so the object keeps no state about a view. Text and colour therefore have to
 * change together, which show and didBeginEditing do. The length rule is static, so other inputs
 * can use it without a placeholder.
 */
#include "foundation/WrittenPlaceholder.h"

#include <algorithm>

#include "foundation/JsonData.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tools/Extensions/UIColorAdditions.h"

namespace {

ui::Color placeholderGrey() { return UIColor::colorWithRedi(153, 153, 153); }

}  // namespace

WrittenPlaceholder::WrittenPlaceholder(std::string placeholder, size_t maxUnits, ui::Color textColor)
    : WrittenPlaceholder(std::move(placeholder), maxUnits, textColor, placeholderGrey()) {}

WrittenPlaceholder::WrittenPlaceholder(std::string placeholder, size_t maxUnits, ui::Color textColor,
                                       ui::Color placeholderColor)
    : placeholder_(std::move(placeholder)), maxUnits_(maxUnits), textColor_(textColor), placeholderColor_(placeholderColor) {}

void WrittenPlaceholder::show(ui::TextView& view, const std::string& text) const {
    if (text.empty()) {
        view.setText(placeholder_);
        view.setTextColor(placeholderColor_);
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
    // Real text is left alone; only the placeholder is cleared, and the colour returns to that of
    // typed text.
    if (view.text() != placeholder_) return;
    view.setText("");
    view.setTextColor(textColor_);
}

void WrittenPlaceholder::didEndEditing(ui::TextView& view) const {
    // Tests for a truly empty text rather than a blank one, so typed spaces stay in the view.
    if (view.text().empty()) show(view);
}

bool WrittenPlaceholder::shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) const {
    if (replacement == "\n") {
        // Return closes the keyboard and never puts a line break in.
        view.resignFirstResponder();
        return false;
    }
    return admits(view, view.text(), range, replacement, maxUnits_);
}

bool WrittenPlaceholder::admits(ui::View& input, const std::string& current, ui::TextRange range,
                                const std::string& replacement, size_t maxUnits) {
    if (maxUnits == 0) return true;
    const size_t before = ui::utf16Length(current);
    // The removed length is capped at the text's own length, so the unsigned subtraction cannot
    // wrap below zero. With a limit of 25, replacing 2 of 24 units by 4 gives 26, which is
    // refused. Deleting 1 of 30 gives 29, still over the limit but shorter than before, so it
    // passes.
    const size_t after = before - std::min(range.length, before) + ui::utf16Length(replacement);
    if (after <= maxUnits || after <= before) return true;
    // An input that is not in a window is refused without a notice.
    if (auto window = input.window()) ui::ProgressHUD::showNotice(window, limitNotice(maxUnits));
    return false;
}

std::string WrittenPlaceholder::limitNotice(size_t maxUnits) {
    return "最多只能输入" + std::to_string(maxUnits) + "个字符";
}
