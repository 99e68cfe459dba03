/*
 * Shows a record's photos as a grid that a button folds and unfolds. The make function builds the
 * views once; the owner then sets dict and delegate and calls updateDataWithCanDelete, which
 * places everything from the record. A tap on the button does not change dict but hands the owner
 * a changed copy, and the owner has to store it and reload the row to get the new height. The row
 * height and the layout rest on the same fold test and grid formula, so they must change together.
 */
#include "customers/QHNineImgCell.h"

#include <nlohmann/json.hpp>

#include "customers/CustomerRecords.h"
#include "foundation/JsonData.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
constexpr double kGap = 10;
constexpr double kLeft = 25;
constexpr double kButtonHeight = 20;

// On a screen 375 wide this is 345 * 2 / 3 = 230, which makes a thumbnail (230 - 20) / 3 = 70
// wide.
double gridWidth() { return (ui::Screen::size().width - 30) * 2 / 3; }
}  // namespace

QHNineImgCell::QHNineImgCell(Passkey, const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {}

std::shared_ptr<QHNineImgCell> QHNineImgCell::make(const std::string& reuseIdentifier) {
    // The views are built in a second step because build calls shared_from_this, which does not
    // work until a shared pointer owns the cell.
    auto cell = std::make_shared<QHNineImgCell>(Passkey{}, reuseIdentifier);
    cell->build();
    return cell;
}

// The 20 is the two gaps of kGap between three thumbnails.
double QHNineImgCell::itemSide() { return (gridWidth() - 20) / 3; }

double QHNineImgCell::gridHeight(size_t count) {
    // Zero must return early, since count - 1 would wrap around in an unsigned type. Four photos
    // give 3 / 3 + 1 = 2 lines, so with a side of 70 the height is 2 * 70 + 10 = 150.
    if (count == 0) return 0;
    const double lines = double((count - 1) / 3 + 1);
    return lines * itemSide() + (lines - 1) * kGap;
}

bool QHNineImgCell::isOff(const Json& record) {
    if (!record.is_object()) return false;
    auto found = record.find("isOff");
    // A record without the flag counts as unfolded.
    if (found == record.end()) return false;
    if (found->is_boolean()) return found->get<bool>();
    auto number = json_convert::toInt64(*found);
    return number && *number == 1;
}

double QHNineImgCell::cellForHeight(const Json& record) {
    // The 40 is a gap of 10, the button's 20 and 10 below it. An unfolded grid of 150 makes the
    // row 190 high.
    if (isOff(record)) return 40;
    return gridHeight(customers::photoEntries(record).size()) + 40;
}

void QHNineImgCell::build() {
    const double width = ui::Screen::size().width;
    setBackgroundColor(ui::Color::white());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto self = std::static_pointer_cast<QHNineImgCell>(shared_from_this());

    gridImgView = std::make_shared<QHNineGridImgView>(ui::Rect{kLeft, 0, gridWidth(), 0});
    gridImgView->setItemSize({itemSide(), itemSide()});
    gridImgView->lineItems = 3;
    gridImgView->lineSpace = kGap;
    gridImgView->delegate = std::static_pointer_cast<QHNineGridImgViewDelegate>(self);
    contentView()->addSubview(gridImgView);

    const auto blue = UIColor::brandBlue();
    moreBtn = std::make_shared<ui::Button>(ui::Rect{kLeft, 0, width - 30, kButtonHeight});
    moreBtn->setBackgroundColor(ui::Color::clear());
    moreBtn->titleLabel()->setFont(UIFont::iconFont(18));
    moreBtn->setTitle(customers::glyph(0xE64A));
    // Selected stands for unfolded, here and in the methods below.
    moreBtn->setTitle(customers::glyph(0xE64B), ui::ControlStateSelected);
    moreBtn->setTitleColor(blue);
    moreBtn->setTitleColor(blue, ui::ControlStateSelected);
    moreBtn->setTitleEdgeInsets({0, 0, 0, 90});
    // The cell owns the button and the button its closure, so a strong pointer would form a cycle.
    std::weak_ptr<QHNineImgCell> weak = self;
    moreBtn->addTarget([weak](ui::Control&) { if (auto cell = weak.lock()) cell->moreBtnClick(); }, ui::TouchUpInside);
    contentView()->addSubview(moreBtn);

    // Placed by the button's centre as its row sees it (the button stands at the grid's left edge),
    // though it lies in the button.
    auto label = std::make_shared<ui::Label>(ui::Rect{moreBtn->frame().midX() - 40, 0, 60, kButtonHeight});
    label->setTag(kFoldLabelTag);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText("查看更多");
    label->setTextColor(blue);
    label->setFont(UIFont::regular(13));
    // The label covers part of the button, so it must let touches through for a tap on the text to
    // fold the row.
    label->setUserInteractionEnabled(false);
    moreBtn->addSubview(label);
}

void QHNineImgCell::updateDataWithCanDelete(bool canDelete) {
    const bool folded = isOff(dict);
    moreBtn->setSelected(!folded);
    if (auto label = std::dynamic_pointer_cast<ui::Label>(moreBtn->viewWithTag(kFoldLabelTag)))
        label->setText(folded ? "查看更多" : "点击收起");

    const Json urls = customers::photoUrls(dict);
    auto grid = gridImgView->frame();
    // The grid gets its height before the button is placed, as the button hangs from the grid's
    // lower edge. With a height of 150 the button runs from 160 to 180 in a row of 190.
    grid.height = folded ? 0 : gridHeight(urls.size());
    gridImgView->setFrame(grid);
    // A folded grid is not refilled, only hidden, so it can still hold the thumbnails of an
    // earlier record.
    if (!folded && !urls.empty()) gridImgView->updateData(urls, canDelete);
    gridImgView->setHidden(folded || urls.empty());

    auto button = moreBtn->frame();
    button.y = folded ? kGap : grid.maxY() + kGap;
    moreBtn->setFrame(button);
}

void QHNineImgCell::moreBtnClick() {
    const bool unfolded = !moreBtn->isSelected();
    moreBtn->setSelected(unfolded);
    if (auto label = std::dynamic_pointer_cast<ui::Label>(moreBtn->viewWithTag(kFoldLabelTag)))
        label->setText(unfolded ? "点击收起" : "查看更多");
    // Works on a copy, so dict keeps the old flag until the owner passes the new record back. A
    // dict that is not an object becomes an empty one that can take the key.
    Json changed = dict.is_object() ? dict : Json::object();
    changed["isOff"] = !unfolded;
    if (auto owner = delegate.lock()) owner->didChangeItemWithState(changed);
}

void QHNineImgCell::didSelectedImageAtIndex(int64_t index) {
    const Json urls = customers::photoUrls(dict);
    if (urls.empty()) return;
    // The addresses go along with the index, so the owner need not look up which record the row
    // shows.
    if (auto owner = delegate.lock()) owner->didSelectedImageAtIndex(index, urls);
}

void QHNineImgCell::deleteImageAtIndex(int64_t index) {
    const Json urls = customers::photoUrls(dict);
    if (urls.empty()) return;
    if (auto owner = delegate.lock()) owner->deleteImageAtIndex(index, urls);
}
