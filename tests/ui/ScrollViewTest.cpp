#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/ScrollView.h"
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
