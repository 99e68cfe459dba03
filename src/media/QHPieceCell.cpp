/*
 * Builds the feed row once with fixed widths and then lays it out again for each record. The owner
 * sets dict, idxPath and delegate; updateData() fills the views from dict and stacks text, fold
 * button and pictures downwards. Taps on the fold button and the pictures go to the delegate, and
 * the fold state travels inside the record, so it survives the reuse of the row. Row heights are
 * computed separately from the same record and must agree with that stacking.
 */
#include "media/QHPieceCell.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "media/MediaCommon.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// The separator ends at y 59, which leaves 15 points above the text.
constexpr double kTextTop = 74;

// This must stay equal to the width of contentLbl, since the fold decision and the row height are
// measured with it.
double textWidth() { return ui::Screen::size().width - 30; }

ui::AttributedString pieceText(const std::string& text) {
    ui::TextAttributes attributes;
    attributes.foregroundColor = UIColor::black35();
    attributes.font = UIFont::regular(15);
    attributes.lineSpacing = 5;
    return ui::AttributedString(text, attributes);
}

}  // namespace

// The 44 points are two side margins of 15 and two gaps of 7. A screen 374 wide gives a side of
// 110, with pictures at x 15, 132 and 249, the last ending 15 points before the edge.
double QHPieceCell::pictureSide() { return (ui::Screen::size().width - 44) / 3; }

QHPieceCell::QHPieceCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double width = ui::Screen::size().width;
    const double side = pictureSide();
    setFrame({0, 0, width, 200});
    setBackgroundColor(ui::Color::white());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    auto gap = std::make_shared<ui::View>(ui::Rect{0, 0, width, 12});
    gap->setBackgroundColor(UIColor::groupedBackground());
    contentView()->addSubview(gap);

    auto plate = std::make_shared<ui::ImageView>(ui::Rect{35, 22, 130, 26});
    plate->setImage(render::Image::named("read_piece_name"));
    contentView()->addSubview(plate);
    avatarImgv = std::make_shared<ui::ImageView>(ui::Rect{15, 22, 26, 26});
    avatarImgv->setCornerRadius(13);
    avatarImgv->setClipsToBounds(true);
    contentView()->addSubview(avatarImgv);
    nameLbl = std::make_shared<ui::Label>(ui::Rect{55, 22, 102, 26});
    nameLbl->setTextColor(ui::Color::white());
    nameLbl->setTextAlignment(ui::TextAlignment::Center);
    nameLbl->setFont(UIFont::regular(12));
    contentView()->addSubview(nameLbl);

    // No tap target is added here; the screen that creates the row attaches its own, because
    // liking needs a login check and a request.
    flagBtn = std::make_shared<ui::Button>(ui::Rect{width - 81, 28, 66, 20});
    flagBtn->titleLabel()->setFont(UIFont::regular(12));
    flagBtn->setTitleColor(UIColor::black95());
    flagBtn->setTitle("  0");
    flagBtn->setImage(render::Image::named("read_flower"));
    flagBtn->setImage(render::Image::named("read_flower_red"), ui::ControlStateSelected);
    contentView()->addSubview(flagBtn);

    auto separator = std::make_shared<ui::View>(ui::Rect{0, 58, width, 1});
    separator->setBackgroundColor(UIColor::groupedBackground());
    contentView()->addSubview(separator);

    // The height and the y positions below the text are provisional; updateData() sets them for
    // the record.
    contentLbl = std::make_shared<QHMenuLabel>(ui::Rect{15, kTextTop, width - 30, kFoldHeight});
    contentLbl->setTextColor(UIColor::black35());
    contentLbl->setFont(UIFont::regular(15));
    contentLbl->setNumberOfLines(0);
    contentView()->addSubview(contentLbl);

    unflodBtn = std::make_shared<ui::Button>(ui::Rect{15, contentLbl->frame().maxY() + 8, 62, 15});
    unflodBtn->titleLabel()->setFont(UIFont::regular(12));
    unflodBtn->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    unflodBtn->setHidden(true);
    unflodBtn->setTitle("展开全部");
    unflodBtn->setTitle("收起", ui::ControlStateSelected);
    unflodBtn->setTitleColor(UIColor::black95());
    // The buttons live in the row and go with it.
    unflodBtn->addTarget([this](ui::Control&) { unflodBtnClick(); }, ui::TouchUpInside);
    contentView()->addSubview(unflodBtn);

    for (int i = 0; i < 3; ++i) {
        auto button = std::make_shared<ui::Button>(
            ui::Rect{15 + i * (side + 7), contentLbl->frame().maxY() + 8, side, 0.75 * side});
        button->setBackgroundColor(ui::Color::clear());
        button->setClipsToBounds(true);
        // The tag carries the picture's position, 999 to 1001, and imgBtnClick() subtracts the
        // base again.
        button->setTag(kPictureTagBase + i);
        button->addTarget([this](ui::Control& sender) { imgBtnClick(static_cast<ui::Button&>(sender)); },
                          ui::TouchUpInside);
        contentView()->addSubview(button);
        imgBtns.push_back(button);
    }
}

// Works from the record alone, so a height can be had without a row. The fold height and picture
// side passed here are the ones the row itself uses; changing one side alone would make rows
// overlap or gape.
double QHPieceCell::cellForHeight(const Json& record) {
    return media::pieceRowHeight(record, textWidth(), kFoldHeight, pictureSide());
}

// Needs dict set beforehand. A reused row still shows its previous record, so both outcomes of
// each condition are written out, including hiding and clearing.
void QHPieceCell::updateData() {
    avatarImgv->setImageWithURL(strValue(dict, "ue_avatar", ""), render::Image::named("common_default_person"));
    nameLbl->setText(strValue(dict, "ue_name", "") + " 老师分享");
    flagBtn->setSelected(intValue(dict, "aleradyLike") == 1);
    flagBtn->setTitle("  " + strValue(dict, "jok_liker", ""));

    const std::string text = strValue(dict, "jok_content", "");
    contentLbl->setAttributedText(pieceText(text));

    const auto pictures = media::piecePictures(dict);
    // Pictures beyond the third have no button here, but they are still handed over when one is
    // tapped.
    for (size_t i = 0; i < imgBtns.size(); ++i) {
        auto& button = imgBtns[i];
        if (i < pictures.size()) {
            button->setHidden(false);
            // As the background the picture fills the button's frame.
            button->setBackgroundImageWithURL(pictures[i], render::Image::named("common_default"));
        } else {
            button->setHidden(true);
            button->setBackgroundImage(nullptr);
        }
    }

    // With a text 100 high the folded label spans y 74 to 136, the button 144 to 159, and the
    // pictures start at 167. Unfolded, the label ends at 174 and the pictures start at 205. A text
    // 40 high has no button, and its pictures start at 122.
    const double h = media::pieceTextHeight(text, textWidth());
    auto label = contentLbl->frame();
    label.height = std::min(h, kFoldHeight);
    double bottom;
    // A text of exactly 62 points fits and gets no fold button.
    if (h > kFoldHeight) {
        const bool unfolded = media::flagValue(dict, "isUnfolded");
        unflodBtn->setHidden(false);
        unflodBtn->setSelected(unfolded);
        label.height = unfolded ? h : kFoldHeight;
        contentLbl->setFrame(label);
        auto fold = unflodBtn->frame();
        fold.y = label.maxY() + 8;
        unflodBtn->setFrame(fold);
        bottom = fold.maxY();
    } else {
        unflodBtn->setHidden(true);
        contentLbl->setFrame(label);
        bottom = label.maxY();
    }
    for (auto& button : imgBtns) {
        auto frame = button->frame();
        frame.y = bottom + 8;
        button->setFrame(frame);
    }
}

// The new state is written to a copy of the record and passed to the owner. The row itself is not
// laid out here; that happens when the owner stores the record and redraws the row at idxPath.
void QHPieceCell::unflodBtnClick() {
    unflodBtn->setSelected(!unflodBtn->isSelected());
    Json copy = dict.is_object() ? dict : Json::object();
    copy["isUnfolded"] = unflodBtn->isSelected();
    if (auto owner = delegate.lock()) owner->reloadRowAtIndexPath(idxPath, copy);
}

// The whole list of addresses goes along, so tag 1000 reports index 1 among all pictures of the
// piece.
void QHPieceCell::imgBtnClick(ui::Button& sender) {
    if (auto owner = delegate.lock()) owner->clickPhotoAtIndex(sender.tag() - kPictureTagBase, media::piecePictures(dict));
}
