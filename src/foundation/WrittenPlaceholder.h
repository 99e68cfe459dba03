#pragma once
// A text view's written-in placeholder and length rule, as the forms of the micro-site and the
// team screens keep them: while empty the view shows the placeholder in grey; beginning to edit
// on it clears it and ending on an empty text puts it back; the Return key closes the keyboard;
// with a limit (UTF-16 units), a change that would pass it is refused whole, with a word (see
// admits). The screen, as the text view's delegate, forwards the three calls below.
#include <cstddef>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Text.h"

namespace ui {
class TextView;
class View;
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

    // The delegate calls.
    void didBeginEditing(ui::TextView& view) const;
    void didEndEditing(ui::TextView& view) const;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) const;

    // The length rule alone, for any input: whether `replacement` over `range` of `current` may
    // go in under a limit of `maxUnits` UTF-16 units (0: none). A change is refused whole when it
    // would leave the text longer than the limit and longer than it was, typed or pasted, at the
    // caret or over a selection: a deletion always passes, and a text set longer in code may
    // still shrink. A refusal says so over `input`'s window (limitNotice, two seconds).
    static bool admits(ui::View& input, const std::string& current, ui::TextRange range,
                       const std::string& replacement, size_t maxUnits);
    // What a refusal says: "最多只能输入25个字符".
    static std::string limitNotice(size_t maxUnits);

private:
    std::string placeholder_;
    size_t maxUnits_;
    ui::Color textColor_;
    ui::Color placeholderColor_;
};
