// The edit menu: its bubble in the window, where it points, and every way it goes away.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuBubble.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/test/Driver.h"

using namespace ui;

namespace {

// A window with a screen, a text-sized target view on it and a button lower down, and the
// menu's notices counted.
class Menu : public ::testing::Test {
protected:
    // Also called by hand for each row of the ways-out table, so it must build a complete new
    // window and screen every time. The counters are not reset here and keep growing over those
    // rows.
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        screen = std::make_shared<ViewController>();
        window = test::showInWindow(screen);
        container = make<View>(Rect{0, 100, 375, 400});
        screen->view()->addSubview(container);
        target = make<View>(Rect{15, 200, 345, 60});  // window y 300
        container->addSubview(target);
        below = make<Button>(Rect{0, 600, 375, 44});
        below->addTarget([this](Control&) { ++belowTaps; }, TouchUpInside);
        screen->view()->addSubview(below);
        // A repeated SetUp replaces both observers. The old ones must stop counting at that point,
        // or one hide would raise didHide by more than one.
        shows = core::NotificationCenter::defaultCenter().addObserver(kMenuControllerWillShowMenuNotification,
                                                                       [this](const core::Notification&) { ++willShow; });
        hides = core::NotificationCenter::defaultCenter().addObserver(kMenuControllerDidHideMenuNotification,
                                                                       [this](const core::Notification&) { ++didHide; });
    }

    // Showing comes last because it works with the items and target set by then. The rectangle is
    // in the target's own coordinates.
    void show(std::vector<MenuItem> items) {
        auto& menu = MenuController::shared();
        menu.setMenuItems(std::move(items));
        menu.setTargetRect(target->bounds(), target);
        menu.setMenuVisible(true);
    }

    // Counts the root itself as well as everything below it, by exact class name. A null root
    // counts as zero.
    static size_t countIn(const ViewPtr& root, const std::string& className) {
        if (!root) return 0;
        size_t n = className == root->className() ? 1 : 0;
        for (const auto& sub : root->subviews()) n += countIn(sub, className);
        return n;
    }

    // The window point at the middle of the item titled `title`.
    static Point itemCentre(const std::string& title) {
        // Without a bubble, or without an item of that title, the result is (-1, -1). A tap there
        // hits no item, so the caller's checks fail instead of the lookup crashing.
        auto bubble = MenuController::shared().menuView();
        if (!bubble) return {-1, -1};
        for (const auto& button : bubble->buttons()) {
            if (button->currentTitle() != title) continue;
            Rect b = button->bounds();
            // The null view asks for window coordinates, which is what Window::tap takes.
            return button->convertPointTo({b.midX(), b.midY()}, nullptr);
        }
        return {-1, -1};
    }

public:  // the table of ways out reaches the state through a reference
    ViewControllerPtr screen;
    std::shared_ptr<Window> window;
    ViewPtr container, target;
    std::shared_ptr<Button> below;
    int belowTaps = 0, willShow = 0, didHide = 0;
    core::Observer shows, hides;
};

}  // namespace

TEST_F(Menu, ShowsOverAViewInAWindowAndATapOnAnItemRunsIt) {
    auto& menu = MenuController::shared();
    std::vector<std::string> ran;
    // Never added to a window, so there is nowhere to lay a bubble. The refused attempt must not
    // post the will-show notice either.
    auto loose = make<View>(Rect{0, 0, 100, 20});
    menu.setMenuItems({{"复制", [&] { ran.push_back("复制"); }}, {"粘贴", [&] { ran.push_back("粘贴"); }}});
    menu.setTargetRect(loose->bounds(), loose);
    menu.setMenuVisible(true);
    EXPECT_FALSE(menu.isMenuVisible()) << "not in a window";
    EXPECT_EQ(willShow, 0);

    show({{"复制", [&] { ran.push_back("复制"); }}, {"粘贴", [&] { ran.push_back("粘贴"); }}});
    ASSERT_TRUE(menu.isMenuVisible());
    auto bubble = menu.menuView();
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->superview(), window) << "laid over everything in the window";
    // The last subview is drawn on top, so this is what puts the bubble above the screen.
    EXPECT_EQ(window->subviews().back(), bubble);
    ASSERT_EQ(bubble->buttons().size(), 2u);
    EXPECT_EQ(bubble->buttons()[0]->currentTitle(), "复制");
    EXPECT_EQ(bubble->buttons()[1]->currentTitle(), "粘贴");
    EXPECT_EQ(willShow, 1);

    window->tap(itemCentre("粘贴"));
    EXPECT_EQ(ran, std::vector<std::string>{"粘贴"});
    EXPECT_FALSE(menu.isMenuVisible());
    // The bubble has to leave the view tree, not merely be reported as hidden.
    EXPECT_EQ(countIn(window, "UICalloutBar"), 0u);
    EXPECT_EQ(didHide, 1);
    EXPECT_FALSE(menu.chooseItem("复制")) << "hidden: nothing to choose";
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(Menu, BubblePointsAtTheVisiblePartOfItsTargetFromAboveOrBelowInsideTheWindow) {
    using Arrow = MenuBubble::Arrow;
    const Rect bounds{0, 0, 375, 667};
    const double m = MenuBubble::kWindowMargin;
    // The arrow's base needs a straight stretch of edge, so its tip stays at least a corner radius
    // and half an arrow width from the bubble's side. A target at x 0 to 20 has its middle at 10,
    // yet the tip is expected further in, at margin plus inset.
    const double inset = MenuBubble::kCornerRadius + MenuBubble::kArrowWidth / 2;
    // The tip belongs at the middle of the target's visible part. A target at y -100 with height
    // 150 shows only 0 to 50, which leaves no room above, so the arrow points up at y 50. One from
    // -10 to 690 covers the full 667 points, leaving no side free, hence no arrow.
    struct Case {
        const char* name;
        Rect target;
        std::vector<std::string> titles;
        Arrow arrow;
        Point tip;  // window points; unchecked for Arrow::None
        // Left empty, it means there is no bar to avoid. With a bar ending at 64, a field at y 70
        // leaves 6 points above it and the bubble goes below; a field at y 120 leaves 56, which is
        // enough.
        Rect bar{};  // the bar of the target's screen
    } cases[] = {
        {"mid-screen text", {15, 300, 345, 60}, {"复制"}, Arrow::Down, {187.5, 300}},
        {"text at the top", {15, 20, 345, 40}, {"复制"}, Arrow::Up, {187.5, 60}},
        {"text scrolled half above the window", {15, -100, 345, 150}, {"复制"}, Arrow::Up, {187.5, 50}},
        {"text at the bottom", {15, 640, 345, 27}, {"复制"}, Arrow::Down, {187.5, 640}},
        {"at the left edge", {0, 300, 20, 20}, {"复制", "粘贴"}, Arrow::Down, {m + inset, 300}},
        {"at the right edge", {360, 300, 15, 20}, {"复制"}, Arrow::Down, {375 - m - inset, 300}},
        {"taller than the window", {0, -10, 375, 700}, {"复制"}, Arrow::None, {}},
        {"more items than fit", {15, 300, 345, 60}, std::vector<std::string>(12, "一个很长的菜单项"), Arrow::Down,
         {187.5, 300}},
        // Above a field just under its screen's bar the bubble would cover the back arrow.
        {"a field just under its screen's bar", {15, 70, 345, 40}, {"复制"}, Arrow::Up, {187.5, 110}, {0, 0, 375, 64}},
        {"a field a bubble's height under the bar", {15, 120, 345, 40}, {"复制"}, Arrow::Down, {187.5, 120}, {0, 0, 375, 64}},
        {"a field in the bar itself", {60, 24, 255, 32}, {"复制"}, Arrow::Up, {187.5, 56}, {0, 0, 375, 64}},
    };
    for (const auto& c : cases) {
        auto bubble = MenuBubble::make(c.titles, c.target, bounds, c.bar);
        Rect f = bubble->frame();
        EXPECT_EQ(bubble->arrow(), c.arrow) << c.name;
        EXPECT_GE(f.minX(), m) << c.name;
        EXPECT_LE(f.maxX(), 375 - m) << c.name;
        EXPECT_GE(f.minY(), m) << c.name;
        EXPECT_LE(f.maxY(), 667 - m) << c.name;
        // A field inside the bar is exempt: its bubble hangs from y 56 while the bar runs to 64,
        // so the two have to overlap.
        if (!c.bar.isEmpty() && c.target.maxY() > c.bar.maxY()) {
            EXPECT_FALSE(f.intersects(c.bar)) << c.name;
        }
        // Twelve long titles cannot fit at full width, yet each must keep a button of positive
        // width while the bubble stays within the margins.
        EXPECT_EQ(bubble->buttons().size(), c.titles.size()) << c.name;
        for (const auto& button : bubble->buttons()) {
            EXPECT_EQ(button->frame().height, MenuBubble::kBarHeight) << c.name;
            EXPECT_GT(button->frame().width, 0) << c.name;
        }
        if (c.arrow == Arrow::None) continue;
        // This bubble is never put in a window. The tip is in the bubble's own coordinates, so
        // adding the frame's origin gives the window point.
        Point tip{f.x + bubble->arrowTip().x, f.y + bubble->arrowTip().y};
        EXPECT_DOUBLE_EQ(tip.x, c.tip.x) << c.name;
        EXPECT_DOUBLE_EQ(tip.y, c.tip.y) << c.name;
    }
}

TEST_F(Menu, EveryWayOutTakesTheBubbleAndItsAnchorAwayAndSaysSoOnce) {
    // Each exit receives the fixture as an argument because the views it acts on are rebuilt for
    // every row. The point (20, 150) used by several rows lies on the container, clear of both the
    // target at y 300 and the button at y 600.
    struct Case {
        const char* name;
        std::function<void(Menu&)> exit;
    } cases[] = {
        {"hidden by code", [](Menu&) { MenuController::shared().setMenuVisible(false); }},
        {"its item tapped", [](Menu& t) { t.window->tap(itemCentre("复制")); }},
        {"a tap beside it", [](Menu& t) { t.window->tap({20, 150}); }},
        {"a right click beside it", [](Menu& t) { t.window->sendLongPress({20, 150}); }},
        {"the wheel beside it", [](Menu& t) { t.window->sendWheel({20, 150}, WheelMove{0, 40}); }},
        {"Escape", [](Menu& t) { EXPECT_TRUE(t.window->sendKey(KeyPress{Key::Escape})); }},
        // Return closes it and chooses nothing, not even its only item, and goes no further.
        {"Return", [](Menu& t) { EXPECT_TRUE(t.window->sendKey(KeyPress{Key::Return})); }},
        {"the target taken out", [](Menu& t) { t.target->removeFromSuperview(); }},
        {"the target's screen taken out", [](Menu& t) { t.container->removeFromSuperview(); }},
        {"the bubble taken out by the window's owner", [](Menu& t) {
             // This copy is what gets walked, because removing views changes the window's own
             // list.
             auto rest = t.window->subviews();
             for (auto& view : rest) view->removeFromSuperview();
         }},
        {"the app's windows closed", [](Menu&) { Application::shared().closeAllWindows(); }},
    };
    for (const auto& c : cases) {
        // Earlier rows may have taken out the target or its screen or closed the windows, so each
        // row starts from new ones.
        SetUp();
        bool copied = false;
        show({{"复制", [&] { copied = true; }}});
        ASSERT_TRUE(MenuController::shared().isMenuVisible()) << c.name;
        // Holding the bubble here allows its superview to be checked after the controller has let
        // go of it.
        auto bubble = MenuController::shared().menuView();
        ASSERT_EQ(countIn(target, "TallyoMenuAnchor"), 1u) << c.name;
        // didHide carries over from earlier rows, including the extra hide at the end of a row, so
        // only the difference counts.
        const int hidesBefore = didHide;

        c.exit(*this);
        EXPECT_FALSE(MenuController::shared().isMenuVisible()) << c.name;
        EXPECT_FALSE(MenuController::shared().menuView()) << c.name;
        EXPECT_EQ(bubble->superview(), nullptr) << c.name;
        EXPECT_EQ(countIn(target, "TallyoMenuAnchor"), 0u) << c.name;
        // Exactly one notice is due, even where one exit removes several views at once.
        EXPECT_EQ(didHide, hidesBefore + 1) << c.name;
        EXPECT_EQ(copied, std::string(c.name) == "its item tapped") << c.name;
        EXPECT_EQ(countIn(window, "UICalloutBar"), 0u) << c.name;

        // Gone means gone: it shows again at the next long press.
        if (target->window()) {
            // Only rows that left the target in a window get here, since a menu cannot show over a
            // loose view. It is hidden again because the shared controller carries its state into
            // the next row.
            show({{"复制", [] {}}});
            EXPECT_TRUE(MenuController::shared().isMenuVisible()) << c.name;
            MenuController::shared().setMenuVisible(false);
        }
    }
}

TEST_F(Menu, GoesWithItsWindow) {
    auto bare = make<Window>();
    auto label = make<View>(Rect{15, 300, 345, 60});
    bare->addSubview(label);
    MenuController::shared().setMenuItems({{"复制", [] {}}});
    MenuController::shared().setTargetRect(label->bounds(), label);
    MenuController::shared().setMenuVisible(true);
    ASSERT_TRUE(MenuController::shared().isMenuVisible());

    // This drops the test's reference to the window. If the showing menu kept the window alive, it
    // would not be destroyed and the menu would stay visible.
    bare.reset();
    EXPECT_FALSE(MenuController::shared().isMenuVisible());
    EXPECT_FALSE(MenuController::shared().menuView());
    // The label is still held by the test, so it outlives the window and can be searched for a
    // leftover anchor.
    EXPECT_EQ(countIn(label, "TallyoMenuAnchor"), 0u);
    EXPECT_EQ(didHide, 1);
}

TEST_F(Menu, ATapBesideTheMenuStillReachesTheViewUnderItAndOneOnTheBubbleKeepsIt) {
    // The target at y 300 has room above it, so the arrow points down and its tip is the bubble's
    // lowest point. Two points up from there is inside the arrow.
    show({{"复制", [] {}}});
    auto bubble = MenuController::shared().menuView();
    ASSERT_TRUE(bubble);
    // The arrow is part of the bubble, not an item: the menu stays.
    window->tap(bubble->convertPointTo({bubble->arrowTip().x, bubble->arrowTip().y - 2}, nullptr));
    EXPECT_TRUE(MenuController::shared().isMenuVisible());

    // Inside the lower button, which covers y 600 to 644, and well away from the bubble.
    window->tap({187, 620});
    EXPECT_FALSE(MenuController::shared().isMenuVisible());
    EXPECT_EQ(belowTaps, 1) << "as on the phone, the tap that closes the menu also lands";
}

TEST_F(Menu, ShowingAgainMovesTheOneBubbleToTheNewTarget) {
    show({{"复制", [] {}}});
    auto first = MenuController::shared().menuView();
    auto other = make<View>(Rect{15, 50, 345, 40});  // window y 150
    container->addSubview(other);
    MenuController::shared().setTargetRect(other->bounds(), other);
    // Showing while already visible is what applies the new target: a new bubble replaces the old
    // one, and the anchor moves from the old target to the new.
    MenuController::shared().setMenuVisible(true);

    auto second = MenuController::shared().menuView();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(countIn(window, "UICalloutBar"), 1u);
    EXPECT_EQ(countIn(window, "TallyoMenuAnchor"), 1u);
    // The arrow points down at the top edge of the new target, 100 for the container plus 50
    // within it.
    EXPECT_DOUBLE_EQ(second->frame().y + second->arrowTip().y, 150);
    EXPECT_EQ(willShow, 1) << "still the same showing";
    EXPECT_EQ(didHide, 0);
    // False means the key was not consumed, unlike Escape and Return, which the open menu takes.
    EXPECT_FALSE(window->sendKey(KeyPress{Key::Tab})) << "keys the menu has no use for go on";
    // The controller is shared by all tests, so the menu is closed before this one ends, after the
    // notice counts have been checked.
    MenuController::shared().setMenuVisible(false);
}
