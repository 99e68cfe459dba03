#pragma once
// The popup presenter: lays a view over a screen, centred (or at the bottom), above a black
// overlay at 40 % that covers the whole screen, with a fade or a slide of 0.35 seconds. A tap on
// the overlay closes the popup only when asked for. One popup per screen at a time.
#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace ui {

class ViewController;

// The animation kinds, by the numbers screens pass: 1 to 4 slide, 5 fades.
enum class PopupAnimation : int {
    SlideFromBottom = 1,
    SlideFromTop = 2,
    SlideFromLeft = 3,
    SlideFromRight = 4,
    Fade = 5,
};

enum class PopupPosition { Center, Bottom };

class Popup {
public:
    static constexpr double kDuration = 0.35;
    static constexpr double kDimAlpha = 0.4;

    // Shows `view` over `host`'s whole screen (its outermost container's view). A popup already
    // shown over that screen is replaced.
    static void present(ViewController& host, const ViewPtr& view, PopupAnimation animation,
                        bool dismissOnBackgroundTap, PopupPosition position = PopupPosition::Center,
                        std::function<void()> completion = {});
    // Closes the popup of `host`'s screen; `completion` runs once it is gone (at once when there
    // is none).
    static void dismiss(ViewController& host, PopupAnimation animation, std::function<void()> completion = {});
    // The view shown as a popup over `host`'s screen, or null.
    static ViewPtr current(ViewController& host);
    // The dimmed overlay holding it (for tests and drivers).
    static ViewPtr overlay(ViewController& host);
};

}  // namespace ui
