#pragma once
// A container screen that holds a few child screens and shows one of them at a time in its
// content view, and the title-strip pager built on it: a CustomSegmentControl of the pages'
// titles whose changes switch the shown child. Pages that switch between child lists under a
// row of titles derive from it.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ViewController.h"

class CustomSegmentControl;

class SegmentPageController : public ui::ViewController {
public:
    // No child shown.
    static constexpr uint64_t kNotFound = uint64_t(std::numeric_limits<int64_t>::max());

    const char* className() const override { return "SegmentPageController"; }

    const std::vector<ui::ViewControllerPtr>& viewControllers() const { return viewControllers_; }
    // Keeps the shown child shown (under its new index) when the new list still holds it;
    // adds and removes no views.
    void setViewControllers(std::vector<ui::ViewControllerPtr> controllers);
    uint64_t selectedIndex() const { return selectedIndex_; }
    // Shows the child at `index` in the content view at once (kNotFound shows none). Before
    // the view is loaded the index is only kept; an index past the children changes nothing.
    void setSelectedIndex(uint64_t index, bool animated = false);
    ui::ViewControllerPtr selectedViewController() const;
    // A controller that is not one of the children changes nothing.
    void setSelectedViewController(const ui::ViewControllerPtr& controller, bool animated = false);
    // The view the shown child's view fills; it fills this screen's view.
    const ui::ViewPtr& contentView() const { return contentView_; }

    // --- The title strip.
    struct TitleStripLook {
        ui::Font font = ui::Font::boldSystem(14);
        ui::Color unselectedColor = ui::Color::white();
        ui::Color selectedColor = ui::Color::white();
    };
    // Makes the strip of `titles` (style 0) with `frame` inside `holder`, styled, segment 0
    // selected; a touch on another segment shows that child. Call after the view loaded.
    std::shared_ptr<CustomSegmentControl> addTitleStrip(const ui::ViewPtr& holder, const ui::Rect& frame,
                                                        const std::vector<std::string>& titles,
                                                        const TitleStripLook& look);
    const std::shared_ptr<CustomSegmentControl>& titleStrip() const { return titleStrip_; }
    // Hands over one child per title and shows child 0.
    void setPages(std::vector<ui::ViewControllerPtr> pages);
    // Switching by code: the strip follows (its indicator too) and the child is shown.
    void selectPage(int64_t index);
    // The strip reported a touch on segment `index`; shows that child. Pages that do more on a
    // switch override it and call this.
    virtual void titleStripDidChange(int64_t index);

    // ui::ViewController
    void viewDidLoad() override;
    std::vector<ui::ViewControllerPtr> childrenForAppearance() const override;

private:
    std::vector<ui::ViewControllerPtr> viewControllers_;
    uint64_t selectedIndex_ = kNotFound;
    ui::ViewPtr contentView_;
    std::shared_ptr<CustomSegmentControl> titleStrip_;
};
