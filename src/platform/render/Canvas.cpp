/*
 * Draws shapes, text, images and composited layers through one Cairo context, which the Canvas
 * borrows and does not destroy. The context's state carries over from call to call: a blend mode,
 * clip, transform or line cap stays in force until it is changed or restored. Layers form a stack:
 * beginLayer redirects drawing into a Cairo group and endLayer paints that group back, so saves
 * made inside a layer have to be restored before it ends. Text becomes a Pango layout, built anew
 * by the drawText methods, while drawTextKeepingLayout first looks for one this thread has kept.
 */
#include "platform/render/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <unordered_map>

#include "platform/render/ImageImpl.h"
#include "platform/render/PangoText.h"

namespace render {

struct Canvas::Layer {
    double alpha = 1;
    ImagePtr mask;  // upright
    ui::Rect maskRect;
    // The transform in force when the layer began; maskRect is measured in it, whatever transforms
    // were made inside the layer.
    cairo_matrix_t matrix;
};

namespace {

void setColour(cairo_t* cr, const ui::Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Adds the outline to the path without filling it. The radius is held to half the shorter side, so
// the corner arcs cannot overlap: a 40 by 20 rectangle asked for radius 15 gets 10. The inner max
// keeps the upper bound at zero for negative sizes, as std::clamp needs its bounds in order.
void roundedPath(cairo_t* cr, const ui::Rect& r, double radius) {
    radius = std::clamp(radius, 0.0, std::max(0.0, std::min(r.width, r.height) / 2));
    if (radius <= 0) {
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        return;
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - radius, r.y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, r.x + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, r.x + radius, r.y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Empty rectangles add no path, so a fill draws nothing and a clip shuts out everything. They also
// have to stop here because a zero scale puts the Cairo context into a lasting error state.
void ellipsePath(cairo_t* cr, const ui::Rect& r) {
    if (r.width <= 0 || r.height <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, r.x + r.width / 2, r.y + r.height / 2);
    cairo_scale(cr, r.width / 2, r.height / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path outlives the restore, since Cairo does not keep paths in its saved state. Restoring
    // before the caller strokes keeps the line width even instead of stretched with the ellipse.
    cairo_restore(cr);
}

// IN and DEST_IN are unbounded in Cairo: drawing with them also clears what lies outside the
// shape, as far as the clip reaches.
cairo_operator_t toCairo(BlendMode mode) {
    switch (mode) {
    case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::SourceIn: return CAIRO_OPERATOR_IN;
    case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
    case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    }
    return CAIRO_OPERATOR_OVER;
}

PangoEllipsizeMode ellipsizeFor(LineBreak mode) {
    switch (mode) {
    case LineBreak::TruncateHead: return PANGO_ELLIPSIZE_START;
    case LineBreak::TruncateMiddle: return PANGO_ELLIPSIZE_MIDDLE;
    case LineBreak::TruncateTail: return PANGO_ELLIPSIZE_END;
    default: return PANGO_ELLIPSIZE_NONE;
    }
}

}  // namespace

Canvas::Canvas(cairo_t* cr, double scale) : cr_(cr), scale_(scale) {}

Canvas::~Canvas() {
    while (!layers_.empty()) endLayer();
}

void Canvas::save() { cairo_save(cr_); }
void Canvas::restore() { cairo_restore(cr_); }
void Canvas::translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }
// A zero or non-finite factor is ignored, leaving the transform as it was, since Cairo answers a
// non-invertible matrix with an error that stops later drawing on the context.
void Canvas::scaleBy(double sx, double sy) {
    if (sx != 0 && sy != 0 && std::isfinite(sx) && std::isfinite(sy)) cairo_scale(cr_, sx, sy);
}
void Canvas::rotate(double radians) { cairo_rotate(cr_, radians); }
void Canvas::setBlendMode(BlendMode mode) { cairo_set_operator(cr_, toCairo(mode)); }

// The save lets endLayer return to the state of this moment, and push_group saves once more, so
// each layer takes two levels of the context's state stack.
void Canvas::beginLayer(double alpha) {
    auto layer = std::make_unique<Layer>();
    layer->alpha = std::clamp(alpha, 0.0, 1.0);
    cairo_get_matrix(cr_, &layer->matrix);
    cairo_save(cr_);
    cairo_push_group(cr_);
    layers_.push_back(std::move(layer));
}

void Canvas::beginMaskedLayer(const Image& mask, const ui::Rect& maskRect, double alpha) {
    beginLayer(alpha);
    layers_.back()->mask = mask.upright();
    layers_.back()->maskRect = maskRect;
}

void Canvas::endLayer() {
    if (layers_.empty()) return;
    std::unique_ptr<Layer> layer = std::move(layers_.back());
    layers_.pop_back();
    cairo_pattern_t* group = cairo_pop_group(cr_);
    // Pairs with the save in beginLayer and brings back the clip, transform and blend mode that
    // the group is painted with.
    cairo_restore(cr_);
    cairo_save(cr_);
    if (layer->mask && layer->maskRect.width > 0 && layer->maskRect.height > 0) {
        // A second group is needed because cairo_mask_surface takes no overall alpha: the masked
        // result is gathered here and painted below with the layer's alpha.
        cairo_push_group(cr_);
        cairo_set_source(cr_, group);  // locked to the layer's user space
        cairo_set_matrix(cr_, &layer->matrix);
        cairo_surface_t* mask = layer->mask->impl().surface.get();
        cairo_translate(cr_, layer->maskRect.x, layer->maskRect.y);
        // Fits the mask's pixels to maskRect: a mask 200 pixels wide in a maskRect 100 wide gets a
        // factor of 0.5.
        cairo_scale(cr_, layer->maskRect.width / cairo_image_surface_get_width(mask),
                    layer->maskRect.height / cairo_image_surface_get_height(mask));
        cairo_mask_surface(cr_, mask, 0, 0);
        cairo_pop_group_to_source(cr_);
    } else {
        cairo_set_source(cr_, group);
    }
    cairo_paint_with_alpha(cr_, layer->alpha);
    cairo_restore(cr_);
    cairo_pattern_destroy(group);
}

void Canvas::clipRect(const ui::Rect& rect) {
    // A path left over from earlier calls would otherwise become part of the clip. Cairo
    // intersects the new clip with the current one, so it can shrink but not grow until the state
    // is restored.
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cr_);
}
void Canvas::clipRoundedRect(const ui::Rect& rect, double radius) {
    cairo_new_path(cr_);
    roundedPath(cr_, rect, radius);
    cairo_clip(cr_);
}
void Canvas::clipEllipse(const ui::Rect& rect) {
    cairo_new_path(cr_);
    ellipsePath(cr_, rect);
    cairo_clip(cr_);
}

void Canvas::fill(const ui::Color& colour) {
    setColour(cr_, colour);
    cairo_paint(cr_);
}
void Canvas::fillRect(const ui::Rect& rect, const ui::Color& colour) {
    setColour(cr_, colour);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
    cairo_fill(cr_);
}
void Canvas::strokeRect(const ui::Rect& rect, const ui::Color& colour, double width) {
    setColour(cr_, colour);
    cairo_set_line_width(cr_, width);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
    cairo_stroke(cr_);
}
void Canvas::fillRoundedRect(const ui::Rect& rect, double radius, const ui::Color& colour) {
    setColour(cr_, colour);
    cairo_new_path(cr_);
    roundedPath(cr_, rect, radius);
    cairo_fill(cr_);
}
void Canvas::strokeRoundedRect(const ui::Rect& rect, double radius, const ui::Color& colour, double width) {
    if (!(width > 0)) return;
    // Moves the centre line inwards by half the width. For a 100 by 40 rectangle, width 2 and
    // radius 8, the path is 98 by 38 with radius 7, and the stroke's outer edge has radius 8
    // again.
    ui::Rect inner{rect.x + width / 2, rect.y + width / 2, rect.width - width, rect.height - width};
    if (inner.width < 0 || inner.height < 0) return;
    setColour(cr_, colour);
    cairo_set_line_width(cr_, width);
    cairo_new_path(cr_);
    roundedPath(cr_, inner, std::max(0.0, radius - width / 2));
    cairo_stroke(cr_);
}
void Canvas::fillEllipse(const ui::Rect& rect, const ui::Color& colour) {
    setColour(cr_, colour);
    cairo_new_path(cr_);
    ellipsePath(cr_, rect);
    cairo_fill(cr_);
}
void Canvas::strokeEllipse(const ui::Rect& rect, const ui::Color& colour, double width) {
    setColour(cr_, colour);
    cairo_set_line_width(cr_, width);
    cairo_new_path(cr_);
    ellipsePath(cr_, rect);
    cairo_stroke(cr_);
}
void Canvas::drawLine(ui::Point from, ui::Point to, const ui::Color& colour, double width) {
    setColour(cr_, colour);
    cairo_set_line_width(cr_, width);
    cairo_new_path(cr_);
    cairo_move_to(cr_, from.x, from.y);
    cairo_line_to(cr_, to.x, to.y);
    cairo_stroke(cr_);
}
void Canvas::strokePolyline(const std::vector<ui::Point>& points, const ui::Color& colour, double width) {
    if (points.size() < 2 || width <= 0) return;
    cairo_save(cr_);
    setColour(cr_, colour);
    cairo_set_line_width(cr_, width);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(cr_);
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x, points[i].y);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void Canvas::fillPolygon(const std::vector<ui::Point>& points, const ui::Color& colour) {
    if (points.size() < 3) return;
    setColour(cr_, colour);
    cairo_new_path(cr_);
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x, points[i].y);
    cairo_close_path(cr_);
    cairo_fill(cr_);
}

void Canvas::drawText(const std::string& text, ui::Point origin, const ui::Font& font, const ui::Color& colour,
                      const TextOptions& options) {
    if (text.empty()) return;
    pango::LayoutPtr layout = pango::drawingLayout(cr_);
    pango::setUp(layout.get(), text, font, options,
                 options.numberOfLines > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
    setColour(cr_, colour);
    cairo_move_to(cr_, origin.x, origin.y);
    pango_cairo_show_layout(cr_, layout.get());
}

namespace {

// `text` laid out on `context` as a text block in `rect`.
pango::LayoutPtr blockLayout(PangoContext* context, const std::string& text, const ui::Rect& rect,
                             const ui::Font& font, const TextBlock& block) {
    pango::LayoutPtr layout(pango_layout_new(context));
    TextOptions options;
    options.maxWidth = rect.width;
    options.numberOfLines = block.numberOfLines;
    options.lineSpacing = block.lineSpacing;
    options.kern = block.kern;
    options.charWrap = block.lineBreak == LineBreak::CharWrap;
    PangoEllipsizeMode ellipsize = ellipsizeFor(block.lineBreak);
    pango::setUp(layout.get(), text, font, options, ellipsize);
    pango::applyRuns(layout.get(), block.runs);
    // Pango applies a height limit only while ellipsizing, and it is set only when there is no
    // line count to go by. PANGO_SCALE turns points into Pango's units, so 40 points become 40960.
    if (ellipsize != PANGO_ELLIPSIZE_NONE && block.numberOfLines <= 0)
        pango_layout_set_height(layout.get(), static_cast<int>(rect.height * PANGO_SCALE));  // as many lines as fit
    switch (block.alignment) {
    case TextAlignment::Left: pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT); break;
    case TextAlignment::Center: pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER); break;
    case TextAlignment::Right: pango_layout_set_alignment(layout.get(), PANGO_ALIGN_RIGHT); break;
    case TextAlignment::Justified: pango_layout_set_justify(layout.get(), TRUE); break;
    }
    return layout;
}

void showBlock(cairo_t* cr, PangoLayout* layout, const ui::Rect& rect, const ui::Font& font, const ui::Color& colour,
               const TextBlock& block) {
    TextSize size = pango::layoutSize(layout, block.numberOfLines);
    double y = rect.y;
    // Text of height 20 in a rectangle of height 40 starts 10 down. For text of height 60 the
    // offset is -10, so it overhangs equally at top and bottom and the clip below trims both ends.
    if (block.centreVertically) y += (rect.height - size.height) / 2;
    cairo_save(cr);
    // Lines beyond the limit (no ellipsis modes) and text taller than the rectangle are cut off.
    cairo_new_path(cr);
    // The two clips intersect: this one ends after the last permitted line, the next one holds the
    // text to the rectangle. Both reach two font sizes past each side, which leaves room for
    // glyphs that overhang the width.
    if (block.numberOfLines > 0) {
        cairo_rectangle(cr, rect.x - 2 * font.size, y, rect.width + 4 * font.size, size.height);
        cairo_clip(cr);
    }
    cairo_rectangle(cr, rect.x - 2 * font.size, rect.y, rect.width + 4 * font.size, rect.height);
    cairo_clip(cr);
    setColour(cr, colour);
    cairo_move_to(cr, rect.x, y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

}  // namespace

void Canvas::drawText(const std::string& text, const ui::Rect& rect, const ui::Font& font, const ui::Color& colour,
                      const TextBlock& block) {
    if (text.empty() || rect.width <= 0 || rect.height <= 0) return;
    pango::LayoutPtr layout = blockLayout(pango::drawingContext(cr_), text, rect, font, block);
    showBlock(cr_, layout.get(), rect, font, colour, block);
}

namespace {

bool sameRuns(const std::vector<TextRun>& a, const std::vector<TextRun>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TextRun& x, const TextRun& y) {
        return x.location == y.location && x.length == y.length && x.font == y.font && x.colour == y.colour &&
               x.background == y.background && x.kern == y.kern && x.underline == y.underline &&
               x.strikethrough == y.strikethrough && x.baselineOffset == y.baselineOffset;
    });
}

// Has to compare everything blockLayout reads from a block, or a kept layout could be drawn for a
// block that differs. A field added to TextBlock belongs here, one added to TextRun in sameRuns.
bool sameBlock(const TextBlock& a, const TextBlock& b) {
    return a.alignment == b.alignment && a.numberOfLines == b.numberOfLines && a.lineBreak == b.lineBreak &&
           a.lineSpacing == b.lineSpacing && a.kern == b.kern && a.centreVertically == b.centreVertically &&
           sameRuns(a.runs, b.runs);
}

// A text block as laid out on this thread's drawing context. The layout holds the context; when
// the context changes (another scale or font options on the target) it lays itself out again.
struct KeptBlock {
    // Text, font, size and block form the key. The plain text colour is left out because showBlock
    // sets it on each draw; the colours of runs count, being part of the block.
    std::string text;
    ui::Font font;
    ui::Size size;
    TextBlock block;
    pango::LayoutPtr layout;
};

// The blocks this thread drew last, most recent first, found by their text's hash: at most
// `capacity` of them.
struct KeptBlocks {
    static constexpr size_t kLongestShortText = 2048;  // bytes
    explicit KeptBlocks(size_t capacity) : capacity(capacity) {}
    size_t capacity;
    std::list<KeptBlock> recent;
    // List iterators stay valid while entries move or others are erased, so they can be stored
    // here. One text may have several entries, with different fonts or sizes.
    std::unordered_multimap<size_t, std::list<KeptBlock>::iterator> byText;

    PangoLayout* find(size_t hash, const std::string& text, const ui::Font& font, ui::Size size, const TextBlock& block) {
        auto [from, to] = byText.equal_range(hash);
        for (auto at = from; at != to; ++at) {
            const KeptBlock& kept = *at->second;
            if (kept.size == size && kept.font == font && kept.text == text && sameBlock(kept.block, block)) {
                recent.splice(recent.begin(), recent, at->second);
                return kept.layout.get();
            }
        }
        return nullptr;
    }

    // `hash` has to be the std::hash of the block's text, because eviction works it out again from
    // the text to find the entry. The capacity has to be at least one. The returned layout belongs
    // to the list and is kept there until its entry is evicted.
    PangoLayout* keep(size_t hash, KeptBlock block) {
        if (recent.size() >= capacity) {
            auto oldest = std::prev(recent.end());
            auto [from, to] = byText.equal_range(std::hash<std::string>()(oldest->text));
            // Entries with the same hash may be other blocks, so the one to drop is matched by its
            // iterator. It goes before the list node does, as a dangling iterator would otherwise
            // stay in the map.
            for (auto at = from; at != to; ++at)
                if (at->second == oldest) {
                    byText.erase(at);
                    break;
                }
            recent.erase(oldest);
        }
        recent.push_front(std::move(block));
        byText.emplace(hash, recent.begin());
        return recent.front().layout.get();
    }
};

}  // namespace

void drawTextKeepingLayout(Canvas& canvas, const std::string& text, const ui::Rect& rect, const ui::Font& font,
                           const ui::Color& colour, const TextBlock& block) {
    if (text.empty() || rect.width <= 0 || rect.height <= 0) return;
    // Long texts (a label holding an article, a field holding a long paste) are few: a handful
    // of them is kept apart, so each is laid out once however often the screen is drawn, and
    // their memory stays bounded.
    thread_local KeptBlocks keptShort(256), keptLong(8);
    KeptBlocks& kept = text.size() > KeptBlocks::kLongestShortText ? keptLong : keptShort;
    PangoContext* context = pango::drawingContext(canvas.native());
    const size_t hash = std::hash<std::string>()(text);
    PangoLayout* layout = kept.find(hash, text, font, rect.size(), block);
    if (!layout) layout = kept.keep(hash, {text, font, rect.size(), block, blockLayout(context, text, rect, font, block)});
    showBlock(canvas.native(), layout, rect, font, colour, block);
}

void Canvas::drawImage(const Image& image, const ui::Rect& rect, double alpha) { paintImage(cr_, image, rect, alpha); }

void Canvas::tileImage(const Image& image, const ui::Rect& rect) {
    const ui::Size size = image.size();
    if (rect.width <= 0 || rect.height <= 0 || size.width <= 0 || size.height <= 0) return;
    // One copy at the canvas's pixel density, repeated by Cairo.
    const int width = std::max(1, static_cast<int>(std::lround(size.width * scale_)));
    const int height = std::max(1, static_cast<int>(std::lround(size.height * scale_)));
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* tileContext = cairo_create(tile);
    // Whole pixel counts let the copies meet without a seam. A 10.3 point image at scale 2 gives
    // 20.6, rounded to 21, and the factor here is 21 / 10.3 rather than 2, so that the image
    // exactly fills the tile.
    cairo_scale(tileContext, double(width) / size.width, double(height) / size.height);
    paintImage(tileContext, image, {0, 0, size.width, size.height}, 1);
    cairo_destroy(tileContext);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t matrix;
    // A pattern matrix maps user space to pattern space. With rect.x 50 and a 10 point image on a
    // 20 pixel tile, x 50 maps to pixel 0 and x 60 to pixel 20, where the next copy starts.
    cairo_matrix_init_scale(&matrix, double(width) / size.width, double(height) / size.height);
    cairo_matrix_translate(&matrix, -rect.x, -rect.y);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_save(cr_);
    cairo_set_source(cr_, pattern);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
    cairo_fill(cr_);
    cairo_restore(cr_);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(tile);
}

}  // namespace render
