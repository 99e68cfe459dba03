/*
 * Lays out a payment row once in the constructor and fills it by row number in updateData(). The
 * radio button gets its two images here, but its selected state and its tap action are left to
 * whoever owns the cell.
 */
#include "rewards/QHHelpActivateCell.h"

#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

QHHelpActivateCell::QHHelpActivateCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // The text width follows the screen: at 320 the labels run from 63 to 253 and the button from
    // 265 to 305, which leaves 15 at the right edge.
    const double width = ui::Screen::size().width;
    iconView = std::make_shared<ui::ImageView>(ui::Rect{15, 12, 36, 36});
    contentView()->addSubview(iconView);
    nameLabel = std::make_shared<ui::Label>(ui::Rect{63, 10, width - 130, 22});
    nameLabel->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    nameLabel->setTextColor(UIColor::black35());
    contentView()->addSubview(nameLabel);
    hintLabel = std::make_shared<ui::Label>(ui::Rect{63, 32, width - 130, 18});
    hintLabel->setFont(ui::Font::named(UIFont::kAppFontName, 12));
    hintLabel->setTextColor(UIColor::black95());
    hintLabel->setTextAlignment(ui::TextAlignment::Left);
    contentView()->addSubview(hintLabel);
    selectBtn = std::make_shared<ui::Button>(ui::Rect{width - 55, 10, 40, 40});
    selectBtn->setImage(render::Image::named("mine_auth_unselected"), ui::ControlStateNormal);
    selectBtn->setImage(render::Image::named("mine_auth_selected"), ui::ControlStateSelected);
    contentView()->addSubview(selectBtn);
}

void QHHelpActivateCell::updateData(const ui::IndexPath& indexPath) {
    // The section is not looked at. Icon, name and hint are set in both cases, so a reused cell
    // keeps nothing of its former row.
    const bool alipay = indexPath.row == 1;
    iconView->setImage(render::Image::named(alipay ? "mine_auth_alipay" : "mine_auth_wechat"));
    nameLabel->setText(alipay ? "支付宝支付" : "微信支付");
    hintLabel->setText(alipay ? "推荐有支付宝账号的用户使用" : "推荐安装微信5.0及以上版本的用户使用");
}
