#pragma once
// The on-screen keyboard: comes up while a typing view is first responder and announces its
// frame through the notification centre under the phone's names.
#include "platform/ui/Geometry.h"

namespace ui {

class Window;

inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* kKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
inline constexpr const char* kKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
// userInfo keys; frames are objects {"x","y","width","height"} in window coordinates.
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* kKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

class Keyboard {
public:
    static constexpr double kHeight = 252;
    static constexpr double kAnimationDuration = 0.25;

    static Keyboard& shared();

    bool isVisible() const { return visible_; }
    // The keyboard's frame in window coordinates (below the window when hidden).
    Rect frame() const { return frame_; }

    // Posts will-change-frame, will-show, did-show and did-change-frame (nothing when already up).
    void show(Window& window);
    // Posts will-change-frame, will-hide, did-hide and did-change-frame (nothing when already down).
    void hide(Window& window);

private:
    bool visible_ = false;
    Rect frame_;
};


}  // namespace ui
