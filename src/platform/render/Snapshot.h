#pragma once
// Drawing a view tree: each view's background, border, corner clipping and alpha, then its own
// content by kind and its drawContent hook, then its subviews in order.
#include <string>

#include "platform/core/Result.h"
#include "platform/render/Image.h"

namespace ui {
class View;
}

namespace render {

class Canvas;

// Draws `view` and its subviews with the view's bounds origin at the canvas origin.
void drawView(const ui::View& view, Canvas& canvas);

// The view (laid out first) as a picture of its bounds size at `scale`.
ImagePtr snapshot(const ui::View& view, double scale = 2);

// snapshot() written as a PNG file.
core::Result<void> writePNG(const ui::View& view, const std::string& path, double scale = 2);

}  // namespace render
