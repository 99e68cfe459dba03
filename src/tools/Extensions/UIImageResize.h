#pragma once
// Redrawing pictures: scaling (share thumbnails, upload reduction), cropping, thumbnails,
// orientation transforms, alpha, borders, shadows and colour masks.
#include "platform/render/Image.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace UIImage {

using render::ImagePtr;

// The picture upright at the target size in points, one pixel per point, stretched to fill.
// For the turned orientations (left, right and their mirrored forms) the target's width and
// height are exchanged, as share thumbnails always were.
ImagePtr imageScaledToSize(const ImagePtr& image, ui::Size target);
// Scaled to fill the target keeping its proportions, centred, overflow cut off.
ImagePtr imageScaledToSizeWithSameAspectRatio(const ImagePtr& image, ui::Size target);
// The raw pixels inside the rectangle (orientation not applied).
ImagePtr croppedImage(const ImagePtr& image, const ui::Rect& pixels);
ImagePtr thumbnailImage(const ImagePtr& image, int edge);
ImagePtr thumbnailImage(const ImagePtr& image, int edge, double transparentBorder, double cornerRadius);
// The picture upright at the new size (scale 2, as drawn for the screen).
ImagePtr resizedImage(const ImagePtr& image, ui::Size newSize);
// Content mode 1 (aspect fit) or 2 (aspect fill); nullptr for any other mode.
ImagePtr resizedImageWithContentMode(const ImagePtr& image, int contentMode, ui::Size bounds);
// The picture drawn into the new size at scale 1; the image itself when it has no area or
// already has that size.
ImagePtr resizeImageWithNewSize(const ImagePtr& image, ui::Size newSize);
// The transform that turns the raw pixels upright in a canvas of `size`.
ui::Transform transformForOrientation(render::Orientation orientation, ui::Size size);
// The raw pixels turned and mirrored as the orientation (1 to 7) says; the image itself for
// any other value.
ImagePtr rotate(const ImagePtr& image, int orientation);

bool hasAlpha(const ImagePtr& image);
ImagePtr imageWithAlpha(const ImagePtr& image);
ImagePtr transparentBorderImage(const ImagePtr& image, double border);
ImagePtr imageWithShadow(const ImagePtr& image, const ui::Color* colour, ui::Size offset, double blur);
// Black over the whole size, white inside the rectangle inset by the border.
ImagePtr newBorderMask(double border, ui::Size size);
ImagePtr maskWithColor(const ImagePtr& image, const ui::Color& colour);

}  // namespace UIImage
