#pragma once
// The edit menu as a person sees it: a dark rounded bar with one button per item and a small
// arrow pointing at the rectangle the menu is for, laid over everything in the window. The menu
// controller makes it, places it and takes it away.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class Button;

class MenuBubble : public View {
public:
    static constexpr double kBarHeight = 36;
    static constexpr double kArrowHeight = 8;
    static constexpr double kArrowWidth = 16;
    static constexpr double kCornerRadius = 8;
    static constexpr double kItemPadding = 14;   // on each side of an item's title
    static constexpr double kWindowMargin = 4;   // kept free between the bubble and the window's edges
    static constexpr double kTitleSize = 14;

    // Where the arrow points: down at a target below the bar, up at one above it, or nowhere
    // when the target fills the window's height and the bar lies over it.
    enum class Arrow { Down, Up, None };

    // A bubble for the item titles pointing at `target`, placed inside `windowBounds` (all in
    // window points): above the target when there is room, else below it, else over it. A
    // target reaching below `screenBar` (the bar of its screen) keeps the bubble off the bar: over a
    // field just under it, the bubble would cover the bar's back arrow.
    static std::shared_ptr<MenuBubble> make(const std::vector<std::string>& titles, const Rect& target,
                                            const Rect& windowBounds, const Rect& screenBar = {});
    MenuBubble();
    ~MenuBubble() override;
    const char* className() const override { return "UICalloutBar"; }

    Arrow arrow() const { return arrow_; }
    // The arrow's tip in the bubble's own coordinates.
    Point arrowTip() const { return tip_; }
    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

    // A tap on an item: its title.
    std::function<void(const std::string&)> onChoose;
    // The bubble left its window (taken out, or gone with the window).
    std::function<void()> onLeave;

    void willMoveToWindow(Window* newWindow) override;

private:
    void leave();

    Arrow arrow_ = Arrow::None;
    Point tip_;
    std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace ui
