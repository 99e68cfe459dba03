/*
 * Walks from a view up the responder chain to the view controller that holds it, and picks the
 * navigation controller a view should push onto. The plain walk is the base step and the
 * parent-based lookup reuses it. The navigation lookup needs that walk only while the selected
 * tab's navigation controller is presenting another screen.
 */
#include "foundation/UIViewHdEx.h"

#include "foundation/AppDelegateBase.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace UIView {

std::shared_ptr<ui::ViewController> findtraverseResponderChainForUIViewController(const ui::View& view) {
    const ui::Responder* next = view.nextResponder();
    while (next) {
        // The chain is read through const pointers, so constness is cast off the shared pointer
        // handed out. shared_from_this needs the controller to be owned by a shared_ptr already.
        if (auto* controller = dynamic_cast<const ui::ViewController*>(next))
            return std::const_pointer_cast<ui::ViewController>(controller->shared_from_this());
        auto* nextView = dynamic_cast<const ui::View*>(next);
        if (!nextView) return nullptr;
        next = nextView->nextResponder();
    }
    return nullptr;
}

std::shared_ptr<ui::ViewController> containingViewController(const ui::View& view) {
    auto parent = view.superview();
    return findtraverseResponderChainForUIViewController(parent ? *parent : view);
}

std::shared_ptr<ui::NavigationController> findNavigationController(const ui::View& view) {
    std::shared_ptr<ui::Window> window;
    // The app delegate's own window is preferred; the key window stands in when there is no
    // delegate or it has no window.
    if (auto app = sharedAppDelegateBase()) window = app->window;
    if (!window) window = ui::Application::shared().keyWindow();
    std::shared_ptr<ui::NavigationController> tabNavigation;
    if (window)
        if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(window->rootViewController()))
            tabNavigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
    // Without a tab navigation controller this branch is skipped and the result is null, even for
    // a view whose own screen has one.
    if (tabNavigation && tabNavigation->presentedViewController()) {
        auto own = containingViewController(view);
        std::shared_ptr<ui::NavigationController> ownNavigation = std::dynamic_pointer_cast<ui::NavigationController>(own);
        if (!ownNavigation && own) ownNavigation = own->navigationController();
        if (ownNavigation) return ownNavigation;
    }
    return tabNavigation;
}

}  // namespace UIView
