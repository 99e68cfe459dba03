#pragma once
// Small pieces the consultation and peer rows share: the app font, text with a line spacing,
// fitted heights from a scratch label (the measure the rows lay their own labels out with, so a
// row height always equals the drawn row), the level pictures and the author's "city company"
// line.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text.h"

namespace consult {


// A clear label at `frame` in the app font at `size`, in `colour`.
ui::LabelPtr clearLabel(const ui::Rect& frame, double size, const ui::Color& colour);

// `text` with a paragraph line spacing over its whole length.
ui::AttributedString spacedText(const std::string& text, double lineSpacing);

// A label of the app font at `fontSize`, `width` wide, at most `lines` lines (0: any), fitted to
// `text` with `lineSpacing`; its width is set back to `width` afterwards.
void fitSpacedText(ui::Label& label, const std::string& text, double lineSpacing, double width);

// A one-line label as high as its font's line, its vertical middle kept (a row's small labels
// are laid out a little lower than their font needs).
void fitLineHeight(ui::Label& label);

// The height fitSpacedText gives a label of that font and line count.
double fittedHeight(const std::string& text, double fontSize, int lines, double lineSpacing, double width);

// A row's "time, pin, place" line: each label takes `text` and its width, keeping its line (top
// and height); the pin stands 10 after the time and the place 5 after the pin.
void placeTimeAndPlace(ui::Label& time, const std::string& timeText, ui::View& pin, ui::Label& place,
                       const std::string& placeText);

// The level picture of "user_icon" 1 to 4; empty for every other value.
std::string levelIconName(int64_t userIcon);

// City and company of a record joined by `gap`: an empty city stays empty, an empty company
// reads "未设置保险公司".
std::string cityCompanyLine(const Json& record, const std::string& gap);

// The asker's name as shown: the server's default nick "客户咨询" reads "Pellago用户".
std::string askerName(const Json& record, const char* key);

// The screen width the rows lay themselves out for.
double screenWidth();

}  // namespace consult
