/*
 * Keeps a stack of child controllers, shows the last one's view beneath a bar, and fills the bar
 * from that controller's navigation item. The public push, pop and set calls only work out the
 * stack they want; replaceStack compares it with the current one and does the parenting,
 * appearance calls, view changes and delegate calls in a fixed order. A root given to the
 * constructor is parented later, by adopt, which the stack calls run before they touch the stack.
 * The back button and the edge drag both end in popViewController.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"

namespace ui {

// --- Bar

NavigationBar::NavigationBar() : View(Rect{0, 0, 375, kStatusBarHeight + kHeight}) {
    setBackgroundColor(Color::rgb(0xf7f7f7));
    setAutoresizingMask(FlexibleWidth);
}

void NavigationBar::setBarTintColor(std::optional<Color> color) {
    // Null goes back to the default grey. The field is set along with the background because
    // layoutSubviews applies it again.
    barTintColor = color;
    setBackgroundColor(color.value_or(Color::rgb(0xf7f7f7)));
}

namespace {

// A bar button item as a view: its custom view, or a button with its image or title.
ViewPtr viewForItem(const BarButtonItemPtr& item, const Color& tint) {
    if (!item) return nullptr;
    // A custom view is used as it is: the tint, enabled state, tag and action of the item are not
    // applied to it, and its frame must already have a size.
    if (item->customView) return item->customView;
    auto button = make<Button>();
    if (item->image) {
        button->setImage(item->image);
    } else {
        // An image wins over a title, and a title over the system item's word. System items not
        // listed here give a button with no text.
        std::string title = item->title;
        if (title.empty()) {
            switch (item->systemItem) {
                case BarButtonSystemItem::Done: title = "完成"; break;
                case BarButtonSystemItem::Cancel: title = "取消"; break;
                case BarButtonSystemItem::Edit: title = "编辑"; break;
                case BarButtonSystemItem::Save: title = "保存"; break;
                case BarButtonSystemItem::Add: title = "+"; break;
                default: break;
            }
        }
        button->setTitle(title);
        button->titleLabel()->setFont(item->style == BarButtonStyle::Done ? Font::boldSystem(17) : Font::system(17));
    }
    button->setTitleColor(item->tintColor.value_or(tint));
    button->setEnabled(item->enabled);
    button->setTag(item->tag);
    // The button holds its item weakly and reads the action at the tap, so an action replaced
    // later still works. Title, tint and enabled state are copied now and change only when the bar
    // is rebuilt.
    std::weak_ptr<BarButtonItem> weak = item;
    button->addTarget(
        [weak](Control&) {
            if (auto i = weak.lock(); i && i->action) i->action();
        },
        TouchUpInside);
    Size fit = button->sizeThatFits({});
    // At least 44 points wide, so that short titles stay easy to tap: a fit of 20 gives 44, a fit
    // of 50 gives 60.
    button->setFrame({0, 0, std::max(fit.width + 10, 44.0), NavigationBar::kHeight});
    return button;
}

}  // namespace

void NavigationBar::showItem(const NavigationItem* item, bool showsBack, const std::string& backTitle) {
    // Kept as a plain pointer without ownership: the item must outlive its time on the bar.
    item_ = item;
    // The bar is rebuilt from nothing each time, so custom views and title views of the last item
    // leave it here too.
    for (auto& v : itemViews_) v->removeFromSuperview();
    itemViews_.clear();
    if (!item) return;
    Color tint = tintColor();
    Color titleColour = titleColor.value_or(Color::black());
    double top = kStatusBarHeight;
    double width = bounds().width;

    std::vector<BarButtonItemPtr> lefts = item->leftBarButtonItems;
    // The list wins; the single item counts only when the list is empty.
    if (lefts.empty() && item->leftBarButtonItem) lefts.push_back(item->leftBarButtonItem);
    std::vector<BarButtonItemPtr> rights = item->rightBarButtonItems;
    if (rights.empty() && item->rightBarButtonItem) rights.push_back(item->rightBarButtonItem);

    double left = 8;
    if (!lefts.empty()) {
        for (auto& i : lefts) {
            if (auto v = viewForItem(i, tint)) {
                Rect f = v->frame();
                // Centred in the 44 points below the status bar: a view 30 high gets y = 20 + (44
                // - 30) / 2 = 27. `left` then moves on, so widths of 44 and 60 start at 8 and 52.
                v->setFrame({left, top + (kHeight - f.height) / 2, f.width, f.height});
                addSubview(v);
                itemViews_.push_back(v);
                left += f.width;
            }
        }
    } else if (showsBack && !item->hidesBackButton) {
        // Reached only without left items, so a screen that sets its own left button loses the
        // back button, though the edge drag still pops.
        auto back = make<Button>();
        back->setTitle("‹ " + (backTitle.empty() ? std::string("返回") : backTitle));
        back->setTitleColor(tint);
        back->titleLabel()->setFont(Font::system(17));
        Size fit = back->sizeThatFits({});
        // At most a third of the bar, so a long title below cannot crowd out this one: 125 points
        // on a bar of 375.
        back->setFrame({left, top, std::min(fit.width + 10, width / 3), kHeight});
        back->setAccessibilityIdentifier("back");
        // The bar owns this button through its subviews, so a strong capture would keep the bar
        // alive for ever.
        std::weak_ptr<View> weak = weak_from_this();
        back->addTarget(
            [weak](Control&) {
                auto bar = std::static_pointer_cast<NavigationBar>(weak.lock());
                if (bar && bar->onBack) bar->onBack();
            },
            TouchUpInside);
        addSubview(back);
        itemViews_.push_back(back);
        left += back->frame().width;
    }
    double right = width - 8;
    for (auto& i : rights) {
        if (auto v = viewForItem(i, tint)) {
            Rect f = v->frame();
            // Laid out from the right edge inwards, so the first item of the list is the
            // rightmost: on a bar of 375, one 44 wide starts at 367 - 44 = 323.
            right -= f.width;
            v->setFrame({right, top + (kHeight - f.height) / 2, f.width, f.height});
            addSubview(v);
            itemViews_.push_back(v);
        }
    }
    // The title stays centred on the bar, narrowed to keep clear of the items.
    double half = std::max(0.0, std::min(width / 2 - left, right - width / 2) - 4);
    if (item->titleView) {
        // A title view keeps its own size; the narrowing by `half` applies only to the text label.
        Rect f = item->titleView->frame();
        item->titleView->setFrame({(width - f.width) / 2, top + (kHeight - f.height) / 2, f.width, f.height});
        addSubview(item->titleView);
        itemViews_.push_back(item->titleView);
    } else if (!item->title.empty()) {
        // On a bar of 375 with left = 68 and right = 323, the tighter side gives 187.5 - 68 - 4 =
        // 115.5, so the label starts at 72 and is 231 wide. Items that reach the middle leave it
        // no width.
        auto title = make<Label>(Rect{width / 2 - half, top, 2 * half, kHeight});
        title->setText(item->title);
        title->setFont(titleFont.value_or(Font::boldSystem(17)));
        title->setTextColor(titleColour);
        title->setTextAlignment(TextAlignment::Center);
        addSubview(title);
        itemViews_.push_back(title);
    }
    setNeedsDisplay();
}

void NavigationBar::layoutSubviews() {
    // The field is public, so a colour assigned to it directly takes effect at the next layout. An
    // empty field leaves the background alone.
    if (barTintColor) setBackgroundColor(*barTintColor);
}

// --- Controller

NavigationController::NavigationController() = default;

NavigationController::NavigationController(const ViewControllerPtr& root) {
    if (root) stack_.push_back(root);
}

void NavigationController::adopt() {
    if (adopted_) return;
    // Set before the loop, because the calls below can lead back to a stack method, which would
    // otherwise start adopting again.
    adopted_ = true;
    auto stack = stack_;
    stack_.clear();
    for (auto& vc : stack) {
        // A controller that already has a parent or is being presented is dropped from the stack,
        // not taken from its place.
        if (!vc || vc->parentViewController() || vc->presentingViewController()) continue;
        addChildViewController(vc);
        stack_.push_back(vc);
        vc->didMoveToParentViewController(this);
    }
}

std::vector<ViewControllerPtr> NavigationController::viewControllers() {
    adopt();
    return stack_;
}

ViewControllerPtr NavigationController::topViewController() {
    adopt();
    return stack_.empty() ? nullptr : stack_.back();
}

ViewControllerPtr NavigationController::visibleViewController() {
    auto top = topViewController();
    if (auto presented = presentedViewController()) return presented;
    return top;
}

NavigationBar& NavigationController::navigationBar() {
    // Made on first request, so callers can style the bar before the view loads; loadView then
    // uses the same one.
    if (!bar_) bar_ = make<NavigationBar>();
    return *bar_;
}

void NavigationController::loadView() {
    adopt();
    ViewController::loadView();
    navigationBar();
    bar_->setFrame({0, 0, view()->bounds().width, NavigationBar::kStatusBarHeight + NavigationBar::kHeight});
    bar_->setHidden(barHidden_);
    // Weak, because this controller owns the bar and the bar owns the callback.
    bar_->onBack = [weak = std::weak_ptr<ViewController>(weak_from_this())] {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->popViewController(true);
    };
    // The bar goes in before the content, which is placed relative to it.
    view()->addSubview(bar_);
    if (auto top = topViewController()) {
        ViewPtr content = top->view();
        content->setFrame(contentFrame());
        content->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        view()->insertSubviewBelow(content, bar_);
    }
    updateBar();
}

void NavigationController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->addGestureRecognizer(interactivePopGestureRecognizer());
}

const std::shared_ptr<PanGestureRecognizer>& NavigationController::interactivePopGestureRecognizer() {
    if (!popGesture_) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        popGesture_ = std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer& g) {
            auto self = std::static_pointer_cast<NavigationController>(weak.lock());
            // Nothing follows the finger: the pop is decided once, when the drag ends, and needs
            // more than a third of the width, so over 125 points on a view of 375.
            if (!self || g.state() != GestureState::Ended) return;
            auto& pan = static_cast<PanGestureRecognizer&>(g);
            if (pan.translationInView(nullptr).x > self->view()->bounds().width / 3) self->popViewController(true);
        });
        // Only a drag that starts at the left edge, with something to pop.
        popGesture_->shouldReceiveTouch = [weak](const Touch& touch) {
            auto self = std::static_pointer_cast<NavigationController>(weak.lock());
            return self && self->stack_.size() > 1 && touch.locationIn(self->view().get()).x < 20;
        };
    }
    return popGesture_;
}

// Uses view(), which loads the view when needed, so callers outside loadView check isViewLoaded
// first.
Rect NavigationController::contentFrame() const {
    // Content runs under the bar (it is translucent, as on the phone) unless the top screen
    // keeps clear of it or the bar is opaque.
    Rect bounds = const_cast<NavigationController*>(this)->view()->bounds();
    // The empty check must come before stack_.back() below.
    if (barHidden_ || stack_.empty()) return bounds;
    bool underBar = bar_ && bar_->translucent && (stack_.back()->edgesForExtendedLayout() & RectEdgeTop);
    if (underBar) return bounds;
    double top = NavigationBar::kStatusBarHeight + NavigationBar::kHeight;
    // Moves the top down and takes the same amount off the height: bounds 667 high become y = 64,
    // height 603.
    return {bounds.x, bounds.y + top, bounds.width, bounds.height - top};
}

std::vector<ViewControllerPtr> NavigationController::childrenForAppearance() const {
    if (stack_.empty()) return {};
    return {stack_.back()};
}

bool NavigationController::hidesBottomBar() {
    adopt();
    // Looks at the whole stack, not just the top, so a screen pushed over one that hides the tab
    // bar keeps it hidden. Entries are never null: adopt, push and setViewControllers all filter
    // them.
    return std::any_of(stack_.begin(), stack_.end(),
                       [](const ViewControllerPtr& vc) { return vc->hidesBottomBarWhenPushed(); });
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    // Stored first because contentFrame reads it. Before the view loads this is all that is
    // needed, as loadView applies it.
    barHidden_ = hidden;
    if (bar_) bar_->setHidden(hidden);
    if (isViewLoaded()) {
        if (auto top = topViewController(); top && top->isViewLoaded()) top->view()->setFrame(contentFrame());
    }
}

void NavigationController::navigationBarNeedsUpdate() { updateBar(); }

void NavigationController::updateBar() {
    if (!bar_ || stack_.empty()) return;
    std::string backTitle;
    if (stack_.size() > 1) {
        // With A, B, C on the stack the button is named after B. B's backBarButtonItem wins over
        // its title even when its own title is empty, and showItem then falls back to its default
        // word. Only the title of that item is used.
        auto& below = stack_[stack_.size() - 2];
        backTitle = below->navigationItem().backBarButtonItem ? below->navigationItem().backBarButtonItem->title
                                                              : below->title();
    }
    bar_->showItem(&stack_.back()->navigationItem(), stack_.size() > 1, backTitle);
}

void NavigationController::pushViewController(const ViewControllerPtr& controller, bool animated) {
    adopt();
    if (!controller || controller.get() == this) return;
    if (controller->parentViewController() || controller->presentingViewController()) return;
    if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
    // Works on a copy, since replaceStack needs the old stack_ to tell what was added and removed.
    auto stack = stack_;
    stack.push_back(controller);
    replaceStack(std::move(stack), animated, false);
}

ViewControllerPtr NavigationController::popViewController(bool animated) {
    adopt();
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    auto stack = stack_;
    stack.pop_back();
    replaceStack(std::move(stack), animated, true);
    return popped;
}

std::vector<ViewControllerPtr> NavigationController::popToViewController(const ViewControllerPtr& controller,
                                                                         bool animated) {
    adopt();
    auto it = std::find(stack_.begin(), stack_.end(), controller);
    if (it == stack_.end() || !controller) return {};
    // From A, B, C, D, popping to B returns C, D in stack order and keeps A, B. Popping to the
    // current top returns nothing and starts no transition.
    std::vector<ViewControllerPtr> popped(it + 1, stack_.end());
    if (popped.empty()) return {};
    std::vector<ViewControllerPtr> stack(stack_.begin(), it + 1);
    replaceStack(std::move(stack), animated, true);
    return popped;
}

std::vector<ViewControllerPtr> NavigationController::popToRootViewController(bool animated) {
    adopt();
    if (stack_.empty()) return {};
    // The argument is a reference into stack_; popToViewController is done with it before
    // replaceStack changes the stack.
    return popToViewController(stack_.front(), animated);
}

void NavigationController::setViewControllers(const std::vector<ViewControllerPtr>& controllers, bool animated) {
    adopt();
    std::vector<ViewControllerPtr> stack;
    for (auto& vc : controllers) {
        if (!vc || vc.get() == this || std::find(stack.begin(), stack.end(), vc) != stack.end()) continue;
        auto parent = vc->parentViewController();
        // Children of this controller may stay or be reordered; those of another container are
        // skipped.
        if ((parent && parent.get() != this) || vc->presentingViewController()) continue;
        stack.push_back(vc);
    }
    // It counts as a pop when the new top was already on the stack: from A, B, C, setting A, B is
    // a pop and setting A, D is a push.
    bool isPop = !stack.empty() && std::find(stack_.begin(), stack_.end(), stack.back()) != stack_.end();
    replaceStack(std::move(stack), animated, isPop);
}

void NavigationController::replaceStack(std::vector<ViewControllerPtr> stack, bool animated, bool isPop) {
    // Ends any running transition first, so its completion has removed its views and children
    // before the old top is read.
    finishPendingTransitions();
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    ViewControllerPtr oldTop = stack_.empty() ? nullptr : stack_.back();
    ViewControllerPtr newTop = stack.empty() ? nullptr : stack.back();
    std::vector<ViewControllerPtr> added, removed;
    for (auto& vc : stack)
        if (std::find(stack_.begin(), stack_.end(), vc) == stack_.end()) added.push_back(vc);
    for (auto& vc : stack_)
        if (std::find(stack.begin(), stack.end(), vc) == stack.end()) removed.push_back(vc);

    for (auto& vc : added) addChildViewController(vc);
    // Loaded after the controller has its parent and before updateBar, so bar items set in its
    // viewDidLoad are on the bar from the start.
    if (newTop && isViewLoaded()) newTop->view();
    for (auto& vc : removed) {
        vc->willMoveToParentViewController(nullptr);
        vc->setMovingFlags(false, true);
    }
    // Only a newcomer is marked as moving in; a screen uncovered by a pop was here all along. A
    // newcomer is also in `added`, so the completion clears its flag.
    if (newTop && newTop != oldTop) newTop->setMovingFlags(!isPop, false);
    // From here on updateBar, contentFrame and hidesBottomBar see the new stack, so this must come
    // before them.
    stack_ = std::move(stack);
    updateBar();

    bool changesTop = oldTop != newTop;
    // Read once and captured, so that each begin call below gets its matching end call even if the
    // appearance changes during the transition.
    bool visible = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    if (changesTop) {
        if (auto d = delegate.lock(); d && newTop) d->willShowViewController(*this, newTop, animated);
        if (visible) {
            if (oldTop) oldTop->beginAppearanceTransition(false, animated);
            if (newTop) newTop->beginAppearanceTransition(true, animated);
        }
        if (isViewLoaded() && newTop) {
            ViewPtr content = newTop->view();
            content->setFrame(contentFrame());
            content->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
            // A pop puts the uncovered screen under the leaving one; a push puts the new screen
            // over the old. Both stay below the bar.
            if (isPop && oldTop && oldTop->isViewLoaded() && oldTop->view()->superview() == view())
                view()->insertSubviewBelow(content, oldTop->view());
            else
                view()->insertSubviewBelow(content, bar_);
        }
    }
    if (auto tabs = tabBarController()) tabs->updateTabBarVisibility();

    // A change below the top has nothing to animate. The completion holds this controller
    // strongly, so it survives until the clean-up is done.
    runTransition(animated && changesTop, kNavigationTransitionDuration,
                  [self, oldTop, newTop, added, removed, changesTop, visible, animated] {
                      // The superview is checked because the old view may have been moved
                      // elsewhere meanwhile.
                      if (changesTop && oldTop && oldTop->isViewLoaded() &&
                          oldTop->view()->superview() == self->view())
                          oldTop->view()->removeFromSuperview();
                      if (changesTop && visible) {
                          if (oldTop) oldTop->endAppearanceTransition();
                          if (newTop) newTop->endAppearanceTransition();
                      }
                      // Items a screen set while appearing show now.
                      self->updateBar();
                      // Parents and moving flags change only after the end calls above, so screens
                      // can still read them in their appearance callbacks.
                      for (auto& vc : removed) {
                          vc->removeFromParentViewController();
                          vc->setMovingFlags(false, false);
                      }
                      for (auto& vc : added) {
                          vc->didMoveToParentViewController(self.get());
                          vc->setMovingFlags(false, false);
                      }
                      // Comes last, when the stack and its children are settled, so the delegate
                      // may start another push or pop from here.
                      if (changesTop && newTop)
                          if (auto d = self->delegate.lock()) d->didShowViewController(*self, newTop, animated);
                  },
                  true);
}

}  // namespace ui
