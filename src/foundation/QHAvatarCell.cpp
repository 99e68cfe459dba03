/*
 * Lays out one fixed 80-point row with its label, round avatar button and bottom hairline; the
 * button gets no action or image here.
 */
#include "foundation/QHAvatarCell.h"

#include "foundation/CommonCellParts.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"

QHAvatarCell::QHAvatarCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    const double w = ui::Screen::size().width;
    auto label = CommonCellParts::label({20, 0, 200, 80}, 15, CommonCellParts::grey40());
    label->setText("头像");
    contentView()->addSubview(label);
    // 6 points above and below the 68-point side fill the row's 80.
    avatarBtn = std::make_shared<ui::Button>(ui::Rect{w - 20 - kAvatarSide, 6, kAvatarSide, kAvatarSide}, ui::ButtonType::Custom);
    avatarBtn->setBackgroundColor(ui::Color::clear());
    // Half of kAvatarSide, which makes the square a circle; change both together.
    avatarBtn->setCornerRadius(34);
    avatarBtn->setClipsToBounds(true);
    contentView()->addSubview(avatarBtn);
    contentView()->addSubview(CommonCellParts::line({0, 79.5, w, 0.5}, CommonCellParts::grey229()));
}
