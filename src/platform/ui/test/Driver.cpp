/*
 * Drives a view tree for tests. A search walks the tree depth first from a given root, or from the
 * key window, and keeps the visible views that match; a touch turns a view into a window point,
 * checks with a hit test that a finger there would reach it, and hands the point to the window's
 * touch methods. Typing uses the same tap to start editing, then calls the field's or text view's
 * own editing methods. Touches need screen transitions ended first, and timed steps advance the
 * main run loop. Nothing is remembered here between calls.
 */
#include "platform/ui/test/Driver.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/core/RunLoop.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace ui::test {

namespace {

// Still null when there is no key window either; walk and writeScreenshot both accept that.
ViewPtr rootOr(ViewPtr root) { return root ? root : keyWindow(); }

// Parents come before their subviews, so the first match is the outermost one on its branch. An
// invisible view ends its whole branch.
void walk(const ViewPtr& view, const std::function<bool(const View&)>& match, std::vector<ViewPtr>& out) {
    if (!view || !isVisible(*view)) return;
    if (match(*view)) out.push_back(view);
    for (auto& sub : view->subviews()) walk(sub, match, out);
}

// Splits UTF-8 text into characters (code points).
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xE4 >> 4 is 14, so three bytes. A stray continuation
        // byte counts as one, so the loop moves forward on malformed text too.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the text takes what is left: a three-byte lead with one
        // byte after it gives n = 2.
        n = std::min(n, text.size() - i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// A view already being edited is not tapped again, so its caret and selection stay where earlier
// calls left them. The answer comes from isEditing, not from the tap's result, since a delivered
// tap may still not start editing.
bool startEditing(const ViewPtr& view) {
    if (auto field = std::dynamic_pointer_cast<TextField>(view)) {
        if (field->isEditing()) return true;
        tap(field);
        // The tap lands mid-field and a click places the caret where it lands; typing in a test
        // goes on after the text, as the phone's first tap into a field leaves it.
        if (field->isEditing()) field->setSelectedRange({utf16Length(field->text()), 0});
        return field->isEditing();
    }
    if (auto textView = std::dynamic_pointer_cast<TextView>(view)) {
        if (textView->isEditing()) return true;
        tap(textView);
        return textView->isEditing();
    }
    return false;
}

bool insert(const ViewPtr& view, const std::string& text) {
    if (auto field = std::dynamic_pointer_cast<TextField>(view)) return field->insertText(text);
    if (auto textView = std::dynamic_pointer_cast<TextView>(view)) return textView->insertText(text);
    return false;
}

// The window point at a view's centre, when a finger there reaches the view.
std::optional<Point> reachable(const ViewPtr& view) {
    // The checks follow the order of need: without a window there is no point to compute, and the
    // hit test then tells whether something else lies on top.
    if (!view) return std::nullopt;
    auto window = view->window();
    if (!window || !isVisible(*view)) return std::nullopt;
    Rect b = view->bounds();
    Point p = view->convertPointTo({b.midX(), b.midY()}, nullptr);
    ViewPtr hit = window->hitTest(p);
    if (!hit) return std::nullopt;
    // Either direction counts: the hit may be a part inside the view, or a container that takes
    // touches for a view that takes none itself. A hit on a separate branch means the view is
    // covered.
    if (hit->isDescendantOf(view.get()) || view->isDescendantOf(hit.get())) return p;
    return std::nullopt;
}

}  // namespace

std::shared_ptr<Window> keyWindow() { return Application::shared().keyWindow(); }

std::shared_ptr<Window> showInWindow(const ViewControllerPtr& root) {
    auto window = make<Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    return window;
}

ViewControllerPtr visibleController() {
    auto window = keyWindow();
    if (!window) return nullptr;
    auto vc = window->frontController();
    // Unwraps one container per turn, so a tab bar holding a navigation stack takes two. An empty
    // container ends the loop with null, and the guard stops it after 32 levels.
    for (int guard = 0; vc && guard < 32; ++guard) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) {
            vc = nav->topViewController();
        } else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(vc)) {
            vc = tabs->selectedViewController();
        } else {
            break;
        }
    }
    return vc;
}

std::string textOf(const View& view) {
    if (auto label = dynamic_cast<const Label*>(&view)) return label->text();
    if (auto button = dynamic_cast<const Button*>(&view)) return button->currentTitle();
    // An empty field answers with its placeholder, so a search by text can find a field through
    // its hint until something is typed.
    if (auto field = dynamic_cast<const TextField*>(&view)) return field->text().empty() ? field->placeholder() : field->text();
    if (auto textView = dynamic_cast<const TextView*>(&view)) return textView->text();
    return {};
}

bool isVisible(const View& view) {
    // Each alpha is judged alone, not multiplied down the chain: a view at 0.05 inside another at
    // 0.05 still counts as visible. A view outside any window can pass too, which is why reachable
    // asks for the window separately.
    for (const View* v = &view; v; v = v->superview().get())
        if (v->isHidden() || v->alpha() < 0.01) return false;
    return true;
}

std::vector<ViewPtr> findAll(const std::function<bool(const View&)>& match, ViewPtr root) {
    std::vector<ViewPtr> out;
    walk(rootOr(root), match, out);
    return out;
}

ViewPtr findByText(const std::string& text, ViewPtr root) {
    // Buttons are found by their title before the label inside them.
    auto all = findAll([&](const View& v) { return textOf(v) == text; }, root);
    return all.empty() ? nullptr : all.front();
}

ViewPtr findContainingText(const std::string& part, ViewPtr root) {
    auto all = findAll([&](const View& v) { return textOf(v).find(part) != std::string::npos; }, root);
    return all.empty() ? nullptr : all.front();
}

ViewPtr findByClass(const std::string& className, ViewPtr root) {
    auto all = findAllByClass(className, root);
    return all.empty() ? nullptr : all.front();
}

// Compares the name that className() reports, so a window is found as "UIWindow", and a subclass
// reporting its own name is not found under its parent's.
std::vector<ViewPtr> findAllByClass(const std::string& className, ViewPtr root) {
    return findAll([&](const View& v) { return className == v.className(); }, root);
}

ViewPtr findByTag(int64_t tag, ViewPtr root) {
    auto all = findAll([&](const View& v) { return v.tag() == tag; }, root);
    return all.empty() ? nullptr : all.front();
}

std::vector<std::string> visibleTexts(ViewPtr root) {
    std::vector<std::string> texts;
    // Buttons are left out because the label inside them already supplies the title, which would
    // otherwise be listed twice.
    for (auto& v : findAll([](const View& v) { return dynamic_cast<const Label*>(&v) || dynamic_cast<const TextField*>(&v) ||
                                                    dynamic_cast<const TextView*>(&v); },
                           root)) {
        auto t = textOf(*v);
        if (!t.empty()) texts.push_back(t);
    }
    return texts;
}

// The point is worked out after the transitions end, because their end can move or uncover the
// view. True means the touch was sent, not that anything reacted to it.
bool tap(const ViewPtr& view) {
    finishPendingTransitions();
    auto point = reachable(view);
    if (!point) return false;
    view->window()->tap(*point);
    return true;
}

bool tapText(const std::string& text, ViewPtr root) { return tap(findByText(text, root)); }

bool longPress(const ViewPtr& view, double seconds) {
    finishPendingTransitions();
    auto point = reachable(view);
    if (!point) return false;
    // Held before the clock runs: what happens during the press may take the view out of its
    // window, and the lift must reach the window that saw the touch begin.
    auto window = view->window();
    window->sendTouch(TouchPhase::Began, *point);
    advance(seconds);
    window->sendTouch(TouchPhase::Ended, *point);
    return true;
}

void drag(Point from, Point to, int steps, std::shared_ptr<Window> window) {
    if (!window) window = keyWindow();
    if (!window) return;
    finishPendingTransitions();
    // Zero or negative steps would send no move at all, so at least one is made.
    steps = std::max(1, steps);
    window->sendTouch(TouchPhase::Began, from);
    for (int i = 1; i <= steps; ++i) {
        double t = double(i) / steps;
        // Time passes before each move so that the moves have different times. Going from x = 200
        // to 80 in 4 steps reports 170, 140, 110 and 80 over 0.064 s, and the lift then adds no
        // further movement.
        core::RunLoop::main().advance(0.016);
        window->sendTouch(TouchPhase::Moved, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    window->sendTouch(TouchPhase::Ended, to);
}

bool swipe(const ViewPtr& view, uint32_t direction) {
    finishPendingTransitions();
    auto point = reachable(view);
    if (!point) return false;
    // Direction is a set of bits, so two of them give a diagonal, and opposite ones cancel out.
    // The result tells that the drag was made, not that a recogniser took it.
    Point to = *point;
    if (direction & SwipeLeft) to.x -= 120;
    if (direction & SwipeRight) to.x += 120;
    if (direction & SwipeUp) to.y -= 120;
    if (direction & SwipeDown) to.y += 120;
    drag(*point, to, 4, view->window());
    return true;
}

bool type(const ViewPtr& field, const std::string& text) {
    if (!startEditing(field)) return false;
    bool all = true;
    // The insertion stands before `&& all` so that it runs for each character even after a
    // refusal; the other way round, typing would stop at the first refused one.
    for (auto& ch : characters(text)) all = insert(field, ch) && all;
    return all;
}

bool paste(const ViewPtr& field, const std::string& text) {
    if (!startEditing(field)) return false;
    return insert(field, text);
}

bool deleteBackward(const ViewPtr& field, int count) {
    if (!startEditing(field)) return false;
    bool all = true;
    // As in type, a refused deletion does not stop the later ones. A count of zero only starts
    // editing and returns true.
    for (int i = 0; i < count; ++i) {
        if (auto f = std::dynamic_pointer_cast<TextField>(field))
            all = f->deleteBackward() && all;
        else if (auto t = std::dynamic_pointer_cast<TextView>(field))
            all = t->deleteBackward() && all;
    }
    return all;
}

// Unlike the other typing calls, this does not start editing first; the key goes to the field in
// whatever state it is.
bool pressReturn(const ViewPtr& field) {
    if (auto f = std::dynamic_pointer_cast<TextField>(field)) return f->pressReturn();
    if (auto t = std::dynamic_pointer_cast<TextView>(field)) return t->pressReturn();
    return false;
}

AlertViewPtr topAlert() {
    auto alerts = AlertView::visibleAlerts();
    return alerts.empty() ? nullptr : alerts.back();
}

ActionSheetPtr topSheet() {
    auto sheets = ActionSheet::visibleSheets();
    return sheets.empty() ? nullptr : sheets.back();
}

bool answerAlert(const std::string& title) {
    // The list is a copy, so a press that changes which alerts are visible leaves the iterator
    // valid. Walking from the back tries the front alert first.
    auto alerts = AlertView::visibleAlerts();
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
        for (int64_t i = 0; i < (*it)->numberOfButtons(); ++i) {
            if ((*it)->buttonTitleAtIndex(i) != title) continue;
            // Through the alert's own button when it is on screen, else by its index.
            auto buttons = findAll(
                [&](const View& v) { return dynamic_cast<const Button*>(&v) && v.tag() == i && textOf(v) == title; },
                *it);
            // Three cases lead to the press by index: no such button in the view tree, a tap that
            // could not reach it, and a tap after which the alert is still up.
            if (buttons.empty() || !tap(buttons.front()) || (*it)->isVisible()) (*it)->pressButton(i);
            return true;
        }
    }
    return false;
}

// Presses by index without a touch, so unlike answerAlert it does not depend on the sheet's button
// being reachable.
bool answerSheet(const std::string& title) {
    auto sheets = ActionSheet::visibleSheets();
    for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) {
        for (int64_t i = 0; i < (*it)->numberOfButtons(); ++i) {
            if ((*it)->buttonTitleAtIndex(i) != title) continue;
            (*it)->pressButton(i);
            return true;
        }
    }
    return false;
}

void advance(double seconds) { core::RunLoop::main().advance(seconds); }

// The second lets timed work run its course; transitions still under way after it are then ended
// outright.
void settle() {
    advance(1.0);
    finishPendingTransitions();
}

namespace {

std::string writeScreenshot(const std::string& name, ViewPtr root, const char* dir) {
    root = rootOr(root);
    if (!root) return {};
    std::filesystem::path folder =
        dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path() / "tallyo-screenshots";
    // With an error code the call does not throw when the folder cannot be made; the write below
    // then fails and the path comes back empty.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    auto path = (folder / (name + ".png")).string();
    auto written = render::writePNG(*root, path);
    return written.ok() ? path : std::string();
}

}  // namespace

std::string screenshot(const std::string& name, ViewPtr root) {
    // A passing test leaves nothing behind: its pictures are written only for whoever asks.
    const char* dir = std::getenv("TALLYO_SCREENSHOTS");
    // A variable set to nothing counts as unset here, whereas writeScreenshot falls back to the
    // temporary folder for it.
    return dir && *dir ? writeScreenshot(name, root, dir) : std::string();
}

void screenshotIfFailed(bool failed, const std::string& name, ViewPtr root) {
    if (!failed) return;
    auto path = writeScreenshot(name, root, std::getenv("TALLYO_SCREENSHOTS"));
    if (!path.empty()) std::fprintf(stderr, "screenshot of the failed screen: %s\n", path.c_str());
}

}  // namespace ui::test
