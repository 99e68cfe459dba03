#pragma once
// Screens side by side under a tab bar; one is shown at a time.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class TabBarController;

// The bar at the bottom: one item per controller, 49 points high.
class TabBar : public View {
public:
    static constexpr double kHeight = 49;

    TabBar();
    const char* className() const override { return "UITabBar"; }

    std::optional<Color> barTintColor;
    std::optional<Color> selectedTintColor;
    ImagePtr backgroundImage;
    ImagePtr shadowImage;
    bool translucent = true;

    // The item views, one per controller (rebuilt when the controllers change); each shows its
    // title and picture, and a tap on it selects its tab as the user would.
    const std::vector<ViewPtr>& itemViews() const { return itemViews_; }
    void showItems(const std::vector<TabBarItem>& items, int64_t selected);
    void layoutSubviews() override;
    // A tap on item `index` (the controller asks its delegate, then selects).
    std::function<void(int64_t)> onSelect;

private:
    std::vector<TabBarItem> items_;
    std::vector<ViewPtr> itemViews_;
    int64_t selected_ = -1;
};

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(TabBarController& tabs, const ViewControllerPtr& vc) { return true; }
    virtual void didSelectViewController(TabBarController& tabs, const ViewControllerPtr& vc) {}
};

class TabBarController : public ViewController {
public:
    TabBarController();
    const char* className() const override { return "UITabBarController"; }

    const std::vector<ViewControllerPtr>& viewControllers() const { return controllers_; }
    void setViewControllers(const std::vector<ViewControllerPtr>& controllers);
    int64_t selectedIndex() const { return selected_; }
    // Selecting in code asks no delegate; out-of-range indexes are ignored.
    void setSelectedIndex(int64_t index);
    ViewControllerPtr selectedViewController() const;
    void setSelectedViewController(const ViewControllerPtr& controller);
    // What a tap on the bar's item does: asks the delegate, selects, tells the delegate.
    void userSelectedIndex(int64_t index);

    TabBar& tabBar();
    std::weak_ptr<TabBarControllerDelegate> delegate;

    // The bar hides while the selected navigation stack holds a controller that asks for it.
    void updateTabBarVisibility();
    void tabItemsNeedUpdate();

    void loadView() override;
    std::vector<ViewControllerPtr> childrenForAppearance() const override;

private:
    void show(int64_t index, bool appearanceCalls);

    std::vector<ViewControllerPtr> controllers_;
    int64_t selected_ = -1;
    std::shared_ptr<TabBar> bar_;
};

using TabBarControllerPtr = std::shared_ptr<TabBarController>;

}  // namespace ui
