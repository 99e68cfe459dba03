#pragma once
// Internal to render: the shared Pango setup behind text measuring and text drawing. Only render's
// .cpp files include this header.
#include <pango/pangocairo.h>

#include <memory>
#include <mutex>
#include <vector>
#include <string>

#include "platform/render/Canvas.h"
#include "platform/render/TextMeasure.h"

namespace render::pango {

// How a font name from a screen maps to an installed family, weight and style.
struct FaceChoice {
    std::string family;   // fontconfig family list, e.g. "Liberation Sans,Noto Sans CJK SC"
    PangoWeight weight = PANGO_WEIGHT_NORMAL;
    PangoStyle style = PANGO_STYLE_NORMAL;
    bool iconfont = false;  // private-use code points are drawn from SVG glyphs
};
FaceChoice chooseFace(const std::string& name);

// A font description (caller owns) for a font; sizes are points at 72 dpi, so 1 point = 1 unit.
PangoFontDescription* describe(const ui::Font& font);

struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// Applies the measuring/drawing font options (no hinting, unrounded positions) to a context, so
// layouts have the same size at every scale and on every surface.
void configureContext(PangoContext* context);

// A layout on the shared measuring context (callers hold measureLock()).
LayoutPtr measuringLayout();
std::mutex& measureLock();
// The drawing thread's context, brought up to date with `cr` (its target's font options and
// scale); layouts made on it lay themselves out again when that changes it.
PangoContext* drawingContext(cairo_t* cr);
// A layout for drawing on `cr`, with the same settings as the measuring one.
LayoutPtr drawingLayout(cairo_t* cr);

// Fills a layout with text laid out by the common rules (font, wrap, width, spacing, kern, icon
// glyphs). With `ellipsize` the text is cut with "…" to fit numberOfLines and maxWidth.
void setUp(PangoLayout* layout, const std::string& text, const ui::Font& font, const TextOptions& options,
           PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE);

// Adds the runs' fonts, colours and backgrounds to a layout already set up.
void applyRuns(PangoLayout* layout, const std::vector<TextRun>& runs);

// Logical size in points of the first `numberOfLines` lines (0: all).
TextSize layoutSize(PangoLayout* layout, int numberOfLines);

// Text cleaned for Pango: invalid UTF-8 replaced, NULs dropped.
std::string sanitize(const std::string& text);

}  // namespace render::pango

namespace render {

// Canvas::drawText of a text block, drawn from the layout this thread made for the same text,
// font, block and rectangle size when it is among the last few hundred it made: labels draw the
// same text on every frame, and laying text out (shaping) is what drawing it costs most.
void drawTextKeepingLayout(Canvas& canvas, const std::string& text, const ui::Rect& rect, const ui::Font& font,
                           const ui::Color& colour, const TextBlock& block);

}  // namespace render
