/*
 * Builds a form row in its constructor from frames computed once from the screen width; the parts
 * stay reachable through the public members.
 */
#include "foundation/QHTextFiledCell.h"

#include "foundation/CommonCellParts.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "tools/Extensions/UIFontAdditions.h"

QHTextFiledCell::QHTextFiledCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    const double w = ui::Screen::size().width;
    txtLabel = CommonCellParts::label({20, 0, 80, 45}, 15, CommonCellParts::grey40());
    contentView()->addSubview(txtLabel);
    // Spans w - 200 to w - 50, which leaves 10 points before the unit label at w - 40.
    editField = std::make_shared<ui::TextField>(ui::Rect{w - 200, 0, 150, 45});
    editField->setBackgroundColor(ui::Color::clear());
    editField->setFont(UIFont::regular(14));
    editField->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(editField);
    unitLabel = CommonCellParts::label({w - 40, 0, 30, 45}, 13, CommonCellParts::grey40(), ui::TextAlignment::Right);
    contentView()->addSubview(unitLabel);
    // 44.5 + 0.5 = 45, so the rule ends exactly at the height cellForHeight() gives.
    line = CommonCellParts::line({0, 44.5, w, 0.5}, CommonCellParts::grey229());
    contentView()->addSubview(line);
}
