/*
 * Builds the tab bar from one table and decides what a tap on a tab does. viewDidLoad wraps a
 * screen per table row in its own navigation stack and makes the controller its own tab delegate.
 * A tap then passes shouldSelectViewController, which may divert to the login screen, and after a
 * permitted switch didSelectViewController returns the chosen stack to its root.
 */
#include "shell/QHAppIndexViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "platform/render/Image.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/QHLoginViewController.h"

namespace {

// One row per tab, in display order; shouldSelectViewController finds a tab's row by its position,
// so the stacks must be built in the same order.
struct Tab {
    const char* screen;
    const char* title;
    const char* image;
    const char* selectedImage;
    bool needsUser;
    const char* event;
};

// The home tab's selected image carries a blank in its name.
const Tab kTabs[] = {
    {"QHHomeViewController", "首页", "tabbar_home", "tabbar_home_ highlight", false, "v6_sy_click"},
    {"QHReadV6ViewController", "微阅读", "tabbar_read", "tabbar_read_highlight", false, "v6_wyd_click"},
    {"QHClientConsultViewController", "咨询", "tabbar_customer", "tabbar_customer_highlight", true, "v6_jl_click"},
    {"QHMineViewController", "我的", "tabbar_mine", "tabbar_mine_highlight", true, "v6_wd_click"},
};

// Counts as logged out while the app delegate or its model does not exist yet.
bool isLoggedIn() {
    auto delegate = sharedAppDelegate();
    return delegate && delegate->globalModel && delegate->globalModel->isLogin();
}

}  // namespace

void QHAppIndexViewController::viewDidLoad() {
    std::vector<ui::ViewControllerPtr> stacks;
    for (const auto& tab : kTabs) {
        // A tab whose screen is not part of this build shows an empty screen with its title.
        auto root = ui::ScreenRegistry::shared().make(tab.screen);
        if (!root) root = std::make_shared<ui::ViewController>();
        root->setTitle(tab.title);
        auto& item = root->tabBarItem();
        item.image = render::Image::named(tab.image);
        item.selectedImage = render::Image::named(tab.selectedImage);
        item.titlePositionAdjustment = {0, -4};
        auto nav = std::make_shared<ui::NavigationController>(root);
        // The stack is what the tab bar holds, so it takes over the root's item once that is
        // filled in.
        nav->tabBarItem() = item;
        stacks.push_back(nav);
    }
    setViewControllers(stacks);
    view()->setBackgroundColor(ui::Color::white());
    auto self = std::static_pointer_cast<QHAppIndexViewController>(shared_from_this());
    // Held weakly, since a strong pointer to itself would keep the controller alive for good.
    delegate = std::weak_ptr<ui::TabBarControllerDelegate>(std::shared_ptr<ui::TabBarControllerDelegate>(self));
}

// The local delegate here is the app delegate and hides the tab bar's own member. Without a window
// or a root controller nothing is presented.
void QHAppIndexViewController::goToLogin() {
    auto delegate = sharedAppDelegate();
    if (!delegate || !delegate->window) return;
    auto root = delegate->window->rootViewController();
    if (!root) return;
    root->presentViewController(std::make_shared<ui::NavigationController>(std::make_shared<QHLoginViewController>()),
                                true, [] {});
}

bool QHAppIndexViewController::shouldSelectViewController(ui::TabBarController&, const ui::ViewControllerPtr& vc) {
    const auto& controllers = viewControllers();
    for (size_t index = 0; index < controllers.size() && index < std::size(kTabs); ++index) {
        if (controllers[index] != vc) continue;
        // Logged out, a tap on the third tab (index 2, needsUser true) opens the login and is
        // refused, so no click event is counted.
        if (kTabs[index].needsUser && !isLoggedIn()) {
            goToLogin();
            return false;
        }
        services::Analytics::shared().event(kTabs[index].event, Json{{"view", className()}});
        return true;
    }
    return true;
}

void QHAppIndexViewController::didSelectViewController(ui::TabBarController&, const ui::ViewControllerPtr&) {
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(selectedViewController());
    // Screens pushed earlier in that tab are dropped without animation.
    if (nav) nav->popToRootViewController(false);
}
