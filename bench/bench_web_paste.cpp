// A person's paste into a web page's text area and editable element in the desktop window, from
// the moment the app's read of the clipboard answers to the page's input event for it: 300 KB of
// 3,840 lines, at most 100 ms, against a paste of one line in the same run (the floor). Beside it,
// when the page's next frame after that input was done: the page lays the text out before it
// answers anything else. The key is a real one (XTest), as a person's.
#include <gtk/gtk.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "OwnDisplay.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"
#include "platform/desktop/Window.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/webview/WebView.h"

// After the app's headers: X's own names (None, KeyPress…) are macros.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/x11/gdkx.h>

namespace {

constexpr double kWait = 30;

// The page notes, by the wall clock, when its field heard the input event and when the frame
// after it was done, and how long the text it holds is.
constexpr const char* kPage =
    "<!DOCTYPE html><meta charset='utf-8'><body style='margin: 0'>"
    "<textarea style='box-sizing: border-box; width: 100%; height: 260px; font: 16px sans-serif'></textarea>"
    "<div contenteditable style='box-sizing: border-box; width: 100%; height: 260px; overflow: auto; "
    "font: 16px sans-serif'></div>"
    "<script>window.inputAt = 0; window.shownAt = 0;"
    " function now() { return performance.timeOrigin + performance.now(); }"
    " document.addEventListener('input', function () { inputAt = now();"
    "  requestAnimationFrame(function () { setTimeout(function () { shownAt = now(); }, 0); }); });"
    // An editable element's text reads one more line break after a last one.
    " function length(f) { return f.isContentEditable ? f.innerText.replace(/\\n$/, '').length : f.value.length; }"
    "</script>";

struct Landed {
    double input = -1;  // ms from the read to the page's input event; negative when it did not land
    double shown = -1;  // ms from the read to the end of the frame after it
};

// A paste of `text` into the page's `field` (a selector).
Landed pasteOnce(ui::WebView& web, const std::string& field, const std::string& text, size_t units) {
    web.loadHTML(kPage, "http://127.0.0.1/");
    if (!core::RunLoop::main().runUntil([&] { return !web.isLoading(); }, kWait)) return {};
    const std::string place = "document.querySelector('" + field + "')";
    if (!web.evaluateScriptAndWait(place + ".focus(); 1", kWait).ok()) return {};
    gtk_widget_grab_focus(static_cast<GtkWidget*>(web.nativeWidget()));
    ui::Clipboard::shared().setText(text);
    const uint64_t reads = ui::Clipboard::shared().answeredReads();
    Display* dpy = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    const KeyCode control = XKeysymToKeycode(dpy, XK_Control_L), v = XKeysymToKeycode(dpy, XK_v);
    XTestFakeKeyEvent(dpy, control, True, CurrentTime);
    XTestFakeKeyEvent(dpy, v, True, CurrentTime);
    XTestFakeKeyEvent(dpy, v, False, CurrentTime);
    XTestFakeKeyEvent(dpy, control, False, CurrentTime);
    XFlush(dpy);
    // The loop checks after each piece of work it runs: the first check past the read's answer.
    if (!core::RunLoop::main().runUntil([&] { return ui::Clipboard::shared().answeredReads() > reads; }, kWait)) return {};
    const double read = static_cast<double>(g_get_real_time()) / 1000;
    Landed landed;
    core::RunLoop::main().runUntil([&] {
        auto at = web.evaluateScriptAndWait("[window.inputAt, window.shownAt, length(" + place + ")]", kWait);
        if (!at.ok() || !at.value().is_array() || at.value()[1].get<double>() <= 0) return false;
        if (at.value()[2].get<size_t>() != units) return true;  // landed, but not whole
        landed = {at.value()[0].get<double>() - read, at.value()[1].get<double>() - read};
        return true;
    }, kWait);
    return landed;
}

}  // namespace

int main(int argc, char** argv) {
    // The key needs an X server: without one, the program runs again on one of its own.
    runOnADisplay(argc, argv);
    core::RunLoop::main();
    if (!desktop::initialise()) {
        std::printf("a paste into a web page's fields: no display, not measured\n");
        return 0;
    }
    auto screen = std::make_shared<ui::Window>();
    screen->setBackgroundColor(ui::Color::white());
    screen->setRootViewController(std::make_shared<ui::ViewController>());
    screen->makeKeyAndVisible();
    auto web = std::make_shared<ui::WebView>(ui::Rect{0, 64, 375, 560});
    if (!web->isAvailable()) {
        std::printf("a paste into a web page's fields: no web engine, not measured\n");
        return 0;
    }
    screen->rootViewController()->view()->addSubview(web);
    desktop::Window shown(screen);
    shown.present();
    core::RunLoop::main().runUntil([&] { return shown.isOpen(); }, 5);
    auto* gtkWindow = static_cast<GtkWidget*>(shown.nativeWindow());
    core::RunLoop::main().runUntil([&] {
        return gtk_widget_get_mapped(gtkWindow) && gtk_native_get_surface(GTK_NATIVE(gtkWindow));
    }, 5);
    shown.placeWebViews();
    // No window manager hands out the focus under Xvfb: the window takes it.
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdkDisplay);
    XSetInputFocus(gdk_x11_display_get_xdisplay(gdkDisplay),
                   gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(gtkWindow))), RevertToPointerRoot,
                   CurrentTime);
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    core::RunLoop::main().runUntil([&] { return gtk_window_is_active(GTK_WINDOW(gtkWindow)) != FALSE; }, 5);

    // 3,840 lines of a form's Chinese prose, about 300 KB; one line of it for the floor.
    std::string lines;
    for (int i = 0; i < 3840; ++i) lines += "第" + std::to_string(i) + "行：一段表单里粘贴的说明文字，共计二十多个字 OK。\n";
    const std::string one = "第1行：一段表单里粘贴的说明文字，共计二十多个字 OK。";
    const size_t units = core::utf16Length(lines);
    const struct {
        const char* name;
        const char* field;
    } fields[] = {{"text area", "textarea"}, {"editable element", "[contenteditable]"}};
    for (const auto& field : fields) {
        // The least of a few tries each, taken in turn: a burst of other work only ever adds.
        Landed many, floor;
        auto least = [](Landed& kept, const Landed& got) {
            if (got.input < 0) return;
            if (kept.input < 0 || got.input < kept.input) kept.input = got.input;
            if (kept.shown < 0 || got.shown < kept.shown) kept.shown = got.shown;
        };
        for (int tries = 0; tries < 5; ++tries) {
            least(floor, pasteOnce(*web, field.field, one, core::utf16Length(one)));
            least(many, pasteOnce(*web, field.field, lines, units));
        }
        if (many.input < 0 || floor.input < 0) {
            std::printf("from the app's read to the page's input, a paste into a web page's %s: did not land "
                        "(%.1f ms one line, %.1f ms 3,840 lines), WRONG\n", field.name, floor.input, many.input);
            continue;
        }
        std::printf("from the app's read to the page's input, 300 KB of 3,840 lines pasted into a web page's %s: "
                    "%.1f ms (%.1f x one line's, %.1f ms; %.0f KB; at most 100%s); its next frame done at %.1f ms "
                    "(one line's %.1f ms)\n",
                    field.name, many.input, floor.input > 0 ? many.input / floor.input : 0.0, floor.input,
                    lines.size() / 1024.0, many.input <= 100 ? "" : ", OVER", many.shown, floor.shown);
    }
    web->removeFromSuperview();
    shown.placeWebViews();
    web.reset();
    shown.close();
    core::RunLoop::main().runUntil([] { return false; }, 0.2);
    return 0;
}
