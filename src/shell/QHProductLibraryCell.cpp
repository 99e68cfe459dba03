/*
 * Builds a product row once, with a picture on the left and three lines of text beside it, and
 * refills it from a JSON record. The constructor fixes the positions that never change and leaves
 * the hot and new badges hidden; updateData sets the texts, fits the name to its content and
 * places the badges after it. Since cells are reused, updateData has to set each changing part in
 * both directions, on as well as off.
 */
#include "shell/QHProductLibraryCell.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kNameY = 15;
constexpr double kBadgeGap = 7;

std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, double fontSize, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(UIFont::regular(fontSize));
    label->setTextColor(color);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

std::shared_ptr<ui::Label> makeBadge(const std::string& text, const ui::Rect& frame, uint32_t background) {
    auto label = makeLabel(frame, 9, ui::Color::white());
    label->setText(text);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(UIColor::colorWithRGB(background));
    return label;
}

}  // namespace

// Leaves room for both badges. On a width of 375 the name gets 177 and ends at most at 129 + 177 =
// 306; the badges then take 313 to 333 and 340 to 360, with a margin of 15.
double QHProductLibraryCell::nameMaxWidth() { return ui::Screen::size().width - 198; }

QHProductLibraryCell::QHProductLibraryCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double width = ui::Screen::size().width;
    setBackgroundColor(ui::Color::clear());
    setFrame({0, 0, width, cellForHeight()});

    bgView = std::make_shared<ui::View>(ui::Rect{0, 0, width, cellForHeight() - 1});
    bgView->setBackgroundColor(ui::Color::white());
    contentView()->addSubview(bgView);

    productImageView = std::make_shared<ui::ImageView>(ui::Rect{15, 13, 102, 68});
    productImageView->setBackgroundColor(ui::Color::clear());
    bgView->addSubview(productImageView);

    // 15 + 102 + 12 = 129. The lines below are width - 144 wide, which leaves 15 free on the
    // right.
    const double textX = productImageView->frame().maxX() + 12;
    nameLabel = makeLabel({textX, kNameY, nameMaxWidth(), 20}, 17, UIColor::black35());
    bgView->addSubview(nameLabel);
    ageLabel = makeLabel({textX, nameLabel->frame().maxY() + 7, width - 144, 15}, 12, UIColor::black95());
    bgView->addSubview(ageLabel);
    shortNameLabel = makeLabel({textX, ageLabel->frame().maxY() + 7, width - 144, 15}, 12, UIColor::black95());
    bgView->addSubview(shortNameLabel);

    line = std::make_shared<ui::View>(ui::Rect{0, cellForHeight() - 1, width, 1});
    line->setBackgroundColor(UIColor::grayf6());
    bgView->addSubview(line);

    // Centred on the name line (centre y 25).
    hotlabel = makeBadge("热", {0, 25 - 6, 20, 12}, 0xE9573F);
    hotlabel->setCornerRadius(3);
    hotlabel->setClipsToBounds(true);
    hotlabel->setHidden(true);
    bgView->addSubview(hotlabel);
    newLabel = makeBadge("新", {0, 25 - 6, 20, 12}, 0x8CC152);
    newLabel->setCornerRadius(3);
    newLabel->setClipsToBounds(true);
    newLabel->setHidden(true);
    bgView->addSubview(newLabel);

    zhuLabel = makeBadge("主险", {0, 0, 32, 15}, 0xF6BB42);
    // Added to the picture, not to the row, so it sits in the picture's top left corner.
    productImageView->addSubview(zhuLabel);
}

void QHProductLibraryCell::updateData(const Json& record) {
    productImageView->setImageWithURL(strValue(record, "p_img").value_or(""), render::Image::named("read_default"));

    nameLabel->setText(strValue(record, "p_name").value_or(""));
    ageLabel->setText("投保年龄, " + strValue(record, "p_age").value_or(""));
    shortNameLabel->setText(strValue(record, "p_short_feature").value_or(""));

    auto mark = zhuLabel->frame();
    // Any value other than 1 is shown as a rider. Its label has three characters instead of two
    // and so needs the wider mark.
    if (intValue(record, "p_is_main") == 1) {
        zhuLabel->setText("主险");
        zhuLabel->setBackgroundColor(UIColor::colorWithRGB(0xF6BB42));
        mark.width = 32;
    } else {
        zhuLabel->setText("附加险");
        zhuLabel->setBackgroundColor(UIColor::colorWithRGB(0x3BAFDA));
        mark.width = 42;
    }
    zhuLabel->setFrame(mark);

    // One line, as wide as its text, never wider than the room left for the badges.
    auto name = nameLabel->frame();
    // Measured after the new text is set; the width left by the previous record would otherwise
    // decide where the badges go.
    const auto fitted = nameLabel->sizeThatFits({0, 0});
    name.width = std::min(fitted.width, nameMaxWidth());
    nameLabel->setFrame(name);
    nameLabel->setLineBreakMode(ui::LineBreakMode::TruncatingTail);

    const bool hot = intValue(record, "p_is_hot") == 1;
    const bool isNew = intValue(record, "p_is_new") == 1;
    hotlabel->setHidden(!hot);
    if (hot) {
        auto frame = hotlabel->frame();
        // The hot badge is placed first because the new badge may take its position from it.
        frame.x = name.maxX() + kBadgeGap;
        hotlabel->setFrame(frame);
    }
    newLabel->setHidden(!isNew);
    if (isNew) {
        auto frame = newLabel->frame();
        // With a name ending at 229, hot starts at 236 and ends at 256, so new starts at 263.
        // Without hot, new moves up to 236 and leaves no gap.
        frame.x = (hot ? hotlabel->frame().maxX() : name.maxX()) + kBadgeGap;
        newLabel->setFrame(frame);
    }
}
