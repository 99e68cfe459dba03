#pragma once
// A strip of up to four badge pictures from a list of badge numbers: the highest level badge
// (4, 3, 2, 1) first, then the badges 5, 6 and 7 when present, 5 points apart from the left.
#include <memory>

#include "platform/core/Json.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class QHMineIconView : public ui::View {
    struct Passkey {};

public:
    static std::shared_ptr<QHMineIconView> make(const ui::Rect& frame);
    QHMineIconView(Passkey, const ui::Rect& frame);
    const char* className() const override { return "QHMineIconView"; }

    // Numbers only: a badge number given as text matches nothing.
    void setIconArray(const Json& numbers);
    const Json& iconArray() const { return iconArray_; }

    ui::ImageViewPtr iv1;  // the level badge
    ui::ImageViewPtr iv2;
    ui::ImageViewPtr iv3;
    ui::ImageViewPtr iv4;

private:
    Json iconArray_ = Json::array();
};
