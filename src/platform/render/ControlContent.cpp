#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/render/Image.h"
#include "platform/render/ViewContent.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Pickers.h"

namespace render {

namespace {

const ui::Color kSwitchGreen = ui::Color::rgb(0x4cd964);
const ui::Color kTrackGrey = ui::Color::rgb(0xb7b7b7);
const ui::Color kThumbEdge = ui::Color::black().withAlpha(0.12);

// A white knob with a soft edge, as switches and sliders have.
void drawKnob(Canvas& canvas, ui::Point centre, double diameter) {
    ui::Rect r{centre.x - diameter / 2, centre.y - diameter / 2, diameter, diameter};
    canvas.fillEllipse(r.offsetBy(0, 1.5), ui::Color::black().withAlpha(0.12));
    canvas.fillEllipse(r, ui::Color::white());
    canvas.strokeEllipse(r.insetBy(0.25, 0.25), kThumbEdge, 0.5);
}

void drawSwitch(const ui::Switch& control, Canvas& canvas) {
    const ui::Rect& b = control.bounds();
    ui::Rect track{b.x, b.y, std::min(b.width, 51.0), std::min(b.height, 31.0)};
    track = track.offsetBy((b.width - track.width) / 2, (b.height - track.height) / 2);
    double radius = track.height / 2;
    if (control.isOn()) {
        canvas.fillRoundedRect(track, radius, control.onTintColor.value_or(kSwitchGreen));
    } else {
        canvas.fillRoundedRect(track, radius, ui::Color::white());
        canvas.strokeRoundedRect(track, radius, ui::Color::rgb(0xe5e5e5), 1.5);
    }
    double knob = track.height - 4;
    double x = control.isOn() ? track.maxX() - 2 - knob / 2 : track.x + 2 + knob / 2;
    drawKnob(canvas, {x, track.midY()}, knob);
    if (control.thumbTintColor)
        canvas.fillEllipse({x - knob / 2, track.midY() - knob / 2, knob, knob}, *control.thumbTintColor);
}

void drawSlider(const ui::Slider& control, Canvas& canvas) {
    const ui::Rect& b = control.bounds();
    const double x = control.thumbCenterX(), y = b.midY();
    ui::Rect minTrack{b.x, y - 1, std::max(0.0, x - b.x), 2}, maxTrack{x, y - 1, std::max(0.0, b.maxX() - x), 2};
    if (control.minimumTrackImage) {
        canvas.drawImage(*control.minimumTrackImage, minTrack);
    } else {
        canvas.fillRoundedRect(minTrack, 1, control.minimumTrackTintColor.value_or(control.tintColor()));
    }
    if (control.maximumTrackImage) {
        canvas.drawImage(*control.maximumTrackImage, maxTrack);
    } else {
        canvas.fillRoundedRect(maxTrack, 1, control.maximumTrackTintColor.value_or(kTrackGrey));
    }
    if (control.thumbImage) {
        ui::Size s = control.thumbImage->size();
        canvas.drawImage(*control.thumbImage, {x - s.width / 2, y - s.height / 2, s.width, s.height});
    } else {
        drawKnob(canvas, {x, y}, 28);
    }
}

void drawSegments(const ui::SegmentedControl& control, Canvas& canvas) {
    const ui::Rect& b = control.bounds();
    const size_t count = control.numberOfSegments();
    if (count == 0) return;
    const ui::Color tint = control.tintColor();
    const int64_t selected = control.selectedSegmentIndex();
    const bool custom = control.backgroundImage != nullptr;
    if (custom) {
        canvas.drawImage(*control.backgroundImage, b);
    } else {
        canvas.save();
        canvas.clipRoundedRect(b, 4);
    }
    const auto normal = control.titleTextAttributes(ui::ControlStateNormal);
    const auto chosen = control.titleTextAttributes(ui::ControlStateSelected);
    for (size_t i = 0; i < count; ++i) {
        ui::Rect r = control.segmentRect(i);
        bool on = int64_t(i) == selected;
        if (on) {
            if (control.selectedBackgroundImage) {
                canvas.drawImage(*control.selectedBackgroundImage, r);
            } else if (!custom) {
                canvas.fillRect(r, tint);
            }
        }
        if (i > 0) {
            if (control.dividerImage) {
                ui::Size s = control.dividerImage->size();
                canvas.drawImage(*control.dividerImage, {r.x - s.width / 2, r.y, s.width, r.height});
            } else if (!custom) {
                canvas.fillRect({r.x - 0.5, r.y, 1, r.height}, tint);
            }
        }
        double alpha = control.isEnabledForSegment(i) ? 1 : 0.4;
        if (ui::ImagePtr image = control.imageForSegment(i)) {
            ui::Size s = image->size();
            canvas.drawImage(*image, {r.midX() - s.width / 2, r.midY() - s.height / 2, s.width, s.height}, alpha);
        } else {
            const auto& look = on ? chosen : normal;
            ui::Font font = look.font.value_or(normal.font.value_or(ui::Font::system(13)));
            ui::Color colour = look.color.value_or(on ? ui::Color::white() : tint);
            TextBlock block;
            block.alignment = TextAlignment::Center;
            canvas.drawText(control.titleForSegment(i), r.insetBy(4, 0), font, colour.withAlpha(colour.a * alpha), block);
        }
    }
    if (!custom) {
        canvas.restore();
        canvas.strokeRoundedRect(b, 4, tint, 1);
    }
}

void drawPageDots(const ui::PageControl& control, Canvas& canvas) {
    if (control.isEffectivelyHidden() || control.numberOfPages() <= 0) return;
    const ui::Rect& b = control.bounds();
    const int64_t pages = std::min<int64_t>(control.numberOfPages(), 1000);
    const double spacing = 16, dot = 7;
    double x = b.midX() - (double(pages) * spacing - (spacing - dot)) / 2;
    for (int64_t i = 0; i < pages; ++i, x += spacing) {
        bool current = i == control.currentPage();
        ui::Color colour = current ? control.currentPageIndicatorTintColor.value_or(ui::Color::white())
                                   : control.pageIndicatorTintColor.value_or(ui::Color::white().withAlpha(0.2));
        canvas.fillEllipse({x, b.midY() - dot / 2, dot, dot}, colour);
    }
}

void drawSpinner(const ui::ActivityIndicatorView& view, Canvas& canvas) {
    if (!view.isAnimating() && view.hidesWhenStopped()) return;
    const ui::Rect& b = view.bounds();
    const bool large = view.style() == ui::ActivityIndicatorStyle::WhiteLarge;
    const double size = large ? 37 : 20;
    ui::Color colour = view.color.value_or(view.style() == ui::ActivityIndicatorStyle::Gray ? ui::Color::gray(0.42)
                                                                                             : ui::Color::white());
    const ui::Point c = b.center();
    const double outer = size / 2, inner = size * 0.28, width = size * 0.09;
    for (int i = 0; i < 12; ++i) {
        double angle = -M_PI / 2 + i * M_PI / 6;
        double alpha = 1.0 - 0.07 * double((12 - i) % 12);
        ui::Point from{c.x + std::cos(angle) * inner, c.y + std::sin(angle) * inner};
        ui::Point to{c.x + std::cos(angle) * (outer - width / 2), c.y + std::sin(angle) * (outer - width / 2)};
        cairo_set_line_cap(canvas.native(), CAIRO_LINE_CAP_ROUND);
        canvas.drawLine(from, to, colour.withAlpha(colour.a * alpha), width);
    }
}

// A wheel: the chosen row in the middle between two lines, neighbours fading above and below.
void drawWheelColumn(Canvas& canvas, const ui::Rect& column, double rowHeight,
                     const std::function<std::optional<std::string>(int64_t offset)>& titleAt) {
    TextBlock block;
    block.alignment = TextAlignment::Center;
    const double mid = column.midY();
    for (int64_t offset = -3; offset <= 3; ++offset) {
        std::optional<std::string> title = titleAt(offset);
        if (!title || title->empty()) continue;
        ui::Rect r{column.x + 2, mid - rowHeight / 2 + double(offset) * rowHeight, column.width - 4, rowHeight};
        if (r.maxY() < column.y || r.y > column.maxY()) continue;
        double fade = offset == 0 ? 1.0 : std::max(0.15, 0.6 - 0.15 * double(std::abs(offset)));
        ui::Font font = ui::Font::system(offset == 0 ? 21 : 19);
        canvas.drawText(*title, r, font, ui::Color::black().withAlpha(fade), block);
    }
}

void drawWheelFrame(Canvas& canvas, const ui::Rect& b, double rowHeight) {
    canvas.fillRect({b.x, b.midY() - rowHeight / 2, b.width, 0.5}, ui::Color::rgb(0xc8c7cc));
    canvas.fillRect({b.x, b.midY() + rowHeight / 2 - 0.5, b.width, 0.5}, ui::Color::rgb(0xc8c7cc));
}

void drawPicker(const ui::PickerView& constPicker, Canvas& canvas) {
    // Asking the data source is not a change to the picker; the tree is only const here.
    auto& picker = const_cast<ui::PickerView&>(constPicker);
    const ui::Rect& b = picker.bounds();
    const int64_t components = std::clamp<int64_t>(picker.numberOfComponents(), 0, 20);
    if (components == 0) return;
    const double rowHeight = 32;
    canvas.save();
    canvas.clipRect(b);
    const double width = b.width / double(components);
    for (int64_t c = 0; c < components; ++c) {
        const int64_t rows = picker.numberOfRows(c), selected = picker.selectedRow(c);
        drawWheelColumn(canvas, {b.x + width * double(c), b.y, width, b.height}, rowHeight,
                        [&](int64_t offset) -> std::optional<std::string> {
                            int64_t row = selected + offset;
                            if (row < 0 || row >= rows) return std::nullopt;
                            return picker.titleForRow(row, c);
                        });
    }
    canvas.restore();
    if (picker.showsSelectionIndicator) drawWheelFrame(canvas, b, rowHeight);
}

void drawDatePicker(const ui::DatePicker& picker, Canvas& canvas) {
    const ui::Rect& b = picker.bounds();
    const double rowHeight = 32;
    const time_t base = static_cast<time_t>(std::floor(picker.date()));
    auto fields = [&](int64_t offsetDays, int64_t offsetMonths, int64_t offsetYears, int64_t offsetHours,
                      int64_t offsetMinutes) {
        std::tm t{};
        localtime_r(&base, &t);
        t.tm_year += int(offsetYears);
        t.tm_mon += int(offsetMonths);
        t.tm_mday += int(offsetDays);
        t.tm_hour += int(offsetHours);
        t.tm_min += int(offsetMinutes);
        t.tm_isdst = -1;
        time_t moved = std::mktime(&t);
        std::tm out{};
        localtime_r(&moved, &out);
        return out;
    };
    struct Column {
        double share;
        std::function<std::string(int64_t)> title;
    };
    auto two = [](int v) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d", v);
        return std::string(text);
    };
    std::vector<Column> columns;
    switch (picker.datePickerMode) {
    case ui::DatePickerMode::Date:
        columns = {{0.4, [&](int64_t o) { return std::to_string(fields(0, 0, o, 0, 0).tm_year + 1900) + "年"; }},
                   {0.3, [&](int64_t o) { return std::to_string(fields(0, o, 0, 0, 0).tm_mon + 1) + "月"; }},
                   {0.3, [&](int64_t o) { return std::to_string(fields(o, 0, 0, 0, 0).tm_mday) + "日"; }}};
        break;
    case ui::DatePickerMode::Time:
        columns = {{0.5, [&](int64_t o) { return two(fields(0, 0, 0, o, 0).tm_hour); }},
                   {0.5, [&](int64_t o) { return two(fields(0, 0, 0, 0, o * std::max(1, picker.minuteInterval)).tm_min); }}};
        break;
    case ui::DatePickerMode::DateAndTime:
        columns = {{0.5,
                    [&](int64_t o) {
                        std::tm t = fields(o, 0, 0, 0, 0);
                        return std::to_string(t.tm_mon + 1) + "月" + std::to_string(t.tm_mday) + "日";
                    }},
                   {0.25, [&](int64_t o) { return two(fields(0, 0, 0, o, 0).tm_hour); }},
                   {0.25, [&](int64_t o) { return two(fields(0, 0, 0, 0, o * std::max(1, picker.minuteInterval)).tm_min); }}};
        break;
    case ui::DatePickerMode::CountDownTimer: {
        const int64_t total = static_cast<int64_t>(std::max(0.0, picker.countDownDuration)) / 60;
        columns = {{0.5, [=](int64_t o) { return o + total / 60 < 0 || o + total / 60 > 23 ? std::string() : std::to_string(total / 60 + o) + " 小时"; }},
                   {0.5, [=](int64_t o) { return (total % 60 + o) < 0 || (total % 60 + o) > 59 ? std::string() : std::to_string(total % 60 + o) + " 分钟"; }}};
        break;
    }
    }
    canvas.save();
    canvas.clipRect(b);
    double x = b.x;
    for (const Column& column : columns) {
        double w = b.width * column.share;
        drawWheelColumn(canvas, {x, b.y, w, b.height}, rowHeight,
                        [&](int64_t offset) -> std::optional<std::string> { return column.title(offset); });
        x += w;
    }
    canvas.restore();
    drawWheelFrame(canvas, b, rowHeight);
}

// The standard table-cell accessories, known by their class names.
bool drawAccessory(const ui::View& view, Canvas& canvas) {
    const std::string_view name = view.className();
    const ui::Rect& b = view.bounds();
    const ui::Point c = b.center();
    if (name == "UITableViewCellDisclosureIndicator") {
        cairo_set_line_cap(canvas.native(), CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(canvas.native(), CAIRO_LINE_JOIN_ROUND);
        canvas.drawLine({c.x - 2.5, c.y - 6}, {c.x + 3, c.y}, ui::Color::rgb(0xc7c7cc), 2);
        canvas.drawLine({c.x + 3, c.y}, {c.x - 2.5, c.y + 6}, ui::Color::rgb(0xc7c7cc), 2);
    } else if (name == "UITableViewCellCheckmark") {
        cairo_set_line_cap(canvas.native(), CAIRO_LINE_CAP_ROUND);
        canvas.drawLine({c.x - 6, c.y}, {c.x - 2, c.y + 4.5}, view.tintColor(), 2);
        canvas.drawLine({c.x - 2, c.y + 4.5}, {c.x + 6, c.y - 5}, view.tintColor(), 2);
    } else if (name == "UITableViewCellDetailButton") {
        canvas.strokeEllipse({c.x - 11, c.y - 11, 22, 22}, view.tintColor(), 1);
        TextBlock block;
        block.alignment = TextAlignment::Center;
        canvas.drawText("i", ui::Rect{c.x - 11, c.y - 11, 22, 22}, ui::Font::named("Times-Italic", 15), view.tintColor(), block);
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool drawControlContent(const ui::View& view, Canvas& canvas) {
    const auto* control = dynamic_cast<const ui::Control*>(&view);
    const bool dim = control && !control->isEnabled();
    if (dim) canvas.beginLayer(0.5);
    bool known = true;
    if (auto* toggle = dynamic_cast<const ui::Switch*>(&view)) {
        drawSwitch(*toggle, canvas);
    } else if (auto* slider = dynamic_cast<const ui::Slider*>(&view)) {
        drawSlider(*slider, canvas);
    } else if (auto* segments = dynamic_cast<const ui::SegmentedControl*>(&view)) {
        drawSegments(*segments, canvas);
    } else if (auto* dots = dynamic_cast<const ui::PageControl*>(&view)) {
        drawPageDots(*dots, canvas);
    } else if (auto* spinner = dynamic_cast<const ui::ActivityIndicatorView*>(&view)) {
        drawSpinner(*spinner, canvas);
    } else if (auto* picker = dynamic_cast<const ui::PickerView*>(&view)) {
        drawPicker(*picker, canvas);
    } else if (auto* datePicker = dynamic_cast<const ui::DatePicker*>(&view)) {
        drawDatePicker(*datePicker, canvas);
    } else {
        known = drawAccessory(view, canvas);
    }
    if (dim) canvas.endLayer();
    return known;
}

}  // namespace render
