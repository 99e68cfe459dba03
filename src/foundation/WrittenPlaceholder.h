#pragma once
// A text view's written-in placeholder and length rule, as the forms of the micro-site and the
// team screens keep them: while empty the view shows the placeholder in grey; beginning to edit
// on it clears it and ending on an empty text puts it back; the Return key closes the keyboard;
// a limit (UTF-16 units) becomes the view's own as editing begins, so what is typed or pasted
// past it, over a selection too, is cut at a whole character with a word (ui::typeText).
// The screen, as the text view's delegate, forwards the three calls below.
#include <cstddef>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Text.h"

namespace ui {
class TextView;
}

class WrittenPlaceholder {
public:
    // `maxUnits` 0: no limit. The placeholder shows in `placeholderColor` (a light grey unless
    // the form names its own).
    WrittenPlaceholder(std::string placeholder, size_t maxUnits, ui::Color textColor);
    WrittenPlaceholder(std::string placeholder, size_t maxUnits, ui::Color textColor, ui::Color placeholderColor);

    const std::string& placeholder() const { return placeholder_; }
    // Shows `text` in the view, or the placeholder when `text` is empty.
    void show(ui::TextView& view, const std::string& text = "") const;
    // The view's text, "" while it shows the placeholder.
    std::string text(const ui::TextView& view) const;
    // Empty, spaces only (U+0020) or the placeholder itself: nothing to save.
    bool isBlank(const ui::TextView& view) const;

    // The delegate calls. Beginning to edit gives the view the limit.
    void didBeginEditing(ui::TextView& view) const;
    void didEndEditing(ui::TextView& view) const;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) const;

private:
    std::string placeholder_;
    size_t maxUnits_;
    ui::Color textColor_;
    ui::Color placeholderColor_;
};
