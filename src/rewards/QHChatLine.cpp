/*
 * Draws a line chart from two parallel lists of texts, one for the values and one for the days.
 * The setters store a list and ask for a redraw; drawContent then has geometry work out every
 * position and only paints the result. Since geometry needs just a size and the lists, the layout
 * can be examined without a canvas.
 */
#include "rewards/QHChatLine.h"

#include <algorithm>
#include <cmath>

#include "foundation/JsonData.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/ImageView.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// The axis starts this far from the left, and the horizontal axis ends as far from the right.
constexpr double kAxisInset = 18;
// The band under the axis that holds the dates.
constexpr double kDateBand = 30;
// The largest value reaches 1 / 1.3 of the plot height.
constexpr double kHeadroom = 1.3;
// Without a positive value the scale is fixed.
constexpr double kFlatUnitHeight = 200;

ui::Color grey() { return UIColor::colorWithRedi(153, 153, 153); }

// Names the day by its place counted from the end, not by its text. Of 7 entries, index 6 is "今天",
// 5 is "昨天", 4 is "前天", and index 3 shows times[3]. It needs i < count, or the unsigned
// subtraction wraps.
std::string dayText(const std::vector<std::string>& times, size_t i, size_t count) {
    const size_t fromEnd = count - 1 - i;
    if (fromEnd == 0) return "今天";
    if (fromEnd == 1) return "昨天";
    if (fromEnd == 2) return "前天";
    return times[i];
}

}  // namespace

QHChatLine::QHChatLine(const ui::Rect& frame) : ui::View(frame) {
    // Scaled once here, so that each drawing can tile the finished bitmap.
    tile_ = scaleImage(render::Image::named("mine_rank_tile.jpg"), 0.6);
}

void QHChatLine::setValueArray(std::vector<std::string> values) {
    valueArray_ = std::move(values);
    setNeedsDisplay();
}

void QHChatLine::setTimeArray(std::vector<std::string> times) {
    timeArray_ = std::move(times);
    setNeedsDisplay();
}

ui::ImagePtr QHChatLine::scaleImage(const ui::ImagePtr& image, double scale) {
    // Written as a negation so that a NaN scale is refused too, along with zero and negative ones.
    if (!image || !(scale > 0)) return nullptr;
    const ui::Size size = image->size();
    const ui::Size scaled{size.width * scale, size.height * scale};
    return render::Image::drawn(scaled, image->scale(), [&](render::Canvas& canvas) {
        canvas.drawImage(*image, {0, 0, scaled.width, scaled.height});
    });
}

int64_t QHChatLine::integerValue(const std::string& value) { return json_convert::leadingInt64(value); }

QHChatLine::Geometry QHChatLine::geometry(ui::Size size) const {
    Geometry g;
    const size_t count = std::min(valueArray_.size(), timeArray_.size());
    std::vector<int64_t> values;
    for (size_t i = 0; i < count; ++i) values.push_back(integerValue(valueArray_[i]));

    // Starts from the first value rather than 0, so a list of negative values reports its true
    // maximum; the scale then falls back to the fixed one.
    g.maxValue = values.empty() ? 0 : values.front();
    for (int64_t value : values) g.maxValue = std::max(g.maxValue, value);
    g.baseline = size.height - kDateBand;
    // For a height of 230 and a largest value of 100, baseline is 200 and the unit 200 / 130,
    // about 1.54, so the top point lies about 154 above the axis. Testing for a positive maximum
    // also avoids dividing by zero.
    g.unitHeight = g.maxValue > 0 ? g.baseline / (double(g.maxValue) * kHeadroom) : kFlatUnitHeight;
    // One step more than there are days leaves a free step on the right and keeps the divisor
    // above zero. A width of 298 with 7 days gives 280 / 8 = 35, so the points run from x = 53 to
    // 263.
    g.step = (size.width - kAxisInset) / double(timeArray_.size() + 1);

    const ui::Font valueFont = UIFont::regular(12);
    const ui::Size mark = ui::imageSize(render::Image::named("mine_rank_green_point"));
    for (size_t i = 0; i < count; ++i) {
        const double x = g.step * double(i + 1) + kAxisInset;
        const double y = g.baseline - g.unitHeight * double(values[i]);
        const bool last = i + 1 == count;
        g.points.push_back({x, y});
        g.pointMarks.push_back({x - mark.width / 2, y - mark.height / 2, mark.width, mark.height});
        // The label's lower right corner touches the point.
        const std::string text = std::to_string(values[i]);
        const render::TextSize fit = render::measureText(text, valueFont);
        const double w = std::ceil(fit.width), h = std::ceil(fit.height);
        g.valueLabels.push_back({text, {x - w, y - h, w, h}, last ? UIColor::blue() : grey()});
        g.ticks.push_back({x - 1, g.baseline - 3, 2, 3});
        // The box starts half a step left of the point and is 40 wide, so its centred text is
        // exactly under the tick when the step is 40.
        g.dateLabels.push_back({dayText(timeArray_, i, count), {g.step * (double(i) + 0.5) + kAxisInset, g.baseline, 40, 20},
                                last ? UIColor::blue() : grey()});
    }
    if (count > 0) {
        // The flag's lower left corner touches the last point.
        const ui::Size flag = ui::imageSize(render::Image::named("mine_rank_flag"));
        const ui::Point at = g.points.back();
        g.flag = ui::Rect{at.x, at.y - flag.height, flag.width, flag.height};
    }
    return g;
}

void QHChatLine::drawContent(render::Canvas& canvas, const ui::Rect& bounds) const {
    if (tile_) canvas.tileImage(*tile_, bounds);
    const Geometry g = geometry(bounds.size());
    // Stored from a const method, hence the mutable members; the getters give the values of the
    // latest drawing.
    maxValue_ = g.maxValue;
    unitHeight_ = g.unitHeight;

    const double width = bounds.width;
    canvas.drawLine({kAxisInset, 0}, {kAxisInset, g.baseline}, grey(), 0.5);
    canvas.drawLine({kAxisInset, g.baseline}, {width - kAxisInset, g.baseline}, grey(), 0.5);
    // Drawn before the marks, so that they cover the corners of the line.
    canvas.strokePolyline(g.points, UIColor::blue(), 2);
    for (const auto& tick : g.ticks) canvas.fillRect(tick, grey());

    if (auto mark = render::Image::named("mine_rank_green_point"))
        for (const auto& rect : g.pointMarks) canvas.drawImage(*mark, rect);
    render::TextBlock centred;
    centred.alignment = render::TextAlignment::Center;
    // Has to stay the font geometry measures with, or the texts no longer fit their frames.
    const ui::Font valueFont = UIFont::regular(12);
    for (const auto& label : g.valueLabels) canvas.drawText(label.text, label.frame, valueFont, label.colour, centred);
    if (auto flag = render::Image::named("mine_rank_flag"); flag && g.flag) canvas.drawImage(*flag, *g.flag);
    const ui::Font dateFont = UIFont::regular(9);
    for (const auto& label : g.dateLabels) canvas.drawText(label.text, label.frame, dateFont, label.colour, centred);
}
