#pragma once
// Internal to render: what an Image holds, and the Cairo helpers images and the canvas share.
#include <cairo.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/render/Image.h"

namespace render {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::shared_ptr<cairo_surface_t>;
SurfacePtr adoptSurface(cairo_surface_t* surface);  // null when the surface is in error

// Pixels drawn the first time something needs them, once, whichever thread asks first: an SVG
// picture a screen only may show (a button's other state, an empty-list picture) costs its
// bitmap only once it is drawn or read.
class DeferredPixels {
public:
    DeferredPixels(int width, int height, std::function<SurfacePtr()> draw);
    int width() const { return width_; }
    int height() const { return height_; }
    // ARGB32 pixels; transparent ones of the same size where drawing failed.
    const SurfacePtr& surface() const;

private:
    int width_, height_;
    mutable std::once_flag once_;
    mutable std::function<SurfacePtr()> draw_;
    mutable SurfacePtr surface_;
};

struct Image::Impl {
    // Raw pixels, ARGB32 (with alpha) or RGB24 (without); null while `deferred` has not drawn
    // them yet, so they are read through pixels().
    SurfacePtr surface;
    std::shared_ptr<const DeferredPixels> deferred;
    const SurfacePtr& pixels() const { return surface ? surface : deferred->surface(); }
    double scale = 1;
    Orientation orientation = Orientation::Up;
    std::optional<ui::EdgeInsets> caps;
    bool vector = false;
    // The raw size in points of a picture decoded with fewer pixels than it has (for the view
    // it is drawn in), so that it keeps its own size; otherwise the pixels over the scale.
    std::optional<ui::Size> rawPoints;
    // The picture as it was last drawn at another size: upright and scaled to exactly the device
    // pixels it covered, so that drawing it there again is a plain copy instead of a resampling.
    // One copy of at most kScaledCopyPixels, made and read under its lock (pictures are drawn
    // from worker threads too); it goes with the image.
    mutable std::mutex scaledLock;
    mutable SurfacePtr scaled;
};

inline constexpr long kScaledCopyPixels = 256 * 256;

ImagePtr makeImage(SurfacePtr surface, double scale, Orientation orientation = Orientation::Up,
                   std::optional<ui::EdgeInsets> caps = std::nullopt, bool vector = false,
                   std::optional<ui::Size> rawPoints = std::nullopt);
// An image of the pixels `from` has (drawn or still to be drawn) with other properties.
ImagePtr makeImageSharing(const Image::Impl& from, double scale, Orientation orientation,
                          std::optional<ui::EdgeInsets> caps, bool vector, std::optional<ui::Size> rawPoints);

// True for the orientations that exchange width and height.
bool isTurned(Orientation orientation);
// Maps raw pixel coordinates (w x h) onto the upright picture's pixel coordinates.
cairo_matrix_t orientationMatrix(Orientation orientation, double w, double h);

// Paints the picture upright, stretched over `rect` (user space), clipped to it.
void paintImage(cairo_t* cr, const Image& image, const ui::Rect& rect, double alpha);

}  // namespace render
