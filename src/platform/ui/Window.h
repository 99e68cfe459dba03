#pragma once
// The screen's window: shows the root controller's view and, above it, the views of the
// presented controllers; routes touches; tracks the first responder.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class ViewController;
using ViewControllerPtr = std::shared_ptr<ViewController>;

class Window : public View {
public:
    static constexpr Size kDefaultSize{375, 667};

    // A window the size of the main screen (Screen::size()).
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;
    const char* className() const override { return "UIWindow"; }

    ViewControllerPtr rootViewController() const { return root_; }
    // Swapping the root shows the new one (appear calls for both when the window is visible);
    // controllers the old root presented leave with it.
    void setRootViewController(const ViewControllerPtr& controller);
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool isVisible() const { return visible_; }

    // The controller in front: the last one presented in the root's chain (or the root).
    ViewControllerPtr frontController() const;

    // Delivers one touch at a window point: recognisers of the touched view and its ancestors,
    // then the view (touchesCancelled instead when a recogniser took the touch). While a screen
    // is pushed, popped, presented or dismissed (touchesHeld) no touch begins, and the right and
    // middle clicks, the wheel and swipes below do nothing. `pressedAt` (inputClock), the time a
    // real press was made as its event says, judges a press that waited: one made before the last
    // transition ended lands nowhere (touchesHeldAt), however long the loop was held.
    void sendTouch(TouchPhase phase, Point locationInWindow, int tapCount = 1,
                   std::optional<double> pressedAt = std::nullopt);
    // A whole tap at a window point (down, then up).
    void tap(Point locationInWindow, int tapCount = 1);

    // Desktop keys, typed text and the wheel (see DesktopInput.h). An alert, action sheet or
    // popup in front takes the keys alone: nothing outside it hears them. A key goes to the key
    // responder and its ancestors; without one, the arrows to a wheel picker showing in front,
    // and Escape and Return to it and the views that hold it (a date sheet's 取消 and 确定),
    // then any key to the view under `pointer` (window points, when known), the view last
    // pressed and the main list, each with its ancestors and each only inside the dialog in
    // front, and last to that dialog; false when nothing used it.
    bool sendKey(const KeyPress& press, std::optional<Point> pointer = std::nullopt);
    // The dialog in front that takes the keys alone: the alert or action sheet shown last, else
    // the popup over the front screen; null when there is none.
    View* frontDialog() const;
    // The window's back goes past a page's dialogs: ends each alert in front that gives way to
    // it (AlertView::onBack), front first, as long as one does; true when no dialog is in front
    // after. A press that goes down on the front screen's back control (marked "back", enabled)
    // under such an alert's dimming ends them so too, and presses that control.
    bool endDialogsForBack();
    // Text an input method committed: typed into the key responder (a text field or view);
    // false when there is none or it refused the text.
    bool sendText(const std::string& text);
    // The first responder when keys and typing may reach it: null while a dialog in front does
    // not hold it (a field behind a sheet takes nothing until the sheet is answered).
    View* keyResponder() const;
    // A wheel move goes to the view under `pointer` and its ancestors until one moves; a
    // touchpad's end goes to the view that took its moves. A move nothing scrolled is a swipe
    // where a swipe recogniser waits for one (a notch, or a swipe's length of touchpad);
    // false when nothing used it.
    bool sendWheel(Point pointer, const WheelMove& move);
    // A finger's swipe in `direction` that went down at `start` and was not seen as touches (it
    // went down on a page, whose engine takes the pointer): the swipe recognisers waiting for it
    // on the view under `start`, or else on its nearest ancestor that has one, recognise it;
    // false when none took it. waitsForSwipe says whether one would, and runs nothing.
    bool sendSwipe(Point start, uint32_t direction);
    bool waitsForSwipe(Point start, uint32_t direction);
    // A right click: the long-press recognisers of the view under the point and its ancestors
    // recognise at once, and nothing else hears of it (no tap); false when there is none.
    bool sendLongPress(Point locationInWindow);
    // A middle click: the text field or view under the point (nothing covering it) takes the
    // keyboard as a tap gives it and pastes the primary selection where it was clicked; false
    // when no input is there.
    bool sendMiddleClick(Point locationInWindow);
    // The largest visible vertically scrolling view of the front screen: what the scrolling
    // keys move when nothing else takes them. Null when there is none.
    View* mainScrollView() const;

    // First responder (text fields and views that accept typing).
    View* firstResponder() const { return firstResponder_.lock().get(); }
    // Asks the current one to resign, then makes `view` first responder; false when refused.
    bool makeFirstResponder(View* view);
    // Clears the first responder without asking it.
    void clearFirstResponder();

    // --- Used by presentations: the stack of full-screen content views above the root's.
    void pushPresentationView(const ViewPtr& view);
    void removePresentationView(const ViewPtr& view);
    // Takes a covered view out of the window, and puts it back below `above` later.
    void hideCoveredView(const ViewPtr& view);
    void restoreCoveredView(const ViewPtr& view, const ViewPtr& above);

protected:
    void boundsSizeDidChange(Size oldSize) override;

private:
    ViewControllerPtr root_;
    bool visible_ = false;
    std::weak_ptr<View> firstResponder_;
    std::weak_ptr<View> lastPressed_;  // where keys go when no view is first responder
    // The touchpad gesture under way: the view that took its moves, and how far it went
    // sideways or up and down without scrolling anything (a swipe once long enough).
    std::weak_ptr<View> wheelTaker_;
    Point unscrolledTouchpad_;
    bool touchpadSwiped_ = false;
    bool swipeByWheel(View* hit, Point pointer, const WheelMove& move);
    bool switchingResponder_ = false;  // the keyboard stays up while one field hands over to another
    // Touch being tracked.
    struct Tracking;
    std::unique_ptr<Tracking> tracking_;
};

using WindowPtr = std::shared_ptr<Window>;

}  // namespace ui
