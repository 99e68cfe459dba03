#include "platform/render/ViewContent.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/render/Snapshot.h"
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

// A bar button: its image, else its title, placed from the left or the right edge of `area`.
void drawBarButton(const ui::BarButtonItem& item, const ui::Rect& area, bool fromRight, const ui::Color& tint, Canvas& canvas) {
    ui::Color colour = item.tintColor.value_or(tint);
    if (!item.enabled) colour = colour.withAlpha(colour.a * 0.35);
    if (item.image) {
        ui::Size s = item.image->size();
        double x = fromRight ? area.maxX() - s.width : area.x;
        canvas.drawImage(*item.image, {x, area.midY() - s.height / 2, s.width, s.height});
        return;
    }
    if (item.title.empty()) return;
    TextBlock block;
    block.alignment = fromRight ? TextAlignment::Right : TextAlignment::Left;
    canvas.drawText(item.title, area, ui::Font::system(17), colour, block);
}

void drawNavigationBar(const ui::NavigationBar& bar, Canvas& canvas) {
    drawBarBackground(bar.bounds(), bar.backgroundImage, bar.barTintColor, bar.shadowImage, false, canvas);
    const ui::NavigationItem* item = bar.item();
    if (!item) return;
    const ui::Rect& b = bar.bounds();
    const ui::Rect row{b.x, b.maxY() - ui::NavigationBar::kHeight, b.width, ui::NavigationBar::kHeight};
    const ui::Color tint = bar.tintColor();
    if (item->titleView) {
        ui::Rect f = item->titleView->frame();
        canvas.save();
        canvas.translate(row.midX() - f.width / 2, row.midY() - f.height / 2);
        drawView(*item->titleView, canvas);
        canvas.restore();
    } else if (!item->title.empty()) {
        TextBlock block;
        block.alignment = TextAlignment::Center;
        canvas.drawText(item->title, row.insetBy(80, 0), bar.titleFont.value_or(ui::Font::boldSystem(17)),
                        bar.titleColor.value_or(ui::Color::black()), block);
    }
    const ui::Rect left{row.x + 8, row.y, 72, row.height}, right{row.maxX() - 80, row.y, 72, row.height};
    if (item->leftBarButtonItem) {
        drawBarButton(*item->leftBarButtonItem, left, false, tint, canvas);
    } else if (!item->hidesBackButton) {
        // The back chevron shows under a pushed screen.
        auto holder = bar.superview();
        auto controller = holder ? std::dynamic_pointer_cast<ui::NavigationController>(holder->viewController()) : nullptr;
        if (controller && controller->viewControllers().size() > 1) {
            ui::Point c{row.x + 14, row.midY()};
            canvas.drawLine({c.x + 6, c.y - 10.5}, {c.x - 4, c.y}, tint, 3);
            canvas.drawLine({c.x - 4, c.y}, {c.x + 6, c.y + 10.5}, tint, 3);
        }
    }
    if (item->rightBarButtonItem) drawBarButton(*item->rightBarButtonItem, right, true, tint, canvas);
}

void drawTabBar(const ui::TabBar& tabs, Canvas& canvas) {
    drawBarBackground(tabs.bounds(), tabs.backgroundImage, tabs.barTintColor, tabs.shadowImage, true, canvas);
    // The items belong to the controllers of the tab bar controller whose view holds the bar.
    auto holder = tabs.superview();
    auto controller = holder ? std::dynamic_pointer_cast<ui::TabBarController>(holder->viewController()) : nullptr;
    if (!controller) return;
    const auto& controllers = controller->viewControllers();
    const auto& slots = tabs.itemViews();
    const ui::Color selectedTint = tabs.selectedTintColor.value_or(tabs.tintColor());
    for (size_t i = 0; i < controllers.size() && i < slots.size(); ++i) {
        if (!controllers[i] || !slots[i]) continue;
        const ui::TabBarItem& item = controllers[i]->tabBarItem();
        const bool selected = int64_t(i) == controller->selectedIndex();
        const ui::Rect slot = slots[i]->frame();
        ui::ImagePtr image = selected && item.selectedImage ? item.selectedImage : item.image;
        if (image) {
            ui::Size s = image->size();
            ui::Rect r{slot.midX() - s.width / 2, slot.y + 7 + item.imageInsets.top - item.imageInsets.bottom, s.width, s.height};
            r = r.offsetBy(item.imageInsets.left - item.imageInsets.right, 0);
            canvas.drawImage(*image, r, item.enabled ? 1 : 0.4);
        }
        if (!item.title.empty()) {
            ui::Color colour = selected ? item.selectedTitleColor.value_or(selectedTint)
                                        : item.titleColor.value_or(ui::Color::gray(0.57));
            TextBlock block;
            block.alignment = TextAlignment::Center;
            ui::Rect r{slot.x + item.titlePositionAdjustment.x, slot.maxY() - 16 + item.titlePositionAdjustment.y, slot.width, 14};
            canvas.drawText(item.title, r, item.titleFont.value_or(ui::Font::system(10)), colour, block);
        }
        if (item.badgeValue) {
            const std::string& text = *item.badgeValue;
            double w = std::max(18.0, measureText(text, ui::Font::system(13), {}).width + 10);
            ui::Rect r{slot.midX() + 6, slot.y + 2, text.empty() ? 10.0 : w, text.empty() ? 10.0 : 18.0};
            canvas.fillRoundedRect(r, r.height / 2, ui::Color::rgb(0xff3b30));
            TextBlock block;
            block.alignment = TextAlignment::Center;
            if (!text.empty()) canvas.drawText(text, r, ui::Font::system(13), ui::Color::white(), block);
        }
    }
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
    if (label.shadowColor() && label.shadowColor()->a > 0) {
        ui::Size o = label.shadowOffset();
        canvas.drawText(text, bounds.offsetBy(o.width, o.height), font, *label.shadowColor(), block);
    }
    canvas.drawText(text, bounds, font, label.currentTextColor(), block);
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
    // Secure entry shows small round dots; the CJK face's bullet is a full-width sign.
    const ui::Font textFont = field.isSecureTextEntry() ? ui::Font::named("Arial", field.font().size) : field.font();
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
    } else {
        if (field.attributedText() && !field.isSecureTextEntry()) block.runs = runsOf(*field.attributedText());
        canvas.drawText(field.displayText(), rect, textFont, field.textColor(), block);
    }
    if (field.isEditing()) {
        // The caret after the text (or at the start of an empty field).
        double x = rect.x;
        if (!field.text().empty()) x += std::min(rect.width, measureText(field.displayText(), textFont, {}).width);
        if (block.alignment == TextAlignment::Center && field.text().empty()) x = rect.x + rect.width / 2;
        canvas.fillRect({x + 0.5, rect.y + 1, 2, std::max(0.0, rect.height - 2)}, field.tintColor());
    }
    if (field.isClearButtonShown()) {
        ui::Rect r = field.clearButtonRect();
        canvas.fillEllipse(r, ui::Color::gray(0.7));
        double d = r.width * 0.18;
        ui::Point c = r.center();
        canvas.drawLine({c.x - d, c.y - d}, {c.x + d, c.y + d}, ui::Color::white(), 1.5);
        canvas.drawLine({c.x - d, c.y + d}, {c.x + d, c.y - d}, ui::Color::white(), 1.5);
    }
}

void drawTextView(const ui::TextView& view, Canvas& canvas) {
    const std::string& text = view.attributedText() ? view.attributedText()->string() : view.text();
    if (text.empty()) return;
    // The text lives in content coordinates: the bounds origin (the scroll offset) moves it.
    ui::EdgeInsets inset = view.textContainerInset();
    const double pad = ui::TextView::kLineFragmentPadding;
    ui::Rect rect{inset.left + pad, inset.top, std::max(0.0, view.bounds().width - inset.left - inset.right - 2 * pad),
                  std::max(view.contentSize().height, view.bounds().height) + std::abs(view.bounds().y)};
    TextBlock block;
    block.alignment = alignmentOf(view.textAlignment());
    block.numberOfLines = 0;
    block.lineBreak = LineBreak::WordWrap;
    block.centreVertically = false;
    if (view.attributedText()) {
        block.runs = runsOf(*view.attributedText());
        block.lineSpacing = view.attributedText()->lineSpacing().value_or(0);
        block.kern = view.attributedText()->kern().value_or(0);
    }
    canvas.drawText(text, rect, view.font(), view.textColor(), block);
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
