/*
 * Runs a view controller's life: its view loads on first use, parents and children are linked,
 * appearance moves through will and did states, and screens are presented over one another. Links
 * downward (children_, presented_) own their controllers, while links back (parent_, presenting_)
 * are weak, so the two directions form no ownership cycle. Presenting and dismissing work on
 * outermost containers, begin the appearance changes at once and end them in the callback handed
 * to runTransition. A controller must already be held by a shared_ptr before its view is set or it
 * presents, because those paths call shared_from_this.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// The outermost container of `vc`: the controller whose view is a whole screen's content
// (the window's root, or a presented controller).
ViewControllerPtr outermost(ViewControllerPtr vc) {
    // Follows parents but not presenters, so a child inside a presented controller resolves to
    // that presented controller, not to the screen beneath it. Null in gives null out.
    while (vc) {
        auto parent = vc->parentViewController();
        if (!parent) break;
        vc = parent;
    }
    return vc;
}

Rect screenBounds() {
    if (auto window = Application::shared().keyWindow()) return window->bounds();
    return Screen::bounds();
}

// The window showing `vc`'s screen. Covered screens leave the window, so look at the front of
// the presented chain first, then down the chain.
std::shared_ptr<Window> windowOf(const ViewControllerPtr& vc) {
    auto front = outermost(vc);
    if (!front) return nullptr;
    while (front->presentedViewController()) front = front->presentedViewController();
    for (auto c = front; c; c = c->presentingViewController()) {
        // Checking isViewLoaded first keeps this lookup from loading a view as a side effect. When
        // A has just been linked to a presented B whose view isn't loaded yet, B is skipped and
        // A's window is found.
        if (c->isViewLoaded())
            if (auto window = c->view()->window()) return window;
    }
    return nullptr;
}

// Every controller alive, for leak checks. Controllers are made and dropped on the main thread,
// but a worker's last reference may go elsewhere, so the set is locked.
std::mutex& liveMutex() {
    static std::mutex m;
    return m;
}
std::unordered_set<const ViewController*>& liveSet() {
    // Allocated once and never freed, so the set still exists for a controller destroyed during
    // static destruction at exit.
    static auto* set = new std::unordered_set<const ViewController*>();
    return *set;
}

}  // namespace

ViewController::ViewController() {
    std::lock_guard lock(liveMutex());
    liveSet().insert(this);
}

// Copies the names out under the lock. The order follows the hash set, so callers can't rely on
// it.
std::vector<std::string> ViewController::liveControllerNames() {
    std::lock_guard lock(liveMutex());
    std::vector<std::string> names;
    for (const auto* vc : liveSet()) names.emplace_back(vc->className());
    return names;
}

size_t ViewController::liveControllerCount() {
    std::lock_guard lock(liveMutex());
    return liveSet().size();
}

// Children and a presented controller may be held elsewhere and outlive this one, so their back
// links are cleared here.
ViewController::~ViewController() {
    {
        std::lock_guard lock(liveMutex());
        liveSet().erase(this);
    }
    for (auto& child : children_) child->parent_.reset();
    if (presented_) presented_->presenting_.reset();
}

ViewPtr ViewController::view() {
    if (!view_ && !loadingView_) {
        // While loadView runs, a nested call to view() returns whatever is set so far, possibly
        // null, instead of loading again.
        loadingView_ = true;
        loadView();
        // Covers a loadView override that sets no view, so viewDidLoad can count on having one.
        if (!view_) setView(make<View>(screenBounds()));
        loadingView_ = false;
        viewDidLoad();
    }
    return view_;
}

// Keeps the view's link back to its controller in step: a replaced view loses it before the new
// one gains it. Setting the same view again skips the clearing.
void ViewController::setView(const ViewPtr& view) {
    if (view_ && view_ != view) view_->setViewController(nullptr);
    view_ = view;
    if (view_) view_->setViewController(shared_from_this());
}

void ViewController::loadView() { setView(make<View>(screenBounds())); }

// For a screen whose root should hear keys its inner views left unused. An empty onKey is fine:
// KeyView then reports the key as not used.
void ViewController::loadViewHearingKeys(std::function<bool(const KeyPress&)> onKey) {
    auto root = make<KeyView>(screenBounds());
    root->onKey = std::move(onKey);
    setView(root);
}

// Also overwrites the titles of the navigation and tab items, so a different title for either must
// be set after this call.
void ViewController::setTitle(const std::string& title) {
    title_ = title;
    navigationItem_.title = title;
    tabBarItem_.title = title;
    // The bar showing this controller picks the new title up.
    if (auto nav = navigationController()) nav->navigationBarNeedsUpdate();
    if (auto tabs = tabBarController()) tabs->tabItemsNeedUpdate();
}

// Reads view_ directly, so a layout pass doesn't load a view that isn't there yet; both hooks
// still run.
void ViewController::runLayout() {
    viewWillLayoutSubviews();
    if (view_) view_->layoutSubviews();
    viewDidLayoutSubviews();
}

// The search starts at the parent, so a navigation controller doesn't find itself, and the nearest
// enclosing one wins.
std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(p)) return tabs;
    }
    return nullptr;
}

// Moves the child here from its former parent, if it had one. The child hears
// willMoveToParentViewController before the link exists; didMoveToParentViewController isn't
// called here, and the child's view isn't added to any view.
void ViewController::addChildViewController(const ViewControllerPtr& child) {
    if (!child || child.get() == this) return;
    if (child->parent_.lock().get() == this) return;
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = weak_from_this();
}

void ViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    if (!parent) return;
    // The parent's list may hold the last reference, so without this one removeChild could destroy
    // the object before the lines below run.
    auto keep = shared_from_this();
    parent->removeChild(this);
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

void ViewController::removeChild(ViewController* child) {
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [child](const ViewControllerPtr& c) { return c.get() == child; }),
                    children_.end());
}

// The view's superview comes first, then the parent controller; null ends the chain.
Responder* ViewController::nextResponder() const {
    if (view_) {
        if (auto super = view_->superview()) return super.get();
    }
    if (auto parent = parent_.lock()) return parent.get();
    return nullptr;
}

// --- Appearance

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        // Loads the view first, so viewDidLoad runs before viewWillAppear.
        view();
        // The state changes before the hook, so a repeated call from inside it returns early. A
        // begin in the opposite direction is accepted midway: Appearing goes to Disappearing, and
        // viewDidAppear is skipped.
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (auto& child : childrenForAppearance())
        if (child) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    // A hook may drop the last outside reference to this controller, and the children are still to
    // be told.
    auto keep = shared_from_this();
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    for (auto& child : childrenForAppearance())
        if (child) child->endAppearanceTransition();
}

// --- Modal presentation

ViewControllerPtr ViewController::presentedViewController() const {
    // A child with nothing of its own reports what its nearest ancestor has presented.
    if (presented_) return presented_;
    auto parent = parent_.lock();
    return parent ? parent->presentedViewController() : nullptr;
}

ViewControllerPtr ViewController::presentingViewController() const {
    if (auto presenter = presenting_.lock()) return presenter;
    auto parent = parent_.lock();
    return parent ? parent->presentingViewController() : nullptr;
}

void ViewController::presentViewController(const ViewControllerPtr& controller, bool animated,
                                           std::function<void()> completion) {
    finishPendingTransitions();
    if (!controller || controller.get() == this) return;
    // A controller already on screen elsewhere cannot be presented again.
    if (controller->presentingViewController() || controller->parentViewController()) return;
    // Catches a child asking to present its own outermost container, which has no parent and may
    // have no presenter, so the check above lets it through.
    for (auto vc = outermost(shared_from_this()); vc; vc = vc->presented_)
        if (vc == controller) return;

    // The whole screen presents (a child asks its outermost container), over the end of the
    // chain when something is presented already.
    ViewControllerPtr presenter = outermost(shared_from_this());
    while (presenter->presented_) presenter = presenter->presented_;
    ViewControllerPtr covered = presenter;

    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    controller->beingPresented_ = true;

    auto window = windowOf(covered);
    ViewPtr view = controller->view();
    view->setFrame(window ? window->bounds() : screenBounds());
    view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    if (window) window->pushPresentationView(view);

    bool visible = window && window->isVisible();
    bool fullScreen = controller->modalPresentationStyle_ == ModalPresentationStyle::FullScreen;
    if (visible) {
        // Only a full-screen controller makes the one beneath disappear; under other styles it
        // stays appeared.
        if (fullScreen) covered->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    runTransition(animated, kModalTransitionDuration,
                  [controller, covered, window, visible, fullScreen, completion = std::move(completion)] {
                      // Hidden only once the transition ends, so the covered view remains behind
                      // the incoming one until then.
                      if (fullScreen && window && covered->isViewLoaded())
                          window->hideCoveredView(covered->view());
                      if (visible) {
                          if (fullScreen) covered->endAppearanceTransition();
                          controller->endAppearanceTransition();
                      }
                      controller->beingPresented_ = false;
                      if (completion) completion();
                  },
                  true);
}

// Removes what this screen presented, with everything above it, or this screen itself when it
// presented nothing. If A presents B and B presents C, A's call removes B and C, B's call removes
// C, and C's call passes to B, which removes C. With nothing to dismiss, completion runs
// immediately.
void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    finishPendingTransitions();
    auto self = outermost(shared_from_this());
    if (!self->presented_) {
        // A presented controller (or a child of one) asks its presenter.
        if (auto presenter = self->presenting_.lock()) {
            presenter->dismissViewController(animated, std::move(completion));
            return;
        }
        if (completion) completion();
        return;
    }

    std::vector<ViewControllerPtr> chain;
    for (auto vc = self->presented_; vc; vc = vc->presented_) chain.push_back(vc);
    ViewControllerPtr covered = self;
    auto window = windowOf(chain.front());
    bool visible = window && window->isVisible();
    bool fullScreen = chain.front()->modalPresentationStyle_ == ModalPresentationStyle::FullScreen;

    // A covered view without a superview was taken out while hidden, so it goes back before the
    // transition starts and can show beneath the leaving one.
    if (window && fullScreen && covered->isViewLoaded() && !covered->view()->superview())
        window->restoreCoveredView(covered->view(), chain.front()->view());
    for (auto& vc : chain) vc->beingDismissed_ = true;
    if (visible) {
        // Topmost first. Controllers already covered by a full-screen one have disappeared, so the
        // call does nothing for them; likewise for the covered controller below if it never
        // disappeared.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->beginAppearanceTransition(false, animated);
        covered->beginAppearanceTransition(true, animated);
    }
    runTransition(animated, kModalTransitionDuration,
                  [self, chain, covered, window, visible, completion = std::move(completion)] {
                      for (auto& vc : chain) {
                          if (window && vc->isViewLoaded()) window->removePresentationView(vc->view());
                      }
                      if (visible) {
                          for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->endAppearanceTransition();
                          covered->endAppearanceTransition();
                      }
                      // The captured chain keeps these controllers alive while their links are cut
                      // one by one.
                      for (auto& vc : chain) {
                          vc->beingDismissed_ = false;
                          vc->presenting_.reset();
                          vc->presented_.reset();
                      }
                      self->presented_.reset();
                      // Runs after the links are gone, so completion finds nothing presented here
                      // and may present again.
                      if (completion) completion();
                  },
                  true);
}

}  // namespace ui
