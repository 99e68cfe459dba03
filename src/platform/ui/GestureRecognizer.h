#pragma once
// Gesture recognisers attached to views: tap, long press, swipe and pan. The window hands every
// touch to the recognisers of the touched view and its ancestors before the view itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

namespace ui {

class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action) { addTarget(std::move(action)); }
    virtual ~GestureRecognizer() = default;

    virtual const char* className() const = 0;

    void addTarget(Action action) { actions_.push_back(std::move(action)); }
    std::shared_ptr<View> view() const { return view_.lock(); }
    GestureState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // When recognised, the touched view gets touchesCancelled instead of its end.
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    // Delegate questions (optional).
    std::function<bool(const Touch&)> shouldReceiveTouch;
    std::function<bool(GestureRecognizer&)> shouldBegin;

    // Where the touch is now, in `view`'s coordinates (window coordinates when null).
    Point locationInView(const View* view) const;

    // --- Fed by the window.
    virtual void touchBegan(const Touch& touch);
    virtual void touchMoved(const Touch& touch) { last_ = touch; }
    virtual void touchEnded(const Touch& touch) { last_ = touch; }
    virtual void touchCancelled(const Touch& touch);
    // Back to Possible once a touch sequence ended.
    virtual void reset();
    // Has this recogniser taken the touch (began or ended recognised)?
    bool hasRecognized() const { return recognized_; }
    // A desktop input that is this recogniser's whole gesture at once (a sideways wheel notch
    // for a swipe, a right click for a long press): recognised at `touch` (the delegate's
    // shouldBegin still asked), the actions run, then back to Possible. False when it failed.
    virtual bool recognizeAt(const Touch& touch);

    void attach(std::weak_ptr<View> view) { view_ = std::move(view); }

protected:
    // Moves to `state`, asking shouldBegin first for Began/Ended from Possible, and runs the
    // actions for every state except Possible and Failed.
    void transition(GestureState state);
    Touch last_;
    Touch first_;

private:
    std::weak_ptr<View> view_;
    std::vector<Action> actions_;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool recognized_ = false;
};
using GestureRecognizerPtr = std::shared_ptr<GestureRecognizer>;

// Recognised when the finger lifts after moving less than 10 points.
class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    const char* className() const override { return "UITapGestureRecognizer"; }
    int numberOfTapsRequired = 1;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
};

// Begins once the finger has stayed down `minimumPressDuration` seconds (on the run-loop clock)
// without moving more than `allowableMovement`; ends when it lifts.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    const char* className() const override { return "UILongPressGestureRecognizer"; }
    double minimumPressDuration = 0.5;
    double allowableMovement = 10;
    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;
    void reset() override;
    // Began, then Ended, without waiting for the duration.
    bool recognizeAt(const Touch& touch) override;

private:
    core::ScopedTimer timer_;
};

enum SwipeDirection : uint32_t {
    SwipeRight = 1 << 0,
    SwipeLeft = 1 << 1,
    SwipeUp = 1 << 2,
    SwipeDown = 1 << 3,
};

// The direction a finger that went down at `from` and lifts at `to` swipes: at least 50 points
// along one axis and more than twice as far as across it; 0 when the move is no swipe.
uint32_t swipeDirection(Point from, Point to);

// Recognised when the finger lifts after moving at least 50 points mostly along `direction`.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    const char* className() const override { return "UISwipeGestureRecognizer"; }
    uint32_t direction = SwipeRight;
    void touchEnded(const Touch& touch) override;
};

// Begins after 10 points of movement, changes with every move, ends when the finger lifts.
class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    const char* className() const override { return "UIPanGestureRecognizer"; }
    // Movement since the pan began, in `view`'s coordinate scale (window points).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second over the last move.
    Point velocityInView(const View* view) const;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void reset() override;

private:
    Point base_;
    Point offset_;
    Touch previous_;
};

}  // namespace ui
