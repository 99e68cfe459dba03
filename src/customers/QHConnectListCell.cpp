/*
 * Lays out one talk record as a table row and works out the row's height from the record and the
 * screen width alone, so a table can ask for the height before any row exists. build() creates the
 * subviews once with their horizontal places fixed; updateData() then stacks them downwards from
 * dict, which must be set first. Both measure the text through the same helper, so the height and
 * the drawn row stay in step. Taps on the fold button or a photo go out through the delegate, and
 * the fold state comes back with the next record put in dict.
 */
#include "customers/QHConnectListCell.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "customers/CustomerRecords.h"
#include "foundation/JsonData.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kLeft = 35;
constexpr double kTextTop = 30;
constexpr double kLineSpacing = 5;
constexpr double kGap = 10;
constexpr double kFoldThreshold = 50;

// The text is measured and drawn at one width, so the height is what the row shows.
double textWidth() { return ui::Screen::size().width - 55; }
double gridWidth() { return textWidth() * 2 / 3; }
// Three squares and two gaps of kGap fill the grid's width, hence the 20. On a 375 wide screen the
// text gets 320, the grid 213.3 and each square about 64.4.
double itemSide() { return (gridWidth() - 20) / 3; }

// Zero leaves early because count - 1 would wrap around in size_t. Four photos give (4 - 1) / 3 +
// 1 = 2 lines, so two squares and one gap.
double gridHeight(size_t count) {
    if (count == 0) return 0;
    const double lines = double((count - 1) / 3 + 1);
    return lines * itemSide() + (lines - 1) * kGap;
}

// The font, line limit and spacing here must match those given to messageLabel, or the row's
// height drifts from its text. A limit of 0 lines means no limit, and rounding up keeps the last
// line from being cut.
double measure(const std::string& content, bool folded) {
    render::TextOptions options;
    options.maxWidth = textWidth();
    options.numberOfLines = folded ? 3 : 0;
    options.lineSpacing = kLineSpacing;
    return std::ceil(render::measureText(content, UIFont::regular(13), options).height);
}

}  // namespace

QHConnectListCell::QHConnectListCell(Passkey, const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {}

// build() calls shared_from_this(), which needs an owning shared_ptr, so it runs here and not in
// the constructor. The Passkey keeps other code from creating a row that was not built.
std::shared_ptr<QHConnectListCell> QHConnectListCell::make(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<QHConnectListCell>(Passkey{}, reuseIdentifier);
    cell->build();
    return cell;
}

bool QHConnectListCell::isOff(const Json& record) { return intValue(record, "isOff") == 1; }

double QHConnectListCell::textHeight(const Json& record) {
    return measure(customers::text(record, "content"), isOff(record));
}

// A short text with photos still gets the button, since folding also hides the photos.
bool QHConnectListCell::isShowMore(const Json& record) {
    return textHeight(record) >= kFoldThreshold || notEmpty(strValue(record, "photos"));
}

// Folded, a text 20 high with a photo gives 20 + 25 + 40 + 15 = 100, while a text of 50 or more
// gives a flat 130. Unfolded, the same text without photos gives 20 + 25 + 10 + 10 = 65. A change
// to the spacing in updateData() has to be carried over here.
double QHConnectListCell::cellForHeight(const Json& record) {
    const double text = textHeight(record);
    const size_t photos = customers::photoEntries(record).size();
    if (isOff(record)) {
        if (text >= kFoldThreshold) return 130;
        return text + 25 + (photos >= 1 ? 40 : 0) + 15;
    }
    return text + 25 + (gridHeight(photos) + 10) + (isShowMore(record) ? 40 : 0) + 10;
}

void QHConnectListCell::build() {
    const double width = ui::Screen::size().width;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setClipsToBounds(true);
    contentView()->setClipsToBounds(true);
    const auto blue = UIColor::brandBlue();
    auto self = std::static_pointer_cast<QHConnectListCell>(shared_from_this());

    pointView = std::make_shared<ui::View>(ui::Rect{15, 5, 10, 10});
    pointView->setBackgroundColor(blue);
    pointView->setCornerRadius(5);
    contentView()->addSubview(pointView);
    // The x of 19.75 centres the half-point line under the dot, whose middle is at 15 + 5 = 20.
    // Its height stays 0 until updateData() knows the row's height.
    blueLine = std::make_shared<ui::View>(ui::Rect{19.75, 20, 0.5, 0});
    blueLine->setBackgroundColor(blue);
    contentView()->addSubview(blueLine);

    timeLabel = std::make_shared<ui::Label>(ui::Rect{kLeft, 0, width - 50, 25});
    timeLabel->setBackgroundColor(ui::Color::clear());
    timeLabel->setFont(UIFont::regular(12));
    timeLabel->setTextColor(UIColor::colorWithRedi(53, 53, 53));
    contentView()->addSubview(timeLabel);

    messageLabel = std::make_shared<ui::Label>(ui::Rect{kLeft, kTextTop, textWidth(), 0});
    messageLabel->setBackgroundColor(ui::Color::clear());
    messageLabel->setFont(UIFont::regular(13));
    contentView()->addSubview(messageLabel);

    gridImgView = std::make_shared<QHNineGridImgView>(ui::Rect{kLeft, 0, gridWidth(), 0});
    gridImgView->setItemSize({itemSide(), itemSide()});
    gridImgView->lineItems = 3;
    gridImgView->lineSpace = kGap;
    gridImgView->delegate = std::static_pointer_cast<QHNineGridImgViewDelegate>(self);
    contentView()->addSubview(gridImgView);

    moreBtn = std::make_shared<ui::Button>(ui::Rect{kLeft, 0, width - 55, 20});
    moreBtn->setBackgroundColor(ui::Color::clear());
    moreBtn->titleLabel()->setFont(UIFont::iconFont(18));
    moreBtn->setTitle(customers::glyph(0xE64A));
    moreBtn->setTitle(customers::glyph(0xE64B), ui::ControlStateSelected);
    moreBtn->setTitleColor(blue);
    moreBtn->setTitleColor(blue, ui::ControlStateSelected);
    moreBtn->setTitleEdgeInsets({0, 0, 0, 40});
    // The row owns the button and the button owns this closure, so a strong pointer would keep the
    // row alive for good.
    std::weak_ptr<QHConnectListCell> weak = self;
    moreBtn->addTarget([weak](ui::Control&) { if (auto cell = weak.lock()) cell->moreBtnClick(); }, ui::TouchUpInside);
    auto label = std::make_shared<ui::Label>(ui::Rect{(width - 55) / 2 - 10, 0, 60, 20});
    // The label has no field of its own; updateData() and moreBtnClick() find it by this tag.
    label->setTag(kFoldLabelTag);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText("查看更多");
    label->setFont(UIFont::regular(13));
    label->setTextColor(blue);
    label->setUserInteractionEnabled(false);
    moreBtn->addSubview(label);
    contentView()->addSubview(moreBtn);

    line = std::make_shared<ui::View>(ui::Rect{kLeft, 0, width - 55, 0.5});
    line->setBackgroundColor(UIColor::colorWithRedi(203, 203, 203));
    contentView()->addSubview(line);
}

// Rows are reused, so what depends on the record is set in both directions, hidden as well as
// shown. The order matters too: the grid is placed from the message's frame and the button from
// whichever of the two is lowest.
void QHConnectListCell::updateData() {
    const bool folded = isOff(dict);
    timeLabel->setText(customers::text(dict, "can_time"));

    messageLabel->setNumberOfLines(folded ? 3 : 0);
    messageLabel->setAttributedText(
        ui::AttributedString(customers::text(dict, "content"), ui::TextAttributes{.lineSpacing = kLineSpacing}));
    messageLabel->setFrame({kLeft, kTextTop, textWidth(), textHeight(dict)});

    const bool showMore = isShowMore(dict);
    moreBtn->setHidden(!showMore);
    // Selected stands for unfolded, the opposite sense of isOff; moreBtnClick() relies on this
    // when it flips the state.
    moreBtn->setSelected(!folded);
    if (auto label = std::dynamic_pointer_cast<ui::Label>(moreBtn->viewWithTag(kFoldLabelTag)))
        label->setText(folded ? "查看更多" : "点击收起");

    const Json urls = customers::photoUrls(dict);
    const bool showGrid = !folded && !urls.empty();
    if (showGrid) {
        gridImgView->setFrame({kLeft, messageLabel->frame().maxY() + kGap, gridWidth(), gridHeight(urls.size())});
        gridImgView->updateData(urls, false);
    }
    gridImgView->setHidden(!showGrid);

    auto button = moreBtn->frame();
    // A hidden grid keeps the frame of an earlier record, so it must not be used to place the
    // button.
    button.y = (showGrid ? gridImgView->frame().maxY() : messageLabel->frame().maxY()) + kGap;
    moreBtn->setFrame(button);

    const double height = cellForHeight(dict);
    blueLine->setFrame({19.75, 20, 0.5, height - 20});
    auto separator = line->frame();
    separator.y = height - 5;
    line->setFrame(separator);
}

// Flips the button at once but leaves dict alone; the delegate gets a changed copy and is expected
// to store it and refresh the row.
void QHConnectListCell::moreBtnClick() {
    const bool unfolded = !moreBtn->isSelected();
    moreBtn->setSelected(unfolded);
    if (auto label = std::dynamic_pointer_cast<ui::Label>(moreBtn->viewWithTag(kFoldLabelTag)))
        label->setText(unfolded ? "点击收起" : "查看更多");
    // A key can't be written into a JSON array or number, so a dict that is not an object is
    // replaced by an empty one.
    Json changed = dict.is_object() ? dict : Json::object();
    changed["isOff"] = unfolded ? 0 : 1;
    if (auto owner = delegate.lock()) owner->didChangeItemWithState(changed);
}

void QHConnectListCell::didSelectedImageAtIndex(int64_t index) {
    // Taken from the same function that filled the grid, so the index points at the photo that was
    // tapped.
    const Json urls = customers::photoUrls(dict);
    if (urls.empty()) return;
    if (auto owner = delegate.lock()) owner->didSelectedImageAtIndex(index, urls);
}
