#pragma once
// A stack of screens with a bar on top: push, pop, pop to a screen or to the root.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

namespace ui {

class NavigationController;

// The bar of a navigation controller: 44 points under a 20-point status bar. It shows the top
// controller's navigation item.
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr double kStatusBarHeight = 20;

    NavigationBar();
    const char* className() const override { return "UINavigationBar"; }

    std::optional<Color> barTintColor;
    void setBarTintColor(std::optional<Color> color);
    bool translucent = true;
    ImagePtr backgroundImage;
    ImagePtr shadowImage;
    std::optional<Color> titleColor;
    std::optional<Font> titleFont;
    // Shows `item` (and a back button when `showsBack`); called by the controller.
    void showItem(const NavigationItem* item, bool showsBack, const std::string& backTitle);
    const NavigationItem* item() const { return item_; }
    void layoutSubviews() override;
    // The back control, when shown (tapping it pops).
    std::function<void()> onBack;

private:
    const NavigationItem* item_ = nullptr;
    std::vector<ViewPtr> itemViews_;
};

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController& nav, const ViewControllerPtr& vc, bool animated) {}
    virtual void didShowViewController(NavigationController& nav, const ViewControllerPtr& vc, bool animated) {}
};

class NavigationController : public ViewController {
public:
    NavigationController();
    // The root joins the stack when the controller is first used (its view or any stack call).
    explicit NavigationController(const ViewControllerPtr& root);
    const char* className() const override { return "UINavigationController"; }

    std::vector<ViewControllerPtr> viewControllers();
    void setViewControllers(const std::vector<ViewControllerPtr>& controllers, bool animated);
    ViewControllerPtr topViewController();
    // The top controller, or what it presents.
    ViewControllerPtr visibleViewController();

    // Pushing a controller that is already in a stack or a container does nothing.
    void pushViewController(const ViewControllerPtr& controller, bool animated);
    // Pops the top; nothing (null) at the root.
    ViewControllerPtr popViewController(bool animated);
    // Pops down to `controller`; nothing when it is not in the stack.
    std::vector<ViewControllerPtr> popToViewController(const ViewControllerPtr& controller, bool animated);
    std::vector<ViewControllerPtr> popToRootViewController(bool animated);

    NavigationBar& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // The edge swipe that pops; screens turn it off with setEnabled(false).
    const std::shared_ptr<PanGestureRecognizer>& interactivePopGestureRecognizer();

    std::weak_ptr<NavigationControllerDelegate> delegate;

    // Any controller in the stack asks the tab bar to hide.
    bool hidesBottomBar();
    void navigationBarNeedsUpdate();

    void loadView() override;
    void viewDidLoad() override;
    std::vector<ViewControllerPtr> childrenForAppearance() const override;

private:
    void adopt();
    Rect contentFrame() const;
    void replaceStack(std::vector<ViewControllerPtr> stack, bool animated, bool isPop);
    void updateBar();

    std::vector<ViewControllerPtr> stack_;
    bool adopted_ = false;
    bool barHidden_ = false;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<PanGestureRecognizer> popGesture_;
};

using NavigationControllerPtr = std::shared_ptr<NavigationController>;

}  // namespace ui
