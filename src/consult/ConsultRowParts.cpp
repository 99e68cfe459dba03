/*
 * Makes, measures and fills the small parts of a row. Text heights all come from fitSpacedText,
 * which fittedHeight runs on a label of its own, so measuring and drawing follow one path. The
 * placing helpers change a label's text and width but keep its line, and the record helpers turn
 * missing fields into text that can be shown.
 */
#include "consult/ConsultRowParts.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "foundation/JsonData.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace consult {


ui::AttributedString spacedText(const std::string& text, double lineSpacing) {
    ui::AttributedString attributed(text);
    ui::TextAttributes spacing;
    spacing.lineSpacing = lineSpacing;
    attributed.addAttributes(spacing, {0, attributed.length()});
    return attributed;
}

ui::LabelPtr clearLabel(const ui::Rect& frame, double size, const ui::Color& colour) {
    auto made = std::make_shared<ui::Label>(frame);
    made->setBackgroundColor(ui::Color::clear());
    made->setFont(UIFont::regular(size));
    made->setTextColor(colour);
    return made;
}

// The width is set first because sizeToFit wraps the text to it. Fitting may then narrow the label
// to its longest line, so the width is set again and only the fitted height stays. The label's
// font and line limit must be set before the call.
void fitSpacedText(ui::Label& label, const std::string& text, double lineSpacing, double width) {
    label.setAttributedText(spacedText(text, lineSpacing));
    auto frame = label.frame();
    frame.width = width;
    label.setFrame(frame);
    label.sizeToFit();
    frame = label.frame();
    frame.width = width;
    label.setFrame(frame);
}

// Rounds the line height up so that no part of a line is cut. A label at y 12, 13 high, has its
// middle at 18.5; with a line height of 16.2 it becomes 17 high and moves up to y 10.
void fitLineHeight(ui::Label& label) {
    auto frame = label.frame();
    const double middle = frame.midY();
    frame.height = std::ceil(render::lineHeight(label.font()));
    frame.y = middle - frame.height / 2;
    label.setFrame(frame);
}

// The scratch label is in no view and ends with the call. Pass the drawn label's own font size and
// line limit, or the row height will differ from what is drawn.
double fittedHeight(const std::string& text, double fontSize, int lines, double lineSpacing, double width) {
    ui::Label scratch(ui::Rect{0, 0, width, 0});
    scratch.setFont(UIFont::regular(fontSize));
    scratch.setNumberOfLines(lines);
    fitSpacedText(scratch, text, lineSpacing, width);
    return scratch.frame().height;
}

// Works from left to right, as each part starts where the one before ends. With the time at x 15
// and 60 wide, the pin goes to 85; a pin 10 wide ends at 95, and the place starts at 100.
void placeTimeAndPlace(ui::Label& time, const std::string& timeText, ui::View& pin, ui::Label& place,
                       const std::string& placeText) {
    const auto timeLine = time.frame();
    time.setText(timeText);
    time.sizeToFit();
    auto timeFrame = time.frame();
    timeFrame.y = timeLine.y;
    timeFrame.height = timeLine.height;
    time.setFrame(timeFrame);
    auto pinFrame = pin.frame();
    pinFrame.x = timeFrame.maxX() + 10;
    pin.setFrame(pinFrame);
    const auto placeLine = place.frame();
    place.setText(placeText);
    place.sizeToFit();
    place.setFrame({pinFrame.maxX() + 5, placeLine.y, place.frame().width, placeLine.height});
}

std::string levelIconName(int64_t userIcon) {
    switch (userIcon) {
        case 1: return "mine_userIcon_normal";
        case 2: return "mine_userIcon_rz";
        case 3: return "mine_userIcon_zs";
        case 4: return "mine_userIcon_gz";
        default: return "";
    }
}

// The gap stays even when the city is empty, so such a line starts with it. Missing and empty
// fields are treated alike.
std::string cityCompanyLine(const Json& record, const std::string& gap) {
    const auto city = strValue(record, "city");
    const auto company = strValue(record, "company");
    return (notEmpty(city) ? *city : std::string()) + gap + (notEmpty(company) ? *company : std::string("未设置保险公司"));
}

// Only an exact match is replaced; a missing name gives an empty string.
std::string askerName(const Json& record, const char* key) {
    const std::string nick = strValue(record, key).value_or("");
    return nick == "客户咨询" ? "Pellago用户" : nick;
}

double screenWidth() { return ui::Screen::size().width; }

}  // namespace consult
