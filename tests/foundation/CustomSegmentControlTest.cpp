// The drawn segment control: the touched segment, repeated touches, the indicator, and how it
// looks.
#include <gtest/gtest.h>

#include "foundation/CustomSegmentControl.h"
#include "platform/core/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"

using namespace ui;

namespace {

// Puts one screen in a window on a virtual clock, so the time the indicator has to move in is set
// by the test.
class CustomSegmentControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        screen = std::make_shared<ViewController>();
        window = test::showInWindow(screen);
    }

    std::shared_ptr<CustomSegmentControl> addControl(std::vector<std::string> titles, Rect frame) {
        auto control = CustomSegmentControl::make(titles, 0);
        control->setFrame(frame);
        screen->view()->addSubview(control);
        // Appends the index selected at the moment of each ValueChanged, so events is an ordered
        // record of what the control reported, repeats included.
        control->addTarget([this](Control& c) { events.push_back(static_cast<CustomSegmentControl&>(c).selectedSegmentIndex()); },
                           ValueChanged);
        return control;
    }

    // Takes x in the view's own coordinates and turns it into the window coordinates that
    // sendTouch is given. Began and Ended come at one point, at half the height, which makes a tap
    // without a drag.
    void touch(const ViewPtr& view, double x) {
        Point p = view->convertPointTo({x, view->bounds().height / 2}, nullptr);
        window->sendTouch(TouchPhase::Began, p);
        window->sendTouch(TouchPhase::Ended, p);
    }

    ViewControllerPtr screen;
    std::shared_ptr<Window> window;
    std::vector<int64_t> events;
};

}  // namespace

// Each segment is 100 points wide and a boundary belongs to the segment on its right: 99.9 gives
// 0, 100 gives 1. The control starts at x 10, so its 100 is 110 in the window, and a touch sent
// without conversion would land in the wrong segment.
TEST_F(CustomSegmentControlTest, TouchSelectsTheSegmentUnderTheFinger) {
    struct Case {
        double x;
        int64_t index;
    };
    // Three segments over 300 points.
    const Case cases[] = {{0, 0}, {50, 0}, {99.9, 0}, {100, 1}, {199.9, 1}, {200, 2}, {299.5, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        events.clear();
        auto control = addControl({"咨询", "文章", "音频"}, {10, 100, 300, 50});
        // Starts from a segment other than the expected one; otherwise a touch on segment 0 would
        // change nothing and no event would come.
        control->setSelectedSegmentIndex(c.index == 0 ? 2 : 0);
        touch(control, c.x);
        EXPECT_EQ(control->selectedSegmentIndex(), c.index);
        EXPECT_EQ(events, std::vector<int64_t>{c.index});
        control->removeFromSuperview();
    }
}

TEST_F(CustomSegmentControlTest, TouchingTheSelectedSegmentAgainReportsOnlyWhenAsked) {
    auto control = addControl({"寿险计划书", "车险计划书"}, {0, 100, 300, 50});
    // Segment 0 is selected from creation and 50 lies inside its 150 points, so this touch is
    // silent.
    touch(control, 50);
    EXPECT_TRUE(events.empty());
    touch(control, 200);
    touch(control, 250);
    EXPECT_EQ(events, std::vector<int64_t>{1});
    control->touchWhenSelected = true;
    touch(control, 250);
    EXPECT_EQ(events, (std::vector<int64_t>{1, 1}));
    // Selecting in code sends nothing and leaves the indicator.
    const Rect indicator = control->indicatorView()->frame();
    control->setSelectedSegmentIndex(0);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(control->indicatorView()->frame(), indicator);
}

TEST_F(CustomSegmentControlTest, IndicatorFollowsTheTouchedSegment) {
    // Made with its frame only after creation, as the pages do: the indicator has no width
    // until the picture is set again.
    auto control = addControl({"A", "B", "C"}, {0, 0, 300, 48});
    EXPECT_EQ(control->indicatorView()->frame().width, 0);
    control->setIndicatorImage(render::Image::named("topbtn_line"));
    const double h = imageSize(control->indicatorImage()).height;
    EXPECT_EQ(control->indicatorView()->frame(), (Rect{0, 0, 100, h}));
    // The margin becomes the indicator's y with the touch; 250 lies in the third segment, whose
    // left edge is 2 * 100 = 200.
    control->setIndicatorMarginTop(45);
    touch(control, 250);
    test::advance(0.5);
    EXPECT_EQ(control->indicatorView()->frame(), (Rect{200, 45, 100, h}));
    control->setShowIndicator(false);
    EXPECT_TRUE(control->indicatorView()->isHidden());
    // A touch while the indicator is hidden still selects, but must not show it again.
    touch(control, 10);
    EXPECT_TRUE(control->indicatorView()->isHidden());
    EXPECT_EQ(control->selectedSegmentIndex(), 0);
}

TEST_F(CustomSegmentControlTest, DrawnSegmentsLookRight) {
    screen->view()->setBackgroundColor(Color::white());
    auto bar = make<View>(Rect{0, 64, 375, 48});
    bar->setBackgroundColor(Color::rgb(0xf6f6f6));
    screen->view()->addSubview(bar);
    auto control = CustomSegmentControl::make({"咨询", "文章", "音频课"}, 0);
    control->setFrame(bar->bounds());
    control->setIndicatorImage(render::Image::named("topbtn_line"));
    control->setFont(Font::named("FZLanTingHeiS-R-GB", 13));
    control->setUnselectedItemColor(Color::rgb(0x282828));
    control->setSelectedItemColor(Color::rgb(0x1d89ce));
    bar->addSubview(control);
    // 375 points make three segments of 125, so 200 falls in the second one, whose title area
    // starts at 125.
    touch(control, 200);
    test::advance(1);
    EXPECT_EQ(control->titleRect(1, control->bounds()).x, 125);
    test::screenshot("segment_control");
}
