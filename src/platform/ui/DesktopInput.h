#pragma once
// What a desktop gives besides the pointer: keys that are not text (editing, moving, answering
// and scrolling keys) and wheel or touchpad moves. Typed text arrives through the input method
// instead (desktop::Window::commitText). ui::Window routes both (sendKey, sendWheel).
namespace ui {

enum class Key {
    Other,
    Backspace,
    Delete,
    Return,
    Escape,
    Tab,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Space,
    Insert,
    // Letters that mean something with Control held (select all, copy, cut, paste, undo, redo).
    A,
    C,
    X,
    V,
    Z,
    Y,
};

struct KeyPress {
    Key key = Key::Other;
    bool shift = false;
    bool control = false;
};

// A wheel or touchpad move, in points: dy > 0 shows what is below, dx > 0 what is to the right.
struct WheelMove {
    double dx = 0;
    double dy = 0;
    // Wheel notches (each `kWheelStep` points) rather than a touchpad's continuous move.
    bool steps = true;
    // A touchpad's move has ended (fingers lifted): what settles after a drag settles now.
    bool ended = false;
};

// Points one wheel notch moves, as a short flick of a finger would.
inline constexpr double kWheelStep = 40;

}  // namespace ui
