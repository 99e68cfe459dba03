/*
 * Builds a comment row in two stages. The constructor makes the views once, with the card still 0
 * high; updateData then gives them the frames, texts and icon that belong to the record in dict.
 * cellForHeight tells the table how high a row is without needing a cell, by fitting the same
 * texts in a scratch label. updateData takes its card height from that same sum, so fonts, line
 * spacings and gaps have to agree between the measuring and the laying out.
 */
#include "reading/QHCommentCell.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// Sizes the count label and the square delete button as well as the card. The 37 used for hLine is
// this strip plus the line's own point, so it has to be changed along with it.
constexpr double kStrip = 36;
constexpr double kGap = 12;

ui::AttributedString spaced(const std::string& text, double spacing) {
    return ui::AttributedString(text, {.lineSpacing = spacing});
}

// The height of `text` at `size` with `spacing`, laid out `width` wide.
double textHeight(const std::string& text, double size, double spacing, double width) {
    // The width is fixed and the number of lines unlimited, so the fit can grow downwards as far
    // as the text needs. The x of 15 has no effect on the height.
    ui::Label scratch(ui::Rect{15, 0, width, 0});
    scratch.setFont(UIFont::regular(size));
    scratch.setNumberOfLines(0);
    scratch.setAttributedText(spaced(text, spacing));
    scratch.sizeToFit();
    return scratch.frame().height;
}

}  // namespace

QHCommentCell::QHCommentCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double width = ui::Screen::size().width;
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    bgView = std::make_shared<ui::View>(ui::Rect{0, 0, width, 0});
    bgView->setBackgroundColor(ui::Color::white());
    contentView()->addSubview(bgView);

    titleLabel = std::make_shared<ui::Label>(ui::Rect{15, 18, width - 30, 0});
    titleLabel->setBackgroundColor(ui::Color::clear());
    titleLabel->setFont(UIFont::regular(15));
    titleLabel->setTextColor(UIColor::colorWithHexString("555555"));
    titleLabel->setNumberOfLines(0);
    bgView->addSubview(titleLabel);

    contentLabel = std::make_shared<ui::Label>(ui::Rect{15, 0, width - 30, 0});
    contentLabel->setBackgroundColor(ui::Color::clear());
    contentLabel->setFont(UIFont::regular(12));
    contentLabel->setTextColor(UIColor::colorWithHexString("b3b3b3"));
    contentLabel->setNumberOfLines(0);
    bgView->addSubview(contentLabel);

    // The strip's views are placed for a card of height 0, hence the negative y: updateData
    // applies the same offsets, 37 and 36 up from the bottom, to the real height.
    hLine = std::make_shared<ui::View>(ui::Rect{0, -37, width, 1});
    hLine->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
    bgView->addSubview(hLine);

    // 11 points above and below a 14-point icon fill the 36-point strip, which centres it.
    flagImg = std::make_shared<ui::ImageView>(ui::Rect{15, hLine->frame().maxY() + 11, 14, 14});
    flagImg->setBackgroundColor(ui::Color::clear());
    bgView->addSubview(flagImg);

    countLabel = std::make_shared<ui::Label>(ui::Rect{flagImg->frame().maxX() + 5, hLine->frame().maxY(), 0, kStrip});
    countLabel->setBackgroundColor(ui::Color::clear());
    countLabel->setFont(UIFont::regular(11));
    countLabel->setTextColor(UIColor::black95());
    bgView->addSubview(countLabel);

    deleteBtn = std::make_shared<ui::Button>(ui::Rect{width - kStrip - 15, -kStrip, kStrip, kStrip});
    deleteBtn->setBackgroundColor(ui::Color::clear());
    deleteBtn->setImage(render::Image::named("home_msg_delete"));
    bgView->addSubview(deleteBtn);
}

// With a title 18 high and a comment 15 high the row is 18 + 15 + 86 = 119 and the card 107. The
// title then spans 18 to 36, the comment 46 to 61, and after 10 more points the strip runs from 71
// to 107.
double QHCommentCell::cellForHeight(const Json& record) {
    const double width = ui::Screen::size().width - 30;
    return textHeight(strValue(record, "co_info_title", ""), 15, 5, width) +
           textHeight(strValue(record, "co_content", ""), 12, 4, width) + 18 + 10 + 10 + kStrip + kGap;
}

void QHCommentCell::updateData(int32_t mode) {
    auto card = bgView->frame();
    card.height = cellForHeight(dict) - kGap;
    bgView->setFrame(card);
    const double textWidth = card.width - 30;

    auto place = [](const ui::ViewPtr& view, double y) {
        auto frame = view->frame();
        frame.y = y;
        view->setFrame(frame);
    };
    // hLine goes first, because the icon and the count take their y from its new frame.
    place(hLine, card.height - 37);
    place(flagImg, hLine->frame().maxY() + 11);
    place(countLabel, hLine->frame().maxY());
    place(deleteBtn, card.height - kStrip);

    // A reused label still has the height of its last text, so it starts again from full width and
    // no height. The fit may narrow it, and the full width is put back afterwards.
    titleLabel->setFrame({15, 18, textWidth, 0});
    titleLabel->setAttributedText(spaced(strValue(dict, "co_info_title", ""), 5));
    titleLabel->sizeToFit();
    titleLabel->setFrame({15, 18, textWidth, titleLabel->frame().height});

    // Depends on the fitted title, so the title has to be finished before this point.
    const double contentY = titleLabel->frame().maxY() + 10;
    contentLabel->setFrame({15, contentY, textWidth, 0});
    contentLabel->setAttributedText(spaced(strValue(dict, "co_content", ""), 4));
    contentLabel->sizeToFit();
    contentLabel->setFrame({15, contentY, textWidth, contentLabel->frame().height});

    if (mode == kFailedReview) {
        flagImg->setImage(render::Image::named("read_alert"));
        countLabel->setText("审核失败,不予显示");
    } else if (mode == kPublished) {
        flagImg->setImage(render::Image::named("read_flower_red"));
        countLabel->setText(strValue(dict, "co_liker", ""));
    }
    // The fit is wanted for the width, which follows the text; the height goes back to the full
    // strip.
    countLabel->sizeToFit();
    auto countFrame = countLabel->frame();
    countFrame.height = kStrip;
    countLabel->setFrame(countFrame);
}
