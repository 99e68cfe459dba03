/*
 * Derives new pictures from existing ones: stretchable versions, clips, tints, watermarks and view
 * snapshots. Most drawing functions work out a target rectangle first and then paint inside a
 * render::Image::drawn callback, where the order of the canvas calls decides the result. A null
 * picture gives null, or an empty size from sizeFromImage, so calls can be chained without checks
 * in between. Some functions hand back the picture they were given when there is nothing to do, so
 * a result is not necessarily a new object.
 */
#include "tools/Extensions/UIImageExtensions.h"

#include <algorithm>
#include <filesystem>

#include "platform/render/Snapshot.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tools/Extensions/UIImageResize.h"

namespace UIImage {

namespace {

// A file that exists but does not load as a picture falls through to the name lookup. A relative
// path is tried against the working directory, so a file there wins over an app image of the same
// name.
ImagePtr fileOrNamed(const std::string& nameOrPath) {
    if (!nameOrPath.empty()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(nameOrPath, ec))
            if (auto image = render::Image::fromFile(nameOrPath)) return image;
    }
    return render::Image::named(nameOrPath);
}

// A stretchable picture whose middle is the one point at (left, top).
ImagePtr withCaps(const ImagePtr& image, double left, double top) {
    if (!image) return nullptr;
    ui::Size size = image->size();
    // Insets run top, left, bottom, right. A 40 by 30 picture with left 19 and top 14 gets bottom
    // 15 and right 20, which leaves one point free each way; max stops the far caps from going
    // negative.
    return image->withCapInsets({top, left, std::max(0.0, size.height - top - 1), std::max(0.0, size.width - left - 1)});
}

}  // namespace

ImagePtr stretchImage(const std::string& nameOrPath, ui::Point anchor) {
    auto image = fileOrNamed(nameOrPath);
    if (!image) return nullptr;
    ui::Size size = image->size();
    // Opposite caps add up to the full size: a 40 by 30 picture with the anchor at 0.5, 0.5 gets
    // 15, 20, 15 and 20.
    return image->withCapInsets({anchor.y * size.height, anchor.x * size.width, (1 - anchor.y) * size.height,
                                 (1 - anchor.x) * size.width});
}

ImagePtr stretchImageAtPoint(const std::string& nameOrPath, ui::Point point) {
    auto image = fileOrNamed(nameOrPath);
    if (!image) return nullptr;
    ui::Size size = image->size();
    // Nothing is clamped, so the point should lie inside the picture; outside it one of the insets
    // turns negative.
    return image->withCapInsets({point.y, point.x, size.height - point.y, size.width - point.x});
}

ImagePtr stretchImageHov(const std::string& nameOrPath) { return stretchImage(nameOrPath, {0.5, 0}); }
ImagePtr stretchImageVec(const std::string& nameOrPath) { return stretchImage(nameOrPath, {0, 0.5}); }

ImagePtr imageStretchWithCenterPointPixel(const std::string& name) {
    auto image = render::Image::named(name);
    if (!image) return nullptr;
    return withCaps(image, image->size().width / 2 - 1, image->size().height / 2 - 1);
}

// Equal caps on opposite sides leave a middle of two points, where
// imageStretchWithCenterPointPixel leaves one: a 40 by 30 picture gets 14 at top and bottom and 19
// at left and right.
ImagePtr imageStretchWithCenter(const ImagePtr& image) {
    if (!image) return nullptr;
    double v = image->size().height / 2 - 1, h = image->size().width / 2 - 1;
    return image->withCapInsets({v, h, v, h});
}

ImagePtr imageClip(const ImagePtr& image, const ui::Rect& rect) {
    if (!image) return nullptr;
    double s = image->scale();
    // The picture is turned upright first so that the rectangle means what the viewer sees.
    // cropped works in pixels, hence the factor: 10 points at scale 2 are 20 pixels.
    return image->upright()->cropped({rect.x * s, rect.y * s, rect.width * s, rect.height * s});
}

ImagePtr retinaImage(const ImagePtr& image) { return image ? image->withScale(2) : nullptr; }

ImagePtr imageByScalingToSize(const ImagePtr& image, ui::Size size) {
    if (!image || size.width <= 0 || size.height <= 0) return nullptr;
    ui::Size source = image->size();
    if (source.width <= 0 || source.height <= 0) return nullptr;
    // The smaller ratio makes both sides fit. A 200 by 100 picture in a 100 by 100 size gets ratio
    // 0.5 and is drawn 100 by 50 at y 25, with the strips above and below left unpainted.
    double ratio = std::min(size.width / source.width, size.height / source.height);
    ui::Size drawn{source.width * ratio, source.height * ratio};
    return render::Image::drawn(size, 1, [&](render::Canvas& canvas) {
        canvas.drawImage(*image, {(size.width - drawn.width) / 2, (size.height - drawn.height) / 2, drawn.width, drawn.height});
    });
}

ImagePtr roundImage(const ImagePtr& image) {
    if (!image) return nullptr;
    ui::Size side = sizeFromImage(image);
    if (side.width <= 0) return nullptr;
    return render::Image::drawn(side, image->scale(), [&](render::Canvas& canvas) {
        // The clip has to be set before the picture is drawn, as it affects later drawing.
        canvas.clipEllipse({0, 0, side.width, side.height});
        canvas.drawImage(*image, {0, 0, side.width, side.height});
    });
}

ui::Size sizeFromImage(const ImagePtr& image) {
    if (!image) return {0, 0};
    double side = std::min(image->size().width, image->size().height);
    return {side, side};
}

ImagePtr cutFromView(const ui::View& view) { return render::snapshot(view, 2); }

ImagePtr cutScreen() {
    auto window = ui::Application::shared().keyWindow();
    return window ? cutFromView(*window) : nullptr;
}

// Takes pixels, while imageClip takes points and converts them.
ImagePtr cutWithFrame(const ImagePtr& image, const ui::Rect& pixels) { return image ? image->cropped(pixels) : nullptr; }

ImagePtr imageFromContextWithColor(const ui::Color& colour, ui::Size size) {
    if (size.width <= 0 || size.height <= 0) return nullptr;
    return render::Image::filled(size, 2, colour);
}

ImagePtr imageWithTintColor(const ImagePtr& image, const ui::Color& colour, render::BlendMode mode) {
    if (!image) return nullptr;
    ui::Size size = image->size();
    ui::Rect bounds{0, 0, size.width, size.height};
    return render::Image::drawn(size, image->scale(), [&](render::Canvas& canvas) {
        // The colour is laid down first and the picture is then blended over it. With
        // DestinationIn the picture acts as a stencil: the colour stays in proportion to the
        // picture's alpha.
        canvas.fillRect(bounds, colour);
        canvas.setBlendMode(mode);
        canvas.drawImage(*image, bounds);
        // Other modes can leave colour outside the picture's shape, so a second pass cuts it to
        // the alpha. DestinationIn has already done this, and repeating it would turn an alpha of
        // 0.5 into 0.25.
        if (mode != render::BlendMode::DestinationIn) {
            canvas.setBlendMode(render::BlendMode::DestinationIn);
            canvas.drawImage(*image, bounds);
        }
    });
}

ImagePtr imageWithGradientTintColor(const ImagePtr& image, const ui::Color& colour) {
    return imageWithTintColor(image, colour, render::BlendMode::Overlay);
}

// The width and height of rect are used, but not its origin. The margin is added for right and
// bottom placements too, so a negative margin moves the mark inwards there. A 20 by 10 mark on 100
// by 80 with direction 3 and margin 5, 5 lands at 85, 75.
ui::Rect rectWithRect(const ui::Rect& rect, ui::Size size, int direction, ui::Point margin) {
    double dx = 0, dy = 0;
    switch (direction) {
        case 1: dx = rect.width - size.width; break;
        case 2: dy = rect.height - size.height; break;
        case 3:
            dx = rect.width - size.width;
            dy = rect.height - size.height;
            break;
        case 4:
            dx = (rect.width - size.width) / 2;
            dy = (rect.height - size.height) / 2;
            break;
        default: break;
    }
    return {margin.x + dx, margin.y + dy, size.width, size.height};
}

// Returns the text's placed rectangle, not just a width. The text is measured without passing on
// the width of rect, so rect affects the position alone.
ui::Rect calWidth(const std::string& text, const ui::Font& font, int direction, const ui::Rect& rect, ui::Point margin) {
    auto measured = render::measureText(text, font, {.numberOfLines = 0});
    return rectWithRect(rect, {measured.width, measured.height}, direction, margin);
}

ImagePtr waterWithText(const ImagePtr& image, const std::string& text, int direction, const ui::Color& colour,
                       double fontPoint, ui::Point margin) {
    if (!image) return nullptr;
    ui::Size size = image->size();
    ui::Font font = ui::Font::system(fontPoint);
    // Measuring and drawing must use the same font and line setting, or the text would miss the
    // place worked out for it.
    ui::Rect at = calWidth(text, font, direction, {0, 0, size.width, size.height}, margin);
    return render::Image::drawn(size, image->scale(), [&](render::Canvas& canvas) {
        canvas.drawImage(*image, {0, 0, size.width, size.height});
        canvas.drawText(text, ui::Point{at.x, at.y}, font, colour, render::TextOptions{.numberOfLines = 0});
    });
}

ImagePtr waterWithWaterImage(const ImagePtr& image, const ImagePtr& mark, int direction, ui::Size markSize,
                             ui::Point margin) {
    if (!image) return nullptr;
    if (!mark) return image;
    ui::Size size = image->size();
    // A size of zero both ways stands for the mark's own size; with one side zero the given size
    // is used as it is.
    if (markSize.width == 0 && markSize.height == 0) markSize = mark->size();
    ui::Rect at = rectWithRect({0, 0, size.width, size.height}, markSize, direction, margin);
    return render::Image::drawn(size, image->scale(), [&](render::Canvas& canvas) {
        canvas.drawImage(*image, {0, 0, size.width, size.height});
        canvas.drawImage(*mark, at);
    });
}

ImagePtr fixOrientation(const ImagePtr& image) {
    if (!image || image->orientation() == render::Orientation::Up) return image;
    return image->upright();
}

ImagePtr addImageRounded(const ImagePtr& image) { return image; }

ImagePtr imageWithView(const ui::View& view) { return render::snapshot(view, 2); }

}  // namespace UIImage

namespace Utility {

// Height is not limited by itself: 1280 by 960 becomes 640 by 480, but a tall picture of 640
// points or less is returned unchanged. The limit counts points, so such a picture may hold more
// pixels than that.
render::ImagePtr getUploadImage(const render::ImagePtr& image) {
    if (!image) return nullptr;
    ui::Size size = image->size();
    if (size.width <= 640) return image;
    return UIImage::resizeImageWithNewSize(image, {640, 640 * size.height / size.width});
}

}  // namespace Utility
