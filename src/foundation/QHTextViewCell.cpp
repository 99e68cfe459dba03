/*
 * Builds a taller form row in its constructor, with frames that depend on the screen width at that
 * moment only.
 */
#include "foundation/QHTextViewCell.h"

#include "foundation/CommonCellParts.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "tools/Extensions/UIFontAdditions.h"

QHTextViewCell::QHTextViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    const double w = ui::Screen::size().width;
    txtLabel = CommonCellParts::label({20, 0, 80, 100}, 15, CommonCellParts::grey40());
    contentView()->addSubview(txtLabel);
    // 80 points high from y = 10, so 10 points stay free above and below in the 100-point row, and
    // 10 at the right edge.
    textView = std::make_shared<ui::TextView>(ui::Rect{w - 210, 10, 200, 80});
    textView->setBackgroundColor(ui::Color::clear());
    textView->setFont(UIFont::regular(14));
    textView->setTextColor(ui::Color{0.6, 0.6, 0.6, 1});
    textView->setTextAlignment(ui::TextAlignment::Left);
    textView->setCornerRadius(4);
    textView->setBorderWidth(0.5);
    textView->setBorderColor(CommonCellParts::grey203());
    contentView()->addSubview(textView);
    // Has to move together with cellForHeight(): 99.5 + 0.5 = 100 puts the rule on the row's
    // bottom edge.
    line = CommonCellParts::line({0, 99.5, w, 0.5}, CommonCellParts::grey229());
    contentView()->addSubview(line);
}
