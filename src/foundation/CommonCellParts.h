#pragma once
// The parts the shared form and list cells are made of: clear labels in the app font, thin
// lines, and the greys they use.
#include <memory>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Text.h"

namespace ui {
class Label;
class View;
class ImageView;
}  // namespace ui

namespace CommonCellParts {

ui::Color grey40();
ui::Color grey229();
ui::Color grey203();

// A clear label in the app font of `size`.
std::shared_ptr<ui::Label> label(const ui::Rect& frame, double size, const ui::Color& colour,
                                 ui::TextAlignment alignment = ui::TextAlignment::Left);
// A clear label in `font`.
std::shared_ptr<ui::Label> label(const ui::Rect& frame, const ui::Font& font, const ui::Color& colour,
                                 ui::TextAlignment alignment = ui::TextAlignment::Left);
// A line of one colour.
std::shared_ptr<ui::View> line(const ui::Rect& frame, const ui::Color& colour);
// A clear image view of the named application image at the image's own size, `right` points
// from the right edge of a `width`-wide row and centred in `height`.
std::shared_ptr<ui::ImageView> rightImage(const std::string& name, double width, double height, double right);

}  // namespace CommonCellParts
