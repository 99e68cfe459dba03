#pragma once
// Real input through the X server (XTest) to a desktop::Window, as a person gives it: the
// pointer, its buttons, the wheel and the keyboard. Tests that use it live in tests/desktop.
#include <string>

#include "platform/ui/Geometry.h"

namespace desktop {
class Window;
}

namespace tallyo::test {

class XInput {
public:
    // Gives the window the X input focus (there is no window manager under Xvfb).
    explicit XInput(desktop::Window& window);
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    // False off X11 or without XTest: a test then GTEST_SKIPs.
    bool available() const { return display_ != nullptr; }

    void moveTo(ui::Point windowPoint);
    void press(int button = 1);
    void release(int button = 1);
    void click(ui::Point at, int button = 1);                        // move, press, release
    void drag(ui::Point from, ui::Point to, int steps = 10);         // press, moves, release
    void wheel(ui::Point at, int notches, bool horizontal = false);  // notches > 0: down/right
    void key(unsigned keysym, bool shift = false, bool control = false);  // X keysyms (XK_Tab…)
    // Holds a key down (a modifier for a click or the wheel: XK_Shift_L…) until keyUp.
    void keyDown(unsigned keysym);
    void keyUp(unsigned keysym);
    // Printable ASCII, with Shift where the keyboard needs it; '\n' is Return, '\t' Tab.
    void typeText(const std::string& ascii);
    // Waits until every event sent so far has been handled by the window (a round trip through
    // the X server and GTK), so a test can then check what did or did not happen.
    void sync();

    // Where a window point lies on the X screen (root coordinates).
    ui::Point rootPoint(ui::Point windowPoint) const;

private:
    void keyCode(unsigned keysym, bool down);
    void flush();

    desktop::Window& window_;
    void* display_ = nullptr;  // the Display* GDK uses; null when unavailable
    unsigned long xid_ = 0;
};

}  // namespace tallyo::test
