#include "platform/desktop/Window.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/desktop/Clipboard.h"
#include "platform/render/Canvas.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/webview/WebView.h"

namespace desktop {

namespace {
// How often the window looks for work the run loop did (a cheap counter comparison).
constexpr guint kRedrawCheckMilliseconds = 16;
// The pointer's back button (the side button toward the person), as X and GDK number it.
constexpr guint kBackButton = 8;
}  // namespace

namespace {
// A sheet's dimming takes no click within a double click's time of its showing: the desktop's own.
void followDoubleClickTime(GtkSettings* settings) {
    int milliseconds = 0;
    g_object_get(settings, "gtk-double-click-time", &milliseconds, nullptr);
    ui::setDoubleClickTime(milliseconds / 1000.0);
}
}  // namespace

bool initialise() {
    static bool done = false;
    if (!done && (done = gtk_init_check())) {
        if (GtkSettings* settings = gtk_settings_get_default()) {
            followDoubleClickTime(settings);
            g_signal_connect(settings, "notify::gtk-double-click-time",
                             G_CALLBACK(+[](GtkSettings* changed, GParamSpec*, gpointer) {
                                 followDoubleClickTime(changed);
                             }),
                             nullptr);
        }
    }
    return done;
}

struct Window::Impl {
    Window* owner = nullptr;
    std::shared_ptr<ui::Window> fixed;
    GtkWidget* window = nullptr;  // null once GTK destroyed it
    GtkWidget* held = nullptr;    // our reference, dropped with the Impl
    GtkWidget* area = nullptr;
    // Holds the drawing area and, over it, the web views' own widgets at their frames.
    GtkWidget* layer = nullptr;
    // The web view widgets placed in `layer`, each with our reference and where it lies.
    struct Placed {
        GtkWidget* held = nullptr;
        ui::Rect frame;
    };
    std::map<GtkWidget*, Placed> placed;
    GtkIMContext* im = nullptr;
    // The input method's purpose and hints as set up, put back when a password field leaves.
    GtkInputPurpose imPurpose = GTK_INPUT_PURPOSE_FREE_FORM;
    GtkInputHints imHints = GTK_INPUT_HINT_NONE;
    bool imPrivate = false;
    guint redrawSource = 0;
    uint64_t drawnActivity = ~uint64_t(0);
    bool dirty = true;
    bool closedByCode = false;
    uint64_t redrawRequests = 0;
    uint64_t syncMarks = 0;
    ui::Point dragStart;
    // Where the pointer is over the drawing (GTK's scroll events carry no position).
    std::optional<ui::Point> pointer;
    // The page whose engine took the press of the primary and the middle button, while it is held.
    GtkWidget* pressedPage[3] = {};
    // Where the primary button went down on a page, and the sideways swipe the window took from
    // the page once the press moved as one that a view under it waits for (0 while it is not).
    ui::Point pagePress;
    uint32_t pageSwipe = 0;
    // The last keys that went to a page, each with our reference: a key its engine did not use it
    // hands back later, through the window again (see windowKeyCaptured).
    std::deque<GdkEvent*> pageKeys;
    // The page a dialog of the window's took the keyboard from, while dialogs are up, and the
    // app's own responder then: the keyboard goes back to that page when the last dialog goes
    // (see keysBackAfterDialog).
    GtkWidget* pageBeforeDialog = nullptr;
    std::weak_ptr<ui::View> responderBeforeDialog;
    // The key whose press closed the last dialog and so gave a page the keyboard back: its
    // release, which would go to that page, is no key of the page's (0: none).
    guint releaseDropped = 0;
    // Events carry the time of the input's own clock (the X server's, in milliseconds): the least
    // lead of inputClock over it seen so far is how far apart the clocks are, and an event's time
    // on inputClock is its own time plus that (see pressedAt).
    std::optional<int32_t> eventClockLead;
    // The buttons whose press landed nowhere (made before the last transition ended): their
    // releases go nowhere either.
    uint32_t pressesDropped = 0;
    // A back that came while a screen arrived or left waits for the transition's end (one at
    // most; see Window::goBack); one that came while a screen arrived is for that screen alone.
    bool backKept = false;
    std::weak_ptr<ui::ViewController> backWhenArrived;
    // Lives as long as this: what waits for a screen's arrival goes only while the window does.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    ~Impl() {
        for (GdkEvent* key : pageKeys) gdk_event_unref(key);
    }

    void keyWentToPage(GdkEvent* key) {
        if (!key) return;
        pageKeys.push_back(gdk_event_ref(key));
        // A page hands a key back once its engine has looked at it, long before this many more.
        constexpr size_t kKeysKept = 64;
        if (pageKeys.size() > kKeysKept) {
            gdk_event_unref(pageKeys.front());
            pageKeys.pop_front();
        }
    }

    // When the input `event` was made, on inputClock: by its own time, not by when it is handled,
    // for the loop may have been held while it waited. An event without a time is taken as now.
    double pressedAt(GdkEvent* event) {
        const double now = ui::inputClock();
        const guint32 stamp = event ? gdk_event_get_time(event) : GDK_CURRENT_TIME;
        if (stamp == GDK_CURRENT_TIME) return now;
        // Both clocks wrap alike in 32 bits of milliseconds; the difference does not.
        const int32_t lead = int32_t(uint32_t(int64_t(now * 1000)) - stamp);
        // Only what the input device made: the server stamped it as it came.
        switch (gdk_event_get_event_type(event)) {
            case GDK_BUTTON_PRESS:
            case GDK_BUTTON_RELEASE:
            case GDK_MOTION_NOTIFY:
            case GDK_KEY_PRESS:
            case GDK_KEY_RELEASE:
            case GDK_SCROLL:
                if (!eventClockLead || lead < *eventClockLead) eventClockLead = lead;
                break;
            default: break;
        }
        if (!eventClockLead) return now;
        // The latest it may have been made: its time and our reading of the lead count whole
        // milliseconds, so each may be up to one short.
        constexpr double kCountedShort = 0.002;
        return std::min(now, now - (int64_t(lead) - *eventClockLead) / 1000.0 + kCountedShort);
    }

    bool wentToPage(GdkEvent* key) const {
        return key && std::find(pageKeys.begin(), pageKeys.end(), key) != pageKeys.end();
    }

    std::shared_ptr<ui::Window> target() const {
        return fixed ? fixed : ui::Application::shared().keyWindow();
    }

    // The page whose engine widget takes the pointer at `point`: where the window's hit test
    // reaches a shown web view itself, nothing drawn after it being there, and no dialog is up
    // (a tap beside a dialog is the dialog's). Null elsewhere: the drawing takes the pointer.
    GtkWidget* pageAt(ui::Point point) const {
        // GTK asks at every pointer move; with no page shown the view tree is not walked.
        if (std::none_of(placed.begin(), placed.end(),
                         [](const auto& entry) { return gtk_widget_get_visible(entry.first); }))
            return nullptr;
        auto window = target();
        if (!window || window->frontDialog() || ui::touchesHeld()) return nullptr;
        auto* web = dynamic_cast<ui::WebView*>(window->hitTest(point).get());
        auto* widget = web ? static_cast<GtkWidget*>(web->nativeWidget()) : nullptr;
        return widget && placed.count(widget) && gtk_widget_get_visible(widget) ? widget : nullptr;
    }

    // The page whose engine widget has the keyboard focus; null when none has.
    GtkWidget* pageWithKeys() const {
        GtkWidget* focus = window ? gtk_root_get_focus(GTK_ROOT(window)) : nullptr;
        for (const auto& entry : placed)
            if (focus && (focus == entry.first || gtk_widget_is_ancestor(focus, entry.first))) return entry.first;
        return nullptr;
    }

    // The keyboard focus is in a page's engine widget.
    bool keysInPage() const { return pageWithKeys() != nullptr; }

    // The drawing takes the keyboard (a press on it, a key for a dialog, a page covered or gone).
    // Taken from a page while a dialog of the window's is in front (by the dialog, or by the
    // press on its button), it is the page's again once the last dialog has gone.
    void keysToDrawing() {
        if (!area) return;
        auto shown = target();
        ui::View* dialog = shown ? shown->frontDialog() : nullptr;
        if (GtkWidget* page = dialog ? pageWithKeys() : nullptr) {
            pageBeforeDialog = page;
            ui::View* responder = shown->firstResponder();
            responderBeforeDialog = responder && !responder->isDescendantOf(dialog) ? responder->weak_from_this()
                                                                                    : std::weak_ptr<ui::View>();
        }
        gtk_widget_grab_focus(area);
    }

    // Once no dialog is up, the page a dialog took the keyboard from has it again, as it had it
    // before: the person typing into its field goes on typing there. Only while the keyboard is
    // still the drawing's, where the dialog left it, the page shows uncovered (`keyless` lists
    // the pages that may not have it) and no field of the app's own has begun editing meanwhile.
    void keysBackAfterDialog(const std::vector<GtkWidget*>& keyless) {
        if (!pageBeforeDialog) return;
        auto shown = target();
        if (shown && shown->frontDialog()) return;
        GtkWidget* page = std::exchange(pageBeforeDialog, nullptr);
        auto before = std::exchange(responderBeforeDialog, {}).lock();
        if (!shown || !window || !area || gtk_root_get_focus(GTK_ROOT(window)) != area) return;
        if (!placed.count(page) || !gtk_widget_get_visible(page)) return;
        if (std::find(keyless.begin(), keyless.end(), page) != keyless.end()) return;
        ui::View* responder = shown->firstResponder();
        if (responder && responder != before.get() && responder->window() == shown && responder->usesKeyboard()) return;
        gtk_widget_grab_focus(page);
    }

    // After input the window handled: where it closed the last dialog, the page has the keyboard
    // back at once, before the key typed next arrives.
    void afterInput() {
        auto shown = target();
        if (pageBeforeDialog && shown && !shown->frontDialog()) owner->placeWebViews();
    }

    // A text field or view has focus and no dialog covers it: typed keys go through the input
    // method first.
    bool editingText() const {
        auto window = target();
        ui::View* responder = window ? window->keyResponder() : nullptr;
        return responder && responder->usesKeyboard();
    }

    // While a secure text field has focus the input method is told it takes a password, so it
    // neither learns nor suggests what is typed; the purpose and hints come back after.
    void syncInputPurpose() {
        if (!im) return;
        bool secure = false;
        if (auto window = target())
            if (auto* field = dynamic_cast<ui::TextField*>(window->firstResponder())) secure = field->isSecureTextEntry();
        if (secure == imPrivate) return;
        imPrivate = secure;
        if (secure) {
            auto hints = static_cast<GtkInputHints>(GTK_INPUT_HINT_PRIVATE | GTK_INPUT_HINT_NO_SPELLCHECK |
                                                    GTK_INPUT_HINT_NO_EMOJI);
            g_object_set(im, "input-purpose", GTK_INPUT_PURPOSE_PASSWORD, "input-hints", hints, nullptr);
        } else {
            g_object_set(im, "input-purpose", imPurpose, "input-hints", imHints, nullptr);
        }
    }
};

namespace {

// The drawing lies over the pages' engine widgets, so what is drawn after a page (a strip, a
// bar, a HUD, a dialog) is seen over it. It leaves each page's part of the drawing clear (see
// WebView::drawContent) and lets the pointer through where the page is what the window's hit
// test reaches; everywhere else it takes the pointer itself.
struct TallyoDrawing {
    GtkDrawingArea parent_instance;
    Window::Impl* impl;
};
struct TallyoDrawingClass {
    GtkDrawingAreaClass parent_class;
};
G_DEFINE_TYPE(TallyoDrawing, tallyo_drawing, GTK_TYPE_DRAWING_AREA)

gboolean drawingContains(GtkWidget* widget, double x, double y) {
    auto* impl = reinterpret_cast<TallyoDrawing*>(widget)->impl;
    if (impl && impl->pageAt({x, y})) return FALSE;
    return GTK_WIDGET_CLASS(tallyo_drawing_parent_class)->contains(widget, x, y);
}

void tallyo_drawing_class_init(TallyoDrawingClass* drawingClass) {
    GTK_WIDGET_CLASS(drawingClass)->contains = drawingContains;
}

void tallyo_drawing_init(TallyoDrawing* drawing) { drawing->impl = nullptr; }

void draw(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer data) {
    auto* impl = static_cast<Window::Impl*>(data);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    auto window = impl->target();
    if (!window) return;
    window->layoutIfNeeded();
    render::Canvas canvas(cr, gtk_widget_get_scale_factor(GTK_WIDGET(area)));
    ui::WebView::leavePagesClear(cr);
    render::drawView(*window, canvas);
}

gboolean checkRedraw(gpointer data) {
    static_cast<Window::Impl*>(data)->owner->redrawIfNeeded();
    return G_SOURCE_CONTINUE;
}

void dragBegin(GtkGestureDrag* drag, double x, double y, gpointer data) {
    auto* impl = static_cast<Window::Impl*>(data);
    impl->dragStart = {x, y};
    impl->pointer = ui::Point{x, y};
    impl->keysToDrawing();
    impl->owner->pointerPressed({x, y},
                                impl->pressedAt(gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(drag))));
}

void dragUpdate(GtkGestureDrag*, double dx, double dy, gpointer data) {
    auto* impl = static_cast<Window::Impl*>(data);
    impl->pointer = ui::Point{impl->dragStart.x + dx, impl->dragStart.y + dy};
    impl->owner->pointerMoved(*impl->pointer);
}

void dragEnd(GtkGestureDrag*, double dx, double dy, gpointer data) {
    auto* impl = static_cast<Window::Impl*>(data);
    impl->owner->pointerReleased({impl->dragStart.x + dx, impl->dragStart.y + dy});
}

void pointerEntered(GtkEventControllerMotion*, double x, double y, gpointer data) {
    static_cast<Window::Impl*>(data)->pointer = ui::Point{x, y};
}

void pointerLeft(GtkEventControllerMotion*, gpointer data) { static_cast<Window::Impl*>(data)->pointer.reset(); }

gboolean scrolled(GtkEventControllerScroll* controller, double dx, double dy, gpointer data) {
    auto* impl = static_cast<Window::Impl*>(data);
    if (!impl->pointer) return FALSE;  // not over the drawing
    ui::WheelMove move;
    // Wheels report notches, touchpads surface pixels (points here).
    move.steps = gtk_event_controller_scroll_get_unit(controller) == GDK_SCROLL_UNIT_WHEEL;
    move.dx = move.steps ? dx * ui::kWheelStep : dx;
    move.dy = move.steps ? dy * ui::kWheelStep : dy;
    // Shift turns a wheel that only goes up and down sideways.
    const auto state = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller));
    if ((state & GDK_SHIFT_MASK) && move.dx == 0) std::swap(move.dx, move.dy);
    impl->owner->wheel(*impl->pointer, move);
    return TRUE;
}

void scrollEnded(GtkEventControllerScroll*, gpointer data) {
    auto* impl = static_cast<Window::Impl*>(data);
    ui::WheelMove end;
    end.steps = false;
    end.ended = true;
    impl->owner->wheel(impl->pointer.value_or(ui::Point{}), end);
}

void secondaryPressed(GtkGestureClick*, int, double x, double y, gpointer data) {
    auto* impl = static_cast<Window::Impl*>(data);
    impl->pointer = ui::Point{x, y};
    impl->keysToDrawing();
    impl->owner->rightClick({x, y});
}

void middlePressed(GtkGestureClick*, int, double x, double y, gpointer data) {
    auto* impl = static_cast<Window::Impl*>(data);
    impl->pointer = ui::Point{x, y};
    impl->keysToDrawing();
    impl->owner->middleClick({x, y});
}

// Where a pointer event of the window lies over the drawing; nullopt for one without a position.
std::optional<ui::Point> drawingPoint(const Window::Impl& impl, GdkEvent* event) {
    double x = 0, y = 0, surfaceX = 0, surfaceY = 0, areaX = 0, areaY = 0;
    if (!impl.window || !impl.area || !gdk_event_get_position(event, &x, &y)) return std::nullopt;
    gtk_native_get_surface_transform(GTK_NATIVE(impl.window), &surfaceX, &surfaceY);
    if (!gtk_widget_translate_coordinates(impl.window, impl.area, x - surfaceX, y - surfaceY, &areaX, &areaY))
        return std::nullopt;
    return ui::Point{areaX, areaY};
}

// GTK gives a press's later events to the widget it went down on until a release of buttons 1 to
// 5 ends it: after a side button (the back button) the next click would still go where that press
// went, to the drawing under a dialog that has since gone, or to a page under our bar. A widget
// made insensitive loses that hold; the keyboard stays where it was.
void endSideButtonHold(Window::Impl& impl) {
    if (!impl.window || !impl.layer) return;
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(impl.window));
    if (focus) g_object_ref(focus);
    gtk_widget_set_sensitive(impl.layer, FALSE);
    gtk_widget_set_sensitive(impl.layer, TRUE);
    if (focus) {
        if (gtk_root_get_focus(GTK_ROOT(impl.window)) != focus && gtk_widget_get_root(focus) == GTK_ROOT(impl.window))
            gtk_widget_grab_focus(focus);
        g_object_unref(focus);
    }
}

// A press on a page that moves sideways as far as a swipe goes, where a view under the press waits
// for a swipe that way (the customer tab turns its pages so), is the screen's swipe from then on:
// the page hears no more of it, not its moves nor its release, so it selects and clicks nothing.
// A press no view would take as a swipe (a tap, a scroll, a selection) stays the page's.
gboolean pageMoved(Window::Impl& impl, GdkEvent* event) {
    if (!impl.pressedPage[GDK_BUTTON_PRIMARY]) return FALSE;
    if (impl.pageSwipe) return TRUE;
    const auto point = drawingPoint(impl, event);
    auto window = impl.target();
    if (!point || !window) return FALSE;
    const uint32_t direction = ui::swipeDirection(impl.pagePress, *point) & (ui::SwipeLeft | ui::SwipeRight);
    if (!direction || !window->waitsForSwipe(impl.pagePress, direction)) return FALSE;
    impl.pageSwipe = direction;
    return TRUE;
}

// The release of a swipe taken from a page: the screen's recognisers see the swipe the whole move
// made, as they would a finger's; one that came back short of a swipe does nothing.
void pageSwipeReleased(Window::Impl& impl, std::optional<ui::Point> point) {
    impl.pageSwipe = 0;
    auto window = impl.target();
    if (!point || !window) return;
    const uint32_t direction = ui::swipeDirection(impl.pagePress, *point) & (ui::SwipeLeft | ui::SwipeRight);
    if (direction) window->sendSwipe(impl.pagePress, direction);
    impl.dirty = true;
}

// A click made while a screen was being built or pushed lands nowhere, on the drawing or on a
// page: its press is judged by when it was made (the loop may have been held meanwhile, and the
// screen stand by the time the press is handled), and its release goes with it.
bool heldClick(Window::Impl& impl, GdkEvent* event, GdkEventType type, double madeAt) {
    if (type != GDK_BUTTON_PRESS && type != GDK_BUTTON_RELEASE) return false;
    const guint button = gdk_button_event_get_button(event);
    if (button < GDK_BUTTON_PRIMARY || button > GDK_BUTTON_SECONDARY) return false;
    const uint32_t bit = 1u << button;
    if (type == GDK_BUTTON_RELEASE) {
        const bool dropped = impl.pressesDropped & bit;
        impl.pressesDropped &= ~bit;
        return dropped;
    }
    impl.pressesDropped &= ~bit;
    if (!ui::touchesHeldAt(madeAt)) return false;
    impl.pressesDropped |= bit;
    return true;
}

// Sees the pointer's buttons on the window before anything under it. A press that went down on a
// page is the page's gesture; where it is let go over the app's own drawing (a button drawn over
// the page's link, a panel) or off the window, the page never hears the release, so its press
// clicks nothing (a link, a middle click's new window), and the drawing, which had no press,
// takes nothing either. It sees the keys' releases too: one whose press closed a dialog goes to
// no page (see sendKey).
gboolean windowButtons(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
    auto* impl = static_cast<Window::Impl*>(data);
    const GdkEventType type = gdk_event_get_event_type(event);
    // Every event tells how far apart the input's clock and ours are.
    const double madeAt = impl->pressedAt(event);
    if (heldClick(*impl, event, type, madeAt)) return TRUE;
    if (type == GDK_MOTION_NOTIFY) return pageMoved(*impl, event);
    if (type == GDK_KEY_RELEASE) {
        if (!impl->releaseDropped || gdk_key_event_get_keycode(event) != impl->releaseDropped) return FALSE;
        impl->releaseDropped = 0;
        return TRUE;
    }
    if (type != GDK_BUTTON_PRESS && type != GDK_BUTTON_RELEASE) return FALSE;
    const guint button = gdk_button_event_get_button(event);
    const auto point = drawingPoint(*impl, event);
    if (button == GDK_BUTTON_PRIMARY || button == GDK_BUTTON_MIDDLE) {
        if (type == GDK_BUTTON_PRESS) {
            impl->pressedPage[button] = point ? impl->pageAt(*point) : nullptr;
            if (button == GDK_BUTTON_PRIMARY) {
                impl->pagePress = point.value_or(ui::Point{});
                impl->pageSwipe = 0;
            }
            return FALSE;
        }
        GtkWidget* page = std::exchange(impl->pressedPage[button], nullptr);
        if (button == GDK_BUTTON_PRIMARY && impl->pageSwipe) {
            pageSwipeReleased(*impl, point);
            return TRUE;
        }
        return page && (!point || impl->pageAt(*point) != page);
    }
    constexpr auto kHeldButtons =
        GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK | GDK_BUTTON4_MASK | GDK_BUTTON5_MASK;
    if (type == GDK_BUTTON_RELEASE && button > 5 && !(gdk_event_get_modifier_state(event) & kHeldButtons))
        endSideButtonHold(*impl);
    return FALSE;
}

// The window's back is never held by a page: the page's dialogs in front end first (see
// ui::Window::endDialogsForBack), and the back goes on; the app's own dialogs hold it.
void goBackPastPageDialogs(Window::Impl& impl) {
    if (auto window = impl.target(); window && !ui::touchesHeld()) window->endDialogsForBack();
    impl.owner->goBack();
}

// The pointer's back button goes back, as Alt+Left does, wherever the pointer is: taken before
// a page under it sees the press (its engine would start a gesture of its own and lose the
// clicks after it), also where there is no back to take. What GTK keeps of the press after its
// release ends there (see windowButtons).
void backPressed(GtkGestureClick* gesture, int, double, double, gpointer data) {
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
    goBackPastPageDialogs(*static_cast<Window::Impl*>(data));
}

bool isAltLeft(guint keyval, GdkModifierType state) {
    return (keyval == GDK_KEY_Left || keyval == GDK_KEY_KP_Left) && (state & GDK_ALT_MASK) &&
           !(state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK));
}

// The keys that are not text, as the platform names them; nullopt for the others (letters
// without Control, function keys…).
std::optional<ui::KeyPress> translateKey(guint keyval, GdkModifierType state) {
    ui::KeyPress press;
    press.shift = (state & GDK_SHIFT_MASK) != 0;
    press.control = (state & GDK_CONTROL_MASK) != 0;
    switch (keyval) {
        case GDK_KEY_BackSpace: press.key = ui::Key::Backspace; break;
        case GDK_KEY_Delete:
        case GDK_KEY_KP_Delete: press.key = ui::Key::Delete; break;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter: press.key = ui::Key::Return; break;
        case GDK_KEY_Escape: press.key = ui::Key::Escape; break;
        case GDK_KEY_Tab:
        case GDK_KEY_KP_Tab: press.key = ui::Key::Tab; break;
        case GDK_KEY_ISO_Left_Tab:
            press.key = ui::Key::Tab;
            press.shift = true;
            break;
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left: press.key = ui::Key::Left; break;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right: press.key = ui::Key::Right; break;
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up: press.key = ui::Key::Up; break;
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down: press.key = ui::Key::Down; break;
        case GDK_KEY_Home:
        case GDK_KEY_KP_Home: press.key = ui::Key::Home; break;
        case GDK_KEY_End:
        case GDK_KEY_KP_End: press.key = ui::Key::End; break;
        case GDK_KEY_Page_Up:
        case GDK_KEY_KP_Page_Up: press.key = ui::Key::PageUp; break;
        case GDK_KEY_Page_Down:
        case GDK_KEY_KP_Page_Down: press.key = ui::Key::PageDown; break;
        case GDK_KEY_space:
        case GDK_KEY_KP_Space: press.key = ui::Key::Space; break;
        case GDK_KEY_Insert:
        case GDK_KEY_KP_Insert: press.key = ui::Key::Insert; break;
        case GDK_KEY_a:
        case GDK_KEY_A: press.key = press.control ? ui::Key::A : ui::Key::Other; break;
        case GDK_KEY_c:
        case GDK_KEY_C: press.key = press.control ? ui::Key::C : ui::Key::Other; break;
        case GDK_KEY_x:
        case GDK_KEY_X: press.key = press.control ? ui::Key::X : ui::Key::Other; break;
        case GDK_KEY_v:
        case GDK_KEY_V: press.key = press.control ? ui::Key::V : ui::Key::Other; break;
        case GDK_KEY_z:
        case GDK_KEY_Z: press.key = press.control ? ui::Key::Z : ui::Key::Other; break;
        case GDK_KEY_y:
        case GDK_KEY_Y: press.key = press.control ? ui::Key::Y : ui::Key::Other; break;
        default: press.key = ui::Key::Other; break;
    }
    if (press.key == ui::Key::Other) return std::nullopt;
    return press;
}

void imCommit(GtkIMContext*, const char* text, gpointer data) {
    static_cast<Window::Impl*>(data)->owner->commitText(text ? text : "");
}

// Sends a key to the views; where it closed the last dialog and the page before it has the
// keyboard again, the key's release is dropped (Return's would reach a page's key-up handler).
void sendKey(Window::Impl& impl, const ui::KeyPress& press, guint keycode) {
    impl.owner->pressKey(press);
    if (impl.keysInPage()) impl.releaseDropped = keycode;
}

// Runs before the input method sees the key. While a text field or view has focus the input
// method goes first (it composes Chinese with Space, Return and the arrows, and Space is text);
// without one, nothing is typed, and the keys go straight to the views: Space scrolls.
gboolean keyCaptured(GtkEventControllerKey*, guint keyval, guint keycode, GdkModifierType state, gpointer data) {
    auto* impl = static_cast<Window::Impl*>(data);
    if (keyval == Window::kSyncMarkKey) {
        ++impl->syncMarks;
        return TRUE;
    }
    // Going back is no text: it goes before the input method, a field editing or not.
    if (isAltLeft(keyval, state)) {
        goBackPastPageDialogs(*impl);
        return TRUE;
    }
    // A key typed at once after a focus change by code already goes in with the right purpose.
    impl->syncInputPurpose();
    if (impl->editingText()) return FALSE;
    auto press = translateKey(keyval, state);
    if (!press) return FALSE;
    sendKey(*impl, *press, keycode);
    // Used or not, GTK must not take it to move its own focus off the drawing (Tab, arrows).
    return TRUE;
}

// Runs on the window before a page or the drawing sees the key: the window's own keys (the sync
// mark, Alt+Left) wherever the keyboard is; a page with the keyboard keeps its other keys, but
// for a dialog of the window's own in front, which takes them from its first key on. The drawing
// takes the keyboard back, and this key, already on its way to the page, goes to the drawing as
// one typed there does: through the input method when a field of the dialog is editing. A key
// that went to a page is the page's: when its engine hands it back unused (it comes through the
// window again, later than keys typed after it), it goes on only while that page still has the
// keyboard and no dialog is up; otherwise it is dropped, so a dialog that came in front meanwhile
// gets the keys typed after it, in order, and none the page was sent.
gboolean windowKeyCaptured(GtkEventControllerKey* controller, guint keyval, guint keycode, GdkModifierType state,
                           gpointer data) {
    auto* impl = static_cast<Window::Impl*>(data);
    GdkEvent* key = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
    // A new press of the key whose release was to be dropped: that release has gone by.
    if (keycode == impl->releaseDropped) impl->releaseDropped = 0;
    auto window = impl->target();
    const bool dialog = window && window->frontDialog();
    if (impl->wentToPage(key)) return !impl->keysInPage() || dialog;
    if (keyval == Window::kSyncMarkKey || isAltLeft(keyval, state))
        return keyCaptured(controller, keyval, keycode, state, data);
    if (!impl->keysInPage()) return FALSE;
    if (!dialog) {
        impl->keyWentToPage(key);
        return FALSE;
    }
    if (impl->area) {
        impl->keysToDrawing();
        gtk_event_controller_key_forward(controller, impl->area);
    }
    return TRUE;
}

// A key the input method left while text is edited: editing keys for the field.
gboolean keyPressed(GtkEventControllerKey*, guint keyval, guint keycode, GdkModifierType state, gpointer data) {
    auto* impl = static_cast<Window::Impl*>(data);
    if (!impl->editingText()) return FALSE;
    auto press = translateKey(keyval, state);
    if (!press) return FALSE;
    sendKey(*impl, *press, keycode);
    return TRUE;
}

void focusEnter(GtkEventControllerFocus*, gpointer data) {
    gtk_im_context_focus_in(static_cast<Window::Impl*>(data)->im);
}

void focusLeave(GtkEventControllerFocus*, gpointer data) {
    gtk_im_context_focus_out(static_cast<Window::Impl*>(data)->im);
}

gboolean closeRequested(GtkWindow*, gpointer data) {
    auto* impl = static_cast<Window::Impl*>(data);
    if (!impl->closedByCode && impl->owner->onClose) impl->owner->onClose();
    return FALSE;  // let GTK close it
}

void destroyed(GtkWidget*, gpointer data) {
    auto* impl = static_cast<Window::Impl*>(data);
    impl->window = nullptr;
    if (impl->area) reinterpret_cast<TallyoDrawing*>(impl->area)->impl = nullptr;
    impl->area = nullptr;
    impl->layer = nullptr;
    for (auto& [widget, placed] : impl->placed) g_object_unref(placed.held);
    impl->placed.clear();
}

}  // namespace

Window::Window(std::shared_ptr<ui::Window> window) : impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->fixed = std::move(window);
    initialise();

    const ui::Size size = impl_->target() ? impl_->target()->bounds().size() : ui::Window::kDefaultSize;
    impl_->window = gtk_window_new();
    impl_->held = GTK_WIDGET(g_object_ref_sink(impl_->window));
    connectClipboard();
    gtk_window_set_title(GTK_WINDOW(impl_->window), "Tallyo");
    gtk_window_set_resizable(GTK_WINDOW(impl_->window), FALSE);

    impl_->area = GTK_WIDGET(g_object_new(tallyo_drawing_get_type(), nullptr));
    reinterpret_cast<TallyoDrawing*>(impl_->area)->impl = impl_.get();
    gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(impl_->area), int(size.width));
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(impl_->area), int(size.height));
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(impl_->area), draw, impl_.get(), nullptr);
    gtk_widget_set_focusable(impl_->area, TRUE);
    impl_->layer = gtk_fixed_new();
    gtk_fixed_put(GTK_FIXED(impl_->layer), impl_->area, 0, 0);
    gtk_window_set_child(GTK_WINDOW(impl_->window), impl_->layer);
    // Keys reach the drawing area from the start, not only after a first click.
    gtk_window_set_focus(GTK_WINDOW(impl_->window), impl_->area);

    GtkGesture* drag = gtk_gesture_drag_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
    g_signal_connect(drag, "drag-begin", G_CALLBACK(dragBegin), impl_.get());
    g_signal_connect(drag, "drag-update", G_CALLBACK(dragUpdate), impl_.get());
    g_signal_connect(drag, "drag-end", G_CALLBACK(dragEnd), impl_.get());
    gtk_widget_add_controller(impl_->area, GTK_EVENT_CONTROLLER(drag));

    // A right click is a long press.
    GtkGesture* secondary = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(secondary), GDK_BUTTON_SECONDARY);
    g_signal_connect(secondary, "pressed", G_CALLBACK(secondaryPressed), impl_.get());
    gtk_widget_add_controller(impl_->area, GTK_EVENT_CONTROLLER(secondary));

    // A middle click pastes the primary selection, as in the desktop's own text widgets.
    GtkGesture* middle = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(middle), GDK_BUTTON_MIDDLE);
    g_signal_connect(middle, "pressed", G_CALLBACK(middlePressed), impl_.get());
    gtk_widget_add_controller(impl_->area, GTK_EVENT_CONTROLLER(middle));

    // Before the window's other controllers, so that it sees every press and release.
    GtkEventController* buttons = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(buttons, GTK_PHASE_CAPTURE);
    g_signal_connect(buttons, "event", G_CALLBACK(windowButtons), impl_.get());
    gtk_widget_add_controller(impl_->window, buttons);

    // The window's back is the window's, over a page too: it sits on the window and goes first.
    GtkGesture* back = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(back), kBackButton);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(back), GTK_PHASE_CAPTURE);
    g_signal_connect(back, "pressed", G_CALLBACK(backPressed), impl_.get());
    gtk_widget_add_controller(impl_->window, GTK_EVENT_CONTROLLER(back));

    // Scroll events carry no position: the pointer is followed as it moves.
    GtkEventController* motion = gtk_event_controller_motion_new();
    g_signal_connect(motion, "enter", G_CALLBACK(pointerEntered), impl_.get());
    g_signal_connect(motion, "motion", G_CALLBACK(pointerEntered), impl_.get());
    g_signal_connect(motion, "leave", G_CALLBACK(pointerLeft), impl_.get());
    gtk_widget_add_controller(impl_->area, motion);

    GtkEventController* scroll = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
    g_signal_connect(scroll, "scroll", G_CALLBACK(scrolled), impl_.get());
    g_signal_connect(scroll, "scroll-end", G_CALLBACK(scrollEnded), impl_.get());
    gtk_widget_add_controller(impl_->area, scroll);

    // Typing goes through an input method so that Chinese input methods compose text.
    impl_->im = gtk_im_multicontext_new();
    gtk_im_context_set_client_widget(impl_->im, impl_->area);
    // The drawing does not show text being composed: the input method shows it in its own
    // popup, placed at the field being typed into (see redrawIfNeeded).
    gtk_im_context_set_use_preedit(impl_->im, FALSE);
    g_object_get(impl_->im, "input-purpose", &impl_->imPurpose, "input-hints", &impl_->imHints, nullptr);
    GtkEventController* early = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(early, GTK_PHASE_CAPTURE);
    g_signal_connect(early, "key-pressed", G_CALLBACK(keyCaptured), impl_.get());
    gtk_widget_add_controller(impl_->area, early);
    GtkEventController* windowKeys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(windowKeys, GTK_PHASE_CAPTURE);
    g_signal_connect(windowKeys, "key-pressed", G_CALLBACK(windowKeyCaptured), impl_.get());
    gtk_widget_add_controller(impl_->window, windowKeys);
    g_signal_connect(impl_->im, "commit", G_CALLBACK(imCommit), impl_.get());
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_key_set_im_context(GTK_EVENT_CONTROLLER_KEY(keys), impl_->im);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(keyPressed), impl_.get());
    gtk_widget_add_controller(impl_->area, keys);
    GtkEventController* focus = gtk_event_controller_focus_new();
    g_signal_connect(focus, "enter", G_CALLBACK(focusEnter), impl_.get());
    g_signal_connect(focus, "leave", G_CALLBACK(focusLeave), impl_.get());
    gtk_widget_add_controller(impl_->area, focus);

    g_signal_connect(impl_->window, "close-request", G_CALLBACK(closeRequested), impl_.get());
    g_signal_connect(impl_->window, "destroy", G_CALLBACK(destroyed), impl_.get());
    impl_->redrawSource = g_timeout_add(kRedrawCheckMilliseconds, checkRedraw, impl_.get());
}

Window::~Window() {
    disconnectClipboard();
    if (impl_->redrawSource) g_source_remove(impl_->redrawSource);
    if (impl_->im) {
        gtk_im_context_set_client_widget(impl_->im, nullptr);
        g_signal_handlers_disconnect_by_data(impl_->im, impl_.get());
        g_object_unref(impl_->im);
    }
    if (impl_->layer) {
        for (auto& [widget, placed] : impl_->placed) gtk_fixed_remove(GTK_FIXED(impl_->layer), widget);
    }
    for (auto& [widget, placed] : impl_->placed) g_object_unref(placed.held);
    impl_->placed.clear();
    if (GtkWidget* window = impl_->held) {
        g_signal_handlers_disconnect_by_data(window, impl_.get());
        impl_->closedByCode = true;
        if (impl_->window) gtk_window_destroy(GTK_WINDOW(window));
        g_object_unref(window);
    }
}

void Window::present() {
    if (impl_->window) gtk_window_present(GTK_WINDOW(impl_->window));
    impl_->dirty = true;
}

void Window::close() {
    if (!impl_->window) return;
    impl_->closedByCode = true;
    gtk_window_close(GTK_WINDOW(impl_->window));
}

bool Window::isOpen() const { return impl_->window && gtk_widget_get_visible(impl_->window); }

void* Window::nativeWindow() const { return impl_->window; }

void* Window::nativeDrawingArea() const { return impl_->area; }

uint64_t Window::syncMarks() const { return impl_->syncMarks; }

void Window::pointerPressed(ui::Point point, std::optional<double> pressedAt) {
    if (auto window = impl_->target()) window->sendTouch(ui::TouchPhase::Began, point, 1, pressedAt);
    impl_->dirty = true;
}

void Window::pointerMoved(ui::Point point) {
    if (auto window = impl_->target()) window->sendTouch(ui::TouchPhase::Moved, point);
    impl_->dirty = true;
}

void Window::pointerReleased(ui::Point point) {
    if (auto window = impl_->target()) window->sendTouch(ui::TouchPhase::Ended, point);
    impl_->syncInputPurpose();
    impl_->afterInput();
    impl_->dirty = true;
}

void Window::wheel(ui::Point point, double dx, double dy) { wheel(point, ui::WheelMove{dx, dy}); }

void Window::wheel(ui::Point point, const ui::WheelMove& move) {
    if (auto window = impl_->target()) window->sendWheel(point, move);
    impl_->dirty = true;
}

bool Window::pressKey(const ui::KeyPress& press) {
    bool used = false;
    if (auto window = impl_->target()) used = window->sendKey(press, impl_->pointer);
    impl_->syncInputPurpose();
    impl_->afterInput();
    impl_->dirty = true;
    return used;
}

void Window::rightClick(ui::Point point) {
    if (auto window = impl_->target()) window->sendLongPress(point);
    impl_->afterInput();
    impl_->dirty = true;
}

void Window::middleClick(ui::Point point) {
    if (auto window = impl_->target()) window->sendMiddleClick(point);
    impl_->syncInputPurpose();
    impl_->afterInput();
    impl_->dirty = true;
}

namespace {

// The navigation stack whose top is the pushed screen in front: the innermost one the person
// sees that holds more than its root; null when the screen in front was not pushed.
std::shared_ptr<ui::NavigationController> pushedStack(const ui::Window& window) {
    std::shared_ptr<ui::NavigationController> found;
    for (ui::ViewControllerPtr vc = window.frontController(); vc;) {
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(vc)) {
            if (nav->viewControllers().size() > 1) found = nav;
            vc = nav->topViewController();
        } else if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(vc)) {
            vc = tabs->selectedViewController();
        } else {
            break;
        }
    }
    return found;
}

// A presented screen in front, with nothing pushed on it, leaves by its own control marked as
// the back, wherever its bar puts it (a grid's 关闭 at the right): the window taps it where the
// person would, when a click at its centre reaches it.
bool tapMarkedBack(ui::Window& window, ui::View& view) {
    auto* control = dynamic_cast<ui::Control*>(&view);
    if (control && control->accessibilityIdentifier() == "back") {
        const ui::Point spot = control->convertPointTo(control->bounds().center(), &window);
        ui::ViewPtr hit = window.hitTest(spot);
        if (hit && (hit.get() == control || hit->isDescendantOf(control))) {
            window.tap(spot);
            return true;
        }
    }
    for (const auto& sub : std::vector<ui::ViewPtr>(view.subviews()))
        if (tapMarkedBack(window, *sub)) return true;
    return false;
}

}  // namespace

// A back that comes while a screen is pushed, popped, presented or dismissed is kept, one at
// most, and goes once the transition has ended: one that came while a screen arrived goes only if
// that screen is still the one in front then; one that came while a screen left goes back from
// whatever is in front then, as two backs in a row would.
bool Window::keepBackUntilTransitionEnds(ui::Window& window) {
    if (impl_->backKept) return true;
    ui::ViewControllerPtr arriving;
    if (auto nav = pushedStack(window); nav && nav->topViewController()->isMovingToParentViewController())
        arriving = nav->topViewController();
    else if (auto front = window.frontController(); front && front->isBeingPresented())
        arriving = front;
    impl_->backKept = true;
    impl_->backWhenArrived = arriving;
    std::weak_ptr<bool> alive = impl_->alive;
    ui::whenTouchesFree([alive, impl = impl_.get(), forArrival = arriving != nullptr] {
        if (alive.expired()) return;
        impl->backKept = false;
        auto screen = std::exchange(impl->backWhenArrived, {}).lock();
        auto window = impl->target();
        if (!window || (forArrival && !screen)) return;
        auto nav = pushedStack(*window);
        if (!forArrival || (nav && nav->topViewController() == screen) || window->frontController() == screen)
            impl->owner->goBack();
    });
    return true;
}

bool Window::goBack() {
    auto window = impl_->target();
    if (window && ui::touchesHeld()) return keepBackUntilTransitionEnds(*window);
    if (!window || window->frontDialog() || ui::touchesHeld()) return false;
    auto nav = pushedStack(*window);
    impl_->dirty = true;
    if (!nav) {
        auto front = window->frontController();
        return front && front->presentingViewController() && tapMarkedBack(*window, *front->view());
    }
    auto screen = nav->topViewController();
    // The back control sits at the left of the bar, under the status bar: a click there is the
    // person's own way back, whatever the screen does on it. Only a control marked as the back
    // counts: a tab's own screen keeps other buttons there (its messages, its settings).
    const ui::Point spot = nav->view()->convertPointTo(
        {22, ui::NavigationBar::kStatusBarHeight + ui::NavigationBar::kHeight / 2}, window.get());
    ui::ViewPtr hit = window->hitTest(spot);
    for (ui::View* v = hit.get(); v && v->isDescendantOf(nav->view().get()); v = v->superview().get()) {
        auto* control = dynamic_cast<ui::Control*>(v);
        if (!control) continue;
        if (!control->isEnabled() || control->accessibilityIdentifier() != "back") break;
        window->tap(spot);
        // The screen answered: it left, it asks first, or it is on its way out. A back that
        // only closes a presented screen does nothing where this one was pushed: it is popped.
        bool leaving = false;
        for (ui::ViewControllerPtr vc = nav; vc && !leaving; vc = vc->parentViewController())
            leaving = vc->isBeingDismissed();
        if (leaving || window->frontDialog() || pushedStack(*window) != nav || nav->topViewController() != screen)
            return true;
        break;
    }
    nav->popViewController(true);
    return true;
}

void Window::commitText(const std::string& text) {
    if (text.empty()) return;
    if (auto window = impl_->target()) window->sendText(text);
    impl_->dirty = true;
}

void Window::redrawIfNeeded() {
    // Focus may move without other work (a field giving it up): the purpose follows each check.
    impl_->syncInputPurpose();
    uint64_t activity = core::RunLoop::main().activityCount();
    if (!impl_->dirty && activity == impl_->drawnActivity) return;
    impl_->dirty = false;
    impl_->drawnActivity = activity;
    if (auto window = impl_->target(); window && impl_->im) {
        if (ui::View* responder = window->firstResponder()) {
            ui::Rect r = responder->convertRectTo(responder->bounds(), window.get());
            GdkRectangle caret{int(r.x), int(r.y), int(r.width), int(r.height)};
            gtk_im_context_set_cursor_location(impl_->im, &caret);
        }
    }
    placeWebViews();
    if (impl_->area) {
        gtk_widget_queue_draw(impl_->area);
        ++impl_->redrawRequests;
    }
}

namespace {

// Shown to a person: in the window, and neither it nor any container hidden or transparent.
bool showsOnScreen(const ui::View& view, const ui::Window& window) {
    const ui::View* node = &view;
    while (node) {
        if (node->isHidden() || node->alpha() <= 0.01) return false;
        if (node == &window) return true;
        auto parent = node->superview();
        node = parent.get();
    }
    return false;
}

// A view drawn after `view` (a later sibling of it or of a container) that hides all of it:
// a presented screen, an alert's dimming, a HUD over the page's screen. The page stays where
// it is under it (scrolled as the person left it), but its keys go back to the drawing. A view
// that takes no input (a notice, which lets clicks pass) hides nothing from the person.
bool coveredByLaterView(const ui::View& view, const ui::Window& window, const ui::Rect& frame) {
    const ui::View* node = &view;
    while (node && node != &window) {
        auto parent = node->superview();
        if (!parent) return false;
        bool after = false;
        for (const auto& sibling : parent->subviews()) {
            if (sibling.get() == node) {
                after = true;
                continue;
            }
            if (!after || !showsOnScreen(*sibling, window) || !sibling->isUserInteractionEnabled()) continue;
            ui::Rect cover = sibling->convertRectTo(sibling->bounds(), &window);
            if (cover.x <= frame.x && cover.y <= frame.y && cover.maxX() >= frame.maxX() && cover.maxY() >= frame.maxY())
                return true;
        }
        node = parent.get();
    }
    return false;
}

void collectWebViews(const ui::ViewPtr& view, std::vector<ui::WebView*>& found) {
    if (auto* web = dynamic_cast<ui::WebView*>(view.get())) found.push_back(web);
    for (const auto& child : view->subviews()) collectWebViews(child, found);
}

}  // namespace

// WebKit draws its pages itself, so each web view of the tree gets its engine widget laid under
// the drawing at the view's frame, where the drawing leaves it clear; the widget follows the
// view's moves and hides with it, and leaves when the view leaves the tree. What is drawn after
// the page is drawn over it, and takes the pointer there (see TallyoDrawing).
void Window::placeWebViews() {
    if (!impl_->layer) return;
    std::map<GtkWidget*, ui::Rect> wanted;
    // Pages that keep no keys: wholly under a later view, or behind a dialog of the window's.
    std::vector<GtkWidget*> keyless;
    if (auto window = impl_->target()) {
        std::vector<ui::WebView*> webViews;
        collectWebViews(window, webViews);
        const bool dialog = window->frontDialog() != nullptr;
        for (ui::WebView* web : webViews) {
            auto* widget = static_cast<GtkWidget*>(web->nativeWidget());
            if (!widget) continue;
            ui::Rect frame;
            if (showsOnScreen(*web, *window)) {
                frame = web->convertRectTo(web->bounds(), window.get());
                if (dialog || coveredByLaterView(*web, *window, frame)) keyless.push_back(widget);
            }
            wanted[widget] = frame;
        }
    }
    GtkFixed* fixed = GTK_FIXED(impl_->layer);
    // A click on a page gives it the keyboard; when the page hides or leaves, the keys come back
    // to the drawing (Escape and Return for the alert now over the page), not to nothing.
    auto giveBackKeys = [this](GtkWidget* widget) {
        if (impl_->pageWithKeys() == widget) impl_->keysToDrawing();
    };
    for (auto it = impl_->placed.begin(); it != impl_->placed.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        giveBackKeys(it->first);
        if (impl_->pageBeforeDialog == it->first) impl_->pageBeforeDialog = nullptr;
        gtk_fixed_remove(fixed, it->first);
        g_object_unref(it->second.held);
        it = impl_->placed.erase(it);
    }
    for (const auto& [widget, frame] : wanted) {
        const bool visible = frame.width > 0 && frame.height > 0;
        auto found = impl_->placed.find(widget);
        if (found == impl_->placed.end()) {
            if (gtk_widget_get_parent(widget)) continue;  // shown by another desktop window
            impl_->placed[widget] = {GTK_WIDGET(g_object_ref(widget)), frame};
            gtk_fixed_put(fixed, widget, frame.x, frame.y);
            if (impl_->area) gtk_widget_insert_before(widget, impl_->layer, impl_->area);
        } else {
            found->second.frame = frame;
            gtk_fixed_move(fixed, widget, frame.x, frame.y);
        }
        gtk_widget_set_size_request(widget, visible ? int(frame.width) : 1, visible ? int(frame.height) : 1);
        if (!visible || std::find(keyless.begin(), keyless.end(), widget) != keyless.end()) giveBackKeys(widget);
        gtk_widget_set_visible(widget, visible);
    }
    impl_->keysBackAfterDialog(keyless);
}

int Window::placedWebViewCount() const {
    int count = 0;
    for (const auto& entry : impl_->placed) count += gtk_widget_get_visible(entry.first) ? 1 : 0;
    return count;
}

bool Window::webViewPlacement(void* widget, ui::Rect& frame) const {
    auto* gtkWidget = static_cast<GtkWidget*>(widget);
    auto found = impl_->placed.find(gtkWidget);
    if (found == impl_->placed.end() || !gtk_widget_get_visible(gtkWidget)) return false;
    frame = found->second.frame;
    return true;
}

uint64_t Window::redrawRequests() const { return impl_->redrawRequests; }

bool Window::isInputPrivate() const {
    if (!impl_->im) return false;
    GtkInputPurpose purpose = GTK_INPUT_PURPOSE_FREE_FORM;
    GtkInputHints hints = GTK_INPUT_HINT_NONE;
    g_object_get(impl_->im, "input-purpose", &purpose, "input-hints", &hints, nullptr);
    return purpose == GTK_INPUT_PURPOSE_PASSWORD && (hints & GTK_INPUT_HINT_PRIVATE);
}

}  // namespace desktop
