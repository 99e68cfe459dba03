#include "platform/render/ViewContent.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Image.h"
#include "platform/render/PangoText.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/render/Snapshot.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace render {

namespace {

// The system bars' own look: a light translucent grey with a hairline toward the content.
const ui::Color kBarDefault = ui::Color::rgb(0xf7f7f7, 0.97);
const ui::Color kHairline = ui::Color::black().withAlpha(0.3);

void drawBarBackground(const ui::Rect& bounds, const render::ImagePtr& background, const std::optional<ui::Color>& tint,
                       const render::ImagePtr& shadow, bool hairlineAtTop, Canvas& canvas) {
    if (background) {
        canvas.drawImage(*background, bounds);
    } else {
        canvas.fillRect(bounds, tint.value_or(kBarDefault));
    }
    double y = hairlineAtTop ? bounds.y - (shadow ? shadow->size().height : 0.5) : bounds.maxY();
    if (shadow) {
        canvas.drawImage(*shadow, {bounds.x, y, bounds.width, shadow->size().height});
    } else {
        canvas.fillRect({bounds.x, y, bounds.width, 0.5}, kHairline);
    }
}

// The bars draw their background; their titles, buttons and tab items are subviews the bars
// lay out themselves (so taps reach them), drawn like any other view.
void drawNavigationBar(const ui::NavigationBar& bar, Canvas& canvas) {
    drawBarBackground(bar.bounds(), bar.backgroundImage, bar.barTintColor, bar.shadowImage, false, canvas);
}

void drawTabBar(const ui::TabBar& tabs, Canvas& canvas) {
    drawBarBackground(tabs.bounds(), tabs.backgroundImage, tabs.barTintColor, tabs.shadowImage, true, canvas);
}

TextAlignment alignmentOf(ui::TextAlignment alignment) {
    switch (alignment) {
    case ui::TextAlignment::Center: return TextAlignment::Center;
    case ui::TextAlignment::Right: return TextAlignment::Right;
    case ui::TextAlignment::Justified: return TextAlignment::Justified;
    default: return TextAlignment::Left;
    }
}

LineBreak lineBreakOf(ui::LineBreakMode mode) {
    switch (mode) {
    case ui::LineBreakMode::WordWrap: return LineBreak::WordWrap;
    case ui::LineBreakMode::CharWrap: return LineBreak::CharWrap;
    case ui::LineBreakMode::Clip: return LineBreak::Clip;
    case ui::LineBreakMode::TruncatingHead: return LineBreak::TruncateHead;
    case ui::LineBreakMode::TruncatingMiddle: return LineBreak::TruncateMiddle;
    default: return LineBreak::TruncateTail;
    }
}

// Where a picture of `size` goes in `bounds` for a content mode.
ui::Rect placeImage(ui::ContentMode mode, ui::Size size, const ui::Rect& bounds) {
    const double w = size.width, h = size.height;
    const double left = bounds.x, top = bounds.y, right = bounds.maxX() - w, bottom = bounds.maxY() - h;
    const double midX = bounds.x + (bounds.width - w) / 2, midY = bounds.y + (bounds.height - h) / 2;
    switch (mode) {
    case ui::ContentMode::ScaleAspectFit:
    case ui::ContentMode::ScaleAspectFill: {
        if (!(w > 0) || !(h > 0)) return bounds;
        double sx = bounds.width / w, sy = bounds.height / h;
        double k = mode == ui::ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        return {bounds.x + (bounds.width - w * k) / 2, bounds.y + (bounds.height - h * k) / 2, w * k, h * k};
    }
    case ui::ContentMode::Center: return {midX, midY, w, h};
    case ui::ContentMode::Top: return {midX, top, w, h};
    case ui::ContentMode::Bottom: return {midX, bottom, w, h};
    case ui::ContentMode::Left: return {left, midY, w, h};
    case ui::ContentMode::Right: return {right, midY, w, h};
    case ui::ContentMode::TopLeft: return {left, top, w, h};
    case ui::ContentMode::TopRight: return {right, top, w, h};
    case ui::ContentMode::BottomLeft: return {left, bottom, w, h};
    case ui::ContentMode::BottomRight: return {right, bottom, w, h};
    default: return bounds;  // scale to fill, redraw
    }
}

void drawLabel(const ui::Label& label, Canvas& canvas) {
    const std::string& text = label.attributedText() ? label.attributedText()->string() : label.text();
    if (text.empty()) return;
    TextBlock block;
    block.alignment = alignmentOf(label.textAlignment());
    block.numberOfLines = label.numberOfLines();
    block.lineBreak = lineBreakOf(label.lineBreakMode());
    block.lineSpacing = label.lineSpacing();
    block.kern = label.kern();
    if (label.attributedText()) block.runs = runsOf(*label.attributedText());
    ui::Font font = label.font();
    const ui::Rect& bounds = label.bounds();
    if (label.adjustsFontSizeToFitWidth() && label.numberOfLines() == 1 && font.size > 0) {
        // Shrink a one-line text to the width, down to the smallest scale allowed.
        double natural = measureText(text, font, {}).width;
        if (natural > bounds.width && natural > 0) {
            double smallest = label.minimumScaleFactor() > 0 ? label.minimumScaleFactor() : 0.1;
            font.size *= std::max(smallest, bounds.width / natural);
        }
    }
    // A label lower than one line of its font still shows that line whole, centred on its frame as
    // the phone draws it past the frame: a 12 pt text in a 12 pt label keeps the tails of its
    // letters (a "Q" is never drawn an "O").
    // No font's line is twice its size high, so only low labels measure one (the last font kept).
    ui::Rect rect = bounds;
    if (rect.height < 2 * font.size) {
        thread_local ui::Font measured{"", 0};
        thread_local double measuredLine = 0;
        if (!(measured == font)) measured = font, measuredLine = lineHeight(font);
        if (rect.height < measuredLine) rect = rect.insetBy(0, (rect.height - measuredLine) / 2);
    }
    if (label.shadowColor() && label.shadowColor()->a > 0) {
        ui::Size o = label.shadowOffset();
        drawTextKeepingLayout(canvas, text, rect.offsetBy(o.width, o.height), font, *label.shadowColor(), block);
    }
    drawTextKeepingLayout(canvas, text, rect, font, label.currentTextColor(), block);
}

void drawClearButton(const ui::TextField& field, Canvas& canvas) {
    if (field.isClearButtonShown()) {
        ui::Rect r = field.clearButtonRect();
        canvas.fillEllipse(r, ui::Color::gray(0.7));
        double d = r.width * 0.18;
        ui::Point c = r.center();
        canvas.drawLine({c.x - d, c.y - d}, {c.x + d, c.y + d}, ui::Color::white(), 1.5);
        canvas.drawLine({c.x - d, c.y + d}, {c.x + d, c.y - d}, ui::Color::white(), 1.5);
    }
}

// The selection's highlight, behind the text: over the lines the clip reaches only (a long text
// selected whole has millions), as far as the line after them, whose highlight the last of them
// shows going on to the edge.
void drawSelection(const TextLayout& layout, ui::Point origin, ui::TextRange selection, const ui::Color& tint,
                   Canvas& canvas) {
    if (selection.length == 0) return;
    double left = 0, top = 0, right = 0, bottom = 0;
    cairo_clip_extents(canvas.native(), &left, &top, &right, &bottom);
    const size_t first = std::max(selection.location, layout.lineStart(layout.indexAt({0, top - origin.y})));
    const size_t last = std::min(selection.end(), layout.indexOnLine(layout.indexAt({0, bottom - origin.y}), 2, 0));
    if (last <= first) return;
    for (const ui::Rect& r : layout.selectionRects({first, last - first}))
        canvas.fillRect(r.offsetBy(origin.x, origin.y), tint.withAlpha(0.25));
}

void drawTextField(const ui::TextField& field, Canvas& canvas) {
    const ui::Rect& bounds = field.bounds();
    if (field.background()) {
        canvas.drawImage(*field.background(), bounds);
    } else {
        switch (field.borderStyle()) {
        case ui::TextBorderStyle::RoundedRect:
            canvas.fillRoundedRect(bounds, 5, ui::Color::white());
            canvas.strokeRoundedRect(bounds, 5, ui::Color::gray(0.8), 0.5);
            break;
        case ui::TextBorderStyle::Line: canvas.strokeRoundedRect(bounds, 0, ui::Color::black(), 1); break;
        case ui::TextBorderStyle::Bezel: canvas.strokeRoundedRect(bounds, 0, ui::Color::gray(0.6), 1); break;
        case ui::TextBorderStyle::None: break;
        }
    }
    const ui::Rect rect = field.textRect();
    TextBlock block;
    block.alignment = alignmentOf(field.textAlignment());
    block.lineBreak = LineBreak::TruncateTail;
    if (field.text().empty()) {
        if (field.attributedPlaceholder()) {
            block.runs = runsOf(*field.attributedPlaceholder());
            canvas.drawText(field.attributedPlaceholder()->string(), rect, field.font(), field.placeholderColor(), block);
        } else {
            canvas.drawText(field.placeholder(), rect, field.font(), field.placeholderColor(), block);
        }
    }
    if (!field.isEditing()) {
        if (field.text().empty()) return drawClearButton(field, canvas);
        // Secure entry shows small round dots; the CJK face's bullet is a full-width sign.
        const ui::Font textFont = field.isSecureTextEntry() ? ui::Font::named("Arial", field.font().size) : field.font();
        if (field.attributedText() && !field.isSecureTextEntry()) block.runs = runsOf(*field.attributedText());
        // Kept from one drawing to the next, as the edited text's layout is: a field holding a
        // long text costs nothing more when the form around it is drawn again.
        drawTextKeepingLayout(canvas, field.displayText(), rect, textFont, field.textColor(), block);
        return drawClearButton(field, canvas);
    }
    // While editing the whole text is laid out on one line, scrolled to keep the caret in
    // sight, with the selection behind it: the same layout the caret and clicks are found in.
    const auto layout = field.editingLayout();
    const ui::Point origin = field.editingTextOrigin(*layout);
    canvas.save();
    canvas.clipRect({rect.x - 1, field.bounds().y, rect.width + 2, field.bounds().height});
    drawSelection(*layout, origin, field.selectedRange(), field.tintColor(), canvas);
    layout->draw(canvas, origin, field.textColor());
    if (field.selectedRange().length == 0) canvas.fillRect(field.caretRect(), field.tintColor());
    canvas.restore();
    drawClearButton(field, canvas);
}

void drawTextView(const ui::TextView& view, Canvas& canvas) {
    if (view.text().empty() && !view.isEditing()) return;
    // The text lives in content coordinates: the bounds origin (the scroll offset) moves it.
    // It is drawn from the layout the caret and clicks are found in.
    const auto layout = view.editingLayout();
    const ui::Point origin = view.editingTextOrigin(*layout);
    if (view.isEditing()) drawSelection(*layout, origin, view.selectedRange(), view.tintColor(), canvas);
    layout->draw(canvas, origin, view.textColor());
    if (view.isEditing() && view.selectedRange().length == 0) canvas.fillRect(view.caretRect(), view.tintColor());
}

void drawImageView(const ui::ImageView& view, Canvas& canvas) {
    ui::ImagePtr image = view.currentImage();
    if (!image) return;
    canvas.drawImage(*image, placeImage(view.contentMode(), image->size(), view.bounds()));
}

}  // namespace

std::vector<TextRun> runsOf(const ui::AttributedString& text) {
    std::vector<TextRun> runs;
    for (const auto& run : text.runs()) {
        TextRun out;
        out.location = run.range.location;
        out.length = run.range.length;
        const ui::TextAttributes& a = run.attributes;
        out.font = a.font;
        out.colour = a.foregroundColor;
        out.background = a.backgroundColor;
        out.kern = a.kern;
        out.underline = a.underline.value_or(false);
        out.strikethrough = a.strikethrough.value_or(false);
        out.baselineOffset = a.baselineOffset.value_or(0);
        runs.push_back(std::move(out));
    }
    return runs;
}

bool drawTextContent(const ui::View& view, Canvas& canvas) {
    if (auto* label = dynamic_cast<const ui::Label*>(&view)) {
        drawLabel(*label, canvas);
    } else if (auto* field = dynamic_cast<const ui::TextField*>(&view)) {
        drawTextField(*field, canvas);
    } else if (auto* text = dynamic_cast<const ui::TextView*>(&view)) {
        drawTextView(*text, canvas);
    } else if (auto* image = dynamic_cast<const ui::ImageView*>(&view)) {
        drawImageView(*image, canvas);
    } else if (auto* bar = dynamic_cast<const ui::NavigationBar*>(&view)) {
        drawNavigationBar(*bar, canvas);
    } else if (auto* tabs = dynamic_cast<const ui::TabBar*>(&view)) {
        drawTabBar(*tabs, canvas);
    } else {
        return false;
    }
    return true;
}

void drawKnownContent(const ui::View& view, Canvas& canvas) {
    if (!drawTextContent(view, canvas)) drawControlContent(view, canvas);
}

}  // namespace render
