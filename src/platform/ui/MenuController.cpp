#include "platform/ui/MenuController.h"

#include <nlohmann/json.hpp>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Window.h"

namespace ui {

MenuController& MenuController::shared() {
    static MenuController menu;
    return menu;
}

void MenuController::setTargetRect(const Rect& rect, const ViewPtr& view) {
    target_ = rect;
    view_ = view;
}

void MenuController::setMenuVisible(bool visible, bool) {
    if (visible == visible_) return;
    if (visible) {
        auto view = view_.lock();
        if (!view || !view->window() || items_.empty()) return;
        core::NotificationCenter::defaultCenter().post(kMenuControllerWillShowMenuNotification);
        visible_ = true;
    } else {
        visible_ = false;
        core::NotificationCenter::defaultCenter().post(kMenuControllerDidHideMenuNotification);
    }
}

bool MenuController::chooseItem(const std::string& title) {
    if (!visible_) return false;
    for (auto& item : items_) {
        if (item.title != title) continue;
        auto action = item.action;
        setMenuVisible(false);
        if (action) action();
        return true;
    }
    return false;
}

bool MenuController::handleKey(const KeyPress& press) {
    if (!visible_ || press.key != Key::Escape) return false;
    setMenuVisible(false);
    return true;
}

}  // namespace ui
