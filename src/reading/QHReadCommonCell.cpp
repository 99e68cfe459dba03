/*
 * Builds the views of a compact article row once, then refills them for whichever record the row
 * shows. The constructor gives the parts provisional frames; updateData reads dict and keyword,
 * sets the contents, and moves the parts whose place depends on measured text. Changing dict alone
 * redraws nothing, so updateData has to follow it. Both row variants share this layout and differ
 * in inset_, which is fixed at construction.
 */
#include "reading/QHReadCommonCell.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/core/Text.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kPictureWidth = 100;
constexpr double kCountY = 65;

// The length test comes first because the subtraction is unsigned and would wrap for a text
// shorter than the ending.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The title with every occurrence of `keyword` (left to right, not overlapping) in red.
ui::AttributedString markedTitle(const std::string& title, const std::string& keyword) {
    // Needs a non-empty keyword: an empty one is found at the same position again and again, and
    // the loop would not end. updateData checks this before calling.
    ui::AttributedString text(title);
    size_t from = 0;
    while (true) {
        const size_t found = title.find(keyword, from);
        if (found == std::string::npos) break;
        // find counts bytes while the attribute range counts UTF-16 units, so both ends are
        // converted. In "保险abc" the keyword "abc" is found at byte 6, but its range starts at 2.
        text.addAttributes({.foregroundColor = ui::Color::red()},
                           {core::utf16Length(std::string_view(title).substr(0, found)), core::utf16Length(keyword)});
        from = found + keyword.size();
    }
    return text;
}

}  // namespace

QHReadCommonCell::QHReadCommonCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : QHReadCommonCell(style, reuseIdentifier, 0) {}

QHReadCommonCell::QHReadCommonCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, double inset)
    : ui::TableViewCell(style, reuseIdentifier), inset_(inset) {
    const double width = ui::Screen::size().width;
    setFrame({0, 0, width, cellForHeight()});
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    titleLabel_ = std::make_shared<ui::Label>(ui::Rect{10, 15, width - 130 - inset_, 0});
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->setTextColor(ui::Color::black());
    titleLabel_->setFont(UIFont::regular(14));
    titleLabel_->setNumberOfLines(2);
    contentView()->addSubview(titleLabel_);

    eyeImg_ = std::make_shared<ui::ImageView>(render::Image::named("common_eye"));
    eyeImg_->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(eyeImg_);

    countLabel_ = std::make_shared<ui::Label>(ui::Rect{0, kCountY, width - 130 - inset_, 15});
    countLabel_->setBackgroundColor(ui::Color::clear());
    countLabel_->setFont(UIFont::regular(11));
    countLabel_->setTextColor(UIColor::colorWithRedi(153, 153, 153));
    countLabel_->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(countLabel_);

    timeLabel_ = std::make_shared<ui::Label>(ui::Rect{10, kCountY, 50, 15});
    timeLabel_->setFont(UIFont::regular(11));
    timeLabel_->setTextColor(ui::Color::white());
    timeLabel_->setTextAlignment(ui::TextAlignment::Center);
    timeLabel_->setCornerRadius(4);
    timeLabel_->setClipsToBounds(true);
    contentView()->addSubview(timeLabel_);

    // The right edge ends 10 + inset_ points from the screen's edge. On a 320-point screen the
    // picture starts at 210, or at 190 with an inset of 20.
    iconImgView_ = std::make_shared<ui::ImageView>(ui::Rect{width - 110 - inset_, 10, kPictureWidth, 70});
    iconImgView_->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(iconImgView_);
}

// Whole names are compared first, then endings, so a longer tag that ends in "精华" still gets that
// colour. An empty or unknown tag falls through to the last value.
std::string QHReadCommonCell::tagColorHex(const std::string& tag) {
    if (tag == "生活百科") return "efb23d";
    if (tag == "情感天地") return "ff5591";
    if (tag == "展业攻略") return "18afe8";
    if (tag == "保险相关") return "03bc91";
    if (tag == "少儿频道") return "9c72e2";
    if (endsWith(tag, "精华")) return "f8655b";
    if (endsWith(tag, "必转")) return "fd3636";
    return "ff735e";
}

void QHReadCommonCell::updateData() {
    const double width = ui::Screen::size().width;
    iconImgView_->setImageWithURL(strValue(dict, "a_image", ""), render::Image::named("common_default"));

    const std::string title = strValue(dict, "a_title", "");
    if (!keyword.empty()) {
        titleLabel_->setAttributedText(markedTitle(title, keyword));
    } else {
        // Drops the marked title that a reused row may still hold from an earlier keyword.
        titleLabel_->setAttributedText(std::nullopt);
        titleLabel_->setText(title);
    }
    const double titleWidth = width - 20 - inset_ - 10 - kPictureWidth;
    titleLabel_->setFrame({10, 15, titleWidth, 0});
    // Sizing to the text gives the height of one or two lines but can also change the width, so
    // the full column width is put back afterwards.
    titleLabel_->sizeToFit();
    auto titleFrame = titleLabel_->frame();
    titleFrame.width = titleWidth;
    titleLabel_->setFrame(titleFrame);

    countLabel_->setText(std::to_string(intValue(dict, "a_view_count")));
    countLabel_->sizeToFit();
    auto countFrame = countLabel_->frame();
    // The padding is added after measuring and before x is computed, so the label grows leftwards
    // and its right edge stays 10 points from the picture: at 200 on a 320-point screen without
    // inset.
    countFrame.width += 10;
    countFrame.height += 5;
    countFrame.x = width - kPictureWidth - 20 - inset_ - countFrame.width;
    countFrame.y = kCountY;
    countLabel_->setFrame(countFrame);

    // Placed last because it sits against the left edge of the count, which moves with the number
    // of digits.
    auto eyeFrame = eyeImg_->frame();
    eyeFrame.x = countFrame.x - eyeFrame.width;
    eyeFrame.y = countFrame.y + 2;
    eyeImg_->setFrame(eyeFrame);

    const std::string tag = strValue(dict, "a_tag", "");
    timeLabel_->setText(notEmpty(tag) ? tag : std::string("精华"));
    // The colour follows the raw tag, not the text shown: an empty tag reads "精华" but takes the
    // fallback colour.
    timeLabel_->setBackgroundColor(UIColor::colorWithHexString(tagColorHex(tag)));
}

QHReadSearchCommonCell::QHReadSearchCommonCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : QHReadCommonCell(style, reuseIdentifier, 20) {
    contentView()->setBorderWidth(0.5);
    contentView()->setBorderColor(UIColor::colorWithRedi(228, 229, 230));
}
