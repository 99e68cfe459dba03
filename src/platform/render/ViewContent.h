#pragma once
// Internal to render: drawing what the platform's own view kinds show (labels, buttons, image
// views, fields, controls), chosen by the view's class.
namespace ui {
class View;
}

namespace render {

class Canvas;

// Draws the content of `view` when it is one of the known kinds; nothing otherwise.
void drawKnownContent(const ui::View& view, Canvas& canvas);

}  // namespace render
