#pragma once
// The edit menu (the "复制" bubble over a long-pressed text): one shared menu with titled items,
// shown over a rectangle of a view until an item is chosen or it is hidden. While it shows, a
// bubble with one button per item lies over everything in the target's window; it goes when
// the menu hides, when an item is chosen, when a touch or a wheel move lands beside it, when
// the target view leaves the window and when the window goes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class MenuBubble;

inline constexpr const char* kMenuControllerWillShowMenuNotification = "UIMenuControllerWillShowMenuNotification";
inline constexpr const char* kMenuControllerDidHideMenuNotification = "UIMenuControllerDidHideMenuNotification";

// The edit menu's titles, as the phone's text fields show them (a web page's fields too).
inline constexpr const char* kCutTitle = "剪切";
inline constexpr const char* kCopyTitle = "拷贝";
inline constexpr const char* kPasteTitle = "粘贴";
inline constexpr const char* kSelectAllTitle = "全选";
inline constexpr const char* kUndoTitle = "撤销";
inline constexpr const char* kRedoTitle = "重做";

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
    // Showing needs a target view in a window and at least one item; showing a visible menu
    // moves it to the current target and items.
    void setMenuVisible(bool visible, bool animated = false);
    // A tap on the item titled `title`: hides the menu, then runs the item; false when the
    // menu is not shown or has no such item.
    bool chooseItem(const std::string& title);
    // The bubble in the window while the menu shows, else null.
    std::shared_ptr<MenuBubble> menuView() const { return bubble_.lock(); }

    // A desktop key while the menu shows (Escape and Return hide it, choosing no item, and go no
    // further); true when the menu used it. The window asks the menu before any view.
    bool handleKey(const KeyPress& press);
    // The window tells the menu of each touch that begins, each right click and each wheel move,
    // before any view sees it: one beside the bubble hides the menu, and then goes on to what
    // lies under it, as a tap beside the phone's menu does.
    void pointerDown(const Window& window, Point locationInWindow);

private:
    MenuController() = default;
    void removeViews();

    std::vector<MenuItem> items_;
    std::weak_ptr<View> view_;
    Rect target_;
    bool visible_ = false;
    std::weak_ptr<MenuBubble> bubble_;
    std::weak_ptr<View> anchor_;
};

}  // namespace ui
