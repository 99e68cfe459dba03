/*
 * Lays out a label and a switch for a 45-point row, measured from the screen width at
 * construction. The cell attaches no action to the switch; its owner reaches it through onSwitch.
 */
#include "foundation/QHLabelSwitchCell.h"

#include "foundation/CommonCellParts.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

QHLabelSwitchCell::QHLabelSwitchCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    const double w = ui::Screen::size().width;
    txtLabel = CommonCellParts::label({20, 0, 150, 45}, 15, CommonCellParts::grey40());
    contentView()->addSubview(txtLabel);
    onSwitch = std::make_shared<ui::Switch>();
    const ui::Size size = onSwitch->bounds().size();
    // Uses the switch's own size to keep a 20-point right margin and centre it. At w = 375, a 51
    // by 31 switch lands at x = 304, y = 7.
    onSwitch->setFrame({w - 20 - size.width, (45 - size.height) / 2, size.width, size.height});
    onSwitch->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(onSwitch);
}
