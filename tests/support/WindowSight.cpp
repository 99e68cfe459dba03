/*
 * Shows whether what the app draws is what the window displays, and which widget gets the pointer.
 * One picture comes from rendering GTK's widgets to a texture, the other from painting the view
 * tree onto a Cairo surface. Both use the same pixel format with one pixel a window point, so they
 * can be compared at equal coordinates. The composed picture and the pointer lookups start from
 * the window's drawing area and its parent, the layer that also holds the pages. After a change,
 * showNextFrame comes first, so that GTK has laid out and painted it.
 */
#include "support/WindowSight.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/core/RunLoop.h"
#include "platform/desktop/Window.h"
#include "platform/render/Canvas.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/Window.h"
#include "platform/webview/WebView.h"

namespace tallyo::test {

namespace {

// Looks only at the direct children of the window's child and takes the first drawing area; one
// nested deeper is not found. Null when there is no native window, child or drawing area.
GtkWidget* drawingOf(const desktop::Window& window) {
    auto* top = static_cast<GtkWidget*>(window.nativeWindow());
    GtkWidget* layer = top ? gtk_window_get_child(GTK_WINDOW(top)) : nullptr;
    if (!layer) return nullptr;
    for (GtkWidget* child = gtk_widget_get_first_child(layer); child; child = gtk_widget_get_next_sibling(child))
        if (GTK_IS_DRAWING_AREA(child)) return child;
    return nullptr;
}

// The pick starts at the layer, because one started at the drawing area could never find a page
// beside it. GTK's default pick passes over insensitive widgets and those that cannot be targeted.
GtkWidget* picked(const desktop::Window& window, ui::Point point) {
    GtkWidget* area = drawingOf(window);
    GtkWidget* layer = area ? gtk_widget_get_parent(area) : nullptr;
    return layer ? gtk_widget_pick(layer, point.x, point.y, GTK_PICK_DEFAULT) : nullptr;
}

Picture fromCairo(cairo_surface_t* surface) {
    Picture picture;
    cairo_surface_flush(surface);
    picture.width = cairo_image_surface_get_width(surface);
    picture.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
    // Rows are copied one at a time because Cairo chooses the stride while a Picture has no
    // padding: in a picture 100 wide, row 2 starts at pixel 200 here but at byte 2 * stride in the
    // surface.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(&picture.pixels[size_t(y) * size_t(picture.width)], data + size_t(y) * size_t(stride),
                    size_t(picture.width) * 4);
    return picture;
}

}  // namespace

void showNextFrame(desktop::Window& window) {
    GtkWidget* area = drawingOf(window);
    if (!area) return;
    // Pages are placed before the redraw is queued, so the drawing and the pages change in the
    // same frame.
    window.placeWebViews();
    gtk_widget_queue_draw(area);
    // The frame after the next tick has been laid out and painted.
    int ticks = 0;
    // Tick callbacks run before their frame's layout and paint, so the first tick alone proves
    // nothing; the second comes once the first one's frame is done.
    const guint id = gtk_widget_add_tick_callback(
        area, [](GtkWidget*, GdkFrameClock*, gpointer data) -> gboolean {
            ++*static_cast<int*>(data);
            return G_SOURCE_CONTINUE;
        },
        &ticks, nullptr);
    core::RunLoop::main().runUntil([&] { return ticks >= 2; }, 10);
    // The callback holds a pointer to the local `ticks` and never ends by itself, so it has to be
    // removed before returning, also when the wait ran out.
    gtk_widget_remove_tick_callback(area, id);
}

// Gives an empty Picture when there is no drawing area, the layer has no size, nothing was drawn
// or the window has no renderer.
Picture composedPicture(const desktop::Window& window) {
    GtkWidget* area = drawingOf(window);
    GtkWidget* layer = area ? gtk_widget_get_parent(area) : nullptr;
    if (!layer) return {};
    const int width = gtk_widget_get_width(layer);
    const int height = gtk_widget_get_height(layer);
    if (width <= 0 || height <= 0) return {};
    GtkSnapshot* snapshot = gtk_snapshot_new();
    GdkPaintable* paintable = gtk_widget_paintable_new(layer);
    gdk_paintable_snapshot(paintable, snapshot, width, height);
    g_object_unref(paintable);
    // This call also frees the snapshot; only the node is left to release.
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    Picture picture;
    if (!node) return picture;
    GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(layer));
    graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, float(width), float(height));
    GdkTexture* texture = renderer ? gsk_renderer_render_texture(renderer, node, &viewport) : nullptr;
    gsk_render_node_unref(node);
    if (!texture) return picture;
    // Downloaded as Cairo's ARGB32 (premultiplied, native order): one uint32_t a pixel.
    picture.width = gdk_texture_get_width(texture);
    picture.height = gdk_texture_get_height(texture);
    picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
    // The row length passed is exactly width * 4 bytes, so the texture lands in the Picture
    // without padding.
    gdk_texture_download(texture, reinterpret_cast<guchar*>(picture.pixels.data()), size_t(picture.width) * 4);
    g_object_unref(texture);
    return picture;
}

Picture drawnPicture(ui::Window& window) {
    const ui::Rect bounds = window.bounds();
    // A fractional size is rounded up so the last part-covered column and row are kept: 100.5
    // points wide gives 101 pixels.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::ceil(bounds.width)), int(std::ceil(bounds.height)));
    cairo_t* cr = cairo_create(surface);
    // As the window's drawing: white under everything, the pages' parts cleared.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    window.layoutIfNeeded();
    {
        // The block ends the canvas while the Cairo context it draws on still exists.
        render::Canvas canvas(cr, 1);
        ui::WebView::leavePagesClear(cr);
        render::drawView(window, canvas);
    }
    cairo_destroy(cr);
    Picture picture = fromCairo(surface);
    cairo_surface_destroy(surface);
    return picture;
}

// Each channel, alpha included, is compared separately. With a tolerance of 8, 0xFF102030 matches
// 0xFF182030 (red differs by 8) but not 0xFF192030 (by 9).
bool sameColour(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// Only fully opaque pixels count, since a translucent one rightly mixes with the page beneath. The
// area is cut to both pictures and its edges are truncated: from 10.6 to 30.6 it covers columns 10
// to 29. An empty picture therefore gives 0, so callers should check that they have pixels.
int hiddenPixels(const Picture& drawn, const Picture& seen, const ui::Rect& area, int tolerance) {
    int hidden = 0;
    const int right = std::min({int(area.maxX()), drawn.width, seen.width});
    const int bottom = std::min({int(area.maxY()), drawn.height, seen.height});
    for (int y = std::max(0, int(area.y)); y < bottom; ++y)
        for (int x = std::max(0, int(area.x)); x < right; ++x)
            if ((drawn.at(x, y) >> 24) == 0xFF && !sameColour(drawn.at(x, y), seen.at(x, y), tolerance)) ++hidden;
    return hidden;
}

PointerTaker pointerTakerAt(const desktop::Window& window, ui::Point point) {
    GtkWidget* hit = picked(window, point);
    if (!hit) return PointerTaker::Other;
    if (hit == drawingOf(window)) return PointerTaker::Drawing;
    // The pick returns the deepest widget, which may lie inside a page's widget, so the parents
    // are searched too. Comparing the type's name needs no WebKit header here.
    for (GtkWidget* w = hit; w; w = gtk_widget_get_parent(w))
        if (g_type_name(G_OBJECT_TYPE(w)) == std::string_view("WebKitWebView")) return PointerTaker::Page;
    return PointerTaker::Other;
}

bool pageTakesPointerAt(const desktop::Window& window, const ui::WebView& web, ui::Point point) {
    auto* engine = static_cast<GtkWidget*>(web.nativeWidget());
    GtkWidget* hit = picked(window, point);
    // GTK does not count a widget as its own ancestor, so a hit on the engine widget itself is
    // tested separately.
    return engine && hit && (hit == engine || gtk_widget_is_ancestor(hit, engine));
}

}  // namespace tallyo::test
