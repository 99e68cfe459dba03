#pragma once
// The chain touches travel along when a view does not handle them: view, its controller
// (when it is the controller's root view), superview, ..., window, application.
#include <optional>

#include "platform/ui/Geometry.h"

namespace ui {

class View;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// How far a finger may move from where it went down, in points, and still tap: a touch that
// went further is a drag, which selects no row and, in a list, presses nothing.
inline constexpr double kTapSlop = 10;

// One finger on the screen. Tests and the desktop window make them through Window::sendTouch.
struct Touch {
    TouchPhase phase = TouchPhase::Began;
    Point locationInWindow;
    Point startInWindow;  // where the finger went down
    int tapCount = 1;
    double timestamp = 0;   // run-loop clock seconds
    View* view = nullptr;   // the view hit when the finger went down
    bool leftTapSlop = false;  // it has been more than kTapSlop from where it went down
    // When the finger went down (inputClock), as the input's own event says; none for a touch
    // made by code.
    std::optional<double> pressedAt;

    // The location in `view`'s coordinates (window coordinates when null).
    Point locationIn(const View* view) const;
    // The finger has stayed within kTapSlop of where it went down.
    bool isTap() const;
};

class Responder {
public:
    virtual ~Responder() = default;

    virtual Responder* nextResponder() const { return nullptr; }

    // Defaults pass the touch on to the next responder.
    virtual void touchesBegan(const Touch& touch);
    virtual void touchesMoved(const Touch& touch);
    virtual void touchesEnded(const Touch& touch);
    virtual void touchesCancelled(const Touch& touch);

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool resignFirstResponder() { return true; }
    virtual bool isFirstResponder() const { return false; }
};

}  // namespace ui
