#pragma once
// The edit menu (the "复制" bubble over a long-pressed text): one shared menu with titled items,
// shown over a rectangle of a view until an item is chosen or it is hidden.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

inline constexpr const char* kMenuControllerWillShowMenuNotification = "UIMenuControllerWillShowMenuNotification";
inline constexpr const char* kMenuControllerDidHideMenuNotification = "UIMenuControllerDidHideMenuNotification";

struct MenuItem {
    std::string title;
    std::function<void()> action;
};

class MenuController {
public:
    static MenuController& shared();

    const std::vector<MenuItem>& menuItems() const { return items_; }
    void setMenuItems(std::vector<MenuItem> items) { items_ = std::move(items); }
    // Where the menu points: a rectangle in `view`'s coordinates.
    void setTargetRect(const Rect& rect, const ViewPtr& view);
    Rect targetRect() const { return target_; }
    ViewPtr targetView() const { return view_.lock(); }

    bool isMenuVisible() const { return visible_; }
    // Showing needs a target view in a window and at least one item.
    void setMenuVisible(bool visible, bool animated = false);
    // A tap on the item titled `title`: hides the menu, then runs the item; false when the
    // menu is not shown or has no such item.
    bool chooseItem(const std::string& title);

    // A desktop key while the menu shows (Escape hides it); true when the menu used it. The
    // window asks the menu before any view.
    bool handleKey(const KeyPress& press);

private:
    std::vector<MenuItem> items_;
    std::weak_ptr<View> view_;
    Rect target_;
    bool visible_ = false;
};

}  // namespace ui
