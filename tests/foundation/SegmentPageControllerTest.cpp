// The page container showing one child at a time, and the title-strip pager over it, in a real
// window.
#include <gtest/gtest.h>

#include "foundation/CustomSegmentControl.h"
#include "foundation/SegmentPageController.h"
#include "platform/core/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"

using namespace ui;

namespace {

// Writes its appearance calls to one log shared by all children, so a test can check the order of
// calls between two pages and not just within one.
class Child : public ViewController {
public:
    explicit Child(std::string name) : name(std::move(name)) {}
    void viewWillAppear(bool) override { log.push_back(name + " appears"); }
    void viewWillDisappear(bool) override { log.push_back(name + " disappears"); }
    std::string name;
    // Static, so it outlives a test. SetUp clears it to keep entries of an earlier test out of the
    // comparison.
    static inline std::vector<std::string> log;
};

class SegmentPageControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        Child::log.clear();
        screen = std::make_shared<ViewController>();
        window = test::showInWindow(screen);
    }

    // Taps at x in the view's own coordinates, halfway down. The point is converted to window
    // coordinates because the touch is sent through the window, and both phases use the same
    // point, so nothing is dragged.
    void touch(const ViewPtr& view, double x) {
        Point p = view->convertPointTo({x, view->bounds().height / 2}, nullptr);
        window->sendTouch(TouchPhase::Began, p);
        window->sendTouch(TouchPhase::Ended, p);
    }

    ViewControllerPtr screen;
    std::shared_ptr<Window> window;
};

}  // namespace

TEST_F(SegmentPageControllerTest, ContainerShowsOneChildAndKeepsItAcrossNewLists) {
    auto page = std::make_shared<SegmentPageController>();
    page->setSelectedIndex(1);  // before loading: only kept, then reset by the load
    window->setRootViewController(page);
    EXPECT_EQ(page->selectedIndex(), SegmentPageController::kNotFound);
    EXPECT_EQ(page->contentView()->frame(), page->view()->bounds());

    auto a = std::make_shared<Child>("a"), b = std::make_shared<Child>("b"), c = std::make_shared<Child>("c");
    // setPages also selects the first page. setViewControllers, used further down, selects nothing
    // by itself.
    page->setPages({a, b});
    EXPECT_EQ(page->selectedViewController(), a);
    EXPECT_EQ(a->view()->superview(), page->contentView());
    EXPECT_EQ(a->parentViewController(), page);
    EXPECT_EQ(a->view()->frame(), page->contentView()->bounds());

    page->setSelectedIndex(1);
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(a->parentViewController(), nullptr);
    EXPECT_EQ(b->view()->superview(), page->contentView());
    EXPECT_EQ(page->childViewControllers(), std::vector<ViewControllerPtr>{b});
    // The old page is told it goes before the new one is told it comes.
    EXPECT_EQ(Child::log, (std::vector<std::string>{"a appears", "a disappears", "b appears"}));

    // A new list that still holds the shown child keeps it, under its new index.
    page->setViewControllers({c, a, b});
    // The selection follows the controller and not the number: b was at 1 in {a, b} and is at 2 in
    // {c, a, b}.
    EXPECT_EQ(page->selectedIndex(), 2u);
    EXPECT_EQ(b->view()->superview(), page->contentView());
    page->setViewControllers({c, a});
    // With b gone from the list no neighbour takes its place, and the selection is empty.
    EXPECT_EQ(page->selectedIndex(), SegmentPageController::kNotFound);

    // Nothing past the children; not-found removes the one shown.
    page->setViewControllers({c, b});
    EXPECT_EQ(page->selectedIndex(), SegmentPageController::kNotFound);
    page->setSelectedIndex(1);
    EXPECT_EQ(page->childViewControllers(), std::vector<ViewControllerPtr>{b});
    EXPECT_EQ(page->contentView()->subviews().size(), 1u);
    // There are two children, so 7 is out of range and the call is ignored. The same goes for a
    // below, which is no longer in the list.
    page->setSelectedIndex(7);
    EXPECT_EQ(page->selectedViewController(), b);
    page->setSelectedViewController(a);
    EXPECT_EQ(page->selectedViewController(), b);
    // Unlike other indexes past the end, kNotFound is a real request: it takes the shown child
    // out.
    page->setSelectedIndex(SegmentPageController::kNotFound);
    EXPECT_EQ(b->view()->superview(), nullptr);
    EXPECT_TRUE(page->contentView()->subviews().empty());
    EXPECT_EQ(page->selectedViewController(), nullptr);
}

TEST_F(SegmentPageControllerTest, TitleStripSwitchesTheShownPage) {
    auto page = std::make_shared<SegmentPageController>();
    window->setRootViewController(page);
    // The strip is added before there are pages. Titles and pages are matched by index, so both
    // lists need the same order.
    auto strip = page->addTitleStrip(page->view(), {0, 64, 375, 48}, {"我的发布", "我参与的"},
                                     {Font::named("FZLanTingHeiS-R-GB", 13), Color::rgb(0x282828), Color::rgb(0x0088fb)});
    auto mine = std::make_shared<Child>("mine"), joined = std::make_shared<Child>("joined");
    page->setPages({mine, joined});
    EXPECT_EQ(strip->selectedSegmentIndex(), 0);
    EXPECT_EQ(page->selectedViewController(), mine);

    // The strip is 375 wide, so 300 lies in its right half, on the second title.
    touch(strip, 300);
    EXPECT_EQ(page->selectedViewController(), joined);
    // A second tap on the chosen title must leave its page shown, not switch it off.
    touch(strip, 300);
    EXPECT_EQ(page->selectedViewController(), joined);

    // The opposite direction to a tap: the page is chosen in code, and the strip's index and
    // indicator have to follow.
    page->selectPage(0);
    EXPECT_EQ(strip->selectedSegmentIndex(), 0);
    EXPECT_EQ(page->selectedViewController(), mine);
    EXPECT_EQ(strip->indicatorView()->frame().x, strip->indicatorFrameForSegment(0).x);

    // The page goes away with its strip: the strip's action holds it weakly.
    std::weak_ptr<ViewController> weak = page;
    // The window and the local variable are the two owners to let go. The strip is still held by
    // this test, so a strong reference to the page inside its action would keep the page alive and
    // fail the check.
    window->setRootViewController(std::make_shared<ViewController>());
    page.reset();
    EXPECT_TRUE(weak.expired());
}

