/*
 * Moves a view's bounds origin over larger content, driven by finger drags, wheel, keys and code.
 * Changes of offset go through setBounds(), which tells the refresh header and footer, then
 * contentOffsetDidChange(), then the delegate. One ListAnimation serves scrolls by code,
 * decelerations and page turns, so starting one replaces the other. A drag runs beginDragging(),
 * dragBy() and endDragging() in that order, and the last settles the offset within the limits
 * given by content size and adjusted insets. pullSerial_ numbers the pulls, so the footer can tell
 * a new one from one it has answered.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "platform/ui/RefreshControl.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Only the step rate: tick() works out progress from the clock, so a late tick skips ahead instead
// of slowing the movement.
constexpr double kTick = 1.0 / 60;
constexpr double kScrollAnimationDuration = 0.3;
constexpr double kBounceBackDuration = 0.3;
constexpr double kPagingDuration = 0.3;
// How far a flick carries on: the distance is velocity times this many seconds.
constexpr double kDecelerationCarry = 0.35;
constexpr double kDecelerationDuration = 0.6;
// A flick this fast (points per second) turns a page even when less than half of it moved.
constexpr double kPagingFlickVelocity = 250;
// How long after its last move a lifting finger still counts as moving.
constexpr double kFlickMemory = 0.1;

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

}  // namespace

// ---- ListAnimation ----

namespace {
// Raw addresses of animations with a live timer: start() adds them, and finish(), cancel() and the
// destructor take them out, so none is left dangling.
std::unordered_set<const ListAnimation*>& runningAnimations() {
    static std::unordered_set<const ListAnimation*> running;
    return running;
}
}  // namespace

ListAnimation::~ListAnimation() { runningAnimations().erase(this); }

size_t ListAnimation::runningCount() { return runningAnimations().size(); }

double ListAnimation::easeOut(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

// Drops whatever ran before without calling its done. With a zero or negative duration, step(1)
// and done run before this returns and no timer is made.
void ListAnimation::start(double duration, Step step, std::function<void()> done) {
    cancel();
    step_ = std::move(step);
    done_ = std::move(done);
    if (duration <= 0) {
        finish();
        return;
    }
    start_ = core::now();
    duration_ = duration;
    // The timer holds only this object's address; the owner keeps the animation as a member and
    // the ScopedTimer ends with it, so the timer never outlives what it points at.
    timer_ = core::Timer::scheduled(kTick, true, [this](core::Timer&) { tick(); });
    runningAnimations().insert(this);
}

// Ends without a last step and without done; clearing the two closures also frees what they
// captured.
void ListAnimation::cancel() {
    timer_.invalidate();
    runningAnimations().erase(this);
    step_ = nullptr;
    done_ = nullptr;
}

void ListAnimation::finish() {
    timer_.invalidate();
    runningAnimations().erase(this);
    // Moved to locals before the calls, because either callback may start this animation again and
    // its new closures must not be cleared by this ending.
    auto step = std::move(step_);
    auto done = std::move(done_);
    step_ = nullptr;
    done_ = nullptr;
    if (step) step(1.0);
    if (done) done();
}

void ListAnimation::tick() {
    double t = duration_ > 0 ? (core::now() - start_) / duration_ : 1;
    // The small tolerance keeps a rounding error in the clock from costing one more tick just
    // short of the end.
    if (t >= 1 - 1e-9) {
        finish();
        return;
    }
    if (step_) {
        auto step = step_;  // the step may start another animation
        step(easeOut(t));
    }
}

// ---- ScrollView ----

ScrollView::ScrollView() { setClipsToBounds(true); }

ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(Size size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    placeRefreshControls();
    contentGeometryDidChange();
}

void ScrollView::setContentInset(const EdgeInsets& insets) {
    if (insets == contentInset_) return;
    contentInset_ = insets;
    placeRefreshControls();
    contentGeometryDidChange();
}

// The set insets plus the room the refresh controls take in their present state. The offset limits
// are built on this, so they move when that room changes: a top inset of 20 and a header taking 54
// put the top limit at -74.
EdgeInsets ScrollView::adjustedContentInset() const {
    EdgeInsets insets = contentInset_;
    if (header_) insets.top += header_->insetContribution();
    if (footer_) insets.bottom += footer_->insetContribution();
    return insets;
}

Point ScrollView::minimumContentOffset() const {
    auto insets = adjustedContentInset();
    return {-insets.left, -insets.top};
}

// Never below the minimum, so content shorter than the view has a single resting offset and
// clampedOffset() gets a valid range: 300 points of content in a 600-point view without insets
// give max(0, -300) = 0.
Point ScrollView::maximumContentOffset() const {
    auto insets = adjustedContentInset();
    auto min = minimumContentOffset();
    Size size = bounds().size();
    return {std::max(min.x, contentSize_.width + insets.right - size.width),
            std::max(min.y, contentSize_.height + insets.bottom - size.height)};
}

Point ScrollView::clampedOffset(Point offset) const {
    auto min = minimumContentOffset();
    auto max = maximumContentOffset();
    return {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
}

// Takes the offset as given, without clamping, so a bouncing drag can go past the ends. An
// animated call to the present offset takes the direct path, and the delegate hears of no
// animation end.
void ScrollView::setContentOffset(Point offset, bool animated) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    Point from = contentOffset();
    if (!animated || from == offset) {
        // A jump by code ends a running movement, which would otherwise overwrite it at the next
        // tick. The animation's own steps call setBounds() directly and so do not stop themselves.
        if (offsetAnimation_.isRunning() && !dragging_) stopScrolling();
        Rect b = bounds();
        b.x = offset.x;
        b.y = offset.y;
        setBounds(b);
        return;
    }
    stopScrolling();
    scrollAnimating_ = true;
    animationShift_ = {};
    std::weak_ptr<View> weak = weak_from_this();
    offsetAnimation_.start(
        kScrollAnimationDuration,
        [this, from, offset](double t) {
            Rect b = bounds();
            // The last step takes the target itself, so no rounding error from lerp() is left in
            // the resting offset.
            Point p = t >= 1 ? offset : lerp(from, offset, t);
            b.x = p.x + animationShift_.x;
            b.y = p.y + animationShift_.y;
            setBounds(b);
        },
        [this, weak] {
            // The last step can reach delegate code that frees this view. The closure holds its
            // own weak pointer, so it can be checked before anything of the view is touched.
            if (weak.expired()) return;
            scrollAnimating_ = false;
            if (auto d = delegate()) d->scrollViewDidEndScrollingAnimation(*this);
        });
}

// Far edges are handled first and near edges last, so a rectangle larger than the view shows its
// start: at offset 0 in a 600-point view, one from 700 to 1500 gives 900, then 700.
void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Point offset = contentOffset();
    Size size = bounds().size();
    if (rect.maxY() > offset.y + size.height) offset.y = rect.maxY() - size.height;
    if (rect.minY() < offset.y) offset.y = rect.minY();
    if (rect.maxX() > offset.x + size.width) offset.x = rect.maxX() - size.width;
    if (rect.minX() < offset.x) offset.x = rect.minX();
    setContentOffset(clampedOffset(offset), animated);
}

// Moves the offset without ending a running animation, whose later steps add the same shift. A
// scroll from 0 to 300 that is shifted by 50 on its way lands on 350.
void ScrollView::shiftContentOffset(Point delta) {
    if (offsetAnimation_.isRunning()) {
        animationShift_.x += delta.x;
        animationShift_.y += delta.y;
    }
    Rect b = bounds();
    b.x += delta.x;
    b.y += delta.y;
    setBounds(b);
}

void ScrollView::setBounds(const Rect& newBounds) {
    Point old = bounds().origin();
    View::setBounds(newBounds);
    // A change of size alone sends no scroll calls. The controls hear before the delegate, so a
    // refresh they start is already in effect when it is called.
    if (bounds().origin() == old) return;
    if (header_) header_->scrollViewDidScroll(*this);
    if (footer_) footer_->scrollViewDidScroll(*this, old);
    contentOffsetDidChange();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::boundsSizeDidChange(Size oldSize) {
    View::boundsSizeDidChange(oldSize);
    placeRefreshControls();
    contentGeometryDidChange();
}

void ScrollView::layoutSubviews() {
    View::layoutSubviews();
    placeRefreshControls();
}

void ScrollView::setRefreshHeader(std::shared_ptr<RefreshHeader> header) {
    if (header_ == header) return;
    if (header_) header_->removeFromSuperview();
    header_ = std::move(header);
    if (header_) {
        alwaysBounceVertical_ = true;  // an empty or short list can still be pulled
        // Index 0 puts the control behind the other subviews.
        insertSubviewAt(header_, 0);
    }
    placeRefreshControls();
    contentGeometryDidChange();
}

void ScrollView::setRefreshFooter(std::shared_ptr<RefreshFooter> footer) {
    if (footer_ == footer) return;
    if (footer_) footer_->removeFromSuperview();
    footer_ = std::move(footer);
    if (footer_) {
        alwaysBounceVertical_ = true;
        insertSubviewAt(footer_, 0);
    }
    placeRefreshControls();
    contentGeometryDidChange();
}

// Both frames are in content coordinates, so the controls scroll with the content: the header lies
// at y -54 to 0, just above it, and the footer starts at its lower edge. This has to run again
// whenever the content height or the view width changes.
void ScrollView::placeRefreshControls() {
    double width = bounds().width;
    if (header_) header_->setFrame({0, -RefreshHeader::kHeight, width, RefreshHeader::kHeight});
    if (footer_) footer_->setFrame({0, contentSize_.height, width, RefreshFooter::kHeight});
}

// Brings the offset back after the room for a control has changed. With the header's 54 points
// gone, an offset of -54 goes to 0; with a footer gone, an offset of 644 over a new maximum of 600
// stays.
void ScrollView::refreshInsetsDidChange(bool settleAnimated) {
    contentGeometryDidChange();
    if (dragging_) return;  // the end of the drag settles
    Point offset = contentOffset();
    Point target = clampedOffset(offset);
    // Only come back from above the top: a footer going away keeps the offset where it is.
    if (target.y <= offset.y && target.x == offset.x) return;
    // When only x has to move, the clamped y may lie lower than the present one; the present one
    // is then kept.
    target.y = std::max(offset.y, target.y);
    if (settleAnimated) {
        // Passing false keeps this move from being reported to the delegate as a deceleration.
        decelerateTo(target, kBounceBackDuration, false);
    } else {
        setContentOffset(target, false);
    }
}

bool ScrollView::canScrollVertically() const {
    auto insets = adjustedContentInset();
    return alwaysBounceVertical_ || contentSize_.height + insets.top + insets.bottom > bounds().height;
}

bool ScrollView::canScrollHorizontally() const {
    auto insets = adjustedContentInset();
    return alwaysBounceHorizontal_ || contentSize_.width + insets.left + insets.right > bounds().width;
}

void ScrollView::stopScrolling() {
    // Caught by a finger or replaced by code: the movement did not end by itself, so the
    // delegate hears of no end.
    offsetAnimation_.cancel();
    scrollAnimating_ = false;
    decelerating_ = false;
}

void ScrollView::beginDragging() {
    if (!scrollEnabled_) return;
    if (offsetAnimation_.isRunning()) stopScrolling();
    dragging_ = true;
    tracking_ = true;
    // A new number lets the footer start once more, and clearing wheelPull_ makes the next wheel
    // or key move count as a pull of its own.
    ++pullSerial_;
    wheelPull_ = false;
    dragStartOffset_ = contentOffset();
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

// Expects only the distance moved since the last call. The offset runs against the finger, so 10
// points down take it from 100 to 90; an axis that cannot scroll ignores its part.
void ScrollView::dragBy(Point translation) {
    if (!dragging_) return;
    Point offset = contentOffset();
    Point target{offset.x - (canScrollHorizontally() ? translation.x : 0),
                 offset.y - (canScrollVertically() ? translation.y : 0)};
    if (!bounces_) target = clampedOffset(target);
    setContentOffset(target, false);
}

void ScrollView::endDragging(Point velocity) {
    if (!dragging_) return;
    // The drag flag falls before the controls are told, and they are told before the settling: a
    // refresh begun on letting go changes the insets, and the target must be clamped to the new
    // limits.
    dragging_ = false;
    tracking_ = false;
    if (header_) header_->scrollViewDidEndDragging(*this);
    if (footer_) footer_->scrollViewDidEndDragging(*this);
    settleAfterDrag(velocity);
}

void ScrollView::settleAfterDrag(Point velocity) {
    // Content velocity runs against the finger's.
    Point v{canScrollHorizontally() ? -velocity.x : 0, canScrollVertically() ? -velocity.y : 0};
    Point offset = contentOffset();
    Point target = offset;
    double duration = kDecelerationDuration;
    if (pagingEnabled_) {
        Size page = bounds().size();
        // With 375-point pages, a drag from 375 to 450 is nearest to page 1, so a slow release
        // returns to 375. A speed of 300 exceeds 250 and gives max(1, 2), so it goes on to 750.
        auto pageTarget = [&](double current, double start, double speed, double pageSize) {
            // A view without size stays where it is instead of dividing by zero.
            if (pageSize <= 0) return current;
            double startPage = std::round(start / pageSize);
            double page = std::round(current / pageSize);
            if (speed > kPagingFlickVelocity) page = std::max(page, startPage + 1);
            if (speed < -kPagingFlickVelocity) page = std::min(page, startPage - 1);
            return page * pageSize;
        };
        target = {pageTarget(offset.x, dragStartOffset_.x, v.x, page.width),
                  pageTarget(offset.y, dragStartOffset_.y, v.y, page.height)};
        duration = kPagingDuration;
    } else {
        // At 1000 points per second the list carries on for 350 points, unless the clamping below
        // cuts it short. Let go past an end, it comes back in the shorter bounce time.
        target = {offset.x + v.x * kDecelerationCarry, offset.y + v.y * kDecelerationCarry};
        if (clampedOffset(offset) != offset) duration = kBounceBackDuration;
    }
    target = clampedOffset(target);
    bool willDecelerate = target != offset;
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, willDecelerate);
    if (willDecelerate) {
        if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
        decelerateTo(target, duration, true);
    }
}

// With notify set, the movement counts as a deceleration and the delegate hears of its end. A
// target equal to the present offset returns at once without an end call, so a caller that has
// announced a start must pass a different one.
void ScrollView::decelerateTo(Point target, double duration, bool notify) {
    Point from = contentOffset();
    if (from == target) return;
    offsetAnimation_.cancel();
    scrollAnimating_ = false;
    turningPages_ = false;
    decelerating_ = notify;
    animationShift_ = {};
    std::weak_ptr<View> weak = weak_from_this();
    offsetAnimation_.start(
        duration,
        [this, from, target](double t) {
            Rect b = bounds();
            Point p = t >= 1 ? target : lerp(from, target, t);
            b.x = p.x + animationShift_.x;
            b.y = p.y + animationShift_.y;
            setBounds(b);
        },
        [this, weak, notify] {
            if (weak.expired()) return;
            decelerating_ = false;
            if (!notify) return;
            if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
        });
}

// ---- Touches ----

const std::shared_ptr<PanGestureRecognizer>& ScrollView::panGestureRecognizer() {
    // The closures need a weak pointer to the view, which a constructor cannot get yet, so the
    // recognizer is made on first use. They hold it weakly because the view owns the recognizer,
    // and a strong pointer would keep both alive.
    if (!pan_ && !weak_from_this().expired()) {
        std::weak_ptr<View> weak = weak_from_this();
        pan_ = std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer& g) {
            if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) {
                self->handlePan(static_cast<PanGestureRecognizer&>(g));
            }
        });
        // A drag across a direction the view cannot move in is left to an enclosing scroll view.
        pan_->shouldBegin = [weak](GestureRecognizer& g) {
            auto self = std::static_pointer_cast<ScrollView>(weak.lock());
            if (!self || !self->scrollEnabled_) return false;
            Point t = static_cast<PanGestureRecognizer&>(g).translationInView(self.get());
            bool horizontal = std::abs(t.x) > std::abs(t.y);
            // A drag exactly along the diagonal counts as vertical.
            return horizontal ? self->canScrollHorizontally() : self->canScrollVertically();
        };
        addGestureRecognizer(pan_);
    }
    return pan_;
}

void ScrollView::didMoveToWindow() {
    View::didMoveToWindow();
    if (window()) panGestureRecognizer();
}

void ScrollView::handlePan(PanGestureRecognizer& pan) {
    switch (pan.state()) {
        case GestureState::Began:
            // Falls through so that the distance covered before the pan was recognized is applied
            // too.
            beginDragging();
            panVelocity_ = {};
            [[fallthrough]];
        case GestureState::Changed: {
            Point t = pan.translationInView(this);
            // Zeroed each time so that the next event yields only new distance; dragBy() adds to
            // the present offset and would otherwise count the old part again.
            pan.setTranslation({}, this);
            Point v = pan.velocityInView(this);
            if (v.x != 0 || v.y != 0) {
                panVelocity_ = v;
                panMovedAt_ = core::now();
            }
            dragBy(t);
            break;
        }
        case GestureState::Ended: {
            // A finger lifting right where it last moved keeps the speed it had.
            Point v = pan.velocityInView(this);
            // A finger that rested for 0.1 seconds or longer keeps its zero velocity, so the
            // release adds no carry.
            if (v.x == 0 && v.y == 0 && core::now() - panMovedAt_ < kFlickMemory) v = panVelocity_;
            endDragging(v);
            break;
        }
        // A cancelled pan still ends the drag, so the flags are cleared and an offset past an end
        // comes back.
        case GestureState::Cancelled: endDragging({}); break;
        default: break;
    }
}

void ScrollView::touchesBegan(const Touch&) {
    // A finger on a moving list stops it; that touch does nothing else.
    touchStoppedMovement_ = offsetAnimation_.isRunning();
    if (touchStoppedMovement_) stopScrolling();
    tracking_ = true;
}

// Takes the move and does nothing; the default would hand it to the next responder.
void ScrollView::touchesMoved(const Touch&) {}

// The view itself counts as the list when it is a scroll view.
bool isDragInList(const View& view, const Touch& touch) {
    if (touch.isTap()) return false;
    for (const View* v = &view; v; v = v->superview().get())
        if (dynamic_cast<const ScrollView*>(v)) return true;
    return false;
}

// Asks the window which view is on top at that point, so one covered by an unrelated view does not
// count. A view in no window can only test its own area.
bool isLetGoOver(const View& view, const Touch& touch) {
    auto window = view.window();
    if (!window) return view.pointInside(touch.locationIn(&view));
    ViewPtr hit = window->hitTest(touch.locationInWindow);
    return hit && (hit.get() == &view || hit->isDescendantOf(&view));
}

void ScrollView::touchesEnded(const Touch& touch) {
    tracking_ = dragging_;
    // A tap must have stopped no movement, become no drag, stayed within the slop and ended over
    // this view. touchTapped() gets the start point and the end point, both in this view's
    // coordinates.
    if (!touchStoppedMovement_ && !dragging_ && touch.isTap() && isLetGoOver(*this, touch))
        touchTapped(convertPointFrom(touch.startInWindow, nullptr), touch.locationIn(this));
    touchStoppedMovement_ = false;
}

void ScrollView::touchesCancelled(const Touch&) {
    tracking_ = dragging_;
    touchStoppedMovement_ = false;
}

}  // namespace ui

namespace ui {

namespace {
// What Page Up/Down leave of the page before in view, so the reader keeps their place.
constexpr double kKeyPageOverlap = 40;

double sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
}  // namespace

// Moves to the clamped target along the axes that can scroll and tells whether the input was used.
// The direction is passed separately because at an end the clamped target no longer shows which
// way the user pushed.
bool ScrollView::wheelTo(Point target, Point direction) {
    // The wheel taken up after a finger's drag is a pull of its own.
    if (!std::exchange(wheelPull_, true)) ++pullSerial_;
    Point offset = contentOffset();
    Point next = clampedOffset({canScrollHorizontally() ? target.x : offset.x, canScrollVertically() ? target.y : offset.y});
    if (next == offset) {
        // Already at the end: a move toward it is a finger's pull there, which asks for more.
        return direction.y > 0 && footer_ && footer_->scrollViewWheeledPastEnd(*this);
    }
    wheeling_ = true;
    // Counted before the offset changes, since the footer's scroll hook runs inside that call.
    // Once the list has moved, a push at the end may ask for more again.
    ++pullSerial_;
    setContentOffset(next, false);
    wheeling_ = false;
    return true;
}

// Counts from the target of a turn under way, not from the present offset, so quick notches add
// up: with 375-point pages, a second notch at offset 100 on the way to 375 aims for 750.
bool ScrollView::turnPages(Point pages) {
    const Size page = bounds().size();
    // turningPages_ stays set after a turn ends or is stopped, so it means something only together
    // with decelerating_.
    const bool underWay = turningPages_ && decelerating_;
    const Point from = underWay ? pageTarget_ : contentOffset();
    Point target = from;
    if (pages.x != 0 && canScrollHorizontally() && page.width > 0)
        target.x = (std::round(from.x / page.width) + pages.x) * page.width;
    if (pages.y != 0 && canScrollVertically() && page.height > 0)
        target.y = (std::round(from.y / page.height) + pages.y) * page.height;
    target = clampedOffset(target);
    // At the last page, a push during a running turn still counts as used; at rest it returns
    // false.
    if (target == from && !underWay) return false;
    if (target != contentOffset()) turnToPage(target);
    return true;
}

void ScrollView::turnToPage(Point target) {
    // A turn that replaces another announces no second start: the cancelled one never reports its
    // end, so the delegate gets one start and one end for the whole chain.
    if (!decelerating_)
        if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    decelerateTo(target, kPagingDuration, true);
    // Set after decelerateTo(), which clears the flag.
    turningPages_ = true;
    pageTarget_ = target;
}

// Rounds each axis to the closest page, so 450 with 375-point pages goes back to 375. Returns
// false without starting anything when the offset is already there.
bool ScrollView::settleOnNearestPage() {
    const Size page = bounds().size();
    const Point offset = contentOffset();
    Point target = offset;
    if (page.width > 0) target.x = std::round(offset.x / page.width) * page.width;
    if (page.height > 0) target.y = std::round(offset.y / page.height) * page.height;
    target = clampedOffset(target);
    if (target == offset) return false;
    turnToPage(target);
    return true;
}

// Serves two kinds of input: notches, marked by steps, and a touchpad's continuous moves, which
// last until one marked ended. A paging view follows the touchpad freely and settles on a page
// only at that end.
bool ScrollView::scrollWheel(Point, const WheelMove& move) {
    if (!isScrollEnabled()) return false;
    if (move.ended) {
        touchpadTouched_ = false;
        // Read before the reset: the end counts as used only if a touchpad move before it was used
        // here.
        bool moved = touchpadMoved_;
        touchpadMoved_ = false;
        if (moved && pagingEnabled_) settleOnNearestPage();
        return moved;
    }
    if (pagingEnabled_ && move.steps) {
        // A notch turns one page, however far the wheel reports it went.
        return turnPages({sign(move.dx), sign(move.dy)});
    }
    // The fingers put on the touchpad again: a new pull.
    if (!move.steps && !std::exchange(touchpadTouched_, true)) ++pullSerial_;
    // Touchpad fingers catch a running movement as a finger on the screen does, so the move below
    // starts from where the list is now.
    if (!move.steps && offsetAnimation_.isRunning()) stopScrolling();
    const Point offset = contentOffset();
    if (!wheelTo({offset.x + move.dx, offset.y + move.dy}, {move.dx, move.dy})) return false;
    if (!move.steps) touchpadMoved_ = true;
    return true;
}

bool ScrollView::keyPressed(const KeyPress& press) {
    if (!isScrollEnabled() || press.control) return false;
    const Point offset = contentOffset();
    // A 667-point view moves by 627. The lower bound keeps a view of 40 points or less from
    // getting a zero or backward step.
    const double page = std::max(bounds().height - kKeyPageOverlap, kWheelStep);
    // With paging on, arrow and page keys alike turn one page, as only the sign of the distance
    // counts.
    auto vertical = [&](double dy) {
        if (!canScrollVertically()) return false;
        if (pagingEnabled_) return turnPages({0, sign(dy)});
        return wheelTo({offset.x, offset.y + dy}, {0, dy});
    };
    auto horizontal = [&](double dx) {
        if (!canScrollHorizontally()) return false;
        if (pagingEnabled_) return turnPages({sign(dx), 0});
        return wheelTo({offset.x + dx, offset.y}, {dx, 0});
    };
    switch (press.key) {
        case Key::Up: return vertical(-kWheelStep);
        case Key::Down: return vertical(kWheelStep);
        case Key::PageUp: return vertical(-page);
        case Key::PageDown: return vertical(page);
        case Key::Space: return vertical(press.shift ? -page : page);
        // Home passes an upward direction and so never asks the footer for more; End, pressed when
        // the list is already at its end, can.
        case Key::Home: return canScrollVertically() && wheelTo({offset.x, minimumContentOffset().y}, {0, -1});
        case Key::End: return canScrollVertically() && wheelTo({offset.x, maximumContentOffset().y}, {0, 1});
        case Key::Left: return horizontal(-kWheelStep);
        case Key::Right: return horizontal(kWheelStep);
        default: return false;
    }
}

}  // namespace ui
