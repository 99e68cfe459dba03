/*
 * Draws private-use characters as pictures by way of Pango's shape attributes. addShapes reserves
 * a square for such a character and stores its code point as the attribute's data; when Pango
 * paints a layout it hands that attribute to drawShape, which looks up the picture through glyph.
 * Both halves are needed: without installRenderer on the context, the squares take up room but
 * stay blank. Loaded handles, and failed loads too, are kept in one locked map.
 */
#include "platform/render/IconGlyphs.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/render/Resources.h"

namespace render::icons {

namespace {

struct GlyphCache {
    std::mutex mutex;
    std::map<gunichar, RsvgHandle*> handles;  // nullptr: no glyph file
};

GlyphCache& cache() {
    static GlyphCache* shared = new GlyphCache;  // lives for the program; handles are shared by threads
    return *shared;
}

// The lock is held while the file loads, so two threads asking for the same code point load it
// once. A failed load is remembered, so a file added later is not noticed.
RsvgHandle* glyph(gunichar c) {
    GlyphCache& glyphs = cache();
    std::lock_guard lock(glyphs.mutex);
    auto found = glyphs.handles.find(c);
    if (found != glyphs.handles.end()) return found->second;
    char name[32];
    std::snprintf(name, sizeof name, "%x.svg", static_cast<unsigned>(c));
    std::string path = (resourcesDir() / "fonts" / "iconfont" / name).string();
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), nullptr);
    glyphs.handles[c] = handle;
    return handle;
}

// Share of the em box above the baseline, close to what icon fonts use.
constexpr double kAscent = 0.86;

void drawShape(cairo_t* cr, PangoAttrShape* shape, gboolean doPath, gpointer) {
    if (doPath) return;
    gunichar c = GPOINTER_TO_UINT(shape->data);
    double size = static_cast<double>(shape->logical_rect.width) / PANGO_SCALE;
    double x = 0, y = 0;
    cairo_get_current_point(cr, &x, &y);
    double top = y + static_cast<double>(shape->logical_rect.y) / PANGO_SCALE;
    cairo_save(cr);
    if (RsvgHandle* handle = glyph(c)) {
        RsvgRectangle box{x, top, size, size};
        // Only the group's alpha is used as a mask, so colours inside the SVG are lost.
        cairo_push_group(cr);
        rsvg_handle_render_document(handle, cr, &box, nullptr);
        cairo_pattern_t* mask = cairo_pop_group(cr);
        cairo_mask(cr, mask);  // the glyph's shape in the text's colour
        cairo_pattern_destroy(mask);
    } else {
        // A missing glyph shows as an outlined box, as fonts do, so it is noticed on screenshots.
        cairo_set_line_width(cr, std::max(1.0, size / 16));
        cairo_rectangle(cr, x + size * 0.15, top + size * 0.1, size * 0.7, size * 0.8);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

}  // namespace

bool isPrivateUse(gunichar c) {
    return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0x10FFFD);
}

bool hasGlyph(gunichar c) { return glyph(c) != nullptr; }

void addShapes(PangoAttrList* list, const std::string& text, double size) {
    int side = static_cast<int>(size * PANGO_SCALE);
    // Pango measures y down from the baseline, hence the minus: size 10 gives a side of 10240
    // units and a top at -8806.
    PangoRectangle rect{0, -static_cast<int>(size * kAscent * PANGO_SCALE), side, side};
    for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        if (!isPrivateUse(c)) continue;
        PangoAttribute* attribute = pango_attr_shape_new_with_data(&rect, &rect, GUINT_TO_POINTER(c), nullptr, nullptr);
        // Indices are byte offsets, so the layout must hold this same text.
        attribute->start_index = static_cast<guint>(p - text.c_str());
        attribute->end_index = static_cast<guint>(g_utf8_next_char(p) - text.c_str());
        pango_attr_list_insert(list, attribute);
    }
}

void installRenderer(PangoContext* context) {
    pango_cairo_context_set_shape_renderer(context, drawShape, nullptr, nullptr);
}

}  // namespace render::icons
