/*
 * Lays out a compact 80-point row in the constructor and refills it from `dict` in updateData().
 * The owner has to set `dict` before each updateData() call, because the texts and the picture
 * address are read from it at that moment.
 */
#include "reading/QHMicroReadCell.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

QHMicroReadCell::QHMicroReadCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double width = ui::Screen::size().width;
    setFrame({0, 0, width, cellForHeight()});
    iconImgView = std::make_shared<ui::ImageView>(ui::Rect{10, 10, 100, 60});
    iconImgView->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(iconImgView);
    titleLabel = std::make_shared<ui::Label>(ui::Rect{120, 15, width - 130, 0});
    titleLabel->setBackgroundColor(ui::Color::clear());
    titleLabel->setTextColor(ui::Color::black());
    titleLabel->setFont(UIFont::regular(14));
    titleLabel->setNumberOfLines(2);
    contentView()->addSubview(titleLabel);
    countLabel = std::make_shared<ui::Label>(ui::Rect{120, 55, width - 130, 15});
    countLabel->setFont(UIFont::regular(11));
    countLabel->setTextColor(UIColor::colorWithRedi(153, 153, 153));
    contentView()->addSubview(countLabel);
}

void QHMicroReadCell::updateData() {
    const double width = ui::Screen::size().width;
    iconImgView->setImageWithURL(strValue(dict, "a_image", ""));
    // The label is given its full width again before measuring; a width left over from a former
    // fit would wrap the new title elsewhere.
    titleLabel->setFrame({120, 15, width - 130, 0});
    titleLabel->setText(strValue(dict, "a_title", ""));
    titleLabel->sizeToFit();
    titleLabel->setFrame({120, 15, width - 130, titleLabel->frame().height});
    // The fixed text takes 21 bytes in UTF-8 and two 32-bit numbers at most 11 each, so 43 bytes
    // and the terminator fit in 96. A longer wording has to be checked against this size, as
    // snprintf() would cut it.
    char counts[96];
    std::snprintf(counts, sizeof counts, "分享%d次，阅读%d次", intValue(dict, "share_count"), intValue(dict, "a_view_count"));
    countLabel->setText(counts);
    countLabel->sizeToFit();
}
