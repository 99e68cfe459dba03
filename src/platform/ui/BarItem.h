#pragma once
// Items of navigation bars and tab bars: what a controller shows there.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace ui {

class View;

enum class BarButtonSystemItem { None, Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Action, Search, Refresh };
enum class BarButtonStyle { Plain, Done };

// A button of a navigation bar: a title, an image or a custom view, and an action.
struct BarButtonItem {
    std::string title;
    ImagePtr image;
    std::shared_ptr<View> customView;
    BarButtonSystemItem systemItem = BarButtonSystemItem::None;
    BarButtonStyle style = BarButtonStyle::Plain;
    bool enabled = true;
    double width = 0;  // fixed spaces
    std::optional<Color> tintColor;
    int64_t tag = 0;
    std::function<void()> action;
};
using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

// What a controller shows in a navigation bar while it is on top of the stack.
struct NavigationItem {
    std::string title;
    std::shared_ptr<View> titleView;
    BarButtonItemPtr leftBarButtonItem;
    BarButtonItemPtr rightBarButtonItem;
    std::vector<BarButtonItemPtr> leftBarButtonItems;
    std::vector<BarButtonItemPtr> rightBarButtonItems;
    BarButtonItemPtr backBarButtonItem;
    bool hidesBackButton = false;
};

// What a controller shows in a tab bar.
struct TabBarItem {
    std::string title;
    ImagePtr image;
    ImagePtr selectedImage;
    std::optional<std::string> badgeValue;
    int64_t tag = 0;
    bool enabled = true;
    EdgeInsets imageInsets;
    Point titlePositionAdjustment;
    // Title colours and fonts by state (normal, selected), as screens set them.
    std::optional<Color> titleColor;
    std::optional<Color> selectedTitleColor;
    std::optional<Font> titleFont;
};

}  // namespace ui
