#pragma once
// A view whose bounds move over a larger content: offsets, insets, paging, bouncing, dragging
// and deceleration on the run-loop clock, and the pull-to-refresh controls lists attach to it.
#include <functional>
#include <memory>

#include "platform/core/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

namespace ui {

class ScrollView;
class RefreshHeader;
class RefreshFooter;

// What a scroll view tells its delegate. Every method is optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& scrollView) {}
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) {}
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
    // Only after setContentOffset(..., true) or scrollRectToVisible(..., true), not after a drag.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}
};

// A progress from 0 to 1 over a duration on the run-loop clock (60 ticks a second), so list
// animations finish instantly under a virtual clock that is advanced.
class ListAnimation {
public:
    using Step = std::function<void(double progress)>;  // eased progress, 1 on the last call
    ListAnimation() = default;
    ~ListAnimation();
    ListAnimation(const ListAnimation&) = delete;
    ListAnimation& operator=(const ListAnimation&) = delete;

    // Replaces a running animation (which gets no further steps). `done` runs after the last step.
    void start(double duration, Step step, std::function<void()> done = {});
    // Stops without a last step and without `done`.
    void cancel();
    // Runs the last step and `done` now.
    void finish();
    bool isRunning() const { return static_cast<bool>(timer_); }

    // The ease-out curve the lists use.
    static double easeOut(double t);
    // List animations under way in the process (a screenshot waits for them). Main thread only.
    static size_t runningCount();

private:
    void tick();
    core::ScopedTimer timer_;
    double start_ = 0;
    double duration_ = 0;
    Step step_;
    std::function<void()> done_;
};

// Whether a lifting touch on `view` ends a drag of the list that holds it (or that it is) rather
// than a tap: the finger went further than kTapSlop from where it went down. On the phone the
// list takes such a drag, whichever way it can move, so it selects no row and presses nothing.
bool isDragInList(const View& view, const Touch& touch);

// Whether a lifting touch is let go over `view` itself: what the window hits there is the view or
// lies in it, so neither the space beside it nor another view drawn over it counts.
bool isLetGoOver(const View& view, const Touch& touch);

class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    const char* className() const override { return "UIScrollView"; }

    // --- Content.
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    // The content offset is the bounds' origin: the content point shown at the top left.
    Point contentOffset() const { return bounds().origin(); }
    // An animated change moves over 0.3 seconds, then tells scrollViewDidEndScrollingAnimation.
    void setContentOffset(Point offset, bool animated = false);
    const EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& insets);
    // The insets in effect: contentInset plus the room a refreshing header or a shown load-more
    // footer takes.
    EdgeInsets adjustedContentInset() const;
    // The range a resting offset stays in.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    // The offset moved into that range.
    Point clampedOffset(Point offset) const;
    // Scrolls the least needed to show the rectangle (content coordinates).
    void scrollRectToVisible(const Rect& rect, bool animated);

    // --- Behaviour.
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool on) { pagingEnabled_ = on; }
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsHorizontalIndicator_ = on; }
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool on) { showsVerticalIndicator_ = on; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }

    // --- State.
    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    bool isScrollAnimating() const { return scrollAnimating_; }
    // Any offset animation: scrolling by code, decelerating, paging or settling back.
    bool isAnimatingOffset() const { return offsetAnimation_.isRunning(); }
    // A wheel, a touchpad or a scrolling key is moving the offset now (as a finger's drag
    // would: a load-more footer brought into view starts).
    bool isWheeling() const { return wheeling_; }
    // Counts a person's pulls: a finger's drag (from its press until it lifts and the list
    // settles), and a wheel, touchpad or key move that moved the offset. A load-more footer
    // starts once a pull.
    uint64_t pullSerial() const { return pullSerial_; }

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // --- Pull-to-refresh header above the content and load-more footer below it; null removes.
    const std::shared_ptr<RefreshHeader>& refreshHeader() const { return header_; }
    void setRefreshHeader(std::shared_ptr<RefreshHeader> header);
    const std::shared_ptr<RefreshFooter>& refreshFooter() const { return footer_; }
    void setRefreshFooter(std::shared_ptr<RefreshFooter> footer);

    // --- The finger. Touches, the test drivers and the desktop window drive a drag through
    // these. `translation` is how far the finger moved (down and right positive): the content
    // follows it, so the offset moves the other way. `velocity` is the finger's, in points per
    // second, when it lifts.
    void beginDragging();
    void dragBy(Point translation);
    void endDragging(Point velocity = {});
    // Stops a deceleration or scrolling animation where it is.
    void stopScrolling();

    // The recogniser that turns a finger's movement into a drag (made once the view is in a
    // window, where touches come from).
    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer();

    // Responder: a touch that lifts without a drag is a tap; one that lands on a moving list
    // only stops it.
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

    // The wheel and the touchpad move the content within its range (a paging view turns one
    // page per notch, and a touchpad's move settles on the nearest page when it ends); false
    // when it cannot move that way. A move toward the end that cannot go further asks the
    // load-more footer, as a finger's pull there would.
    bool scrollWheel(Point point, const WheelMove& move) override;
    // Arrows (a wheel notch, or a page of a paging view), Page Up/Down and Space (the visible
    // height less a little; Shift+Space up), Home and End; false when it cannot move that way.
    bool keyPressed(const KeyPress& press) override;

    // View.
    void setBounds(const Rect& bounds) override;
    void layoutSubviews() override;
    void didMoveToWindow() override;

protected:
    // After the offset changed, before the delegate hears of it: lists bring rows in here.
    virtual void contentOffsetDidChange() {}
    // After the size of the content or the adjusted insets changed.
    virtual void contentGeometryDidChange() {}
    // A touch that went up without dragging, let go over this view: where it went down and where
    // it came up, in content coordinates. A row or item is tapped only when both lie on it.
    virtual void touchTapped(Point down, Point up) {}
    void boundsSizeDidChange(Size oldSize) override;
    // Moves the offset by `delta` along with content that moved under it (rows above the
    // visible ones changed height): a running offset animation moves its path too, and a drag
    // goes on from there.
    void shiftContentOffset(Point delta);

private:
    friend class RefreshControl;
    friend class RefreshHeader;
    friend class RefreshFooter;
    void placeRefreshControls();
    // Called by the refresh controls when the room they take changes.
    void refreshInsetsDidChange(bool settleAnimated);
    bool canScrollVertically() const;
    bool canScrollHorizontally() const;
    // An offset animation after a drag (`notify`: with the deceleration callbacks) or a settle.
    void decelerateTo(Point target, double duration, bool notify);
    void settleAfterDrag(Point velocity);
    // Desktop moves: to `target` (clamped) at once; `pages` pages along each axis from the page
    // shown (or the page a turn under way goes to), settling there; the touchpad's end on a
    // paging view settles on the nearest page. False when nothing moved.
    bool wheelTo(Point target, Point direction);
    bool turnPages(Point pages);
    bool settleOnNearestPage();
    // Starts the page turn to `target` (a page's offset within range).
    void turnToPage(Point target);

    Size contentSize_;
    EdgeInsets contentInset_;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool scrollEnabled_ = true;
    bool showsHorizontalIndicator_ = true;
    bool showsVerticalIndicator_ = true;
    bool scrollsToTop_ = true;
    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool scrollAnimating_ = false;
    Point dragStartOffset_;
    void handlePan(PanGestureRecognizer& pan);
    std::shared_ptr<PanGestureRecognizer> pan_;
    Point panVelocity_;
    double panMovedAt_ = 0;
    bool touchStoppedMovement_ = false;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::shared_ptr<RefreshHeader> header_;
    std::shared_ptr<RefreshFooter> footer_;
    ListAnimation offsetAnimation_;
    // How far the running offset animation's path was moved by shiftContentOffset.
    Point animationShift_;
    bool wheeling_ = false;
    uint64_t pullSerial_ = 0;
    bool wheelPull_ = false;  // the last pull was the wheel's, the touchpad's or the keys'
    bool touchpadMoved_ = false;  // a touchpad gesture moved the offset and has not ended
    bool touchpadTouched_ = false;  // a touchpad gesture has begun and not ended
    Point pageTarget_;            // where the page turn under way (decelerating_) goes
    bool turningPages_ = false;
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

}  // namespace ui
