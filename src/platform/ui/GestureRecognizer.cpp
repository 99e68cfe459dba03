/*
 * Turns the touches of one sequence into gesture states and runs the attached actions. The base
 * class keeps the first and latest touch; the subclasses measure the distance between them, or
 * wait on a timer, and report what they conclude through transition, the one place where
 * shouldBegin is asked and actions run. A recogniser that has left Possible must be reset before
 * it can recognise another sequence.
 */
#include "platform/ui/GestureRecognizer.h"

#include <cmath>

#include "platform/ui/View.h"

namespace ui {

namespace {
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    // A gesture under way is cancelled so that its actions hear of the end; one still Possible
    // just stays there.
    if (!enabled && (state_ == GestureState::Began || state_ == GestureState::Changed))
        transition(GestureState::Cancelled);
}

Point GestureRecognizer::locationInView(const View* view) const { return last_.locationIn(view); }

void GestureRecognizer::touchBegan(const Touch& touch) {
    first_ = touch;
    last_ = touch;
}

void GestureRecognizer::touchCancelled(const Touch& touch) {
    last_ = touch;
    if (state_ == GestureState::Began || state_ == GestureState::Changed) transition(GestureState::Cancelled);
}

void GestureRecognizer::reset() {
    state_ = GestureState::Possible;
    recognized_ = false;
}

bool GestureRecognizer::recognizeAt(const Touch& touch) {
    // transition asks shouldBegin and sets recognized_ only when it leaves Possible, so a state
    // left from earlier touches has to go first.
    reset();
    first_ = touch;
    last_ = touch;
    transition(GestureState::Ended);
    // Read before the second reset, which clears the flag.
    const bool recognized = hasRecognized();
    reset();
    return recognized;
}

void GestureRecognizer::transition(GestureState state) {
    // Asked once for each gesture: the later steps from Began to Changed or Ended skip this
    // branch. A refusal ends in Failed without running an action.
    if (state_ == GestureState::Possible && (state == GestureState::Began || state == GestureState::Ended)) {
        if (shouldBegin && !shouldBegin(*this)) {
            state_ = GestureState::Failed;
            return;
        }
        recognized_ = true;
    }
    // Stored before the actions run, so that they read the new state through state().
    state_ = state;
    if (state == GestureState::Possible || state == GestureState::Failed) return;
    // Needs a recogniser owned by a shared_ptr; otherwise shared_from_this throws.
    auto keep = shared_from_this();  // an action may remove the recogniser from its view
    // Iterating over a copy lets an action call addTarget without invalidating the loop.
    auto actions = actions_;
    for (auto& action : actions)
        if (action) action(*this);
}

// --- Tap

void TapGestureRecognizer::touchMoved(const Touch& touch) {
    GestureRecognizer::touchMoved(touch);
    // Failed is kept until reset, so bringing the finger back to its start does not revive the
    // tap.
    if (distance(touch.locationInWindow, first_.locationInWindow) > kTapSlop && state() == GestureState::Possible)
        transition(GestureState::Failed);
}

void TapGestureRecognizer::touchEnded(const Touch& touch) {
    GestureRecognizer::touchEnded(touch);
    if (state() != GestureState::Possible) return;
    // Checked again because the lift can be further away than the last reported move.
    if (distance(touch.locationInWindow, first_.locationInWindow) > kTapSlop) {
        transition(GestureState::Failed);
        return;
    }
    // Too few taps leave the state Possible rather than Failed: with two required, the first lift
    // (tapCount 1) runs no action.
    if (touch.tapCount < numberOfTapsRequired) return;
    transition(GestureState::Ended);
}

// --- Long press

void LongPressGestureRecognizer::touchBegan(const Touch& touch) {
    GestureRecognizer::touchBegan(touch);
    // A weak pointer, so that a waiting timer does not keep the recogniser alive.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = core::Timer::scheduled(minimumPressDuration, false, [weak](core::Timer&) {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        if (self && self->state() == GestureState::Possible) self->transition(GestureState::Began);
    });
}

void LongPressGestureRecognizer::touchMoved(const Touch& touch) {
    GestureRecognizer::touchMoved(touch);
    if (state() == GestureState::Possible) {
        // The limit holds only while waiting; after Began the finger may travel any distance and
        // each move reports Changed.
        if (distance(touch.locationInWindow, first_.locationInWindow) > allowableMovement) {
            timer_.invalidate();
            transition(GestureState::Failed);
        }
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        transition(GestureState::Changed);
    }
}

void LongPressGestureRecognizer::touchEnded(const Touch& touch) {
    GestureRecognizer::touchEnded(touch);
    // A lift before the duration has passed must stop the timer, or the press could begin with no
    // finger down.
    timer_.invalidate();
    if (state() == GestureState::Began || state() == GestureState::Changed)
        transition(GestureState::Ended);
    else if (state() == GestureState::Possible)
        transition(GestureState::Failed);
}

void LongPressGestureRecognizer::touchCancelled(const Touch& touch) {
    timer_.invalidate();
    GestureRecognizer::touchCancelled(touch);
}

bool LongPressGestureRecognizer::recognizeAt(const Touch& touch) {
    reset();
    first_ = touch;
    last_ = touch;
    transition(GestureState::Began);
    // Skipped when shouldBegin refused, as the state is then Failed. Otherwise the actions run
    // twice, for Began and for Ended.
    if (state() == GestureState::Began) transition(GestureState::Ended);
    const bool recognized = hasRecognized();
    reset();
    return recognized;
}

void LongPressGestureRecognizer::reset() {
    timer_.invalidate();
    GestureRecognizer::reset();
}

// --- Swipe

uint32_t swipeDirection(Point from, Point to) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    // A move of (60, 20) is a right swipe since 60 > 40; (60, 30) is none, as 60 is not more than
    // 60.
    if (std::abs(dx) >= 50 && std::abs(dx) > 2 * std::abs(dy)) return dx > 0 ? SwipeRight : SwipeLeft;
    if (std::abs(dy) >= 50 && std::abs(dy) > 2 * std::abs(dx)) return dy > 0 ? SwipeDown : SwipeUp;
    return 0;
}

void SwipeGestureRecognizer::touchEnded(const Touch& touch) {
    GestureRecognizer::touchEnded(touch);
    if (state() != GestureState::Possible) return;
    const uint32_t moved = swipeDirection(first_.locationInWindow, touch.locationInWindow);
    // direction is a bit mask, so SwipeLeft | SwipeRight accepts either way; a result of 0 matches
    // nothing and fails.
    transition((moved & direction) ? GestureState::Ended : GestureState::Failed);
}

// --- Pan

Point PanGestureRecognizer::translationInView(const View* view) const {
    return {last_.locationInWindow.x - base_.x + offset_.x, last_.locationInWindow.y - base_.y + offset_.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    // Later translations count from here: after setting zero with the finger at x = 130, a move to
    // 135 gives 5.
    base_ = last_.locationInWindow;
    offset_ = translation;
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
    double dt = last_.timestamp - previous_.timestamp;
    // Two touches with the same timestamp give zero velocity instead of a division by zero.
    if (dt <= 0) return {};
    return {(last_.locationInWindow.x - previous_.locationInWindow.x) / dt,
            (last_.locationInWindow.y - previous_.locationInWindow.y) / dt};
}

void PanGestureRecognizer::touchMoved(const Touch& touch) {
    // Has to precede the base call, which overwrites last_; velocityInView needs both touches.
    previous_ = last_;
    GestureRecognizer::touchMoved(touch);
    if (state() == GestureState::Possible) {
        if (distance(touch.locationInWindow, first_.locationInWindow) >= 10) {
            // Measured from the touch-down point, so the first translation already includes the 10
            // or more points that started the pan.
            base_ = first_.locationInWindow;
            offset_ = {};
            transition(GestureState::Began);
        }
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        transition(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchEnded(const Touch& touch) {
    previous_ = last_;
    GestureRecognizer::touchEnded(touch);
    if (state() == GestureState::Began || state() == GestureState::Changed)
        transition(GestureState::Ended);
    else if (state() == GestureState::Possible)
        transition(GestureState::Failed);
}

void PanGestureRecognizer::reset() {
    base_ = {};
    offset_ = {};
    GestureRecognizer::reset();
}

}  // namespace ui
