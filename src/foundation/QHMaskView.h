#pragma once
// The first-use guide overlay: the whole screen dimmed, with the guide picture of its kind.
// No screen shows one yet, and it has no way of its own to close.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class ImageView;
}

class QHMaskView : public ui::View {
    struct Passkey {};

public:
    // Kinds: 0 customers, 1 mine, 2 team, 3 adding a customer; others show no picture.
    static std::shared_ptr<QHMaskView> make(const ui::Rect& frame, int32_t type);
    QHMaskView(Passkey);
    const char* className() const override { return "QHMaskView"; }

    // Kept for callers; the overlay does not set it.
    int32_t type = 0;
    const std::shared_ptr<ui::ImageView>& guideView() const { return guideView_; }
    // The guide picture's name for a kind ("" for none).
    static std::string imageNameForType(int32_t type);

private:
    std::shared_ptr<ui::ImageView> guideView_;
};
