/*
 * Pulls, flicks and wheels a scroll view that has a refresh header or footer, and counts how often
 * their blocks run. A block runs when refreshing starts, and the control then stays refreshing
 * until endRefreshing(), so a second run needs the first to be ended. Dragging by a positive y
 * pulls toward the header, by a negative one toward the footer. Offsets are mostly read after
 * test::settleLists, since a released list still has to travel back to its resting place.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/test/Lists.h"

using namespace ui;

namespace {

// Gives each test a fresh list that shows 600 of 2000 points, so without header, footer or insets
// it rests anywhere from 0 to 1400. No window is involved: the tests call the scroll view
// directly.
class RefreshTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        scroll = std::make_shared<ScrollView>(Rect{0, 0, 375, 600});
        scroll->setContentSize({375, 2000});
    }
    std::shared_ptr<ScrollView> scroll;
};

// Follows one header through its whole cycle: idle, pulling, refreshing and idle again. The pull
// must exceed the header's 54 points: exactly 54 is still idle, 55 is not.
TEST_F(RefreshTest, PullingTheHeaderPastItsHeightRefreshesOnce) {
    int runs = 0;
    auto header = std::make_shared<RefreshHeader>([&] { ++runs; });
    scroll->setRefreshHeader(header);
    EXPECT_EQ(header->superview(), scroll);
    // The header sits just above the content, out of view while the list rests at 0.
    EXPECT_EQ(header->frame(), (Rect{0, -54, 375, 54}));

    struct Step {
        double pull;  // finger distance down from the rest position
        RefreshState during;
    } steps[] = {{30, RefreshState::Idle}, {54, RefreshState::Idle}, {55, RefreshState::Pulling}};
    // Steps that stay idle are let go and settled. The last step keeps its drag open, and the
    // lines after the loop go on with that same drag, so the Pulling step has to stay last.
    for (auto& s : steps) {
        scroll->beginDragging();
        scroll->dragBy({0, s.pull});
        EXPECT_EQ(header->state(), s.during) << s.pull;
        // The title asks the user to let go once the threshold is passed, and to pull down before
        // that.
        EXPECT_EQ(header->currentTitle(), s.during == RefreshState::Pulling ? "松开刷新" : "下拉刷新");
        if (s.during == RefreshState::Idle) {
            scroll->endDragging();
            test::settleLists(*scroll);
            EXPECT_EQ(runs, 0);
            EXPECT_EQ(scroll->contentOffset().y, 0);
        }
    }
    // Pushed back under the threshold before letting go: no refresh.
    scroll->dragBy({0, -10});
    // 55 - 10 leaves 45, under the threshold. Pulling the same 10 again arms the header once more,
    // and only letting go starts the refresh.
    EXPECT_EQ(header->state(), RefreshState::Idle);
    scroll->dragBy({0, 10});
    scroll->endDragging();
    test::settleLists(*scroll);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(header->isRefreshing());
    // The header stays in view while refreshing.
    EXPECT_EQ(scroll->adjustedContentInset().top, 54);
    EXPECT_EQ(scroll->contentOffset().y, -54);
    // While a refresh runs, neither another pull nor a call to beginRefreshing() starts a second
    // one.
    EXPECT_FALSE(test::pullToRefresh(*scroll));
    header->beginRefreshing();
    EXPECT_EQ(runs, 1);

    header->endRefreshing();
    // The state changes at once, but the list needs to settle before its offset is back at 0.
    EXPECT_EQ(header->state(), RefreshState::Idle);
    test::settleLists(*scroll);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(scroll->adjustedContentInset().top, 0);
    EXPECT_TRUE(test::pullToRefresh(*scroll));
    EXPECT_EQ(runs, 2);
}

// With a top inset of 64 the list rests at -64, and the pull is measured from there: 54 is still
// idle, 56 is pulling. Measured from 0, the inset alone would already pass the threshold. While
// refreshing the two heights add up to -118.
TEST_F(RefreshTest, TheHeaderCountsFromTheScreensOwnTopInset) {
    scroll->setContentInset({64, 0, 0, 0});
    scroll->setContentOffset({0, -64});
    int runs = 0;
    scroll->setRefreshHeader(std::make_shared<RefreshHeader>([&] { ++runs; }));
    scroll->beginDragging();
    scroll->dragBy({0, 54});
    EXPECT_EQ(scroll->refreshHeader()->state(), RefreshState::Idle);
    scroll->dragBy({0, 2});
    EXPECT_EQ(scroll->refreshHeader()->state(), RefreshState::Pulling);
    scroll->endDragging();
    test::settleLists(*scroll);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(scroll->contentOffset().y, -64 - 54);
    scroll->refreshHeader()->endRefreshing();
    test::settleLists(*scroll);
    EXPECT_EQ(scroll->contentOffset().y, -64);
}

TEST_F(RefreshTest, BeginRefreshingByCodeShowsTheHeader) {
    int runs = 0;
    auto header = RefreshHeader::animatedPicture([&] { ++runs; });
    scroll->setRefreshHeader(header);
    header->beginRefreshing();
    // The block has run by the time beginRefreshing() returns; only the move into view takes time.
    EXPECT_EQ(runs, 1);
    test::settleLists(*scroll);
    EXPECT_EQ(scroll->contentOffset().y, -54);
    // Started and ended by the block itself (an answer from a cache): back to rest.
    header->endRefreshing();
    // The new block ends the refresh from inside its own call. The pull still counts as a refresh,
    // but the list must not stay at -54 waiting for an end that has already come.
    header->setRefreshingBlock([&] {
        ++runs;
        header->endRefreshing();
    });
    EXPECT_TRUE(test::pullToRefresh(*scroll));
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

// No time passes between the start and the end, so the move to -54 must not win afterwards. The
// empty block shows that a header works without one.
TEST_F(RefreshTest, EndingBeforeTheHeaderIsInViewLeavesTheListAtRest) {
    auto header = RefreshHeader::animatedPicture({});
    scroll->setRefreshHeader(header);
    header->beginRefreshing();
    header->endRefreshing();  // answered before the header moved into view
    test::settleLists(*scroll);
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(RefreshTest, TheAnimatedPictureHeaderCyclesItsPicturesWhileRefreshing) {
    auto header = RefreshHeader::animatedPicture({});
    scroll->setRefreshHeader(header);
    EXPECT_EQ(header->currentImageName(), "bird_1");
    scroll->beginDragging();
    scroll->dragBy({0, 80});
    // Pulling past the threshold does not start the pictures; they begin with the refresh itself.
    EXPECT_EQ(header->currentImageName(), "bird_1");
    scroll->endDragging();
    ASSERT_TRUE(header->isRefreshing());
    std::vector<std::string> seen;
    for (int i = 0; i < 16; ++i) {
        // Sampled before the clock moves, so entry i is the picture at i × 0.1 s. Fourteen
        // pictures at 0.1 s each put bird_14 at entry 13 and bird_1 again at entry 14.
        seen.push_back(header->currentImageName());
        core::RunLoop::main().advance(0.1);
    }
    EXPECT_EQ(seen.front(), "bird_1");
    EXPECT_EQ(seen[13], "bird_14");
    EXPECT_EQ(seen[14], "bird_1");
}

TEST_F(RefreshTest, AHiddenOrRemovedHeaderNeverRefreshes) {
    int runs = 0;
    auto header = std::make_shared<RefreshHeader>([&] { ++runs; });
    scroll->setRefreshHeader(header);
    header->setHidden(true);
    EXPECT_FALSE(test::pullToRefresh(*scroll));
    header->beginRefreshing();
    // Shown again before it is removed, so that in the second half only the removal can be what
    // stops the refresh.
    header->setHidden(false);
    scroll->setRefreshHeader(nullptr);
    EXPECT_EQ(header->superview(), nullptr);
    EXPECT_FALSE(test::pullToRefresh(*scroll));
    header->beginRefreshing();
    EXPECT_EQ(runs, 0);
}

TEST_F(RefreshTest, TheFooterLoadsMoreAtTheEndAndTakesRoomOnlyWhenShown) {
    int runs = 0;
    auto footer = RefreshFooter::make([&] { ++runs; });
    scroll->setRefreshFooter(footer);
    EXPECT_EQ(footer->frame(), (Rect{0, 2000, 375, 44}));
    // The visible footer adds its 44 points to the scroll range: 1444 instead of 1400.
    EXPECT_EQ(scroll->maximumContentOffset().y, 2000 + 44 - 600);

    // Scrolling that does not reach the footer loads nothing.
    test::scrollBy(*scroll, {0, 1000});
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(test::triggerLoadMore(*scroll));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(footer->isRefreshing());
    EXPECT_EQ(footer->currentTitle(), "正在加载…");
    EXPECT_FALSE(test::triggerLoadMore(*scroll));  // one load at a time
    EXPECT_EQ(runs, 1);

    // New rows came: the footer moves below them.
    scroll->setContentSize({375, 3000});
    footer->endRefreshing();
    EXPECT_EQ(footer->frame().y, 3000);
    EXPECT_TRUE(test::triggerLoadMore(*scroll));
    EXPECT_EQ(runs, 2);
    footer->endRefreshing();

    // Fewer than a page came: the screen hides the footer; no pull-up is offered any more.
    footer->setHidden(true);
    // Hiding the footer takes its 44 points out of the range again, leaving 2400. The drag below
    // goes 200 past that end and must come back without loading.
    EXPECT_EQ(scroll->maximumContentOffset().y, 3000 - 600);
    EXPECT_FALSE(test::triggerLoadMore(*scroll));
    test::scrollToEnd(*scroll);
    scroll->beginDragging();
    scroll->dragBy({0, -200});
    scroll->endDragging();
    test::settleLists(*scroll);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(scroll->contentOffset().y, 3000 - 600);
}

TEST_F(RefreshTest, ALoadAnsweredWhileTheListSettlesBackAsksForNoMore) {
    int runs = 0;
    core::ScopedTimer answer;
    // Declared before it is assigned because the block refers to it. The block captures the
    // variable by reference, so it sees the footer that make() returns.
    std::shared_ptr<RefreshFooter> footer;
    footer = RefreshFooter::make([&] {
        ++runs;
        // The load answers while the list still comes back from past its end.
        answer = core::Timer::scheduled(0.1, false, [&](core::Timer&) { footer->endRefreshing(); });
    });
    scroll->setRefreshFooter(footer);
    // The pull goes past the end; let go, the list comes back to it with the footer in view.
    EXPECT_TRUE(test::triggerLoadMore(*scroll));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(footer->isRefreshing()) << "answered on the way back, and not started again";
    EXPECT_EQ(scroll->contentOffset().y, scroll->maximumContentOffset().y);

    // The next pull toward the end loads again.
    EXPECT_TRUE(test::triggerLoadMore(*scroll));
    // Exactly 2: the first pull added no second load while the list was coming back.
    EXPECT_EQ(runs, 2);
}

TEST_F(RefreshTest, OnePullLoadsOnceHoweverLongItGoesOn) {
    int runs = 0;
    std::shared_ptr<RefreshFooter> footer;
    // Every load answers at once and brings nothing: the list stays at its end.
    footer = RefreshFooter::make([&] {
        ++runs;
        footer->endRefreshing();
    });
    scroll->setRefreshFooter(footer);
    test::scrollToEnd(*scroll);
    // Reaching the end may itself have loaded, so the count starts afresh here.
    runs = 0;
    const double end = scroll->maximumContentOffset().y;
    // Splits a pull into equal moves; a positive distance goes toward the end. 300 points in 10
    // steps gives ten moves of 30 and so ten chances to load, of which only one may be used.
    const auto pull = [&](double distance, int steps) {
        for (int i = 0; i < steps; ++i) scroll->dragBy({0, -distance / steps});
    };
    const auto wheel = [&](double dy) { scroll->scrollWheel({}, WheelMove{0, dy}); };
    const auto key = [&](Key k) { scroll->keyPressed(KeyPress{k}); };
    struct Step {
        const char* what;
        std::function<void()> act;
        // The running total after the step, not the loads of that step alone. The steps share one
        // list and build on each other, so their order matters.
        int runs;
    } steps[] = {
        {"a finger goes down at the end", [&] { scroll->beginDragging(); }, 0},
        {"and pulls 300 points, each load answered on the way", [&] { pull(300, 10); }, 1},
        {"pushed back and pulled again, still held",
         [&] {
             pull(-100, 2);
             pull(100, 2);
         },
         1},
        {"let go with the footer in view: the pull has loaded",
         [&] {
             scroll->endDragging();
             test::settleLists(*scroll);
         },
         1},
        {"a flick toward the end that carries it there",
         [&] {
             // From the end at 1444, back 200 and forward 150 gives 1394, where the view ends at
             // 1994, 6 points short of the footer. The rest of the way is left to the speed of the
             // flick.
             test::scrollBy(*scroll, {0, -200});
             test::scrollBy(*scroll, {0, 150}, {0, 1000});
         },
         2},
        {"the next drag pulls again", [&] { test::scrollBy(*scroll, {0, 100}); }, 3},
        {"five notches at the end: the first asks",
         [&] {
             // The first notch counts as a new pull after the drag; the other four, and the keys
             // after them, belong to it. Only moving off the end and back lets the wheel ask
             // again.
             for (int i = 0; i < 5; ++i) wheel(kWheelStep);
         },
         4},
        {"End and Down at the end ask nothing more",
         [&] {
             key(Key::End);
             key(Key::Down);
         },
         4},
        {"a notch back up asks nothing", [&] { wheel(-kWheelStep); }, 4},
        {"the notch back to the end asks again", [&] { wheel(kWheelStep); }, 5},
        {"and the next notch nothing", [&] { wheel(kWheelStep); }, 5},
        {"a touchpad's pull at the end asks once",
         [&] {
             for (int i = 0; i < 4; ++i) scroll->scrollWheel({}, WheelMove{0, 15, false});
             // A move of zero with the ended flag closes the touchpad's gesture, which is what
             // lets its next move load again.
             scroll->scrollWheel({}, WheelMove{0, 0, false, true});
         },
         6},
        {"its next pull again", [&] { scroll->scrollWheel({}, WheelMove{0, 15, false}); }, 7},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(runs, step.runs) << step.what;
        EXPECT_FALSE(footer->isRefreshing()) << step.what;
    }
    // The loads brought no rows, so the end is where it was at the start.
    EXPECT_EQ(scroll->contentOffset().y, end);
}

// 300 points of content in a 600-point view leave nothing to scroll, and the footer is in view
// from the start. Being visible must therefore not be enough to load; it takes a pull.
TEST_F(RefreshTest, AShortListLoadsMoreOnAPullUp) {
    scroll->setContentSize({375, 300});
    int runs = 0;
    scroll->setRefreshFooter(RefreshFooter::make([&] { ++runs; }));
    scroll->setRefreshHeader(std::make_shared<RefreshHeader>());
    // Showing all the time does not load by itself.
    test::settleLists(*scroll);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(test::triggerLoadMore(*scroll));
    EXPECT_EQ(runs, 1);
    // The wheel that cannot move the short list asks as a pull would, only toward its end.
    scroll->refreshFooter()->endRefreshing();
    // The result tells whether the list took the wheel: not upward, where there is nothing to do,
    // but yes toward the end, where it starts a load.
    EXPECT_FALSE(scroll->scrollWheel({}, WheelMove{0, -kWheelStep}));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(scroll->scrollWheel({}, WheelMove{0, kWheelStep}));
    EXPECT_EQ(runs, 2);
}

TEST_F(RefreshTest, HeaderAndFooterRefreshIndependently) {
    int headerRuns = 0, footerRuns = 0;
    scroll->setRefreshHeader(std::make_shared<RefreshHeader>([&] { ++headerRuns; }));
    scroll->setRefreshFooter(RefreshFooter::make([&] { ++footerRuns; }));
    EXPECT_TRUE(test::pullToRefresh(*scroll));
    EXPECT_TRUE(test::triggerLoadMore(*scroll));
    EXPECT_EQ(headerRuns, 1);
    EXPECT_EQ(footerRuns, 1);
    // Each control reserves its own height on its own side while both are refreshing, so ending
    // the footer's load must not disturb the header's.
    EXPECT_EQ(scroll->adjustedContentInset().top, 54);
    EXPECT_EQ(scroll->adjustedContentInset().bottom, 44);
    // Ending one leaves the other refreshing.
    scroll->refreshFooter()->endRefreshing();
    EXPECT_TRUE(scroll->refreshHeader()->isRefreshing());
    scroll->refreshHeader()->endRefreshing();
    EXPECT_EQ(scroll->adjustedContentInset().top, 0);
}

}  // namespace
