/*
 * Makes a finite list of views look endless through three slots: reloadData fills them with the
 * previous, current and next views and moves the offset back to the middle one. An automatic step
 * changes currentPage_ first and animates to the last slot; the end of that animation triggers
 * reloadData. A swipe works the other way round: the offset moves first, and endManualScroll
 * derives the page from where it came to rest. The scroll view and page control exist only after
 * build, which make runs before handing the banner out.
 */
#include "foundation/AutoAdPageScrollView.h"

#include <cmath>

#include "platform/ui/Controls.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"

// Forwards the scroll view's callbacks; it lives exactly as long as its banner.
class AutoAdPageScrollView::ScrollHandler : public ui::ScrollViewDelegate {
public:
    explicit ScrollHandler(AutoAdPageScrollView& banner) : banner_(banner) {}
    // autoShowNext has already advanced currentPage_, so only the slots need refilling here.
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { banner_.reloadData(); }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { banner_.endManualScroll(); }

private:
    AutoAdPageScrollView& banner_;
};

std::shared_ptr<AutoAdPageScrollView> AutoAdPageScrollView::make(const ui::Rect& frame, int64_t direction) {
    auto banner = std::make_shared<AutoAdPageScrollView>(Passkey{}, frame, direction);
    // Separate from the constructor because weak_from_this gives an empty pointer until the
    // shared_ptr owns the object.
    banner->build();
    return banner;
}

AutoAdPageScrollView::AutoAdPageScrollView(Passkey, const ui::Rect& frame, int64_t direction)
    : View(frame), direction_(direction) {}

AutoAdPageScrollView::~AutoAdPageScrollView() {
    // The scroll view may outlive the banner in a caller's hands; it must not call back.
    if (scrollView_) scrollView_->setDelegate({});
}

void AutoAdPageScrollView::build() {
    // The banner owns the recognizer, so a strong capture here would be a cycle that keeps the
    // banner alive.
    std::weak_ptr<View> weak = weak_from_this();
    tap_ = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<AutoAdPageScrollView>(weak.lock())) self->handleTap();
    });

    const ui::Rect b = bounds();
    scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, b.width, b.height});
    scrollHandler_ = std::make_shared<ScrollHandler>(*this);
    scrollView_->setDelegate(scrollHandler_);
    // Room for three slots along the stepping direction: a banner 320 wide gets content 960 wide.
    if (direction_ == kHorizontal)
        scrollView_->setContentSize({b.width * 3, b.height});
    else
        scrollView_->setContentSize({b.width, b.height * 3});
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->addGestureRecognizer(tap_);
    addSubview(scrollView_);

    pageControl_ = std::make_shared<ui::PageControl>();
    double dotsWidth = pageControl_->sizeForNumberOfPages(int64_t(viewsArray_.size())).width;
    pageControl_->setFrame({(b.width - dotsWidth) * 0.5, b.height - 15, dotsWidth, 10});
    pageControl_->setUserInteractionEnabled(false);
    pageControl_->hidesForSinglePage = true;
    addSubview(pageControl_);
}

void AutoAdPageScrollView::setViewsArray(std::vector<ui::ViewPtr> views) {
    // Two empty lists are equal as well, but an empty list still runs on and resets the page and
    // the slots.
    if (views == viewsArray_ && !views.empty()) return;
    viewsArray_ = std::move(views);
    const auto count = int64_t(viewsArray_.size());
    // With two views the previous and the next are the same view, which ends up in the last slot,
    // so a swipe back would meet an empty one.
    scrollView_->setScrollEnabled(count > 2);
    if (direction_ == kHorizontal) pageControl_->setNumberOfPages(count);
    currentPage_ = 0;
    pageControl_->setCurrentPage(0);
    reloadData();
}

ui::ViewPtr AutoAdPageScrollView::viewAt(int64_t index) const {
    // Null is a normal result: a single view has no view 1, and its last slot stays empty.
    if (index < 0 || index >= int64_t(viewsArray_.size())) return nullptr;
    return viewsArray_[size_t(index)];
}

int64_t AutoAdPageScrollView::nextPage(int64_t page) const {
    return page + 1 == int64_t(viewsArray_.size()) ? 0 : page + 1;
}

int64_t AutoAdPageScrollView::previousPage(int64_t page) const {
    return page == 0 ? int64_t(viewsArray_.size()) - 1 : page - 1;
}

double AutoAdPageScrollView::pageLength() const {
    return direction_ == kHorizontal ? bounds().width : bounds().height;
}

void AutoAdPageScrollView::reloadData() {
    // The old views must leave before the slots are overwritten, or those no longer needed would
    // stay in the scroll view. The superview test also covers one view held by two slots.
    for (auto* slot : {&firstView_, &middleView_, &lastView_})
        if (*slot && (*slot)->superview()) (*slot)->removeFromSuperview();

    if (currentPage_ != 0) {
        firstView_ = viewAt(currentPage_ - 1);
        middleView_ = viewAt(currentPage_);
        lastView_ = viewAt(nextPage(currentPage_));
    } else {
        // At page 0 the previous view is the last one: four views give 3, 0, 1.
        firstView_ = viewAt(int64_t(viewsArray_.size()) - 1);
        middleView_ = viewAt(0);
        lastView_ = viewAt(1);
    }
    pageControl_->setCurrentPage(currentPage_);

    const ui::Size size = scrollView_->bounds().size();
    const bool across = direction_ == kHorizontal;
    int slot = 0;
    for (auto* view : {&firstView_, &middleView_, &lastView_}) {
        if (*view) {
            (*view)->setFrame(across ? ui::Rect{size.width * slot, 0, size.width, size.height}
                                     : ui::Rect{0, size.height * slot, size.width, size.height});
            scrollView_->addSubview(*view);
        }
        // Counted for an empty slot too, so the current view keeps the middle place.
        ++slot;
    }
    // Not animated, so the jump back goes unseen: the view just scrolled to now lies in the middle
    // slot.
    scrollView_->setContentOffset(across ? ui::Point{bounds().width, 0} : ui::Point{0, bounds().height}, false);
}

void AutoAdPageScrollView::startTimer() {
    std::weak_ptr<View> weak = weak_from_this();
    // The timer holds the banner weakly and ends with it (ScopedTimer), so a banner that is
    // gone from the screen is freed and stops stepping.
    timer_ = core::Timer::scheduled(autoScrollDelayTime, true, [weak](core::Timer&) {
        if (auto self = std::static_pointer_cast<AutoAdPageScrollView>(weak.lock())) self->autoShowNext();
    });
}

void AutoAdPageScrollView::shouldAutoShow(bool show) {
    // An empty list passes, so the timer may start before the views arrive; setViewsArray returns
    // to page 0 whatever steps ran meanwhile.
    if (show && viewsArray_.size() != 1) {
        if (!timer_) startTimer();
    } else {
        clearTimer();
    }
}

void AutoAdPageScrollView::clearTimer() { timer_.invalidate(); }

void AutoAdPageScrollView::autoShowNext() {
    if (viewsArray_.size() == 1) return;
    currentPage_ = nextPage(currentPage_);
    // The last slot, where the next view already lies, starts two lengths in: 640 for a width of
    // 320.
    const double length = 2 * pageLength();
    scrollView_->setContentOffset(direction_ == kHorizontal ? ui::Point{length, 0} : ui::Point{0, length}, true);
}

void AutoAdPageScrollView::endManualScroll() {
    // The countdown starts again after every swipe.
    clearTimer();
    startTimer();
    const ui::Point offset = scrollView_->contentOffset();
    // At a width of 320, resting at 640 means the next page, 0 the previous one, and 320 leaves
    // the page as it was. Truncation makes 0.4 count as 0.
    const double along = std::trunc(direction_ == kHorizontal ? offset.x : offset.y);
    if (along >= 2 * pageLength())
        currentPage_ = nextPage(currentPage_);
    else if (along <= 0)
        currentPage_ = previousPage(currentPage_);
    reloadData();
}

void AutoAdPageScrollView::handleTap() {
    if (auto d = delegate.lock()) d->didClickPage(*this, currentPage_);
}
