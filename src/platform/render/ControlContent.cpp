/*
 * Paints the built-in look of switches, sliders, segmented controls, page dots, spinners, pickers
 * and table-cell accessories within each view's own bounds. drawControlContent is the way in: it
 * picks a drawing function by the view's dynamic type, falls back to matching accessory class
 * names, and reports whether the view was one it knows. The functions read their state from the
 * view and keep none between calls. Both pickers share drawWheels, which asks the PickerWheels
 * interface for columns, titles and drag.
 */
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
    // The track does not grow past 51 by 31 and is centred in the bounds: with bounds of 60 by 40
    // it sits 4.5 in from each side.
    ui::Rect track{b.x, b.y, std::min(b.width, 51.0), std::min(b.height, 31.0)};
    track = track.offsetBy((b.width - track.width) / 2, (b.height - track.height) / 2);
    double radius = track.height / 2;
    if (control.isOn()) {
        canvas.fillRoundedRect(track, radius, control.onTintColor.value_or(kSwitchGreen));
    } else {
        canvas.fillRoundedRect(track, radius, ui::Color::white());
        canvas.strokeRoundedRect(track, radius, ui::Color::rgb(0xe5e5e5), 1.5);
    }
    // Leaves 2 points around the knob. A 31 high track gives a knob of 27, whose centre lies 15.5
    // from the left end when off and 15.5 from the right end when on.
    double knob = track.height - 4;
    double x = control.isOn() ? track.maxX() - 2 - knob / 2 : track.x + 2 + knob / 2;
    drawKnob(canvas, {x, track.midY()}, knob);
    if (control.thumbTintColor)
        canvas.fillEllipse({x - knob / 2, track.midY() - knob / 2, knob, knob}, *control.thumbTintColor);
}

void drawSlider(const ui::Slider& control, Canvas& canvas) {
    const ui::Rect& b = control.bounds();
    const double x = control.thumbCenterX(), y = b.midY();
    // The two tracks meet at the thumb's centre, and the thumb is drawn last to cover the joint.
    // With bounds from 0 to 200 and the thumb at 50 they are 50 and 150 long; the max calls keep a
    // width from going negative if the thumb lies outside the bounds.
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
        // The clip rounds the outer corners of a selected end segment's fill. This save is matched
        // by the restore after the loop under the same condition, and the border comes after that
        // so the clip does not cut it.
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
        // Dividers go on a segment's left edge after its fill, so that the fills on both sides of
        // the edge lie beneath.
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
            // A selected segment without its own font borrows the normal one, but without its own
            // colour it turns white rather than take the normal colour.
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
    // The row is pages * 16 - 9 wide, as the last dot has no gap after it: three pages take 39, so
    // the first dot starts 19.5 left of the middle.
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
        // Spoke 0, at the top, has full alpha, spoke 1 has 0.23 and spoke 11 has 0.93, so the
        // spokes fade counterclockwise from the top. Nothing here depends on time; the same spoke
        // is brightest on each call.
        double alpha = 1.0 - 0.07 * double((12 - i) % 12);
        ui::Point from{c.x + std::cos(angle) * inner, c.y + std::sin(angle) * inner};
        // The round cap adds half the width, so the end is pulled in by that much: for size 20 the
        // line stops at 9.1 and the cap reaches 10.
        ui::Point to{c.x + std::cos(angle) * (outer - width / 2), c.y + std::sin(angle) * (outer - width / 2)};
        cairo_set_line_cap(canvas.native(), CAIRO_LINE_CAP_ROUND);
        canvas.drawLine(from, to, colour.withAlpha(colour.a * alpha), width);
    }
}

// Wheels: each column's chosen row in the middle between two lines, its neighbours fading
// above and below; a column under a finger is drawn moved with it. The columns' geometry is
// the picker's own (wheelColumns), the one touches use.
void drawWheels(Canvas& canvas, ui::PickerWheels& wheels, const ui::Rect& b, bool indicator) {
    const std::vector<ui::WheelColumn> columns = wheels.wheelColumns();
    if (columns.empty()) return;
    TextBlock block;
    block.alignment = TextAlignment::Center;
    double bandHeight = 0;
    canvas.save();
    canvas.clipRect(b);
    for (size_t i = 0; i < columns.size(); ++i) {
        const ui::Rect& column = columns[i].frame;
        const double rowHeight = columns[i].rowHeight, mid = column.midY(), shift = wheels.wheelDrag(i);
        bandHeight = std::max(bandHeight, rowHeight);
        // The rows that reach into the column, at most a screenful.
        const double reach = std::min(column.height / 2 + std::abs(shift), 50 * rowHeight) / rowHeight + 1;
        // Offset 0 is the chosen row, and the range is centred on the offset that a drag has
        // brought to the middle. For a column 200 high with rows of 40 and no drag, reach is 3.5
        // and the offsets run from -4 to 4; a drag of 40 makes them -6 to 4. Rows that fall wholly
        // outside are skipped below.
        const int64_t from = int64_t(std::floor(-reach - shift / rowHeight)), to = int64_t(std::ceil(reach - shift / rowHeight));
        for (int64_t offset = from; offset <= to; ++offset) {
            const double centre = mid + double(offset) * rowHeight + shift;
            ui::Rect r{column.x + 2, centre - rowHeight / 2, column.width - 4, rowHeight};
            if (r.maxY() < column.y || r.y > column.maxY()) continue;
            std::optional<std::string> title = wheels.wheelTitle(i, offset);
            if (!title || title->empty()) continue;
            // Distance comes from the place where the row is drawn, so during a drag the full look
            // passes to the row within half a row of the middle. Other rows fade with distance:
            // 0.45 one row away, 0.3 at two, then 0.15 from three on. A row that is not allowed
            // gets 0.35 of its value.
            const double distance = std::abs(centre - mid) / rowHeight;
            const bool chosen = distance < 0.5;
            double fade = chosen ? 1.0 : std::max(0.15, 0.6 - 0.15 * distance);
            if (!wheels.wheelRowAllowed(i, offset)) fade *= 0.35;
            canvas.drawText(*title, r, ui::Font::system(chosen ? 21 : 19), ui::Color::black().withAlpha(fade), block);
        }
    }
    canvas.restore();
    // By now the clip is gone, and bandHeight is that of the tallest row among the columns, so one
    // pair of lines spans them all.
    if (!indicator) return;
    canvas.fillRect({b.x, b.midY() - bandHeight / 2, b.width, 0.5}, ui::Color::rgb(0xc8c7cc));
    canvas.fillRect({b.x, b.midY() + bandHeight / 2 - 0.5, b.width, 0.5}, ui::Color::rgb(0xc8c7cc));
}

void drawPicker(const ui::PickerView& constPicker, Canvas& canvas) {
    // Asking the data source is not a change to the picker; the tree is only const here.
    auto& picker = const_cast<ui::PickerView&>(constPicker);
    drawWheels(canvas, picker, picker.bounds(), picker.showsSelectionIndicator);
}

void drawDatePicker(const ui::DatePicker& constPicker, Canvas& canvas) {
    auto& picker = const_cast<ui::DatePicker&>(constPicker);
    drawWheels(canvas, picker, picker.bounds(), true);
}

// The standard table-cell accessories, known by their class names.
bool drawAccessory(const ui::View& view, Canvas& canvas) {
    const std::string_view name = view.className();
    const ui::Rect& b = view.bounds();
    const ui::Point c = b.center();
    if (name == "UITableViewCellDisclosureIndicator") {
        // The two strokes are separate paths, so it is the round caps that close the corner where
        // they meet.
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

// Returns true when the view's type is recognised, even if nothing was drawn, as for a stopped
// spinner that hides itself. The first matching cast wins, so a class derived from another in this
// chain has to be tested before it to get its own look.
bool drawControlContent(const ui::View& view, Canvas& canvas) {
    const auto* control = dynamic_cast<const ui::Control*>(&view);
    const bool dim = control && !control->isEnabled();
    // One layer for the whole control dims it evenly: with the alpha on each shape, the track
    // would show through the knob. It is opened before the type is known and has to be closed on
    // every path, so the branches do not return early.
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
