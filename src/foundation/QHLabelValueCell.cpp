/*
 * Places a fixed-width label, a value that takes up the rest of the screen width, an arrow and a
 * half-point bottom line in a 50-point row.
 */
#include "foundation/QHLabelValueCell.h"

#include "foundation/CommonCellParts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"

QHLabelValueCell::QHLabelValueCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    const double w = ui::Screen::size().width;
    txtLabel = CommonCellParts::label({20, 0, 80, 50}, 15, UIColor::black35());
    contentView()->addSubview(txtLabel);
    // Begins where the 80-point label ends (20 + 80) and stops 20 points short of the right edge.
    valueLabel = CommonCellParts::label({100, 0, w - 120, 50}, 13, UIColor::black95(), ui::TextAlignment::Right);
    contentView()->addSubview(valueLabel);
    arrowImg = CommonCellParts::rightImage("common_arrow_83", w, 50, 10);
    // Hidden by default, so a screen whose row leads somewhere has to unhide it.
    arrowImg->setHidden(true);
    contentView()->addSubview(arrowImg);
    line = CommonCellParts::line({0, 49.5, w, 0.5}, UIColor::grayf6());
    contentView()->addSubview(line);
}
