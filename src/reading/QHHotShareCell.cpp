/*
 * Lays out a fixed-height article row once in the constructor and refills the same subviews from
 * `dict` in updateData(). The owner assigns `dict` first and then calls updateData(), since
 * assigning the field redraws nothing by itself. Rows are reused, so updateData() writes texts,
 * colours, frames and hidden flags again instead of relying on what the last article left.
 */
#include "reading/QHHotShareCell.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "foundation/Unity.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

QHHotShareCell::QHHotShareCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double width = ui::Screen::size().width;
    setFrame({0, 0, width, cellForHeight()});

    iconImg = std::make_shared<ui::ImageView>(ui::Rect{15, 12, 102.5, 67.5});
    iconImg->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(iconImg);
    // The play mark is a child of the picture, so its frame is in picture coordinates: 82.5 + 15 =
    // 97.5 leaves 5 points to the right edge at 102.5, and 47.5 + 15 = 62.5 leaves 5 to the bottom
    // at 67.5.
    videoImgv = std::make_shared<ui::ImageView>(ui::Rect{82.5, 47.5, 15, 15});
    videoImgv->setImage(render::Image::named("read_play"));
    videoImgv->setHidden(true);
    iconImg->addSubview(videoImgv);

    titleLabel = std::make_shared<ui::Label>(ui::Rect{129.5, 12, width - 144.5, 0});
    titleLabel->setBackgroundColor(ui::Color::clear());
    titleLabel->setTextColor(UIColor::black35());
    titleLabel->setFont(UIFont::regular(15));
    titleLabel->setNumberOfLines(2);
    contentView()->addSubview(titleLabel);

    tagLabel = std::make_shared<ui::Label>(ui::Rect{129.5, 64.5, 45, 15});
    tagLabel->setBackgroundColor(ui::Color::clear());
    tagLabel->setTextColor(UIColor::brandBlue());
    tagLabel->setTextAlignment(ui::TextAlignment::Center);
    tagLabel->setFont(UIFont::regular(10));
    tagLabel->setCornerRadius(4);
    tagLabel->setBorderWidth(1);
    tagLabel->setBorderColor(UIColor::brandBlue());
    tagLabel->setText("分类标签");
    contentView()->addSubview(tagLabel);

    flagImg = std::make_shared<ui::ImageView>(ui::Rect{width - 71, 67.5, 10, 10});
    flagImg->setImage(render::Image::named("read_scan"));
    contentView()->addSubview(flagImg);
    countLabel = std::make_shared<ui::Label>(ui::Rect{width - 55, 0, 40, 10});
    countLabel->setBackgroundColor(ui::Color::clear());
    countLabel->setTextColor(UIColor::black95());
    countLabel->setFont(UIFont::regular(10));
    contentView()->addSubview(countLabel);

    // The hairline ends at 91 + 0.5 = 91.5, the height cellForHeight() reports; change the two
    // together.
    auto line = std::make_shared<ui::View>(ui::Rect{0, 91, width, 0.5});
    line->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
    contentView()->addSubview(line);
}

void QHHotShareCell::updateData() {
    const double width = ui::Screen::size().width;
    iconImg->setImageWithURL(strValue(dict, "a_image", ""), render::Image::named("common_default"));

    const ui::Color colour = Unity::isArticleReaded(intValue(dict, "a_id")) ? UIColor::black95() : UIColor::black35();
    titleLabel->setTextColor(colour);
    // The full width goes in before sizeToFit() so the text wraps against it, and is put back
    // afterwards because fitting may narrow the label. Only the measured height is kept.
    titleLabel->setFrame({129.5, 12, width - 144.5, 0});
    titleLabel->setAttributedText(
        ui::AttributedString(strValue(dict, "a_title", ""), {.foregroundColor = colour, .lineSpacing = 5}));
    titleLabel->sizeToFit();
    titleLabel->setFrame({129.5, 12, width - 144.5, titleLabel->frame().height});

    const std::string tags = strValue(dict, "a_tag", "");
    tagLabel->setHidden(tags.empty());
    // With no comma find() gives npos and substr() keeps the whole text; "a,b" gives "a".
    tagLabel->setText(tags.substr(0, tags.find(',')));
    tagLabel->setFrame({129.5, 64.5, 45, 15});
    tagLabel->sizeToFit();
    auto tagFrame = tagLabel->frame();
    // The badge is the fitted text plus padding: a text 30 wide gets a badge 40 wide.
    tagLabel->setFrame({129.5, 64.5, tagFrame.width + 10, tagFrame.height + 5});

    auto countFrame = countLabel->frame();
    countFrame.y = flagImg->frame().y;
    countLabel->setFrame(countFrame);
    countLabel->setText(strValue(dict, "a_view_count", ""));
    videoImgv->setHidden(intValue(dict, "type_id") == 0);
}
