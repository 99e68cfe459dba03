#pragma once
// The drop-down action bar: a blue column of icon-and-title items. It reports the chosen item's
// index; its owner opens and closes it by animating its frame (it clips, so at zero size
// nothing shows).
#include <cstdint>
#include <memory>

#include "platform/core/Json.h"
#include "platform/ui/View.h"

class QHActionViewDelegate {
public:
    virtual ~QHActionViewDelegate() = default;
    virtual void didSelectActionAtIndex(int64_t index) {}
};

class QHActionView : public ui::View {
    struct Passkey {};

public:
    static constexpr int64_t kButtonTagBase = 100;
    static constexpr double kItemWidth = 120;
    static constexpr double kItemHeight = 36;

    // One button per item ({"img": glyph, "name": title}), in order.
    static std::shared_ptr<QHActionView> make(const ui::Rect& frame, const Json& items);
    QHActionView(Passkey, const ui::Rect& frame);
    const char* className() const override { return "QHActionView"; }

    // The open height: 36 points per item.
    static double viewForHeight(const Json& items);

    std::weak_ptr<QHActionViewDelegate> delegate;
    // An item button's action.
    void buttonClick(int64_t tag);
};
