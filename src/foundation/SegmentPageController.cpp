/*
 * Keeps a list of child controllers and an index into it, and swaps the shown child's view inside
 * contentView_. Strip touches, selectPage() and setPages() all end in setSelectedIndex(), which
 * does the swap and is the one place that attaches and detaches children. The shown child is not
 * stored but looked up from index and list, so the two have to change together. The strip's index
 * is separate state, which selectPage() brings into line before it switches.
 */
#include "foundation/SegmentPageController.h"

#include <algorithm>

#include "foundation/CustomSegmentControl.h"
#include "platform/ui/ImageView.h"

void SegmentPageController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setAutoresizingMask(ui::AutoresizingNone);
    contentView_ = std::make_shared<ui::View>(view()->bounds());
    contentView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->addSubview(contentView_);
    selectedIndex_ = kNotFound;
}

void SegmentPageController::setViewControllers(std::vector<ui::ViewControllerPtr> controllers) {
    // Looked up before the list is replaced, since selectedIndex_ only has meaning against the old
    // list.
    auto shown = selectedViewController();
    viewControllers_ = std::move(controllers);
    if (!shown) return;
    auto it = std::find(viewControllers_.begin(), viewControllers_.end(), shown);
    selectedIndex_ = it == viewControllers_.end() ? kNotFound : uint64_t(it - viewControllers_.begin());
}

ui::ViewControllerPtr SegmentPageController::selectedViewController() const {
    // kNotFound is larger than any real list size, so this one test covers both no selection and
    // an index out of range.
    if (selectedIndex_ >= viewControllers_.size()) return nullptr;
    return viewControllers_[selectedIndex_];
}

void SegmentPageController::setSelectedViewController(const ui::ViewControllerPtr& controller, bool animated) {
    auto it = std::find(viewControllers_.begin(), viewControllers_.end(), controller);
    if (!controller || it == viewControllers_.end()) return;
    setSelectedIndex(uint64_t(it - viewControllers_.begin()), animated);
}

void SegmentPageController::setSelectedIndex(uint64_t index, bool) {
    if (!isViewLoaded()) {
        selectedIndex_ = index;
        return;
    }
    if (index == selectedIndex_) return;
    // An index of no child would show nothing and lose the shown one; it is refused.
    if (index != kNotFound && index >= viewControllers_.size()) return;

    // The old child has to be fetched before selectedIndex_ changes, because both lookups go
    // through that index.
    auto old = selectedViewController();
    selectedIndex_ = index;
    auto next = selectedViewController();
    const bool visible = isVisible();
    // Holds a reference to this controller so that it outlives the child callbacks below, even if
    // one of them drops the last other owner.
    auto keep = shared_from_this();

    // Children get appearance calls only while this container is itself on screen. Each begin is
    // paired with an end after the views were swapped, so the same visible value must serve both.
    if (old && visible) old->beginAppearanceTransition(false, false);
    if (next && visible) next->beginAppearanceTransition(true, false);
    if (old) {
        if (old->isViewLoaded() && old->view()->superview()) old->view()->removeFromSuperview();
        old->removeFromParentViewController();
    }
    if (next) {
        addChildViewController(next);
        next->view()->setFrame(contentView_->bounds());
        contentView_->addSubview(next->view());
        // Reached only when no child was shown before, so the inset setting is applied with the
        // first child and not on later switches.
        if (!old) {
            setAutomaticallyAdjustsScrollViewInsets(false);
            next->setAutomaticallyAdjustsScrollViewInsets(false);
        }
        next->didMoveToParentViewController(this);
    }
    if (old && visible) old->endAppearanceTransition();
    if (next && visible) next->endAppearanceTransition();
}

std::vector<ui::ViewControllerPtr> SegmentPageController::childrenForAppearance() const {
    // The parent check leaves out a child that is selected by index but has not been attached by
    // setSelectedIndex().
    if (auto shown = selectedViewController(); shown && shown->parentViewController().get() == this) return {shown};
    return {};
}

std::shared_ptr<CustomSegmentControl> SegmentPageController::addTitleStrip(const ui::ViewPtr& holder,
                                                                           const ui::Rect& frame,
                                                                           const std::vector<std::string>& titles,
                                                                           const TitleStripLook& look) {
    if (titleStrip_) titleStrip_->removeFromSuperview();
    titleStrip_ = CustomSegmentControl::make(titles, 0);
    titleStrip_->setFrame(frame);
    titleStrip_->setFont(look.font);
    titleStrip_->setUnselectedItemColor(look.unselectedColor);
    titleStrip_->setSelectedItemColor(look.selectedColor);
    titleStrip_->setSelectedSegmentIndex(0);
    // The strip is owned by this controller and owns the handler, so a strong capture would form a
    // cycle and neither would be freed.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    titleStrip_->addTarget(
        [weak](ui::Control& sender) {
            auto self = std::static_pointer_cast<SegmentPageController>(weak.lock());
            if (self) self->titleStripDidChange(static_cast<CustomSegmentControl&>(sender).selectedSegmentIndex());
        },
        ui::ValueChanged);
    if (holder) holder->addSubview(titleStrip_);
    return titleStrip_;
}

// If the shown child is also first in the new list, no view is touched: with B shown from [A, B],
// passing [B, C] moves the index from 1 to 0, and setSelectedIndex(0) then finds nothing to
// change.
void SegmentPageController::setPages(std::vector<ui::ViewControllerPtr> pages) {
    setViewControllers(std::move(pages));
    setSelectedIndex(0);
}

void SegmentPageController::selectPage(int64_t index) {
    if (index < 0 || uint64_t(index) >= viewControllers_.size()) return;
    // Skipped when the strip already stands on the segment, so its indicator is not moved again.
    if (titleStrip_ && titleStrip_->selectedSegmentIndex() != index) {
        titleStrip_->setSelectedSegmentIndex(index);
        titleStrip_->moveIndicatorAnimation(false, titleStrip_->indicatorFrameForSegment(index));
    }
    setSelectedIndex(uint64_t(index));
}

void SegmentPageController::titleStripDidChange(int64_t index) {
    // Refused before the cast, which would turn -1 into the largest uint64_t value.
    if (index < 0) return;
    setSelectedIndex(uint64_t(index));
}
