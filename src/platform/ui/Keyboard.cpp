/*
 * Keeps the keyboard's visible flag and frame, and tells observers of each change through the
 * notification centre. Showing and hiding both work out a begin and an end frame from the window's
 * bounds, store the new state and then hand both frames to one helper that posts the four
 * notifications in order.
 */
#include "platform/ui/Keyboard.h"

#include <nlohmann/json.hpp>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

Json frameJson(const Rect& r) { return Json{{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}}; }

void announce(const Rect& begin, const Rect& end, const char* will, const char* did) {
    Json info{{kKeyboardFrameBeginUserInfoKey, frameJson(begin)},
              {kKeyboardFrameEndUserInfoKey, frameJson(end)},
              {kKeyboardAnimationDurationUserInfoKey, Keyboard::kAnimationDuration},
              {kKeyboardAnimationCurveUserInfoKey, 7}};
    auto& center = core::NotificationCenter::defaultCenter();
    center.post(kKeyboardWillChangeFrameNotification, nullptr, info);
    center.post(will, nullptr, info);
    center.post(did, nullptr, info);
    center.post(kKeyboardDidChangeFrameNotification, nullptr, info);
}

}  // namespace

Keyboard& Keyboard::shared() {
    static Keyboard keyboard;
    return keyboard;
}

void Keyboard::show(Window& window) {
    if (visible_) return;
    Rect bounds = window.bounds();
    Rect begin{0, bounds.height, bounds.width, kHeight};
    // In a window 568 points high the keyboard ends at y = 568 - 252 = 316.
    Rect end{0, bounds.height - kHeight, bounds.width, kHeight};
    visible_ = true;
    // State changes before the posts, so an observer asking for the frame already gets the end
    // one.
    frame_ = end;
    announce(begin, end, kKeyboardWillShowNotification, kKeyboardDidShowNotification);
}

void Keyboard::hide(Window& window) {
    if (!visible_) return;
    Rect bounds = window.bounds();
    Rect begin = frame_;
    Rect end{0, bounds.height, bounds.width, kHeight};
    visible_ = false;
    frame_ = end;
    announce(begin, end, kKeyboardWillHideNotification, kKeyboardDidHideNotification);
}

}  // namespace ui
