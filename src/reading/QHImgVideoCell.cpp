/*
 * Builds the reading-list row and fills it from a record passed in, keeping no copy of that
 * record. rowFor() is the way in for a table: it finds or makes a row and runs updateData() on it
 * before handing it back. Because a reused row still shows its former article, updateData() sets
 * both outcomes of each choice, such as shown or hidden and read or unread.
 */
#include "reading/QHImgVideoCell.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "foundation/Unity.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Text.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// Shared look of the two counters, so the view and comment numbers stay alike in font and colour.
std::shared_ptr<ui::Label> smallLabel(const ui::Rect& frame) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(UIColor::black95());
    label->setFont(UIFont::regular(10));
    return label;
}

// "a,b" gives "a". Without a comma find() returns npos and the whole text comes back, and an empty
// text stays empty.
std::string firstTag(const std::string& tags) { return tags.substr(0, tags.find(',')); }

}  // namespace

QHImgVideoCell::QHImgVideoCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, int64_t)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double width = ui::Screen::size().width;
    setFrame({0, 0, width, cellForHeight()});
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    thumbnail = std::make_shared<ui::ImageView>(ui::Rect{15, 12, 102.5, 67.5});
    thumbnail->setBackgroundColor(UIColor::red());
    thumbnail->setClipsToBounds(true);
    contentView()->addSubview(thumbnail);

    // Placed in the content view, not inside the thumbnail, so these are row coordinates; it is
    // added after the thumbnail to lie on top. It ends at 112.5 and 74.5, 5 points inside the
    // picture's edges at 117.5 and 79.5.
    videoImgv = std::make_shared<ui::ImageView>(ui::Rect{97.5, 59.5, 15, 15});
    videoImgv->setImage(render::Image::named("read_play"));
    contentView()->addSubview(videoImgv);

    titleLbl = std::make_shared<ui::Label>(ui::Rect{125.5, 12, width - 140.5, 52.5});
    titleLbl->setTextColor(UIColor::black35());
    titleLbl->setFont(UIFont::regular(15));
    titleLbl->setNumberOfLines(2);
    contentView()->addSubview(titleLbl);

    tagLbl = std::make_shared<ui::Label>(ui::Rect{125.5, 64.5, 45, 15});
    tagLbl->setText("分类标签");
    tagLbl->setTextColor(UIColor::brandBlue());
    tagLbl->setTextAlignment(ui::TextAlignment::Center);
    tagLbl->setBorderWidth(0.5);
    tagLbl->setBorderColor(UIColor::brandBlue());
    tagLbl->setCornerRadius(2);
    tagLbl->setFont(UIFont::regular(10));
    contentView()->addSubview(tagLbl);

    // The counters are laid out from the right edge: comment text from width - 40 to width - 15,
    // its icon from width - 56, view text from width - 99 to width - 61, its icon from width -
    // 115. Widening one text means moving what stands to its left.
    commentLabel = smallLabel({width - 40, 69.5, 25, 10});
    contentView()->addSubview(commentLabel);
    auto commentIcon = std::make_shared<ui::ImageView>(ui::Rect{width - 56, 69.5, 10, 10});
    commentIcon->setImage(render::Image::named("read_commentVideo"));
    contentView()->addSubview(commentIcon);
    scanLabel = smallLabel({width - 99, 69.5, 38, 10});
    contentView()->addSubview(scanLabel);
    auto scanIcon = std::make_shared<ui::ImageView>(ui::Rect{width - 115, 69.5, 10, 10});
    scanIcon->setImage(render::Image::named("read_scan"));
    contentView()->addSubview(scanIcon);
}

void QHImgVideoCell::updateData(const Json& record) {
    const double width = ui::Screen::size().width;
    videoImgv->setHidden(intValue(record, "type_id") == 0);
    thumbnail->setImageWithURL(strValue(record, "a_image", ""), render::Image::named("common_default"));

    // Grey once the article was opened from a list.
    const ui::Color colour = Unity::isArticleReaded(intValue(record, "a_id")) ? UIColor::black95() : UIColor::black35();
    titleLbl->setTextColor(colour);
    titleLbl->setAttributedText(ui::AttributedString(
        strValue(record, "a_title", ""), {.font = UIFont::regular(15), .foregroundColor = colour, .lineSpacing = 5}));
    // sizeToFit() starts from the full title width so that the text wraps there. The width is then
    // restored, which leaves only the height following the text.
    titleLbl->setFrame({125.5, 12, width - 140.5, 52.5});
    titleLbl->sizeToFit();
    auto titleFrame = titleLbl->frame();
    titleFrame.width = width - 140.5;
    titleLbl->setFrame(titleFrame);

    const std::string tag = firstTag(strValue(record, "a_tag", ""));
    // The test is on the extracted tag, so a text that begins with a comma hides the badge too.
    tagLbl->setHidden(!notEmpty(tag));
    tagLbl->setText(tag);
    tagLbl->setFrame({125.5, 64.5, 45, 15});
    tagLbl->sizeToFit();
    auto tagFrame = tagLbl->frame();
    tagFrame.x = 125.5;
    tagFrame.y = 64.5;
    // Only the width follows the text, with 5 points of padding; height and origin are pinned so
    // badges line up from row to row.
    tagFrame.width += 5;
    tagFrame.height = 15;
    tagLbl->setFrame(tagFrame);

    scanLabel->setText(strValue(record, "a_view_count", ""));
    commentLabel->setText(strValue(record, "a_comment", ""));
}

std::shared_ptr<QHImgVideoCell> QHImgVideoCell::rowFor(ui::TableView& tableView, const Json& record, int64_t type) {
    // The cast gives null both when no row is waiting and when the waiting one is of another
    // class, and either case builds a new row. It is made under the same "Cell" identifier so that
    // a later dequeue can find it.
    auto cell = std::dynamic_pointer_cast<QHImgVideoCell>(tableView.dequeueReusableCell("Cell"));
    if (!cell) cell = std::make_shared<QHImgVideoCell>(ui::TableViewCellStyle::Default, "Cell", type);
    cell->updateData(record);
    return cell;
}
