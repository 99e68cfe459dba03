/*
 * Draws a post as a full-width white card: an author band, up to two lines of text, and a foot
 * with the comment count and the reply hint. The constructor sets what stays fixed and gives the
 * foot a temporary y of 0. layoutBody then stacks text, foot and card edge from top to bottom for
 * each post. heightForText adds up the same distances without a row, so a change to either has to
 * be made in both.
 */
#include "consult/PostCardCell.h"

#include "consult/ConsultRowParts.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

using consult::clearLabel;
using consult::screenWidth;

namespace {
constexpr double kBandHeight = 50;
// Leaves 15 between the author band and the text, and counts only when there is text.
constexpr double kTextTop = 65;
constexpr double kCountGap = 15;
constexpr double kCountHeight = 12;
constexpr double kCardBottom = 15;
constexpr double kLineSpacing = 8;
// Belongs to the row's height but not to the card; the clear cell shows through it as the space
// between two cards.
constexpr double kRowGap = 10;

ui::LabelPtr smallGreyLabel(const ui::Rect& frame) { return clearLabel(frame, 10, UIColor::black95()); }
}  // namespace

PostCardCell::PostCardCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double width = screenWidth();
    setBackgroundColor(ui::Color::clear());
    bgView = std::make_shared<ui::View>(ui::Rect{0, 0, width, 0});
    bgView->setBackgroundColor(ui::Color::white());
    contentView()->addSubview(bgView);

    icon = std::make_shared<ui::ImageView>(ui::Rect{15, 10, 30, 30});
    icon->setCornerRadius(15);
    icon->setClipsToBounds(true);
    icon->setBackgroundColor(ui::Color::clear());
    bgView->addSubview(icon);

    namelabel = std::make_shared<ui::Label>(ui::Rect{icon->frame().maxX() + 12, 12, 150, 13});
    namelabel->setBackgroundColor(ui::Color::clear());
    namelabel->setFont(UIFont::regular(12));
    namelabel->setTextColor(UIColor::colorWithRGB(0x333333));
    consult::fitLineHeight(*namelabel);
    bgView->addSubview(namelabel);

    cityCompanyLabel = smallGreyLabel({namelabel->frame().x, 12 + 13 + 7, 150, 11});
    consult::fitLineHeight(*cityCompanyLabel);
    bgView->addSubview(cityCompanyLabel);

    // As high as the whole band, unlike the labels beside it, so the time isn't tied to the name's
    // line. Its right edge stands 12 from the screen's.
    timeLabel = smallGreyLabel({width - 162, 0, 150, kBandHeight});
    timeLabel->setTextAlignment(ui::TextAlignment::Right);
    bgView->addSubview(timeLabel);

    line = std::make_shared<ui::View>(ui::Rect{0, kBandHeight - 1, width, 1});
    line->setBackgroundColor(UIColor::grayf6());
    bgView->addSubview(line);

    contentLabel = std::make_shared<ui::Label>(ui::Rect{15, kTextTop, width - 30, 40});
    contentLabel->setBackgroundColor(ui::Color::clear());
    contentLabel->setFont(UIFont::regular(15));
    contentLabel->setTextColor(UIColor::black35());
    // heightForText measures with the same limit of 2 and the same font size of 15; if they
    // differ, rows get too high or cut the foot off.
    contentLabel->setNumberOfLines(2);
    bgView->addSubview(contentLabel);

    commentIV = std::make_shared<ui::ImageView>(ui::Rect{15, 0, 10, 10});
    commentIV->setImage(render::Image::named("dialogue_comment"));
    bgView->addSubview(commentIV);
    commentLabel = smallGreyLabel({commentIV->frame().maxX() + 7, 0, 50, kCountHeight});
    bgView->addSubview(commentLabel);

    sayLabel = smallGreyLabel({width - 75, 0, 60, kCountHeight});
    sayLabel->setTextAlignment(ui::TextAlignment::Center);
    sayLabel->setText("我来说两句");
    bgView->addSubview(sayLabel);
    sayIV = std::make_shared<ui::ImageView>(ui::Rect{width - 75 - 10, 0, 10, 10});
    sayIV->setImage(render::Image::named("dialogue_say"));
    bgView->addSubview(sayIV);
}

// Without text the foot follows the band directly: 50 + 15 + 12 + 15 + 10 = 102. A text fitted to
// 40 gives 40 + 65 + 15 + 12 + 15 + 10 = 157.
double PostCardCell::heightForText(const std::optional<std::string>& text) {
    if (!notEmpty(text)) return kBandHeight + kCountGap + kCountHeight + kCardBottom + kRowGap;
    return consult::fittedHeight(*text, 15, 2, kLineSpacing, screenWidth() - 30) + kTextTop + kCountGap +
           kCountHeight + kCardBottom + kRowGap;
}

// A missing address is passed as an empty one, with the default person as the placeholder.
void PostCardCell::showAvatar(const std::optional<std::string>& address) {
    icon->setImageWithURL(address.value_or(""), render::Image::named("common_default_person"));
}

// Each position depends on the one above it, so the order matters. Without text the foot starts at
// 50 + 15 = 65 and ends at 77, and the card is 92 high; the row gap of 10 brings that to
// heightForText's 102.
void PostCardCell::layoutBody(const std::optional<std::string>& text, const std::string& count) {
    const double width = screenWidth();
    double textBottom = kBandHeight;
    if (notEmpty(text)) {
        // Undoes the hiding a post without text left on a reused row.
        contentLabel->setHidden(false);
        contentLabel->setFrame({15, kTextTop, width - 30, 40});
        consult::fitSpacedText(*contentLabel, *text, kLineSpacing, width - 30);
        textBottom = contentLabel->frame().maxY();
    } else {
        // A reused row must not keep the last post's text.
        contentLabel->setText("");
        contentLabel->setHidden(true);
    }
    const double y = textBottom + kCountGap;
    commentLabel->setText(count);
    commentLabel->setFrame({commentLabel->frame().x, y, 50, kCountHeight});
    sayLabel->setFrame({width - 75, y, 60, kCountHeight});
    // Sets the small pictures by their label's middle, so it has to run after the labels are
    // placed. A label at y 65, 12 high, has its middle at 71, which puts a picture 10 high at 66.
    auto centreOn = [](ui::View& view, const ui::View& label) {
        auto frame = view.frame();
        frame.y = label.frame().midY() - frame.height / 2;
        view.setFrame(frame);
    };
    centreOn(*commentIV, *commentLabel);
    centreOn(*sayIV, *sayLabel);
    auto card = bgView->frame();
    card.height = commentLabel->frame().maxY() + kCardBottom;
    bgView->setFrame(card);
}
