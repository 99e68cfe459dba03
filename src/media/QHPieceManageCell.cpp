/*
 * Builds and lays out the row of an own piece, with a footer that depends on the type given at
 * construction. The owner sets dict, idxPath and delegate before updateData(), which stacks text,
 * fold button, pictures, line and footer from top to bottom, each placed from the one above.
 * Unfolding does not resize the row directly: the changed record goes to the delegate, and the
 * next updateData() reads the flag from it.
 */
#include "media/QHPieceManageCell.h"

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

// The grey gap takes the first 12 points, and 15 more separate it from the text.
constexpr double kTextTop = 27;

double textWidth() { return ui::Screen::size().width - 30; }

// Changes the vertical position alone; x, width and height stay as the constructor set them.
void moveY(const ui::ViewPtr& view, double y) {
    auto frame = view->frame();
    frame.y = y;
    view->setFrame(frame);
}

}  // namespace

// The 46 points are two margins of 15 and two gaps of 8. A screen 376 wide gives 110, with
// pictures at x 15, 133 and 251, each 82.5 high.
double QHPieceManageCell::pictureWidth() { return (ui::Screen::size().width - 46) / 3; }

// Type 1 gives the failed-review footer with a visible delete button; other values give the like
// count. The button's visibility is decided here and not revisited, so a row should not be reused
// for another type.
QHPieceManageCell::QHPieceManageCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, int64_t type)
    : ui::TableViewCell(style, reuseIdentifier), pieceManageType(type) {
    const double width = ui::Screen::size().width;
    const double p = pictureWidth();
    setFrame({0, 0, width, 160});
    setBackgroundColor(ui::Color::white());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    auto gap = std::make_shared<ui::View>(ui::Rect{0, 0, width, 12});
    gap->setBackgroundColor(UIColor::groupedBackground());
    contentView()->addSubview(gap);

    contentLbl = std::make_shared<QHMenuLabel>(ui::Rect{15, kTextTop, width - 30, kFoldHeight});
    contentLbl->setTextColor(UIColor::black35());
    contentLbl->setFont(UIFont::regular(15));
    contentLbl->setNumberOfLines(0);
    contentView()->addSubview(contentLbl);

    const double below = contentLbl->frame().maxY() + 8;
    unflodBtn = std::make_shared<ui::Button>(ui::Rect{15, below, 75, 15});
    unflodBtn->titleLabel()->setFont(UIFont::regular(12));
    unflodBtn->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    unflodBtn->setTitle("展开全部");
    unflodBtn->setTitle("收起", ui::ControlStateSelected);
    unflodBtn->setTitleColor(UIColor::black95());
    unflodBtn->setHidden(true);
    // The button lives in the row and goes with it.
    unflodBtn->addTarget([this](ui::Control&) { unflodBtnClick(); }, ui::TouchUpInside);
    contentView()->addSubview(unflodBtn);

    for (int i = 0; i < 3; ++i) {
        auto picture = std::make_shared<ui::ImageView>(ui::Rect{15 + i * (p + 8), below, p, 0.75 * p});
        picture->setBackgroundColor(ui::Color::clear());
        contentView()->addSubview(picture);
        imgs.push_back(picture);
    }

    hLine = std::make_shared<ui::View>(ui::Rect{0, below + 0.75 * p + 11, width, 1});
    hLine->setBackgroundColor(UIColor::groupedBackground());
    contentView()->addSubview(hLine);

    const double footer = hLine->frame().maxY();
    flagImgv = std::make_shared<ui::ImageView>(ui::Rect{15, footer + 13, 14, 14});
    flagImgv->setImage(render::Image::named(type == 1 ? "read_alert" : "read_flower_red"));
    contentView()->addSubview(flagImgv);

    lbl = std::make_shared<ui::Label>(ui::Rect{flagImgv->frame().maxX() + 6, footer, 120, 40});
    lbl->setFont(UIFont::regular(12));
    lbl->setTextColor(UIColor::black95());
    if (type == 1) lbl->setText("审核失败，不予显示");
    contentView()->addSubview(lbl);

    // The row adds no tap target to this button, so whoever creates the row has to attach one.
    deleteBtn = std::make_shared<ui::Button>(ui::Rect{width - 51, footer, 36, 36});
    deleteBtn->setBackgroundColor(ui::Color::clear());
    deleteBtn->setImage(render::Image::named("home_msg_delete"));
    deleteBtn->setHidden(type != 1);
    contentView()->addSubview(deleteBtn);
}

// Takes the same text width, fold height and picture width as updateData(); they have to change
// together.
double QHPieceManageCell::cellForHeight(const Json& record) {
    return media::pieceRowHeight(record, textWidth(), kFoldHeight, pictureWidth());
}

// Overwrites what a reused row still holds from its previous record. The footer is set again from
// pieceManageType, and only the like count in it comes from dict.
void QHPieceManageCell::updateData() {
    ui::TextAttributes attributes;
    attributes.foregroundColor = UIColor::black35();
    attributes.font = UIFont::regular(15);
    attributes.lineSpacing = 5;
    const std::string text = strValue(dict, "jok_content", "");
    contentLbl->setAttributedText(ui::AttributedString(text, attributes));

    flagImgv->setImage(render::Image::named(pieceManageType == 1 ? "read_alert" : "read_flower_red"));
    lbl->setText(pieceManageType == 1 ? std::string("审核失败，不予显示") : strValue(dict, "jok_liker", ""));

    const auto pictures = media::piecePictures(dict);
    for (size_t i = 0; i < imgs.size(); ++i) {
        if (i < pictures.size()) {
            imgs[i]->setHidden(false);
            imgs[i]->setImageWithURL(pictures[i], render::Image::named("common_default"));
        } else {
            // The old image is dropped as well as hidden, so it cannot flash up when the row is
            // next used for a piece with pictures.
            imgs[i]->setHidden(true);
            imgs[i]->setImage(nullptr);
        }
    }

    const double h = media::pieceTextHeight(text, textWidth());
    auto label = contentLbl->frame();
    double bottom;
    // A text 100 high is cut to 75 and ends at y 102; the button then takes 110 to 125, and what
    // follows is placed from 125. At exactly 75 the text is shown whole without a button.
    if (h > kFoldHeight) {
        const bool unfolded = media::flagValue(dict, "isUnfolded");
        unflodBtn->setHidden(false);
        unflodBtn->setSelected(unfolded);
        label.height = unfolded ? h : kFoldHeight;
        contentLbl->setFrame(label);
        moveY(unflodBtn, label.maxY() + 8);
        bottom = unflodBtn->frame().maxY();
    } else {
        unflodBtn->setHidden(true);
        label.height = h;
        contentLbl->setFrame(label);
        bottom = label.maxY();
    }
    for (auto& picture : imgs) moveY(picture, bottom + 8);
    const double p = pictureWidth();
    // Hidden pictures keep their frames, so a piece without any needs its own case to close the
    // space. With the text ending at 77 the line sits at 88; with pictures 82.5 high it sits at
    // 178.5.
    moveY(hLine, pictures.empty() ? bottom + 11 : bottom + 8 + 0.75 * p + 11);
    // The footer is measured from the line, so the line has to be moved first.
    const double footer = hLine->frame().maxY();
    moveY(lbl, footer);
    moveY(deleteBtn, footer);
    // The 13 points centre the 14-point icon against the 40-point label.
    moveY(flagImgv, footer + 13);
}

// dict stays untouched; the flag goes into a copy, and a record that is not an object is replaced
// by an empty one so the key can be set.
void QHPieceManageCell::unflodBtnClick() {
    unflodBtn->setSelected(!unflodBtn->isSelected());
    Json copy = dict.is_object() ? dict : Json::object();
    copy["isUnfolded"] = unflodBtn->isSelected();
    if (auto owner = delegate.lock()) owner->reloadRowAtIndexPath(idxPath, copy);
}
