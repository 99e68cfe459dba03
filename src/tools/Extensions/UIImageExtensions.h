#pragma once
// Stretchable pictures, the upload size limit, and the small drawing family around them:
// clips, rounds, tints, watermarks, orientation fixes and view pictures.
#include <memory>
#include <string>

#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {
class View;
}

namespace UIImage {

using render::ImagePtr;

// The picture read from the text as a file path when such a file gives one, else as the name
// of an app image, made stretchable around the anchor (fractions of its size).
ImagePtr stretchImage(const std::string& nameOrPath, ui::Point anchor = {0.5, 0.5});
// The same with the caps given as a point in points.
ImagePtr stretchImageAtPoint(const std::string& nameOrPath, ui::Point point);
ImagePtr stretchImageHov(const std::string& nameOrPath);
ImagePtr stretchImageVec(const std::string& nameOrPath);
ImagePtr imageStretchWithCenterPointPixel(const std::string& name);
ImagePtr imageStretchWithCenter(const ImagePtr& image);

// The part inside the rectangle (points from the top left).
ImagePtr imageClip(const ImagePtr& image, const ui::Rect& rect);
ImagePtr retinaImage(const ImagePtr& image);
// Aspect-fit into `size` (scale 1), centred.
ImagePtr imageByScalingToSize(const ImagePtr& image, ui::Size size);
// A square of the smaller side holding the whole picture squeezed into it, clipped to a circle.
ImagePtr roundImage(const ImagePtr& image);
ui::Size sizeFromImage(const ImagePtr& image);
ImagePtr cutFromView(const ui::View& view);
ImagePtr cutScreen();
ImagePtr cutWithFrame(const ImagePtr& image, const ui::Rect& pixels);
ImagePtr imageFromContextWithColor(const ui::Color& colour, ui::Size size = {1, 1});
ImagePtr imageWithTintColor(const ImagePtr& image, const ui::Color& colour,
                            render::BlendMode mode = render::BlendMode::DestinationIn);
ImagePtr imageWithGradientTintColor(const ImagePtr& image, const ui::Color& colour);

// Where a mark of `size` goes on a picture of `rect`: 0 top left (and any unknown value),
// 1 top right, 2 bottom left, 3 bottom right, 4 centre; the margin is added in every direction.
ui::Rect rectWithRect(const ui::Rect& rect, ui::Size size, int direction, ui::Point margin);
ui::Rect calWidth(const std::string& text, const ui::Font& font, int direction, const ui::Rect& rect, ui::Point margin);
ImagePtr waterWithText(const ImagePtr& image, const std::string& text, int direction, const ui::Color& colour,
                       double fontPoint, ui::Point margin);
ImagePtr waterWithWaterImage(const ImagePtr& image, const ImagePtr& mark, int direction, ui::Size markSize,
                             ui::Point margin);

// The bitmap redrawn upright (the image itself when it already is).
ImagePtr fixOrientation(const ImagePtr& image);
ImagePtr addImageRounded(const ImagePtr& image);
ImagePtr imageWithView(const ui::View& view);

}  // namespace UIImage

namespace Utility {
// Pictures wider than 640 points are reduced to 640 wide before they are kept or uploaded.
render::ImagePtr getUploadImage(const render::ImagePtr& image);
}
