/*
 * Rebuilds a grid of picture buttons from a list of addresses and turns taps into index calls on
 * the delegate. Each button's tag carries its index, and a delete mark sits inside its picture
 * button, so a tap finds its grid and index by walking up the superviews. The view clips to its
 * bounds and does not resize itself, so the owner should give it the height from viewForHeight, or
 * lower rows are cut off.
 */
#include "foundation/QHNineGridImgView.h"

#include <nlohmann/json.hpp>

#include "foundation/ListHelpers.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "tools/Extensions/UIColorAdditions.h"

namespace {
// The icon font's cross.
constexpr const char* kDeleteGlyph = "\xee\x99\xb0";  // U+E670

// The grid a control sits in: its superview, or the one above that for a delete mark.
std::shared_ptr<QHNineGridImgView> gridOf(const ui::View& view) {
    // Walks up until the cast succeeds, so it serves picture buttons and the marks nested in them
    // alike.
    for (auto up = view.superview(); up; up = up->superview())
        if (auto grid = std::dynamic_pointer_cast<QHNineGridImgView>(up)) return grid;
    return nullptr;
}
}  // namespace

QHNineGridImgView::QHNineGridImgView(const ui::Rect& frame) : View(frame) {
    setBackgroundColor(ui::Color::clear());
    setClipsToBounds(true);
}

void QHNineGridImgView::updateData(const Json& addresses, bool isCanDelete) {
    while (!subviews().empty()) {
        // Holds its own pointer, so the view outlives its removal from the list. Every subview
        // goes, including one added from outside.
        ui::ViewPtr last = subviews().back();
        last->removeFromSuperview();
    }
    // Comes after the clearing, so a value that is not an array leaves the grid empty.
    if (!addresses.is_array()) return;
    const int64_t n = itemsPerRow();
    const double w = itemWidth_, h = itemHeight_;
    auto placeholder = render::Image::named("common_default");
    for (size_t i = 0; i < addresses.size(); ++i) {
        const auto index = int64_t(i);
        // Column is index % n and row is index / n. With 3 per row, 100 by 80 items and a space of
        // 10, index 4 is column 1, row 1, at x = 110, y = 90.
        auto button = std::make_shared<ui::Button>(
            ui::Rect{(w + lineSpace) * double(index % n), (h + lineSpace) * double(index / n), w, h});
        button->setBackgroundColor(ui::Color::clear());
        const Json& entry = objectAtIndexSafe(addresses, i);
        if (entry.is_string())
            button->setImageWithURL(entry.get<std::string>(), placeholder);
        else
            button->setImage(placeholder);
        button->setTag(kImageTagBase + index);
        // The handler captures nothing and finds the grid from the sender, so button and grid
        // don't own each other in a cycle.
        button->addTarget(
            [](ui::Control& sender) {
                if (auto grid = gridOf(sender)) grid->imageTapped(sender.tag() - kImageTagBase);
            },
            ui::TouchUpInside);
        addSubview(button);

        if (!isCanDelete) continue;
        // Sits in the top right corner and reaches one point past the picture's right edge.
        auto mark = std::make_shared<ui::Button>(ui::Rect{w - 22, 0, 23, 23});
        mark->setBackgroundColor(ui::Color::clear());
        mark->setCornerRadius(23 / 2.0);
        mark->setClipsToBounds(true);
        mark->setTitle(std::string(kDeleteGlyph));
        mark->titleLabel()->setFont(ui::Font::named("iconfont", 20));
        mark->setTitleEdgeInsets({1, 0, 0, 0});
        mark->setTitleColor(UIColor::red());
        mark->addTarget(
            [](ui::Control& sender) {
                // The mark has no tag of its own; the index is in the tag of the picture button
                // above it.
                auto image = sender.superview();
                if (auto grid = gridOf(sender); grid && image) grid->deleteTapped(image->tag() - kImageTagBase);
            },
            ui::TouchUpInside);
        button->addSubview(mark);
    }
}

double QHNineGridImgView::viewForHeight(const Json& addresses) const {
    if (!addresses.is_array() || addresses.empty()) return 0;
    const auto count = int64_t(addresses.size());
    // Rounds up to whole rows: 7 items at 3 per row give 6 / 3 + 1 = 3. Spaces count only between
    // rows, so 80-point items with a space of 10 need 260.
    const int64_t rows = (count - 1) / itemsPerRow() + 1;
    return double(rows) * itemHeight_ + double(rows - 1) * lineSpace;
}

// The delegate is held weakly; once it is gone, taps do nothing.
void QHNineGridImgView::imageTapped(int64_t index) {
    if (auto d = delegate.lock()) d->didSelectedImageAtIndex(index);
}

void QHNineGridImgView::deleteTapped(int64_t index) {
    if (auto d = delegate.lock()) d->deleteImageAtIndex(index);
}
