#pragma once
// The picture grid of posts and records: one button per picture address, laid out row by row,
// each optionally with a delete mark. Taps are reported by index; the delegate changes its list
// and hands it over again.
#include <cstdint>
#include <memory>

#include "platform/core/Json.h"
#include "platform/ui/View.h"

class QHNineGridImgViewDelegate {
public:
    virtual ~QHNineGridImgViewDelegate() = default;
    virtual void didSelectedImageAtIndex(int64_t index) = 0;
    virtual void deleteImageAtIndex(int64_t index) {}
};

class QHNineGridImgView : public ui::View {
public:
    static constexpr int64_t kImageTagBase = 100;

    explicit QHNineGridImgView(const ui::Rect& frame = {});
    const char* className() const override { return "QHNineGridImgView"; }

    // Layout values, used by the next updateData.
    void setItemSize(ui::Size size) { itemWidth_ = size.width; itemHeight_ = size.height; }
    ui::Size itemSize() const { return {itemWidth_, itemHeight_}; }
    double lineSpace = 0;
    // Items per row; fewer than 1 lays out one per row.
    int64_t lineItems = 1;
    std::weak_ptr<QHNineGridImgViewDelegate> delegate;

    // Replaces every picture button with one per address of `addresses` (a JSON array; an
    // entry that is not a text shows the placeholder), with delete marks when allowed.
    void updateData(const Json& addresses, bool isCanDelete);
    // The height the grid needs for `addresses`.
    double viewForHeight(const Json& addresses) const;

    // What the buttons do.
    void imageTapped(int64_t index);
    void deleteTapped(int64_t index);

private:
    int64_t itemsPerRow() const { return lineItems < 1 ? 1 : lineItems; }
    double itemWidth_ = 0;
    double itemHeight_ = 0;
};
