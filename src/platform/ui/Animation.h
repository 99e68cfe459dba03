#pragma once
// View animations on the run loop's clock. The final values are set at once (what a test or a
// screenshot sees is the end state); the completion runs once the clock passed the duration.
#include <cstddef>
#include <functional>

namespace ui {

// Durations the controllers use for their own transitions.
inline constexpr double kNavigationTransitionDuration = 0.35;
inline constexpr double kModalTransitionDuration = 0.5;

using AnimationCompletion = std::function<void(bool finished)>;

// Runs `changes` now and `completion(true)` after `delay + duration` seconds; a zero total runs
// the completion on the next turn of the run loop, never inside this call.
void animate(double duration, std::function<void()> changes, AnimationCompletion completion = {});
void animate(double duration, double delay, std::function<void()> changes, AnimationCompletion completion);

// A controller transition: `finish` runs after `duration` seconds when animated, else at once.
// A new transition first finishes the ones still under way, so they never interleave.
// `holdsTouches`: a screen is pushed, popped, presented or dismissed, and until it has arrived
// or gone no touch reaches any view (the window drops them, as the phone does): the second
// click of a double click lands nowhere, not on what arrives under the pointer.
void runTransition(bool animated, double duration, std::function<void()> finish, bool holdsTouches = false);
void finishPendingTransitions();
// Whether a transition that holds touches is under way.
bool touchesHeld();
// The clock presses are judged by, in seconds: it goes on with real time whatever the run loop's
// clock does (tests move a virtual one). A desktop event's own time is read on it.
double inputClock();
// Whether a press made at `pressedAt` (inputClock) lands nowhere: a transition that holds touches
// is under way, or the last one ended after the press went down. A press that waited while a
// screen was being built or pushed (the loop was held) counts by when it was made, not by when it
// is handled.
bool touchesHeldAt(double pressedAt);
// Runs `then` once no transition holds touches (at once when none does).
void whenTouchesFree(std::function<void()> then);
// The longest time between the two clicks of a double click, in seconds, as the desktop's settings
// say; 0 where no pointer set it.
double doubleClickTime();
void setDoubleClickTime(double seconds);

// Animations and transitions whose completion has not run yet.
size_t pendingAnimations();
// Runs every pending completion now, in the order they were started.
void finishPendingAnimations();

}  // namespace ui
