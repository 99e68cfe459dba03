#include "platform/render/Snapshot.h"

#include <cairo.h>

#include <cmath>
#include <fstream>

#include "platform/render/Canvas.h"
#include "platform/render/ViewContent.h"
#include "platform/ui/View.h"

namespace render {

namespace {

// A layer shadow under the view's background shape, softened with a blur of its radius.
void drawShadow(const ui::View& view, Canvas& canvas) {
    const ui::View::Shadow& shadow = view.shadow();
    const ui::Rect& bounds = view.bounds();
    if (!(shadow.opacity > 0) || bounds.width <= 0 || bounds.height <= 0) return;
    const double radius = std::max(0.0, shadow.radius);
    const double pad = std::ceil(radius * 3) + 1;
    ui::Size size{bounds.width + 2 * pad, bounds.height + 2 * pad};
    ImagePtr shape = Image::drawn(size, canvas.scale(), [&](Canvas& c) {
        c.fillRoundedRect({pad, pad, bounds.width, bounds.height}, view.cornerRadius(), shadow.color.withAlpha(1));
    });
    if (!shape) return;
    ImagePtr soft = radius > 0 ? shape->blurred(radius / 2) : shape;
    canvas.drawImage(*soft, {shadow.offset.width - pad, shadow.offset.height - pad, size.width, size.height},
                     std::clamp(shadow.opacity, 0.0, 1.0) * shadow.color.a);
}

// Whether `rect` (user space) lies exactly on device pixels under a plain scale and shift.
bool onWholePixels(cairo_t* cr, const ui::Rect& rect) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0) return false;
    auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-9; };
    return whole(m.xx * rect.x + m.x0) && whole(m.yy * rect.y + m.y0) && whole(m.xx * rect.width) &&
           whole(m.yy * rect.height);
}

// A square background that an opaque, square, untransformed child paints over entirely. Only where the
// background's edges fall on whole pixels: a partly covered edge pixel shows both fills.
bool backgroundHidden(const ui::View& view, Canvas& canvas, const ui::Rect& local) {
    if (view.cornerRadius() > 0) return false;
    const ui::Rect& bounds = view.bounds();
    for (const ui::ViewPtr& child : view.subviews()) {
        if (!child || child->isHidden() || child->alpha() < 1 || child->cornerRadius() > 0) continue;
        if (!child->transform().isIdentity()) continue;
        const auto& colour = child->backgroundColor();
        if (!colour || colour->a < 1) continue;
        const ui::Rect f = child->frame();
        if (f.x <= bounds.x && f.y <= bounds.y && f.x + f.width >= bounds.x + bounds.width &&
            f.y + f.height >= bounds.y + bounds.height)
            return onWholePixels(canvas.native(), local);
    }
    return false;
}

// The part of a square clip (user space) that covers whole device pixels, under a plain scale and
// shift; the rect itself under any other transform, or where no whole pixel lies inside. A pixel row
// a view shares with its neighbour (an edge on a half pixel) is the neighbour's too: what moves
// inside a clipping view (a ticker's outgoing line) must not show there, over the neighbour.
// `toDevice` is what the canvas's matrix leaves to scale (see drawView).
ui::Rect wholePixelsInside(cairo_t* cr, const ui::Rect& rect, double toDevice) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0)) return rect;
    const double xx = m.xx * toDevice, yy = m.yy * toDevice, x0 = m.x0 * toDevice, y0 = m.y0 * toDevice;
    constexpr double kSlack = 1e-6;  // an edge on a whole pixel, give or take rounding
    const double left = std::ceil(xx * rect.x + x0 - kSlack);
    const double top = std::ceil(yy * rect.y + y0 - kSlack);
    const double right = std::floor(xx * rect.maxX() + x0 + kSlack);
    const double bottom = std::floor(yy * rect.maxY() + y0 + kSlack);
    if (!(right > left) || !(bottom > top)) return rect;
    return {(left - x0) / xx, (top - y0) / yy, (right - left) / xx, (bottom - top) / yy};
}

void drawTree(const ui::View& view, Canvas& canvas, bool isRoot, double toDevice) {
    if (view.isHidden() || view.alpha() <= 0.0) return;
    const ui::Rect& bounds = view.bounds();
    canvas.save();
    if (!isRoot) {
        // Place the view by its centre and transform, as the phone's layers do.
        ui::Point centre = view.center();
        canvas.translate(centre.x, centre.y);
        const ui::Transform& t = view.transform();
        if (!t.isIdentity()) {
            cairo_matrix_t m;
            cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
            cairo_transform(canvas.native(), &m);
        }
        canvas.translate(-bounds.width / 2, -bounds.height / 2);
    }
    const ui::Rect local{0, 0, bounds.width, bounds.height};
    const bool layer = view.alpha() < 1;
    if (layer) canvas.beginLayer(view.alpha());
    drawShadow(view, canvas);
    if (view.backgroundColor() && view.backgroundColor()->a > 0 && !backgroundHidden(view, canvas, local))
        canvas.fillRoundedRect(local, view.cornerRadius(), *view.backgroundColor());
    canvas.save();
    if (view.clipsToBounds())
        canvas.clipRoundedRect(view.cornerRadius() > 0 ? local : wholePixelsInside(canvas.native(), local, toDevice),
                               view.cornerRadius());
    // Content and subviews are in bounds coordinates (a scroll view's offset moves them).
    canvas.translate(-bounds.x, -bounds.y);
    drawKnownContent(view, canvas);
    view.drawContent(canvas, bounds);
    for (const ui::ViewPtr& child : view.subviews())
        if (child) drawTree(*child, canvas, false, toDevice);
    canvas.restore();
    // The border lies over the content and the subviews, inside the bounds.
    if (view.borderWidth() > 0 && view.borderColor().a > 0)
        canvas.strokeRoundedRect(local, view.cornerRadius(), view.borderColor(), view.borderWidth());
    if (layer) canvas.endLayer();
    canvas.restore();
}

}  // namespace

void drawView(const ui::View& view, Canvas& canvas) {
    // A picture's canvas holds its scale in its matrix; a window's drawing is recorded in points
    // and scaled as it is shown, so its pixels are the canvas's scale over what the matrix holds.
    cairo_matrix_t m;
    cairo_get_matrix(canvas.native(), &m);
    const double toDevice = m.xx > 0 && canvas.scale() > 0 ? canvas.scale() / m.xx : 1;
    drawTree(view, canvas, true, toDevice);
}

ImagePtr snapshot(const ui::View& view, double scale) {
    // Laying out is what the phone does before it draws; the tree is shared and mutable, only
    // this entry point takes it as const.
    const_cast<ui::View&>(view).layoutIfNeeded();
    ui::Size size = view.bounds().size();
    if (!(size.width > 0) || !(size.height > 0)) return nullptr;
    return Image::drawn(size, scale, [&](Canvas& canvas) { drawView(view, canvas); });
}

core::Result<void> writePNG(const ui::View& view, const std::string& path, double scale) {
    ImagePtr image = snapshot(view, scale);
    if (!image) return core::fail("nothing to draw: the view has no size");
    std::string png = image->encodePNGQuickly();
    if (png.empty()) return core::fail("the picture could not be encoded");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(png.data(), static_cast<std::streamsize>(png.size())) || !out.flush())
        return core::fail("cannot write " + path);
    return {};
}

}  // namespace render
