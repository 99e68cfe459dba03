/*
 * Lays out a list row once, in the constructor, from the screen width and the fixed row height.
 * Filling a record then changes only the picture and the two texts, so a reused cell needs no new
 * layout.
 */
#include "consult/QHClientOne2OneCell.h"

#include "consult/ConsultRowParts.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

QHClientOne2OneCell::QHClientOne2OneCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double width = consult::screenWidth();
    setBackgroundColor(ui::Color::white());

    icon = std::make_shared<ui::ImageView>(ui::Rect{15, 15, 40, 40});
    icon->setBackgroundColor(ui::Color::clear());
    // Half of the 40 point side, which with clipping makes the avatar round.
    icon->setCornerRadius(20);
    icon->setClipsToBounds(true);
    contentView()->addSubview(icon);

    titleLabel = std::make_shared<ui::Label>(ui::Rect{icon->frame().maxX() + 10, 18, 200, 16});
    titleLabel->setTextColor(UIColor::black35());
    titleLabel->setFont(UIFont::regular(15));
    contentView()->addSubview(titleLabel);

    // Placed from the title's frame: x is 15 + 40 + 10 = 65 and y is 18 + 16 + 7 = 41.
    detailLabel = std::make_shared<ui::Label>(ui::Rect{titleLabel->frame().x, titleLabel->frame().maxY() + 7, 200, 15});
    detailLabel->setTextColor(UIColor::black95());
    detailLabel->setFont(UIFont::regular(13));
    contentView()->addSubview(detailLabel);

    arrowImageView = std::make_shared<ui::ImageView>(render::Image::named("common_arrow_83"));
    auto arrow = arrowImageView->frame();
    // The arrow keeps its image's size; only its origin moves, to end 10 points from the right
    // edge and sit midway down the row.
    arrow.x = width - 10 - arrow.width;
    arrow.y = (cellForHeight() - arrow.height) / 2;
    arrowImageView->setFrame(arrow);
    arrowImageView->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(arrowImageView);

    // Fills the last point of the 70 point row, so it has to move if cellForHeight changes.
    line = std::make_shared<ui::View>(ui::Rect{0, 69, width, 1});
    line->setBackgroundColor(UIColor::grayf6());
    contentView()->addSubview(line);
}

void QHClientOne2OneCell::updateData(const Json& record) {
    // Missing fields fall back to the default picture or empty text, so a reused cell does not
    // keep the previous client's data.
    icon->setImageWithURL(strValue(record, "u_avatar").value_or(""), render::Image::named("common_default_person"));
    titleLabel->setText(strValue(record, "u_nick").value_or(""));
    detailLabel->setText(strValue(record, "q_title").value_or(""));
}
