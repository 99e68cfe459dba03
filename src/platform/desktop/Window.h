#pragma once
// The desktop window: a GTK 4 window the size of the phone screen that shows the key
// ui::Window drawn by render, and turns the mouse, the wheel and the keyboard into touches,
// scrolling and typing. GTK runs on the GLib main context the core run loop drives, so there
// is one loop and no second thread. GTK must be initialised (desktop::initialise) first.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/DesktopInput.h"
#include "platform/ui/Geometry.h"

namespace ui {
class Window;
}

namespace desktop {

// Initialises GTK on the default display; false when there is no display to open.
bool initialise();

class Window {
public:
    // Shows `window` (the application's key window when null, looked up at each redraw).
    explicit Window(std::shared_ptr<ui::Window> window = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void present();
    // Closes the GTK window (onClose is not called for a close asked by code).
    void close();
    bool isOpen() const;
    // Called once when the user closes the window.
    std::function<void()> onClose;

    // --- The event path. GTK's event controllers call these with points in the window's
    // coordinates; tests may call them too, as GTK would.
    // `pressedAt`: when a real press was made (ui::inputClock), as its event says.
    void pointerPressed(ui::Point point, std::optional<double> pressedAt = std::nullopt);
    void pointerMoved(ui::Point point);
    void pointerReleased(ui::Point point);
    // Wheel steps: positive dy scrolls the content up (shows what is below).
    void wheel(ui::Point point, double dx, double dy);
    // A wheel or touchpad move at the pointer, or a touchpad's end.
    void wheel(ui::Point point, const ui::WheelMove& move);
    // A key that is not text (see ui::Window::sendKey); false when nothing used it.
    bool pressKey(const ui::KeyPress& press);
    // A right click: what a long press at that point does, at once.
    void rightClick(ui::Point point);
    // A middle click: pastes the primary selection into the input under it (see
    // ui::Window::sendMiddleClick).
    void middleClick(ui::Point point);

    // The desktop's way back (Alt+Left, the pointer's back button). With no dialog up, the
    // pushed screen in front is left as a click on its back control would leave it (a screen
    // that asks before it leaves asks), or popped where its bar shows none; false when the
    // screen in front was not pushed or a dialog is up. One that comes while a screen is still
    // on its way in or out is kept, one at most, and goes once the transition has ended (a
    // double click of the back button goes back twice, as two clicks apart would).
    bool goBack();
    // Text an input method committed, typed where keys go (see ui::Window::sendText).
    void commitText(const std::string& text);

    // Redraws when the run loop did something since the last drawing, or an event came in.
    void redrawIfNeeded();
    // True while the input method is told that what is typed is a password (purpose password,
    // private hints): a secure text field has focus. Follows focus at each event and redraw.
    bool isInputPrivate() const;
    // How many times the drawing area asked for a redraw (tests watch the redraw path).
    uint64_t redrawRequests() const;

    // Web views draw themselves: their engine widgets lie under the drawing at the views'
    // frames (in window points) and follow them at each redraw. The drawing is clear over a
    // page, so the page shows, but for what is drawn after it (a strip, a bar, a HUD, a dialog's
    // dimming), which shows over it and takes the pointer there; the page takes the pointer
    // where the window's hit test reaches it and no dialog is up. A page wholly under a later
    // view, or behind a dialog, stays as it was scrolled but gives the keys back to the drawing.
    void placeWebViews();
    // How many web view widgets are shown now.
    int placedWebViewCount() const;
    // Where the widget `widget` (a web view's nativeWidget()) is shown; false when it is not.
    bool webViewPlacement(void* widget, ui::Rect& frame) const;

    // The GtkWindow, as a GtkWidget* (opaque here to keep GTK out of this header).
    void* nativeWindow() const;
    // The drawing area that takes the input, as a GtkWidget*; window points are its points.
    void* nativeDrawingArea() const;

    // A key no keyboard in use types (XF86Launch9): the window only counts it. GTK hands events
    // over in the order they came, so a driver that sends it after its events knows they were
    // all handled once the count moves (tests/support/XInput).
    static constexpr unsigned kSyncMarkKey = 0x1008FF49;
    uint64_t syncMarks() const;

    // The GTK side, reached by the signal handlers in the .cpp file.
    struct Impl;

private:
    bool keepBackUntilTransitionEnds(ui::Window& window);

    std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
