/*
 * Builds the small views that cells are put together from and returns each one unattached, leaving
 * it to the caller to add it to a row. The label taking a size only picks the font and passes on
 * to the one taking a font, so both share one set-up.
 */
#include "foundation/CommonCellParts.h"

#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace CommonCellParts {

// The number in each name is the decimal value of all three channels: 0x28 is 40, 0xe5 is 229 and
// 0xcb is 203.
ui::Color grey40() { return ui::Color::rgb(0x282828); }
ui::Color grey229() { return ui::Color::rgb(0xe5e5e5); }
ui::Color grey203() { return ui::Color::rgb(0xcbcbcb); }

std::shared_ptr<ui::Label> label(const ui::Rect& frame, double size, const ui::Color& colour,
                                 ui::TextAlignment alignment) {
    return label(frame, UIFont::regular(size), colour, alignment);
}

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const ui::Font& font, const ui::Color& colour,
                                 ui::TextAlignment alignment) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(font);
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    return label;
}

std::shared_ptr<ui::View> line(const ui::Rect& frame, const ui::Color& colour) {
    auto view = std::make_shared<ui::View>(frame);
    view->setBackgroundColor(colour);
    return view;
}

std::shared_ptr<ui::ImageView> rightImage(const std::string& name, double width, double height, double right) {
    auto image = render::Image::named(name);
    const ui::Size size = ui::imageSize(image);
    // A 10 by 16 image in a 320 by 44 row with `right` 15 lands at x 295, y 14.
    auto view = std::make_shared<ui::ImageView>(
        ui::Rect{width - right - size.width, (height - size.height) / 2, size.width, size.height});
    view->setImage(image);
    view->setBackgroundColor(ui::Color::clear());
    return view;
}

}  // namespace CommonCellParts
