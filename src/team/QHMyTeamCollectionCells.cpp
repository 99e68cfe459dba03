/*
 * Builds and fills two kinds of menu tile, each made for half the screen's width. A tile's make
 * creates the disc, the labels and two divider lines; updateData then only swaps texts and the
 * disc's colour, leaving the layout alone. Tiles have to come from make, because the constructors
 * leave the label pointers empty and updateData dereferences them.
 */
#include "team/QHMyTeamCollectionCells.h"

#include "foundation/JsonData.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "team/TeamSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

using team::label;

namespace {

// The radius of 20 is half of the 40 by 40 frames both tiles pass, which gives a circle; another
// size needs another radius. Clipping keeps the background colour inside the rounding.
std::shared_ptr<ui::Label> disc(const ui::Rect& frame) {
    auto l = label(frame, ui::Color::white(), UIFont::iconFont(25), ui::TextAlignment::Center);
    l->setCornerRadius(20);
    l->setClipsToBounds(true);
    return l;
}

ui::ViewPtr line(const ui::Rect& frame) { return team::line(frame, ui::Color::gray(0.898)); }

// The disc's colour: a hex text such as "#fda912"; none leaves the disc clear.
void fillIcon(ui::Label& icon, const Json& tile) {
    // A missing glyph sets an empty text, so a reused tile does not keep its previous icon.
    icon.setText(strValue(tile, "iconName").value_or(""));
    const auto colour = strValue(tile, "bgColor");
    icon.setBackgroundColor(colour && !colour->empty() ? UIColor::colorWithHexString(*colour) : ui::Color::clear());
}

}  // namespace

QHMyTeamAndArchiveCollectionViewCell::QHMyTeamAndArchiveCollectionViewCell(const ui::Rect& frame)
    : ui::CollectionViewCell(frame) {}

std::shared_ptr<QHMyTeamAndArchiveCollectionViewCell> QHMyTeamAndArchiveCollectionViewCell::make(const ui::Rect& frame) {
    auto cell = std::make_shared<QHMyTeamAndArchiveCollectionViewCell>(frame);
    // The dividers follow the screen's width, not the frame passed in: on a screen 320 wide half
    // is 160 and the right-hand line starts at 159.5.
    const double half = ui::Screen::size().width / 2;
    cell->setBackgroundColor(ui::Color::white());
    cell->iconLabel = disc({10, 20, 40, 40});
    cell->titleLabel = label({60, 23, 100, 20}, ui::Color::gray(0.2), UIFont::regular(16), ui::TextAlignment::Left);
    cell->detailLabel = label({60, 48, 100, 15}, ui::Color::gray(0.467), UIFont::regular(12), ui::TextAlignment::Left);
    // The casts to ui::ViewPtr are needed because a braced list in a range-for must have a single
    // element type.
    for (const auto& part : {ui::ViewPtr(cell->iconLabel), ui::ViewPtr(cell->titleLabel), ui::ViewPtr(cell->detailLabel),
                             line({0, 79.5, half, 0.5}), line({half - 0.5, 0, 0.5, 80})})
        cell->contentView()->addSubview(part);
    return cell;
}

void QHMyTeamAndArchiveCollectionViewCell::updateData(const Json& tile) {
    fillIcon(*iconLabel, tile);
    titleLabel->setText(strValue(tile, "title").value_or(""));
    detailLabel->setText(strValue(tile, "detail").value_or(""));
}

QHMyTeamCollectionCell::QHMyTeamCollectionCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) {}

std::shared_ptr<QHMyTeamCollectionCell> QHMyTeamCollectionCell::make(const ui::Rect& frame) {
    auto cell = std::make_shared<QHMyTeamCollectionCell>(frame);
    const double half = ui::Screen::size().width / 2;
    cell->setBackgroundColor(ui::Color::white());
    // Centres the disc: with half at 160 it runs from 60 to 100.
    cell->iconLabel = disc({half / 2 - 20, 20, 40, 40});
    cell->titleLabel = label({0, 70, half, 20}, ui::Color::gray(0.2), UIFont::regular(16), ui::TextAlignment::Center);
    cell->detailLabel = label({0, 95, half, 15}, ui::Color::gray(0.467), UIFont::regular(12), ui::TextAlignment::Center);
    for (const auto& part : {ui::ViewPtr(cell->iconLabel), ui::ViewPtr(cell->titleLabel), ui::ViewPtr(cell->detailLabel),
                             line({0, 124.5, half, 0.5}), line({half - 0.5, 0, 0.5, 125})})
        cell->contentView()->addSubview(part);
    return cell;
}

void QHMyTeamCollectionCell::updateData(const Json& tile) {
    fillIcon(*iconLabel, tile);
    titleLabel->setText(strValue(tile, "title").value_or(""));
    // The second text comes from "name" here, where the other tile reads "detail".
    detailLabel->setText(strValue(tile, "name").value_or(""));
}
