#pragma once
// The endless banner: shows one of the caller's views at a time, steps to the next one on a
// repeating timer, wraps from the last to the first, lets the user swipe either way when there
// are more than two views, and reports a tap together with the index of the view shown.
// Only three of the caller's views sit in the scroll view at a time (previous, current, next);
// after every step they are put back at fixed places and the middle one is centred.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

namespace ui {
class ScrollView;
class PageControl;
class TapGestureRecognizer;
}  // namespace ui

class AutoAdPageScrollView;

// Told of taps on the banner. The method is optional.
class AutoAdPageScrollViewDelegate {
public:
    virtual ~AutoAdPageScrollViewDelegate() = default;
    // The user tapped the banner while the view at `index` was shown.
    virtual void didClickPage(AutoAdPageScrollView& banner, int64_t index) {}
};

class AutoAdPageScrollView : public ui::View {
    struct Passkey {};

public:
    static constexpr int64_t kHorizontal = 0;
    static constexpr int64_t kVertical = 1;

    // A banner with the frame, stepping horizontally (0, with page dots) or vertically (1).
    // The caller then sets autoScrollDelayTime and the delegate, calls shouldAutoShow(true),
    // and hands over its views with setViewsArray once they are made.
    static std::shared_ptr<AutoAdPageScrollView> make(const ui::Rect& frame, int64_t direction);
    AutoAdPageScrollView(Passkey, const ui::Rect& frame, int64_t direction);
    ~AutoAdPageScrollView() override;

    const char* className() const override { return "AutoAdPageScrollView"; }

    // The views in display order. Handing over the views already held changes nothing; any
    // other list starts again at view 0.
    const std::vector<ui::ViewPtr>& viewsArray() const { return viewsArray_; }
    void setViewsArray(std::vector<ui::ViewPtr> views);

    int64_t currentPage() const { return currentPage_; }
    int64_t direction() const { return direction_; }
    // Seconds between automatic steps; read when the timer starts.
    double autoScrollDelayTime = 0;
    std::weak_ptr<AutoAdPageScrollViewDelegate> delegate;

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
    const ui::ViewPtr& firstView() const { return firstView_; }
    const ui::ViewPtr& middleView() const { return middleView_; }
    const ui::ViewPtr& lastView() const { return lastView_; }

    // true starts the repeating step unless one runs already (never for a single view);
    // false stops it.
    void shouldAutoShow(bool show);
    void clearTimer();
    bool isAutoShowing() const { return static_cast<bool>(timer_); }
    // Puts the previous, current and next views in place and centres the current one.
    void reloadData();
    // One automatic step: on to the next view, animated.
    void autoShowNext();
    void handleTap();

private:
    class ScrollHandler;
    void build();
    ui::ViewPtr viewAt(int64_t index) const;
    int64_t nextPage(int64_t page) const;
    int64_t previousPage(int64_t page) const;
    double pageLength() const;
    void startTimer();
    // After the user's swipe came to rest.
    void endManualScroll();

    int64_t direction_;
    int64_t currentPage_ = 0;
    std::vector<ui::ViewPtr> viewsArray_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::PageControl> pageControl_;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
    std::shared_ptr<ScrollHandler> scrollHandler_;
    ui::ViewPtr firstView_;
    ui::ViewPtr middleView_;
    ui::ViewPtr lastView_;
    core::ScopedTimer timer_;
};
