#include "platform/ui/MenuController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/MenuBubble.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// An empty, hidden view put inside the target view while the menu shows: it hears the target
// leave the window (a screen popped, a cell taken away), which the target itself does not tell.
class MenuAnchor : public View {
public:
    MenuAnchor() {
        setHidden(true);
        setUserInteractionEnabled(false);
    }
    const char* className() const override { return "TallyoMenuAnchor"; }
    std::function<void(Window*)> onWindowChange;
    void willMoveToWindow(Window* newWindow) override {
        // Hiding the menu takes the anchor away, and its callback with it.
        auto told = onWindowChange;
        if (told) told(newWindow);
    }
};

// The place of a screen's bar at the window's top (the status bar and the navigation bar's
// height), whether the navigation controller's bar or a screen's own drawn there: each holds the
// screen's back arrow.
Rect barPlace(const Window& window) {
    return {window.bounds().x, window.bounds().y, window.bounds().width, NavigationBar::kStatusBarHeight + NavigationBar::kHeight};
}

}  // namespace

MenuController& MenuController::shared() {
    // Never destroyed: a window that outlives static destruction still tells its bubble's end.
    static MenuController* menu = new MenuController;
    return *menu;
}

void MenuController::setTargetRect(const Rect& rect, const ViewPtr& view) {
    target_ = rect;
    view_ = view;
}

void MenuController::setMenuVisible(bool visible, bool) {
    if (!visible) {
        if (!visible_) return;
        visible_ = false;
        removeViews();
        core::NotificationCenter::defaultCenter().post(kMenuControllerDidHideMenuNotification);
        return;
    }
    auto view = view_.lock();
    auto window = view ? view->window() : nullptr;
    if (!window || items_.empty()) return;
    if (!visible_) core::NotificationCenter::defaultCenter().post(kMenuControllerWillShowMenuNotification);
    removeViews();

    std::vector<std::string> titles;
    for (const auto& item : items_) titles.push_back(item.title);
    auto bubble = MenuBubble::make(titles, view->convertRectTo(target_, nullptr), window->bounds(), barPlace(*window));
    bubble->onChoose = [](const std::string& title) { MenuController::shared().chooseItem(title); };
    auto anchor = std::make_shared<MenuAnchor>();
    view->addSubview(anchor);
    window->addSubview(bubble);
    // Both are watched only once in place, so putting them there is not taken for leaving.
    bubble->onLeave = [] { MenuController::shared().setMenuVisible(false); };
    const Window* shown = window.get();
    anchor->onWindowChange = [shown](Window* newWindow) {
        if (newWindow != shown) MenuController::shared().setMenuVisible(false);
    };
    bubble_ = bubble;
    anchor_ = anchor;
    visible_ = true;
}

void MenuController::removeViews() {
    auto bubble = bubble_.lock();
    auto anchor = std::static_pointer_cast<MenuAnchor>(anchor_.lock());
    bubble_.reset();
    anchor_.reset();
    if (bubble) {
        bubble->onLeave = nullptr;
        bubble->onChoose = nullptr;
        bubble->removeFromSuperview();
    }
    if (anchor) {
        anchor->onWindowChange = nullptr;
        anchor->removeFromSuperview();
    }
}

bool MenuController::chooseItem(const std::string& title) {
    if (!visible_) return false;
    auto item = std::find_if(items_.begin(), items_.end(), [&](const MenuItem& i) { return i.title == title; });
    if (item == items_.end()) return false;
    auto action = item->action;
    setMenuVisible(false);
    if (action) action();
    return true;
}

bool MenuController::handleKey(const KeyPress& press) {
    if (!visible_) return false;
    // An item is chosen by a click or by its own keys. Escape and Return only close the menu:
    // Return is no item, and what lies behind the menu (a line break in the field, a prompt's
    // button) is not what the person looked at when pressing it.
    if (press.key == Key::Escape || press.key == Key::Return) {
        setMenuVisible(false);
        return true;
    }
    return false;
}

void MenuController::pointerDown(const Window& window, Point location) {
    if (!visible_) return;
    if (auto bubble = bubble_.lock(); bubble && bubble->window().get() == &window) {
        if (bubble->convertRectTo(bubble->bounds(), nullptr).contains(location)) return;
    }
    setMenuVisible(false);
}

}  // namespace ui
