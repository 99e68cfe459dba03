#pragma once
// Internal to render: drawing what the platform's own view kinds show (labels, fields, image
// views, bars, switches and other controls), chosen by the view's class.
#include <vector>

#include "platform/render/Canvas.h"
#include "platform/render/TextLayout.h"

namespace ui {
class View;
class AttributedString;
}

namespace render {

// Draws the content of `view` when it is one of the known kinds; nothing otherwise.
void drawKnownContent(const ui::View& view, Canvas& canvas);

// Per-kind drawers (ViewContent.cpp: text and pictures; ControlContent.cpp: controls).
bool drawTextContent(const ui::View& view, Canvas& canvas);
bool drawControlContent(const ui::View& view, Canvas& canvas);

}  // namespace render
