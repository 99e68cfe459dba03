/*
 * Builds a 50-point row once, in the constructor, from left to right: icon, label, value, arrow
 * and a bottom line. Positions come from the screen width and the icon's size, not from the cell's
 * own bounds, so a later change of width does not move them. The owner then fills the public
 * views.
 */
#include "foundation/QHIconLabelCell.h"

#include "foundation/CommonCellParts.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"

QHIconLabelCell::QHIconLabelCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    const double w = ui::Screen::size().width;
    auto icon = render::Image::named("mine_level");
    const ui::Size iconSize = ui::imageSize(icon);
    // Centres the icon in the row's height: an icon 20 points high starts at y = 15.
    iconImageView = std::make_shared<ui::ImageView>(ui::Rect{20, (50 - iconSize.height) / 2, iconSize.width, iconSize.height});
    iconImageView->setImage(icon);
    iconImageView->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(iconImageView);
    txtLabel = CommonCellParts::label({iconImageView->frame().maxX() + 10, 0, 70, 50}, 15, UIColor::black35());
    contentView()->addSubview(txtLabel);
    // Starts where the label ends, at 100 plus the icon's width, so its right edge lies at w - 50
    // plus that width. With a 20-point icon that is w - 30.
    valueLabel = CommonCellParts::label({txtLabel->frame().maxX(), 0, w - 150, 50}, 12, UIColor::black95(),
                                        ui::TextAlignment::Right);
    contentView()->addSubview(valueLabel);
    arrowImageView = CommonCellParts::rightImage("common_arrow_83", w, 50, 10);
    contentView()->addSubview(arrowImageView);
    line = CommonCellParts::line({0, 49, w, 1}, UIColor::grayf6());
    contentView()->addSubview(line);
}
