#include "support/XInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/RunLoop.h"
#include "platform/desktop/Clipboard.h"
#include "platform/desktop/Window.h"

// Xlib's macros (None, Bool, KeyPress…) would rename our own names: its headers come last.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <gdk/x11/gdkx.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tallyo::test {

namespace {

// Upper bounds on waits for events that do come; reached only when something is broken.
constexpr double kMapSeconds = 10;
constexpr double kEventSeconds = 10;

Display* xdisplay(void* display) { return static_cast<Display*>(display); }

Atom atom(Display* dpy, const char* name) { return XInternAtom(dpy, name, False); }

}  // namespace

XInput::XInput(desktop::Window& window) : window_(window) {
    auto* gtkWindow = static_cast<GtkWidget*>(window.nativeWindow());
    if (!gtkWindow) return;
    GdkDisplay* gdkDisplay = gtk_widget_get_display(gtkWindow);
    if (!GDK_IS_X11_DISPLAY(gdkDisplay)) return;
    Display* dpy = gdk_x11_display_get_xdisplay(gdkDisplay);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy, &eventBase, &errorBase, &major, &minor)) return;
    // sync() needs a key for the window's mark.
    if (XKeysymToKeycode(dpy, desktop::Window::kSyncMarkKey) == 0) return;

    // The window must be on the screen before it can take the focus, and laid out before GTK
    // can find the drawing under the pointer.
    auto* area = static_cast<GtkWidget*>(window.nativeDrawingArea());
    gtk_window_present(GTK_WINDOW(gtkWindow));
    core::RunLoop::main().runUntil(
        [&] {
            GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(gtkWindow));
            if (!surface || !gtk_widget_get_mapped(gtkWindow)) return false;
            if (!area || gtk_widget_get_width(area) <= 0) return false;
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(dpy, gdk_x11_surface_get_xid(surface), &attributes)) return false;
            return attributes.map_state == IsViewable;
        },
        kMapSeconds);
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(gtkWindow));
    if (!surface) return;
    xid_ = gdk_x11_surface_get_xid(surface);

    display_ = dpy;
    if (!takeFocus()) display_ = nullptr;
}

bool XInput::takeFocus() {
    auto* gtkWindow = static_cast<GtkWidget*>(window_.nativeWindow());
    GdkDisplay* gdkDisplay = gtk_widget_get_display(gtkWindow);
    // No window manager hands out the focus under Xvfb: take it, and wait until GTK knows.
    gdk_x11_display_error_trap_push(gdkDisplay);
    XSetInputFocus(xdisplay(display_), xid_, RevertToPointerRoot, CurrentTime);
    XSync(xdisplay(display_), False);
    if (gdk_x11_display_error_trap_pop(gdkDisplay) != 0) return false;
    gtk_widget_grab_focus(static_cast<GtkWidget*>(window_.nativeDrawingArea()));
    core::RunLoop::main().runUntil([&] { return gtk_window_is_active(GTK_WINDOW(gtkWindow)) != FALSE; },
                                   kEventSeconds);
    return true;
}

XInput::~XInput() {
    while (!owners_.empty()) endOwner(owners_.begin()->first);
    if (otherSource_) g_source_remove(otherSource_);
    if (other_) {
        XDestroyWindow(xdisplay(other_), otherWindow_);
        XCloseDisplay(xdisplay(other_));
    }
}

ui::Point XInput::rootPoint(ui::Point point) const {
    auto* gtkWindow = static_cast<GtkWidget*>(window_.nativeWindow());
    auto* area = static_cast<GtkWidget*>(window_.nativeDrawingArea());
    if (!display_ || !gtkWindow || !area) return point;
    // The area need not sit at the surface's origin (GTK may draw its own decorations).
    double wx = point.x, wy = point.y;
    gtk_widget_translate_coordinates(area, gtkWindow, point.x, point.y, &wx, &wy);
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(gtkWindow), &sx, &sy);
    const int scale = gtk_widget_get_scale_factor(gtkWindow);
    Display* dpy = xdisplay(display_);
    int rx = 0, ry = 0;
    ::Window child = 0;
    XTranslateCoordinates(dpy, xid_, DefaultRootWindow(dpy), int(std::lround((wx + sx) * scale)),
                          int(std::lround((wy + sy) * scale)), &rx, &ry, &child);
    return {double(rx), double(ry)};
}

void XInput::flush() { XFlush(xdisplay(display_)); }

void XInput::moveTo(ui::Point windowPoint) {
    if (!display_) return;
    Display* dpy = xdisplay(display_);
    const ui::Point root = rootPoint(windowPoint);
    const int x = int(root.x), y = int(root.y);
    int screen = DefaultScreen(dpy);
    // A move to where the pointer already is makes no event, and the window would not learn
    // where it is: step beside it first.
    ::Window rootWindow = 0, child = 0;
    int px = 0, py = 0, cx = 0, cy = 0;
    unsigned mask = 0;
    XQueryPointer(dpy, DefaultRootWindow(dpy), &rootWindow, &child, &px, &py, &cx, &cy, &mask);
    if (px == x && py == y) XTestFakeMotionEvent(dpy, screen, x + 1, y, CurrentTime);
    XTestFakeMotionEvent(dpy, screen, x, y, CurrentTime);
    flush();
}

void XInput::press(int button) {
    if (!display_) return;
    XTestFakeButtonEvent(xdisplay(display_), unsigned(button), True, CurrentTime);
    flush();
}

void XInput::release(int button) {
    if (!display_) return;
    XTestFakeButtonEvent(xdisplay(display_), unsigned(button), False, CurrentTime);
    flush();
}

void XInput::click(ui::Point at, int button) {
    moveTo(at);
    press(button);
    release(button);
}

void XInput::drag(ui::Point from, ui::Point to, int steps) {
    if (steps < 1) steps = 1;
    moveTo(from);
    press(1);
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps;
        moveTo({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    release(1);
}

void XInput::wheel(ui::Point at, int notches, bool horizontal) {
    moveTo(at);
    // Buttons 4 and 5 turn the wheel up and down, 6 and 7 left and right.
    const int button = horizontal ? (notches > 0 ? 7 : 6) : (notches > 0 ? 5 : 4);
    for (int i = 0; i < std::abs(notches); ++i) {
        press(button);
        release(button);
    }
}

void XInput::keyCode(unsigned keysym, bool down) {
    Display* dpy = xdisplay(display_);
    const KeyCode code = XKeysymToKeycode(dpy, keysym);
    if (code == 0) return;
    XTestFakeKeyEvent(dpy, code, down ? True : False, CurrentTime);
}

void XInput::key(unsigned keysym, bool shift, bool control) {
    if (!display_) return;
    if (control) keyCode(XK_Control_L, true);
    if (shift) keyCode(XK_Shift_L, true);
    keyCode(keysym, true);
    keyCode(keysym, false);
    if (shift) keyCode(XK_Shift_L, false);
    if (control) keyCode(XK_Control_L, false);
    flush();
}

void XInput::keyDown(unsigned keysym) {
    if (!display_) return;
    keyCode(keysym, true);
    flush();
}

void XInput::keyUp(unsigned keysym) {
    if (!display_) return;
    keyCode(keysym, false);
    flush();
}

void XInput::altLeft() {
    keyDown(XK_Alt_L);
    key(XK_Left);
    keyUp(XK_Alt_L);
}

void XInput::typeText(const std::string& ascii) {
    if (!display_) return;
    Display* dpy = xdisplay(display_);
    for (char c : ascii) {
        unsigned keysym = 0;
        if (c == '\n')
            keysym = XK_Return;
        else if (c == '\t')
            keysym = XK_Tab;
        else if (c >= 0x20 && c < 0x7f)
            keysym = static_cast<unsigned char>(c);  // Latin-1 keysyms are their code points
        else
            continue;
        const KeyCode code = XKeysymToKeycode(dpy, keysym);
        if (code == 0) continue;
        // Shift when the key gives this symbol only in its second level ('A', '!').
        const bool shift = XkbKeycodeToKeysym(dpy, code, 0, 0) != keysym;
        key(keysym, shift, false);
    }
}

void XInput::reachServer() {
    if (display_) XSync(xdisplay(display_), False);
}

void XInput::sync() {
    if (!display_) return;
    XSync(xdisplay(display_), False);
    const uint64_t before = window_.syncMarks();
    key(desktop::Window::kSyncMarkKey);
    if (!core::RunLoop::main().runUntil([&] { return window_.syncMarks() > before; }, kEventSeconds))
        ADD_FAILURE() << "the window did not handle the events sent to it";
}

}  // namespace tallyo::test

namespace tallyo::test {

bool XInput::openOther() {
    if (other_) return true;
    if (!display_) return false;
    Display* other = XOpenDisplay(DisplayString(xdisplay(display_)));
    if (!other) {
        ADD_FAILURE() << "no second connection to the X server";
        return false;
    }
    other_ = other;
    otherWindow_ = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    // What the server sends is taken into the connection's queue as it comes, so the run loop
    // wakes for it and a wait finds it there.
    otherSource_ = g_unix_fd_add(
        ConnectionNumber(other), G_IO_IN,
        [](gint, GIOCondition, gpointer display) -> gboolean {
            XPending(static_cast<Display*>(display));
            return G_SOURCE_CONTINUE;
        },
        other);
    return true;
}

void XInput::endOwner(const std::string& selection) {
    auto found = owners_.find(selection);
    if (found == owners_.end()) return;
    const pid_t pid = found->second;
    owners_.erase(found);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

void XInput::setSelection(const std::string& selection, const std::string& bytes,
                          const std::vector<std::string>& targets, bool answers,
                          const std::vector<std::string>& options) {
    std::vector<std::string> command{TALLYO_CLIPBOARD_OWNER};
    if (!answers) command.push_back("--refuse");
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(selection);
    command.insert(command.end(), targets.begin(), targets.end());
    own(selection, command, bytes);
}

void XInput::setClipboardFromGtk(const std::string& text) {
    // A text view's copy offers UTF-8 text alone.
    own("CLIPBOARD", {TALLYO_GTK_CLIPBOARD_OWNER}, text);
}

void XInput::own(const std::string& selection, std::vector<std::string> command, const std::string& bytes) {
    if (!display_) return;
    Display* dpy = xdisplay(display_);
    const Atom named = atom(dpy, selection.c_str());
    // The owner the window last heard of: the app reads the selection itself, from whoever owns it
    // then, and GDK is told of no owner (it would read every new owner's list of targets).
    auto heard = [&] {
        const auto serving = desktop::clipboardServing();
        return selection == "PRIMARY" ? serving.primaryOwner : serving.clipboardOwner;
    };
    // The last owner goes first, and the window learns it went, so what it learns next is the
    // new owner's.
    if (owners_.count(selection)) {
        const unsigned long last = heard();
        endOwner(selection);
        if (!core::RunLoop::main().runUntil([&] { return heard() != last || last == 0; }, kEventSeconds))
            ADD_FAILURE() << "the window did not learn the " << selection << " lost its owner";
    }
    const uint64_t changes = desktop::clipboardServing().ownerChanges;
    std::vector<char*> argv;
    for (auto& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    GPid pid = 0;
    gint in = -1, out = -1;
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                                  &in, &out, nullptr, &error)) {
        ADD_FAILURE() << "the clipboard owner did not start: " << (error ? error->message : "");
        g_clear_error(&error);
        return;
    }
    owners_[selection] = pid;
    // It reads all its bytes before it takes the selection. Should it end early, the write fails
    // rather than ending this process.
    void (*before)(int) = signal(SIGPIPE, SIG_IGN);
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t n = write(in, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += size_t(n);
    }
    close(in);
    signal(SIGPIPE, before);
    std::string said;
    char c = 0;
    while (read(out, &c, 1) == 1 && c != '\n') said += c;
    close(out);
    if (said != "owned") {
        ADD_FAILURE() << "the clipboard owner did not take the " << selection;
        endOwner(selection);
        return;
    }
    // X may give it the window id of the owner that ended: a change heard since it started counts.
    if (!core::RunLoop::main().runUntil(
            [&] {
                return desktop::clipboardServing().ownerChanges > changes && heard() != 0 &&
                       heard() == XGetSelectionOwner(dpy, named);
            },
            kEventSeconds))
        ADD_FAILURE() << "the window did not learn of the " << selection << "'s new owner";
}

std::optional<std::string> XInput::readSelection(const std::string& selection) {
    if (!openOther()) return std::nullopt;
    Display* dpy = xdisplay(other_);
    const Atom property = atom(dpy, "TALLYO_TEST_SELECTION");
    XDeleteProperty(dpy, otherWindow_, property);
    XConvertSelection(dpy, atom(dpy, selection.c_str()), atom(dpy, "UTF8_STRING"), property, otherWindow_, CurrentTime);
    XFlush(dpy);
    XEvent event;
    const bool answered = core::RunLoop::main().runUntil(
        [&] { return XCheckTypedWindowEvent(dpy, otherWindow_, SelectionNotify, &event) != False; },
        kEventSeconds);
    if (!answered) {
        ADD_FAILURE() << "nobody answered for " << selection;
        return std::nullopt;
    }
    if (event.xselection.property == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, otherWindow_, property, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &items,
                           &after, &data) != Success)
        return std::nullopt;
    std::optional<std::string> text;
    if (type == atom(dpy, "INCR"))
        ADD_FAILURE() << "a text too long for one answer";
    else if (data && format == 8)
        text = std::string(reinterpret_cast<const char*>(data), items);
    if (data) XFree(data);
    return text;
}

bool XInput::hasTopWindow(unsigned long id) {
    if (!display_) return false;
    Display* dpy = xdisplay(display_);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) return false;
    const bool found = std::find(children, children + count, Window(id)) != children + count;
    if (children) XFree(children);
    return found;
}

}  // namespace tallyo::test
