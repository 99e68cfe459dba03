/*
 * Builds a white answer card once per row and refills it for each record. The constructor places
 * the parts and leaves the card and the answer text at height 0; updateData then fills the labels,
 * fits the text and ends the card below it. heightFor measures the same text without a row, so a
 * list can size rows before they exist. The two agree only while they share font size, spacing,
 * width and margins, and while the contentKey given to heightFor is the row's keys_.content.
 */
#include "consult/AnswerCardCell.h"

#include "consult/ConsultRowParts.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "tools/Extensions/UIColorAdditions.h"

using consult::clearLabel;
using consult::screenWidth;

namespace {
constexpr double kLineSpacing = 8;
constexpr double kContentLeft = 57;   // avatar 15 + 30 + 12
constexpr double kContentRight = 20;  // kept free at the card's right
constexpr double kContentTop = 55;
constexpr double kBelowContent = 10;
constexpr double kRowMargin = 5;

double cardWidth() { return screenWidth() - 20; }
// On a screen 375 wide the card is 355, leaving 10 free at either side, and the text gets 355 - 20
// - 57 = 278.
double contentWidth() { return cardWidth() - kContentRight - kContentLeft; }

}  // namespace

AnswerCardCell::AnswerCardCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, Keys keys)
    : ui::TableViewCell(style, reuseIdentifier), keys_(keys) {
    setBackgroundColor(ui::Color::clear());
    const double width = cardWidth();
    bgView = std::make_shared<ui::View>(ui::Rect{10, kRowMargin, width, 0});
    bgView->setBackgroundColor(ui::Color::white());
    contentView()->addSubview(bgView);

    imageIV = std::make_shared<ui::ImageView>(render::Image::named("dialogue_talk"));
    auto mark = imageIV->frame();
    // The width comes from the view made from the picture, so the mark keeps 15 free at the right
    // whatever the picture's size.
    mark.x = width - 15 - mark.width;
    mark.y = 0;
    imageIV->setFrame(mark);
    imageIV->setHidden(true);
    bgView->addSubview(imageIV);

    avatarBtn = std::make_shared<ui::Button>(ui::Rect{15, 15, 30, 30});
    avatarBtn->setBackgroundColor(ui::Color::clear());
    avatarBtn->setCornerRadius(15);
    avatarBtn->setClipsToBounds(true);
    bgView->addSubview(avatarBtn);

    nameLabel = clearLabel({kContentLeft, 12, 150, 13}, 12, UIColor::colorWithRGB(0x333333));
    consult::fitLineHeight(*nameLabel);
    bgView->addSubview(nameLabel);

    levalIcon = std::make_shared<ui::ImageView>(ui::Rect{nameLabel->frame().maxX() + 5, 0, 12, 12});
    levalIcon->setBackgroundColor(ui::Color::clear());
    levalIcon->setCenter({levalIcon->center().x, nameLabel->center().y});
    bgView->addSubview(levalIcon);

    cityCompanyLabel = clearLabel({kContentLeft, 12 + 13 + 7, 150, 11}, 10, UIColor::black95());
    consult::fitLineHeight(*cityCompanyLabel);
    bgView->addSubview(cityCompanyLabel);

    timeLabel = clearLabel({width - 12 - 100, 12 + 13 + 7, 100, 11}, 10, UIColor::black95());
    consult::fitLineHeight(*timeLabel);
    timeLabel->setTextAlignment(ui::TextAlignment::Right);
    bgView->addSubview(timeLabel);

    contentLabel = clearLabel({kContentLeft, kContentTop, contentWidth(), 0}, 15, UIColor::black35());
    contentLabel->setNumberOfLines(0);
    bgView->addSubview(contentLabel);
}

// A missing text is measured as an empty one. The fixed part is 55 above the text, 10 below it and
// the row margin twice, above and below the card: 55 + 10 + 10 = 75.
double AnswerCardCell::heightFor(const Json& answer, const char* contentKey) {
    const std::string text = strValue(answer, contentKey).value_or("");
    return consult::fittedHeight(text, 15, 0, kLineSpacing, contentWidth()) + kContentTop + kBelowContent + 2 * kRowMargin;
}

void AnswerCardCell::updateData(const Json& answer) {
    avatarBtn->setImageWithURL(strValue(answer, keys_.avatar).value_or(""),
                               render::Image::named("common_default_person"));

    // Taken before sizeToFit, which may change the height as well; only the new width is kept, so
    // the name stays on its line.
    const auto nameLine = nameLabel->frame();
    nameLabel->setText(strValue(answer, keys_.name).value_or(""));
    nameLabel->sizeToFit();
    nameLabel->setFrame({nameLine.x, nameLine.y, nameLabel->frame().width, nameLine.height});
    // The level picture follows the fitted name: a name 40 wide ends at 97, which puts the picture
    // at 102.
    auto levelFrame = levalIcon->frame();
    levelFrame.x = nameLabel->frame().maxX() + 5;
    levalIcon->setFrame(levelFrame);
    const auto levelName = consult::levelIconName(intValue(answer, "user_icon"));
    // An unknown level sets a null image, or a reused row would go on showing the last author's
    // level.
    levalIcon->setImage(levelName.empty() ? nullptr : render::Image::named(levelName));

    timeLabel->setText(strValue(answer, keys_.time).value_or(""));
    cityCompanyLabel->setText(consult::cityCompanyLine(answer, "  "));

    contentLabel->setFrame({kContentLeft, kContentTop, contentWidth(), 0});
    consult::fitSpacedText(*contentLabel, strValue(answer, keys_.content).value_or(""), kLineSpacing, contentWidth());

    // Must follow the text fitting. A text 40 high ends at 95, so the card is 105 high, and with
    // both row margins this gives the 115 that heightFor returns.
    auto card = bgView->frame();
    card.height = contentLabel->frame().maxY() + kBelowContent;
    bgView->setFrame(card);
}
