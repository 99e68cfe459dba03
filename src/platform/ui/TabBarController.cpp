/*
 * Keeps several screens under a bar of buttons and shows one of them at a time. A tap runs from a
 * button's onTap through the bar's onSelect to userSelectedIndex, which asks the delegate and then
 * uses setSelectedIndex, the same route code takes. The controller owns the screens and the
 * selected index; the bar holds copies for drawing, so changes to either end in
 * tabItemsNeedUpdate, which pushes them across. While the tabs are on screen, a switch wraps the
 * exchange of views in begin and end appearance calls for the outgoing and the incoming screen.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace ui {

// --- Bar

TabBar::TabBar() : View(Rect{0, 667 - kHeight, 375, kHeight}) {
    setBackgroundColor(Color::rgb(0xf7f7f7));
    setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
}

namespace {

// One tab: its picture above its title; a tap selects it.
class TabBarButton : public Control {
public:
    TabBarButton() {
        image = make<ImageView>();
        image->setContentMode(ContentMode::Center);
        title = make<Label>();
        title->setFont(Font::system(10));
        title->setTextAlignment(TextAlignment::Center);
        badge = make<Label>();
        badge->setFont(Font::system(13));
        badge->setTextColor(Color::white());
        badge->setTextAlignment(TextAlignment::Center);
        badge->setBackgroundColor(Color::rgb(0xff3b30));
        badge->setClipsToBounds(true);
    }
    const char* className() const override { return "UITabBarButton"; }
    std::shared_ptr<ImageView> image;
    std::shared_ptr<Label> title;
    std::shared_ptr<Label> badge;
    std::function<void()> onTap;

    void show(const TabBarItem& item, bool selected, const Color& tint) {
        if (!image->superview()) {
            addSubview(image);
            addSubview(title);
            addSubview(badge);
        }
        // A selected tab without a selected picture falls back to its normal one.
        image->setImage(selected && item.selectedImage ? item.selectedImage : item.image);
        title->setText(item.title);
        if (item.titleFont) title->setFont(*item.titleFont);
        Color normal = item.titleColor.value_or(Color::rgb(0x929292));
        title->setTextColor(selected ? item.selectedTitleColor.value_or(tint) : normal);
        setSelected(selected);
        Rect b = bounds();
        // The picture gets at most 30 points of height and is centred between 4 and 34: one 22
        // points high starts at 4 + (30 - 22) / 2 = 8. The item's insets are applied after that.
        Size img = imageSize(image->image());
        double imgH = std::min(img.height, 30.0);
        image->setFrame(Rect{0, 4 + (30 - imgH) / 2, b.width, imgH}.inset(item.imageInsets));
        title->setFrame({item.titlePositionAdjustment.x, 35 + item.titlePositionAdjustment.y, b.width, 12});
        // A badge value shows as a red mark; an empty one as a dot.
        badge->setHidden(!item.badgeValue);
        if (item.badgeValue) {
            badge->setText(*item.badgeValue);
            // An empty value makes a 10 by 10 dot. Otherwise the mark is the text's width plus 10
            // but at least 18, its height, so a short value stays round: text 6 wide gives 18,
            // text 20 wide gives 30.
            double w = item.badgeValue->empty() ? 10 : std::max(18.0, badge->sizeThatFits({}).width + 10);
            double h = item.badgeValue->empty() ? 10 : 18;
            badge->setFrame({b.width / 2 + 6, 2, w, h});
            badge->setCornerRadius(h / 2);
        }
    }

protected:
    void tapped(const Touch&) override {
        if (onTap) onTap();
    }
};

}  // namespace

// Buttons are rebuilt only when the number of items changes. With the same number they stay, and
// layoutSubviews fills them from the new items; their handlers carry just an index, so they still
// fit whatever item now sits there.
void TabBar::showItems(const std::vector<TabBarItem>& items, int64_t selected) {
    items_ = items;
    selected_ = selected;
    if (itemViews_.size() != items.size()) {
        for (auto& v : itemViews_) v->removeFromSuperview();
        itemViews_.clear();
        for (size_t i = 0; i < items.size(); ++i) {
            auto button = make<TabBarButton>();
            button->setTag(int64_t(i));
            // The bar owns its buttons, so a handler that held the bar strongly would form a cycle
            // and neither would be freed. The pointer is locked when the tap comes.
            std::weak_ptr<View> weak = weak_from_this();
            button->onTap = [weak, i] {
                auto bar = std::static_pointer_cast<TabBar>(weak.lock());
                if (bar && bar->onSelect) bar->onSelect(int64_t(i));
            };
            addSubview(button);
            itemViews_.push_back(button);
        }
    }
    setNeedsLayout();
    layoutIfNeeded();
    setNeedsDisplay();
}

void TabBar::layoutSubviews() {
    if (barTintColor) setBackgroundColor(*barTintColor);
    if (itemViews_.empty()) return;
    // The tabs share the width equally, fractions included: 375 points over 4 tabs gives 93.75
    // each. The return above keeps this from dividing by zero.
    double width = bounds().width / double(itemViews_.size());
    Color tint = selectedTintColor.value_or(tintColor());
    for (size_t i = 0; i < itemViews_.size(); ++i) {
        itemViews_[i]->setFrame({width * double(i), 0, width, kHeight});
        if (i < items_.size())
            std::static_pointer_cast<TabBarButton>(itemViews_[i])->show(items_[i], int64_t(i) == selected_, tint);
    }
}

// --- Controller

TabBarController::TabBarController() = default;

// The bar is made on first request rather than in the constructor, where weak_from_this would
// still be empty because no shared_ptr owns the controller yet. show() uses bar_ directly, so this
// must have run before it.
TabBar& TabBarController::tabBar() {
    if (!bar_) {
        bar_ = make<TabBar>();
        bar_->onSelect = [weak = weak_from_this()](int64_t index) {
            if (auto self = std::static_pointer_cast<TabBarController>(weak.lock())) self->userSelectedIndex(index);
        };
    }
    return *bar_;
}

void TabBarController::loadView() {
    ViewController::loadView();
    tabBar();
    Rect b = view()->bounds();
    // The bar has to be a subview before show() runs, because show() inserts the selected screen's
    // view beneath it. A tab chosen before the view was loaded is put on screen here.
    bar_->setFrame({0, b.height - TabBar::kHeight, b.width, TabBar::kHeight});
    view()->addSubview(bar_);
    if (selected_ >= 0) show(selected_, false);
    tabItemsNeedUpdate();
}

std::vector<ViewControllerPtr> TabBarController::childrenForAppearance() const {
    if (selected_ < 0 || selected_ >= int64_t(controllers_.size())) return {};
    return {controllers_[size_t(selected_)]};
}

// Replaces all the screens and selects the first, whichever was selected before. If the tabs are
// on screen, the old screen's disappearance brackets the detaching and the new first screen's
// appearance brackets show().
void TabBarController::setViewControllers(const std::vector<ViewControllerPtr>& controllers) {
    finishPendingTransitions();
    bool visible = appearance() == Appearance::Appeared;
    auto old = selectedViewController();
    if (visible && old) old->beginAppearanceTransition(false, false);
    for (auto& vc : controllers_) {
        if (vc->isViewLoaded() && isViewLoaded() && vc->view()->superview() == view()) vc->view()->removeFromSuperview();
        vc->willMoveToParentViewController(nullptr);
        vc->removeFromParentViewController();
    }
    if (visible && old) old->endAppearanceTransition();
    controllers_.clear();
    for (auto& vc : controllers) {
        // Null entries, this controller itself and repeats are dropped, so {A, null, A, B} leaves
        // A and B, and B has index 1 rather than 3.
        if (!vc || vc.get() == this || std::find(controllers_.begin(), controllers_.end(), vc) != controllers_.end())
            continue;
        // The old screens were detached above, before this test, so one that is in both lists can
        // be taken again. A screen that another controller holds or presents is left out.
        if (vc->parentViewController() || vc->presentingViewController()) continue;
        addChildViewController(vc);
        vc->didMoveToParentViewController(this);
        controllers_.push_back(vc);
    }
    selected_ = controllers_.empty() ? -1 : 0;
    if (selected_ >= 0 && isViewLoaded()) {
        if (visible) controllers_[0]->beginAppearanceTransition(true, false);
        show(0, false);
        if (visible) controllers_[0]->endAppearanceTransition();
    }
    tabItemsNeedUpdate();
}

ViewControllerPtr TabBarController::selectedViewController() const {
    if (selected_ < 0 || selected_ >= int64_t(controllers_.size())) return nullptr;
    return controllers_[size_t(selected_)];
}

void TabBarController::setSelectedViewController(const ViewControllerPtr& controller) {
    auto it = std::find(controllers_.begin(), controllers_.end(), controller);
    if (it != controllers_.end()) setSelectedIndex(int64_t(it - controllers_.begin()));
}

void TabBarController::setSelectedIndex(int64_t index) {
    // Choosing the tab already shown ends here, so it causes no appearance calls and no exchange
    // of views.
    if (index < 0 || index >= int64_t(controllers_.size()) || index == selected_) return;
    finishPendingTransitions();
    auto old = selectedViewController();
    auto next = controllers_[size_t(index)];
    // The incoming view is asked for before the appearance calls start, not between them when
    // show() needs it.
    if (isViewLoaded()) next->view();
    bool visible = appearance() == Appearance::Appeared;
    if (visible) {
        if (old) old->beginAppearanceTransition(false, false);
        next->beginAppearanceTransition(true, false);
    }
    if (old && old->isViewLoaded() && isViewLoaded() && old->view()->superview() == view())
        old->view()->removeFromSuperview();
    // Set before show(), which goes on to updateTabBarVisibility, and that reads the selected
    // screen to decide whether the bar hides.
    selected_ = index;
    if (isViewLoaded()) show(index, false);
    if (visible) {
        if (old) old->endAppearanceTransition();
        next->endAppearanceTransition();
    }
    tabItemsNeedUpdate();
}

void TabBarController::userSelectedIndex(int64_t index) {
    if (index < 0 || index >= int64_t(controllers_.size())) return;
    auto vc = controllers_[size_t(index)];
    // The locked pointer is held to the end, so the delegate that was asked is still there to be
    // told. It is told after a repeated tap on the selected tab too.
    auto d = delegate.lock();
    if (d && !d->shouldSelectViewController(*this, vc)) return;
    if (index == selected_) {
        // Tapping the selected tab takes its navigation stack back to the root, as on the phone.
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) nav->popToRootViewController(true);
    } else {
        setSelectedIndex(index);
    }
    if (d) d->didSelectViewController(*this, vc);
}

void TabBarController::show(int64_t index, bool) {
    auto vc = controllers_[size_t(index)];
    ViewPtr content = vc->view();
    // The screen gets the whole bounds, so its content extends beneath the bar instead of stopping
    // at its top edge.
    content->setFrame(view()->bounds());
    content->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    view()->insertSubviewBelow(content, bar_);
    updateTabBarVisibility();
}

void TabBarController::updateTabBarVisibility() {
    if (!bar_) return;
    auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController());
    bar_->setHidden(nav && nav->hidesBottomBar());
}

void TabBarController::tabItemsNeedUpdate() {
    if (!bar_) return;
    std::vector<TabBarItem> items;
    for (auto& vc : controllers_) {
        // A copy, so the title and pictures borrowed from the root screen below are not written
        // back into the controller's own item.
        TabBarItem item = vc->tabBarItem();
        // A navigation stack shows its root screen's title and pictures where it has none of its own.
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) {
            auto stack = nav->viewControllers();
            if (!stack.empty()) {
                const TabBarItem& root = stack.front()->tabBarItem();
                if (item.title.empty()) item.title = root.title;
                if (!item.image) item.image = root.image;
                if (!item.selectedImage) item.selectedImage = root.selectedImage;
            }
        }
        items.push_back(std::move(item));
    }
    bar_->showItems(items, selected_);
}

}  // namespace ui
