#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Lists.h"

using namespace ui;

namespace {

// Records the delegate calls, with the offset at the time of each.
class Recorder : public ScrollViewDelegate {
public:
    std::vector<std::string> calls;
    int scrolls = 0;
    void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        calls.push_back(decelerate ? "didEndDragging+decelerate" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView& s) override {
        calls.push_back("didEndDecelerating@" + std::to_string(static_cast<int>(s.contentOffset().x)) + "," +
                        std::to_string(static_cast<int>(s.contentOffset().y)));
    }
    void scrollViewDidEndScrollingAnimation(ScrollView& s) override {
        calls.push_back("didEndScrollingAnimation@" + std::to_string(static_cast<int>(s.contentOffset().x)));
    }
};

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        scroll = std::make_shared<ScrollView>(Rect{0, 0, 300, 200});
        recorder = std::make_shared<Recorder>();
        scroll->setDelegate(recorder);
    }
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(ScrollViewTest, OffsetRangeFollowsContentSizeAndInsets) {
    struct Case {
        Size content;
        EdgeInsets insets;
        Point min, max;
    } cases[] = {
        {{300, 1000}, {}, {0, 0}, {0, 800}},
        {{900, 200}, {}, {0, 0}, {600, 0}},
        {{300, 100}, {}, {0, 0}, {0, 0}},                  // shorter than the view
        {{300, 1000}, {64, 0, 49, 0}, {0, -64}, {0, 849}},
        {{300, 100}, {64, 0, 0, 0}, {0, -64}, {0, -64}},
    };
    for (auto& c : cases) {
        scroll->setContentSize(c.content);
        scroll->setContentInset(c.insets);
        EXPECT_EQ(scroll->minimumContentOffset(), c.min);
        EXPECT_EQ(scroll->maximumContentOffset(), c.max);
    }
}

TEST_F(ScrollViewTest, TheOffsetIsTheBoundsOriginSoSubviewsMoveWithIt) {
    scroll->setContentSize({300, 1000});
    auto child = std::make_shared<View>(Rect{10, 500, 50, 50});
    scroll->addSubview(child);
    scroll->setContentOffset({0, 450});
    EXPECT_EQ(scroll->bounds().origin(), (Point{0, 450}));
    EXPECT_EQ(child->convertPointTo({0, 0}, scroll.get()), (Point{10, 500}));
    // Hit testing speaks the scroll view's own (content) coordinates.
    EXPECT_EQ(scroll->hitTest({20, 510}), child);
    EXPECT_EQ(scroll->hitTest({20, 60}), nullptr);
    EXPECT_EQ(recorder->scrolls, 1);
}

TEST_F(ScrollViewTest, AnimatedOffsetMovesOnTheClockAndReportsItsEnd) {
    scroll->setContentSize({900, 200});
    scroll->setContentOffset({600, 0}, true);
    EXPECT_EQ(scroll->contentOffset().x, 0);
    EXPECT_TRUE(scroll->isScrollAnimating());
    core::RunLoop::main().advance(0.15);
    EXPECT_GT(scroll->contentOffset().x, 0);
    EXPECT_LT(scroll->contentOffset().x, 600);
    core::RunLoop::main().advance(0.2);
    EXPECT_EQ(scroll->contentOffset().x, 600);
    EXPECT_GT(recorder->scrolls, 3);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"didEndScrollingAnimation@600"}));

    // To where it already is, or without animation: no end is reported.
    scroll->setContentOffset({600, 0}, true);
    scroll->setContentOffset({300, 0}, false);
    core::RunLoop::main().advance(1);
    EXPECT_EQ(recorder->calls.size(), 1u);

    // A new position set mid-way replaces the animation.
    scroll->setContentOffset({0, 0}, true);
    core::RunLoop::main().advance(0.1);
    scroll->setContentOffset({100, 0}, false);
    core::RunLoop::main().advance(1);
    EXPECT_EQ(scroll->contentOffset().x, 100);
    EXPECT_EQ(recorder->calls.size(), 1u);
}

TEST_F(ScrollViewTest, PagingSettlesOnAPageAfterADrag) {
    scroll->setContentSize({900, 200});
    scroll->setPagingEnabled(true);
    struct Case {
        double start;
        double drag;       // content distance
        double velocity;   // content velocity on release
        double page;
        bool decelerates;
    } cases[] = {
        {300, 100, 0, 300, true},     // less than half a page: back
        {300, 200, 0, 600, true},     // more than half: on
        {300, 60, 600, 600, true},    // a flick turns the page
        {300, -60, -600, 0, true},    // backwards too
        {600, 200, 0, 600, true},     // the last page stops the list (and bounces back)
        {300, 0, 0, 300, false},      // still on the page: no deceleration
    };
    for (auto& c : cases) {
        scroll->setContentOffset({c.start, 0});
        recorder->calls.clear();
        test::scrollBy(*scroll, {c.drag, 0}, {c.velocity, 0});
        EXPECT_EQ(scroll->contentOffset().x, c.page) << c.start << " + " << c.drag;
        std::vector<std::string> expected{"willBeginDragging"};
        if (c.decelerates) {
            expected.push_back("didEndDragging+decelerate");
            expected.push_back("willBeginDecelerating");
            expected.push_back("didEndDecelerating@" + std::to_string(static_cast<int>(c.page)) + ",0");
        } else {
            expected.push_back("didEndDragging");
        }
        EXPECT_EQ(recorder->calls, expected);
        EXPECT_FALSE(scroll->isDecelerating());
    }
}

TEST_F(ScrollViewTest, APagingViewTurnsAPagePerNotchAndATouchpadSettlesOnTheNearestPage) {
    scroll->setContentSize({900, 200});
    scroll->setPagingEnabled(true);
    struct Step {
        const char* what;
        WheelMove move;
        bool used;
        double during;   // offset before the clock moves
        double settled;  // once the turn ended
        std::vector<std::string> calls;
    } steps[] = {
        {"a notch turns one page", {40, 0}, true, 0, 300, {"willBeginDecelerating", "didEndDecelerating@300,0"}},
        {"a large notch still one", {400, 0}, true, 300, 600, {"willBeginDecelerating", "didEndDecelerating@600,0"}},
        {"none after the last", {40, 0}, false, 600, 600, {}},
        {"up and down: nowhere to go", {0, 40}, false, 600, 600, {}},
        {"a touchpad follows the fingers", {-100, 0, false}, true, 500, 500, {}},
        {"and settles on the nearest page when they lift", {0, 0, false, true}, true, 500, 600,
         {"willBeginDecelerating", "didEndDecelerating@600,0"}},
        {"past half a page", {-200, 0, false}, true, 400, 400, {}},
        {"settles on the page it reached", {0, 0, false, true}, true, 400, 300,
         {"willBeginDecelerating", "didEndDecelerating@300,0"}},
        {"an end without a move is not this view's", {0, 0, false, true}, false, 300, 300, {}},
    };
    for (const auto& s : steps) {
        recorder->calls.clear();
        EXPECT_EQ(scroll->scrollWheel({}, s.move), s.used) << s.what;
        EXPECT_EQ(scroll->contentOffset().x, s.during) << s.what;
        core::RunLoop::main().advance(1);
        EXPECT_EQ(scroll->contentOffset().x, s.settled) << s.what;
        EXPECT_EQ(recorder->calls, s.calls) << s.what;
    }
    // Notches that come faster than a turn lasts turn a page each.
    scroll->setContentOffset({0, 0});
    scroll->scrollWheel({}, {40, 0});
    core::RunLoop::main().advance(0.1);
    scroll->scrollWheel({}, {40, 0});
    core::RunLoop::main().advance(1);
    EXPECT_EQ(scroll->contentOffset().x, 600);
}

TEST_F(ScrollViewTest, ATouchpadGestureEndsWhereItScrolledAndSwipesOnceWhereNothingScrolls) {
    auto window = std::make_shared<Window>(Rect{0, 0, 300, 400});
    scroll->setContentSize({900, 200});
    scroll->setPagingEnabled(true);
    window->addSubview(scroll);
    auto pager = make<View>(Rect{0, 200, 300, 200});
    window->addSubview(pager);
    int left = 0, right = 0;
    for (uint32_t direction : {uint32_t(SwipeLeft), uint32_t(SwipeRight)}) {
        auto swipe = std::make_shared<SwipeGestureRecognizer>([&, direction](GestureRecognizer&) {
            ++(direction == SwipeLeft ? left : right);
        });
        swipe->direction = direction;
        pager->addGestureRecognizer(swipe);
    }
    const Point overScroll{150, 100}, overPager{150, 300};
    const WheelMove end{0, 0, false, true};
    struct Step {
        const char* what;
        Point at;
        WheelMove move;
        double offset;  // once settled
        int left, right;
    } steps[] = {
        {"fingers move the paging view", overScroll, {200, 0, false}, 200, 0, 0},
        {"and lift off it: the end still reaches it", overPager, end, 300, 0, 0},
        {"a short move over the pager is no swipe", overPager, {30, 0, false}, 300, 0, 0},
        {"a swipe's length is", overPager, {30, 0, false}, 300, 1, 0},
        {"once per gesture", overPager, {200, 0, false}, 300, 1, 0},
        {"lifted", overPager, end, 300, 1, 0},
        {"the other way, in a new gesture", overPager, {-60, 0, false}, 300, 1, 1},
        {"lifted again", overPager, end, 300, 1, 1},
        {"up and down is no sideways swipe", overPager, {0, 80, false}, 300, 1, 1},
    };
    for (const auto& s : steps) {
        window->sendWheel(s.at, s.move);
        core::RunLoop::main().advance(1);
        EXPECT_EQ(scroll->contentOffset().x, s.offset) << s.what;
        EXPECT_EQ(left, s.left) << s.what;
        EXPECT_EQ(right, s.right) << s.what;
    }
    window->sendWheel(overPager, end);
}

TEST_F(ScrollViewTest, BouncingAndScrollabilityLimitTheDrag) {
    struct Case {
        const char* name;
        Size content;
        bool bounces;
        bool alwaysBounceVertical;
        double drag;
        double duringDrag;  // offset while the finger is still down
        double settled;
    } cases[] = {
        {"over the top with bounce", {300, 1000}, true, false, -80, -80, 0},
        {"over the top without bounce", {300, 1000}, false, false, -80, 0, 0},
        {"past the end with bounce", {300, 1000}, true, false, 900, 900, 800},
        {"in range", {300, 1000}, true, false, 300, 300, 300},
        {"short content does not move", {300, 100}, true, false, 50, 0, 0},
        {"short content that always bounces", {300, 100}, true, true, -50, -50, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setContentOffset({0, 0});
        scroll->setContentSize(c.content);
        scroll->setBounces(c.bounces);
        scroll->setAlwaysBounceVertical(c.alwaysBounceVertical);
        scroll->beginDragging();
        scroll->dragBy({0, -c.drag});
        EXPECT_EQ(scroll->contentOffset().y, c.duringDrag);
        scroll->endDragging();
        test::settleLists(*scroll);
        EXPECT_EQ(scroll->contentOffset().y, c.settled);
    }
}

TEST_F(ScrollViewTest, AFlickCarriesOnAndStopsAtTheEnd) {
    scroll->setContentSize({300, 5000});
    test::scrollBy(*scroll, {0, 100}, {0, 1000});
    EXPECT_GT(scroll->contentOffset().y, 300);
    double after = scroll->contentOffset().y;
    test::scrollBy(*scroll, {0, 100}, {0, 100000});
    EXPECT_EQ(scroll->contentOffset().y, 4800);
    EXPECT_GT(4800, after);
    // A drag during deceleration stops it where it is.
    scroll->setContentOffset({0, 0});
    scroll->beginDragging();
    scroll->dragBy({0, -100});
    scroll->endDragging({0, -2000});
    core::RunLoop::main().advance(0.1);
    double mid = scroll->contentOffset().y;
    scroll->beginDragging();
    EXPECT_FALSE(scroll->isDecelerating());
    scroll->endDragging();
    core::RunLoop::main().advance(1);
    EXPECT_EQ(scroll->contentOffset().y, mid);
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesTheLeast) {
    scroll->setContentSize({300, 1000});
    struct Case {
        double start;
        Rect rect;
        double offset;
    } cases[] = {
        {0, {0, 100, 10, 50}, 0},
        {0, {0, 300, 10, 50}, 150},
        {500, {0, 300, 10, 50}, 300},
        {0, {0, 990, 10, 50}, 800},  // not past the end
    };
    for (auto& c : cases) {
        scroll->setContentOffset({0, c.start});
        scroll->scrollRectToVisible(c.rect, false);
        EXPECT_EQ(scroll->contentOffset().y, c.offset);
    }
}

TEST_F(ScrollViewTest, DisabledScrollingIgnoresDrags) {
    scroll->setContentSize({300, 1000});
    scroll->setScrollEnabled(false);
    test::scrollBy(*scroll, {0, 300});
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_TRUE(recorder->calls.empty());
    scroll->setContentOffset({0, 300});  // code still moves it
    EXPECT_EQ(scroll->contentOffset().y, 300);
}

TEST_F(ScrollViewTest, NonFiniteOffsetsAreIgnored) {
    scroll->setContentSize({300, 1000});
    scroll->setContentOffset({0, 100});
    scroll->setContentOffset({0, std::numeric_limits<double>::quiet_NaN()}, true);
    scroll->setContentOffset({std::numeric_limits<double>::infinity(), 0});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 100}));
}

TEST_F(ScrollViewTest, AnAnimationDoesNotOutliveItsScrollView) {
    auto gone = std::make_shared<ScrollView>(Rect{0, 0, 100, 100});
    gone->setContentSize({100, 1000});
    gone->setContentOffset({0, 500}, true);
    std::weak_ptr<ScrollView> weak = gone;
    gone.reset();
    EXPECT_TRUE(weak.expired());
    core::RunLoop::main().advance(1);
}

}  // namespace
