/*
 * Scales, crops, turns and pads pictures. Fitting and filling differ in taking the smaller or the
 * larger of the two side ratios, and thumbnails are a fill followed by a centred crop. Scaling
 * functions take sizes in points and fix the scale of the result themselves, whereas the cropping
 * calls take pixels, so the two units meet in thumbnailImage. The shadow is built from
 * maskWithColor, whose padding it has to know.
 */
#include "tools/Extensions/UIImageResize.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Canvas.h"

namespace UIImage {

namespace {

using render::Orientation;

// These four orientations include a quarter turn, which swaps width and height between the stored
// bitmap and the upright view.
bool isTurned(Orientation o) {
    return o == Orientation::Left || o == Orientation::Right || o == Orientation::LeftMirrored ||
           o == Orientation::RightMirrored;
}

bool sameSize(ui::Size a, ui::Size b) { return a.width == b.width && a.height == b.height; }

}  // namespace

ImagePtr imageScaledToSize(const ImagePtr& image, ui::Size target) {
    if (!image || target.width <= 0 || target.height <= 0) return nullptr;
    ui::Size size = isTurned(image->orientation()) ? ui::Size{target.height, target.width} : target;
    return image->scaledTo(size, 1);
}

ImagePtr imageScaledToSizeWithSameAspectRatio(const ImagePtr& image, ui::Size target) {
    if (!image || target.width <= 0 || target.height <= 0) return nullptr;
    ui::Size source = image->size();
    // Equal sizes need no cropping, and an empty source would make the divisions below fail, so
    // both go straight to scaling.
    if (sameSize(source, target) || source.width <= 0 || source.height <= 0) return image->scaledTo(target, image->scale());
    // The larger ratio covers the whole target and the excess is cut evenly. A 200 by 100 picture
    // for 100 by 100 gets ratio 1 and is drawn from x -50, so 50 points are lost on either side.
    double ratio = std::max(target.width / source.width, target.height / source.height);
    ui::Size drawn{source.width * ratio, source.height * ratio};
    return render::Image::drawn(target, image->scale(), [&](render::Canvas& canvas) {
        canvas.clipRect({0, 0, target.width, target.height});
        canvas.drawImage(*image, {(target.width - drawn.width) / 2, (target.height - drawn.height) / 2, drawn.width,
                                  drawn.height});
    });
}

ImagePtr croppedImage(const ImagePtr& image, const ui::Rect& pixels) {
    return image ? image->cropped(pixels) : nullptr;
}

ImagePtr thumbnailImage(const ImagePtr& image, int edge) {
    if (!image || edge <= 0) return nullptr;
    // Mode 2 leaves both sides at least as long as the edge, apart from rounding, so the square
    // below has enough picture to cut from.
    auto filled = resizedImageWithContentMode(image, 2, {double(edge), double(edge)});
    if (!filled) return nullptr;
    double scale = filled->scale();
    double x = std::round((filled->size().width - edge) / 2);
    double y = std::round((filled->size().height - edge) / 2);
    // For 300 by 200 and edge 100 the filled picture is 150 by 100 at scale 2, so x is 25 and the
    // crop is 200 by 200 pixels from pixel 50. Rounding x and y keeps the cut on whole points.
    return filled->cropped({x * scale, y * scale, edge * scale, edge * scale});
}

ImagePtr thumbnailImage(const ImagePtr& image, int edge, double transparentBorder, double cornerRadius) {
    auto thumbnail = thumbnailImage(image, edge);
    // The border is added around the finished thumbnail: edge 100 with border 2 gives a side of
    // 104.
    if (thumbnail && transparentBorder != 0) return transparentBorderImage(thumbnail, transparentBorder);
    return thumbnail;
}

ImagePtr resizedImage(const ImagePtr& image, ui::Size newSize) {
    if (!image || newSize.width <= 0 || newSize.height <= 0) return nullptr;
    return image->scaledTo(newSize, 2);
}

ImagePtr resizedImageWithContentMode(const ImagePtr& image, int contentMode, ui::Size bounds) {
    if (!image || (contentMode != 1 && contentMode != 2)) return nullptr;
    ui::Size size = image->size();
    if (size.width <= 0 || size.height <= 0) return nullptr;
    double h = bounds.width / size.width, v = bounds.height / size.height;
    // Mode 1 fits inside the bounds and mode 2 covers them: 300 by 200 in 100 by 100 becomes about
    // 100 by 66.7, or 150 by 100.
    double ratio = contentMode == 1 ? std::min(h, v) : std::max(h, v);
    return resizedImage(image, {size.width * ratio, size.height * ratio});
}

ImagePtr resizeImageWithNewSize(const ImagePtr& image, ui::Size newSize) {
    if (!image) return nullptr;
    ui::Size size = image->size();
    // Comes before the check of the new size, so an empty picture is returned as it is even when
    // that size is invalid.
    if (size.width == 0 || size.height == 0 || sameSize(size, newSize)) return image;
    if (newSize.width <= 0 || newSize.height <= 0) return nullptr;
    return image->scaledTo(newSize, 1);
}

// Maps the stored bitmap into its upright box, where size is the upright size. A rotation about
// the origin swings the picture out of the box and the translation brings it back: for Down and a
// 30 by 20 box, the point 10, 5 goes to -10, -5 and then to 20, 15.
ui::Transform transformForOrientation(render::Orientation orientation, ui::Size size) {
    using T = ui::Transform;
    T transform = T::identity();
    const double pi = M_PI;
    switch (orientation) {
        case Orientation::Down:
        case Orientation::DownMirrored:
            transform = T::rotation(pi).concat(T::translation(size.width, size.height));
            break;
        case Orientation::Left:
        case Orientation::LeftMirrored:
            transform = T::rotation(pi / 2).concat(T::translation(size.width, 0));
            break;
        case Orientation::Right:
        case Orientation::RightMirrored:
            transform = T::rotation(-pi / 2).concat(T::translation(0, size.height));
            break;
        default:
            break;
    }
    switch (orientation) {
        case Orientation::UpMirrored:
        case Orientation::DownMirrored:
            // The flip goes in front of the turn chosen above, so it acts on the stored bitmap;
            // the translation undoes the move to negative x.
            transform = T::scale(-1, 1).concat(T::translation(size.width, 0)).concat(transform);
            break;
        case Orientation::LeftMirrored:
        case Orientation::RightMirrored:
            // After a quarter turn the stored bitmap's width is the upright height, so the flip
            // has to be shifted by the height.
            transform = T::scale(-1, 1).concat(T::translation(size.height, 0)).concat(transform);
            break;
        default:
            break;
    }
    return transform;
}

// The picture's own orientation and scale are dropped first, so the number describes the turn of
// the raw bitmap and does not add to an earlier one. The cast relies on the numbering of the enum;
// numbers outside 1 to 7 give the picture back untouched.
ImagePtr rotate(const ImagePtr& image, int orientation) {
    if (!image) return nullptr;
    if (orientation < 1 || orientation > 7) return image;
    auto raw = image->withOrientation(Orientation::Up)->withScale(1);
    return raw->withOrientation(static_cast<Orientation>(orientation))->upright();
}

bool hasAlpha(const ImagePtr& image) { return image && image->hasAlpha(); }

ImagePtr imageWithAlpha(const ImagePtr& image) { return image ? image->withAlpha() : nullptr; }

ImagePtr transparentBorderImage(const ImagePtr& image, double border) {
    if (!image) return nullptr;
    ui::Size size = image->size();
    // A negative border shrinks the canvas and trims the edges: 100 by 80 with -10 becomes 80 by
    // 60.
    ui::Size canvasSize{size.width + 2 * border, size.height + 2 * border};
    if (canvasSize.width <= 0 || canvasSize.height <= 0) return nullptr;
    return render::Image::drawn(canvasSize, image->scale(), [&](render::Canvas& canvas) {
        canvas.drawImage(*image, {border, border, size.width, size.height});
    });
}

ImagePtr imageWithShadow(const ImagePtr& image, const ui::Color* colour, ui::Size offset, double blur) {
    if (!image) return nullptr;
    if (offset.width == 0 && offset.height == 0 && blur == 0) return image;
    ui::Size size = image->size();
    double growX = std::max(std::abs(offset.width), 2 * blur);
    double growY = std::max(std::abs(offset.height), 2 * blur);
    // The picture moves right or down to make room for blur or for a shadow on the other side.
    // With width 100, offset -6 and blur 2 the canvas is 106 wide, the picture starts at x 6 and
    // the shadow's shape at 0.
    double atX = std::max({blur, -offset.width, 0.0});
    double atY = std::max({blur, -offset.height, 0.0});
    ui::Color shade = colour ? *colour : ui::Color::black();
    auto shadow = maskWithColor(image, shade);
    if (shadow && blur > 0) shadow = shadow->blurred(blur / 2);
    return render::Image::drawn({size.width + growX, size.height + growY}, image->scale(), [&](render::Canvas& canvas) {
        // Drawn before the picture so that it lies underneath.
        if (shadow) {
            // maskWithColor pads by 5 points on each side.
            canvas.drawImage(*shadow, {atX + offset.width - 5, atY + offset.height - 5, size.width + 10, size.height + 10});
        }
        canvas.drawImage(*image, {atX, atY, size.width, size.height});
    });
}

ImagePtr newBorderMask(double border, ui::Size size) {
    if (size.width <= 0 || size.height <= 0) return nullptr;
    return render::Image::drawn(size, 1, [&](render::Canvas& canvas) {
        // Black goes first because the white inner area is painted over it: 100 by 100 with border
        // 10 leaves a white 80 by 80 square.
        canvas.fill(ui::Color::black());
        canvas.fillRect({border, border, size.width - 2 * border, size.height - 2 * border}, ui::Color::white());
    }, true);
}

// Fills the picture's shape with one colour: the layer is masked by the picture, so the fill shows
// through its shape when the layer ends. The canvas is 10 points larger each way, which puts the
// shape at 5, 5; imageWithShadow counts on these numbers, so they must change together.
ImagePtr maskWithColor(const ImagePtr& image, const ui::Color& colour) {
    if (!image) return nullptr;
    ui::Size size = image->size();
    ui::Size canvasSize{size.width + 10, size.height + 10};
    return render::Image::drawn(canvasSize, image->scale(), [&](render::Canvas& canvas) {
        ui::Rect at{std::ceil((canvasSize.width - size.width) / 2), std::ceil((canvasSize.height - size.height) / 2),
                    size.width, size.height};
        canvas.beginMaskedLayer(*image, at);
        canvas.fill(colour);
        canvas.endLayer();
    });
}

}  // namespace UIImage
