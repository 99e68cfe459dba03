#pragma once
// How a view inside a cell finds the screen it is on and the navigation controller to push
// from, so a button in a cell can open a screen by itself.
#include <memory>

namespace ui {
class View;
class ViewController;
class NavigationController;
}  // namespace ui

namespace UIView {

// Along the responder chain from the view's next responder: the first view controller met.
// Only views are passed through; anything else ends the walk with nothing.
std::shared_ptr<ui::ViewController> findtraverseResponderChainForUIViewController(const ui::View& view);
// The same walk started from the view's parent (from the view itself when it has none).
std::shared_ptr<ui::ViewController> containingViewController(const ui::View& view);
// The navigation controller of the main tab bar's selected tab; when that one presents another
// screen, the navigation controller of the view's own screen (the screen itself when it is one),
// falling back to the tab's.
std::shared_ptr<ui::NavigationController> findNavigationController(const ui::View& view);

}  // namespace UIView
