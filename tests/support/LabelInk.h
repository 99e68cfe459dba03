#pragma once
// Where the letters a window shows run out of the frame they are drawn in, or are cut: every
// visible label (a button's title among them) is drawn alone, as it draws and whole, and the inks
// compared with each other and with its frame.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/render/Canvas.h"
#include "platform/render/Snapshot.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace tallyo::test {

struct InkBox {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    bool any() const { return right > left; }
};

// The ink of `label`'s text drawn alone at `scale` with room all round, in the label's own
// coordinates. As drawn: in its own frame, what the drawing cuts is cut. Whole: the same text,
// font, width, lines and breaks in a frame taller by a margin above and below, centred where the
// label's is, nothing of it cut; its lines stand where the label draws them. A label whose height
// limits its lines (as many as fit, with an ellipsis) lays out whole lines only, and another
// height would lay out others: its whole ink is taken as drawn.
inline InkBox inkOf(const ui::Label& label, bool whole, double scale = 2) {
    const std::string& text = label.attributedText() ? label.attributedText()->string() : label.text();
    const double width = label.bounds().width, height = label.bounds().height;
    if (text.empty() || !(width > 0)) return {};
    const double size = std::max(label.font().size, label.measuringFont().size);
    const double margin = 2 * size + 4;           // more than any letter reaches past its line
    const double aside = 2 * size + 4 + margin;   // the drawing keeps text within two sizes across
    const auto mode = label.lineBreakMode();
    const bool ellipsizes = mode != ui::LineBreakMode::WordWrap && mode != ui::LineBreakMode::CharWrap &&
                            mode != ui::LineBreakMode::Clip;
    const bool grown = whole && !(label.numberOfLines() == 0 && ellipsizes &&
                                  label.sizeThatFits({width, 0}).height > height);
    auto probe = std::make_shared<ui::Label>(grown ? ui::Rect{0, 0, width, height + 2 * margin}
                                                   : ui::Rect{0, margin, width, height});
    if (label.attributedText()) probe->setAttributedText(label.attributedText());
    else probe->setText(label.text());
    probe->setFont(label.font());
    probe->setTextColor(ui::Color::black());
    probe->setTextAlignment(label.textAlignment());
    probe->setLineBreakMode(mode);
    probe->setAdjustsFontSizeToFitWidth(label.adjustsFontSizeToFitWidth());
    probe->setMinimumScaleFactor(label.minimumScaleFactor());
    probe->setNumberOfLines(label.numberOfLines());
    const int pixelsWide = int(std::ceil((width + 2 * aside) * scale));
    const int pixelsHigh = int(std::ceil((height + 2 * margin) * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, pixelsWide, pixelsHigh);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, aside, 0);
    {
        auto root = std::make_shared<ui::View>(ui::Rect{0, 0, width, height + 2 * margin});
        root->addSubview(probe);
        render::Canvas canvas(cr, scale);
        render::drawView(*root, canvas);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    InkBox ink;
    for (int y = 0; data && y < pixelsHigh; ++y) {
        const unsigned char* row = data + size_t(y) * size_t(stride);
        int first = 0, last = pixelsWide - 1;
        while (first < pixelsWide && row[first] == 0) ++first;
        if (first == pixelsWide) continue;
        while (row[last] == 0) --last;
        ink.left = std::min(ink.left, first / scale - aside);
        ink.right = std::max(ink.right, (last + 1) / scale - aside);
        ink.top = std::min(ink.top, y / scale - margin);
        ink.bottom = std::max(ink.bottom, (y + 1) / scale - margin);
    }
    cairo_surface_destroy(surface);
    return ink;
}

// inkOf, kept for the labels of plain text a walk meets again (every screen twice over, lists
// of rows alike): a label's ink follows from its text, font, size and ways of breaking.
inline InkBox keptInkOf(const ui::Label& label, bool whole, double scale) {
    if (label.attributedText()) return inkOf(label, whole, scale);
    static std::map<std::string, InkBox> kept;
    char look[256];
    std::snprintf(look, sizeof look, "|%s|%.3f|%.3f|%.3f|%d|%d|%d|%d|%.3f|%.2f|%d", label.font().name.c_str(),
                  label.font().size, label.bounds().width, label.bounds().height, label.numberOfLines(),
                  int(label.lineBreakMode()), int(label.textAlignment()), int(label.adjustsFontSizeToFitWidth()),
                  label.minimumScaleFactor(), scale, int(whole));
    const std::string key = label.text() + look;
    if (auto found = kept.find(key); found != kept.end()) return found->second;
    if (kept.size() > 20000) kept.clear();
    return kept[key] = inkOf(label, whole, scale);
}

// The frame a label's text is drawn in, in its own coordinates: its bounds, or, lower than one
// line of its font, that line centred on them.
inline ui::Rect textFrameOf(const ui::Label& label) {
    const ui::Rect local{0, 0, label.bounds().width, label.bounds().height};
    const double line = render::lineHeight(label.font());
    return local.height < line ? local.insetBy(0, (local.height - line) / 2) : local;
}

// Each visible label in `root` (not hidden, not transparent, a part of its frame in sight within
// `root` and what clips it) whose whole ink runs out of its text frame, or is drawn cut, by more
// than a pixel at `scale`: described with its text, what holds it, its frame in `root` and by how
// much on which side.
inline std::vector<std::string> inkOutsideFrames(ui::View& root, double scale = 2) {
    std::vector<std::string> found;
    const double slack = 1 / scale + 1e-6;
    std::function<void(ui::View&, ui::Rect)> visit = [&](ui::View& v, ui::Rect clip) {
        if (v.isHidden() || v.alpha() < 0.01) return;
        const ui::Rect at = v.convertRectTo(v.bounds(), &root);
        if (auto* label = dynamic_cast<ui::Label*>(&v); label && label->currentTextColor().a >= 0.01) {
            const ui::Rect frame = textFrameOf(*label);
            const ui::Rect inWindow = v.convertRectTo(frame.offsetBy(v.bounds().x, v.bounds().y), &root);
            const ui::Rect shown = inWindow.intersection(clip);
            if (shown.width >= 1 && shown.height >= 1) {
                // Out of its frame: the whole ink beyond it. Cut: the whole ink beyond what is drawn.
                const InkBox ink = keptInkOf(*label, true, scale);
                const InkBox drawn = keptInkOf(*label, false, scale);
                const double over[] = {frame.y - ink.top, ink.bottom - frame.maxY(), frame.x - ink.left,
                                       ink.right - frame.maxX()};
                const double cut[] = {drawn.top - ink.top, ink.bottom - drawn.bottom, drawn.left - ink.left,
                                      ink.right - drawn.right};
                const char* sides[] = {"above", "below", "left of", "right of"};
                std::string beyond;
                auto say = [&](const char* what, double amount, const char* side) {
                    char said[96];
                    std::snprintf(said, sizeof said, "%s%s %.1f pt %s", beyond.empty() ? "" : ", ", what, amount, side);
                    beyond += said;
                };
                for (int i = 0; i < 4 && ink.any(); ++i)
                    if (over[i] > slack) say("ink", over[i], (std::string(sides[i]) + " its frame").c_str());
                if (ink.any() && !drawn.any()) beyond += std::string(beyond.empty() ? "" : ", ") + "nothing drawn";
                for (int i = 0; i < 4 && ink.any() && drawn.any(); ++i)
                    if (cut[i] > slack) say("cut", cut[i], sides[i]);
                if (!beyond.empty()) {
                    const ui::View* holder = v.superview().get();
                    char box[96];
                    std::snprintf(box, sizeof box, "(%.1f, %.1f, %.1f x %.1f)", inWindow.x, inWindow.y, inWindow.width,
                                  inWindow.height);
                    found.push_back("\"" + label->text() + "\" in " + (holder ? holder->className() : "nothing") +
                                    ", " + std::to_string(int(std::lround(label->font().size))) + " pt, frame " + box +
                                    ": " + beyond);
                }
            }
        }
        if (v.clipsToBounds()) clip = clip.intersection(at);
        for (const auto& sub : std::vector<ui::ViewPtr>(v.subviews())) visit(*sub, clip);
    };
    visit(root, root.bounds());
    return found;
}

}  // namespace tallyo::test
