/*
 * Shows one child controller at a time and swaps it for another. Turns made in code and turns by
 * swipe meet in turnTo, which handles parenting, views and appearance; only userTurn asks the data
 * source for a neighbour and tells the delegate. current_ is the page being shown, or already the
 * incoming one while a transition runs.
 */
#include "platform/ui/PageViewController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {

PageViewController::PageViewController(PageNavigationOrientation orientation) : orientation_(orientation) {}

std::vector<ViewControllerPtr> PageViewController::viewControllers() const {
    if (!current_) return {};
    return {current_};
}

std::vector<ViewControllerPtr> PageViewController::childrenForAppearance() const {
    if (!current_) return {};
    return {current_};
}

void PageViewController::loadView() {
    ViewController::loadView();
    // A page set before the view existed was only recorded by turnTo, so its view is added here.
    if (current_) {
        current_->view()->setFrame(view()->bounds());
        current_->view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        view()->addSubview(current_->view());
    }
    // A swipe turns the page, as a finger drags it on the phone.
    std::weak_ptr<ViewController> weak = weak_from_this();
    bool horizontal = orientation_ == PageNavigationOrientation::Horizontal;
    for (uint32_t direction : {horizontal ? uint32_t(SwipeLeft) : uint32_t(SwipeUp),
                               horizontal ? uint32_t(SwipeRight) : uint32_t(SwipeDown)}) {
        auto swipe = std::make_shared<SwipeGestureRecognizer>([weak, direction](GestureRecognizer&) {
            auto self = std::static_pointer_cast<PageViewController>(weak.lock());
            if (!self) return;
            bool forward = direction == SwipeLeft || direction == SwipeUp;
            self->userTurn(forward ? PageDirection::Forward : PageDirection::Reverse);
        });
        swipe->direction = direction;
        // Touches still reach the views of the page while the swipe is being recognised.
        swipe->setCancelsTouchesInView(false);
        // Without a page that way the swipe is not this pager's: a pager around it may take it.
        swipe->shouldBegin = [weak, direction](GestureRecognizer&) {
            // Only asks whether there is a neighbour; userTurn asks the data source again for the
            // page itself, so both questions should get the same answer.
            auto self = std::static_pointer_cast<PageViewController>(weak.lock());
            auto source = self ? self->dataSource.lock() : nullptr;
            if (!source || !self->current_) return false;
            bool forward = direction == SwipeLeft || direction == SwipeUp;
            auto next = forward ? source->viewControllerAfter(*self, self->current_)
                                : source->viewControllerBefore(*self, self->current_);
            return next && next != self->current_;
        };
        view()->addGestureRecognizer(swipe);
    }
}

void PageViewController::turnTo(const ViewControllerPtr& next, bool animated, std::function<void()> finished) {
    finishPendingTransitions();
    auto old = current_;
    // Nothing to turn, also when both are null, but the callback still runs so that a waiting
    // caller goes on.
    if (next == old) {
        if (finished) finished();
        return;
    }
    if (next) {
        // Taken from whatever parent it has, unlike a navigation push, which refuses such a
        // controller.
        next->removeFromParentViewController();
        addChildViewController(next);
    }
    if (old) old->willMoveToParentViewController(nullptr);
    // Changed before the appearance calls, so a page that asks for viewControllers() from one of
    // them gets the new page.
    current_ = next;
    bool visible = appearance() == Appearance::Appeared;
    if (isViewLoaded() && next) {
        next->view()->setFrame(view()->bounds());
        next->view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        view()->addSubview(next->view());
    }
    if (visible) {
        if (old) old->beginAppearanceTransition(false, animated);
        if (next) next->beginAppearanceTransition(true, animated);
    }
    auto self = std::static_pointer_cast<PageViewController>(shared_from_this());
    runTransition(animated, kNavigationTransitionDuration, [self, old, next, visible, finished = std::move(finished)] {
        // Left alone if the old view has meanwhile been put somewhere else.
        if (old && old->isViewLoaded() && old->view()->superview() == self->view()) old->view()->removeFromSuperview();
        if (visible) {
            if (old) old->endAppearanceTransition();
            if (next) next->endAppearanceTransition();
        }
        if (old) old->removeFromParentViewController();
        if (next) next->didMoveToParentViewController(self.get());
        // Runs after the children are settled, so the callback can start the next turn.
        if (finished) finished();
    });
}

void PageViewController::setViewControllers(const std::vector<ViewControllerPtr>& controllers, PageDirection,
                                            bool animated, std::function<void(bool)> completion) {
    // Pages after the first are ignored, and an empty list removes the page shown.
    ViewControllerPtr next = controllers.empty() ? nullptr : controllers.front();
    turnTo(next, animated, [completion = std::move(completion)] {
        if (completion) completion(true);
    });
}

bool PageViewController::userTurn(PageDirection direction) {
    auto source = dataSource.lock();
    if (!source || !current_) return false;
    auto next = direction == PageDirection::Forward ? source->viewControllerAfter(*this, current_)
                                                    : source->viewControllerBefore(*this, current_);
    if (!next || next == current_) return false;
    auto d = delegate.lock();
    if (d) d->willTransitionTo(*this, {next});
    // Copied before turnTo replaces current_, as the delegate is told of the old page only at the
    // end.
    std::vector<ViewControllerPtr> previous{current_};
    std::weak_ptr<ViewController> weak = weak_from_this();
    turnTo(next, true, [weak, previous] {
        auto self = std::static_pointer_cast<PageViewController>(weak.lock());
        if (!self) return;
        if (auto d = self->delegate.lock()) d->didFinishAnimating(*self, true, previous, true);
    });
    return true;
}

}  // namespace ui
