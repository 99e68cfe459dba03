#pragma once
// A screen: owns a root view made on first use, hears its appearance, sits in navigation
// stacks, tab bars, parents and the presented chain.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarItem.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace ui {

class ViewController;
class NavigationController;
class TabBarController;
using ViewControllerPtr = std::shared_ptr<ViewController>;

enum class ModalPresentationStyle {
    FullScreen,      // the presenter's view leaves the window while covered
    OverFullScreen,  // the presenter's view stays beneath (popups, transparent overlays)
};

enum class StatusBarStyle { Default, LightContent };

// Where a controller stands in its appearance cycle.
enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

enum RectEdge : uint32_t {
    RectEdgeNone = 0,
    RectEdgeTop = 1 << 0,
    RectEdgeLeft = 1 << 1,
    RectEdgeBottom = 1 << 2,
    RectEdgeRight = 1 << 3,
    RectEdgeAll = 15,
};

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    virtual const char* className() const { return "UIViewController"; }

    // The class names of the controllers alive now, in no order. Tests use it to find a screen
    // that outlives its window or its pop (a cycle through a callback or an observer).
    static std::vector<std::string> liveControllerNames();
    static size_t liveControllerCount();

    // --- The root view, made on first use by loadView() then viewDidLoad().
    ViewPtr view();
    bool isViewLoaded() const { return view_ != nullptr; }
    // Replaces the root view (loadView overrides call this).
    void setView(const ViewPtr& view);

    // --- Lifecycle, for subclasses. Overrides call the base first, as on the phone.
    // The default makes a plain view of the screen's size.
    virtual void loadView();
    // For a loadView override: the root view is a KeyView that hands `onKey` the keys its views
    // leave.
    void loadViewHearingKeys(std::function<bool(const KeyPress&)> onKey);
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}
    virtual void willMoveToParentViewController(ViewController* parent) {}
    virtual void didMoveToParentViewController(ViewController* parent) {}
    Appearance appearance() const { return appearance_; }
    bool isVisible() const { return appearance_ == Appearance::Appeared; }

    // --- Title and bar items. Setting the title also titles the navigation item and the tab
    // item (like the phone does).
    const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& title);
    NavigationItem& navigationItem() { return navigationItem_; }
    TabBarItem& tabBarItem() { return tabBarItem_; }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    uint32_t edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(uint32_t edges) { edgesForExtendedLayout_ = edges; }
    bool automaticallyAdjustsScrollViewInsets() const { return automaticallyAdjustsScrollViewInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool on) { automaticallyAdjustsScrollViewInsets_ = on; }
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }

    // --- Containers (each found by walking up the parents).
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;
    ViewControllerPtr parentViewController() const { return parent_.lock(); }
    const std::vector<ViewControllerPtr>& childViewControllers() const { return children_; }
    // Containment as on the phone: addChild calls willMoveToParent(this); the container adds the
    // child's view and calls didMoveToParent itself. removeFromParent calls didMoveToParent(null).
    void addChildViewController(const ViewControllerPtr& child);
    void removeFromParentViewController();

    // --- Modal presentation. A screen presents through its outermost container (the window's
    // root or a presented controller), which keeps the presented controller until it is dismissed.
    // Children answer for their container.
    ViewControllerPtr presentingViewController() const;
    ViewControllerPtr presentedViewController() const;
    ViewControllerPtr modalViewController() const { return presentedViewController(); }
    ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { modalPresentationStyle_ = style; }
    // Presents over the end of the chain when something is presented already.
    void presentViewController(const ViewControllerPtr& controller, bool animated,
                               std::function<void()> completion = {});
    // On a presenter: dismisses what it presents (and everything above). On a presented
    // controller: asks its presenter to dismiss it.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    bool isMovingFromParentViewController() const { return movingFromParent_; }
    bool isMovingToParentViewController() const { return movingToParent_; }

    // Responder chain: the root view's superview.
    Responder* nextResponder() const override;

    // --- Used by containers, windows and presentations (not by screens).
    // Runs the appearance callbacks when the state changes; repeated calls are ignored.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    void setParent(const std::shared_ptr<ViewController>& parent) { parent_ = parent; }
    void setMovingFlags(bool toParent, bool fromParent) { movingToParent_ = toParent; movingFromParent_ = fromParent; }
    // Lets containers forward appearance to the visible children.
    virtual std::vector<ViewControllerPtr> childrenForAppearance() const { return {}; }
    // The view's layout callbacks around its layoutSubviews.
    void runLayout();

private:
    friend class Window;
    void removeChild(ViewController* child);

    ViewPtr view_;
    bool loadingView_ = false;
    std::string title_;
    NavigationItem navigationItem_;
    TabBarItem tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;
    uint32_t edgesForExtendedLayout_ = RectEdgeAll;
    bool automaticallyAdjustsScrollViewInsets_ = true;
    std::weak_ptr<ViewController> parent_;
    std::vector<ViewControllerPtr> children_;
    std::weak_ptr<ViewController> presenting_;
    ViewControllerPtr presented_;
    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::FullScreen;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool movingToParent_ = false;
    bool movingFromParent_ = false;
};

// Makes a controller of type T (shared, as every controller must be).
template <typename T, typename... Args>
std::shared_ptr<T> makeController(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

}  // namespace ui
