// The endless banner on the virtual clock: automatic steps, wrapping, swipes, taps, and a
// banner that goes away while its timer runs.
#include <gtest/gtest.h>

#include "foundation/AutoAdPageScrollView.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/test/Driver.h"

using namespace ui;

namespace {

// Checks an endless banner by stepping a virtual clock and comparing the page, the slots and the
// scroll offset with what the elapsed time should give. makeBanner fills the fixture's views list
// and hands the same list to the banner, and expectPlaced reads that list back, so it can judge
// only the banner whose views the list currently holds. Time moves through test::advance, and
// swipe spends one second of it by itself, which the timing tests have to count.
constexpr double kDelay = 3;
const Rect kFrame{0, 0, 375, 150};

class TapRecorder : public AutoAdPageScrollViewDelegate {
public:
    void didClickPage(AutoAdPageScrollView&, int64_t index) override { taps.push_back(index); }
    std::vector<int64_t> taps;
};

class AutoAdPageScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override { core::RunLoop::main().useVirtualClock(); }

    // The delay is set before automatic showing is asked for, and no time passes before the views
    // arrive, so the first step falls due kDelay seconds after this returns. Each call replaces
    // the fixture's views; a banner made earlier can no longer be checked against them.
    std::shared_ptr<AutoAdPageScrollView> makeBanner(int64_t direction, size_t count) {
        auto banner = AutoAdPageScrollView::make(kFrame, direction);
        banner->autoScrollDelayTime = kDelay;
        banner->shouldAutoShow(true);
        views.clear();
        for (size_t i = 0; i < count; ++i) {
            auto v = make<View>();
            v->setTag(int64_t(i));
            views.push_back(v);
        }
        banner->setViewsArray(views);
        return banner;
    }

    // The banner's three slots must always hold previous, current and next, with the current
    // one centred, whatever moved it.
    void expectPlaced(const AutoAdPageScrollView& banner) {
        const int64_t n = int64_t(views.size());
        const int64_t page = banner.currentPage();
        // Guards the indexing below, and fails for an empty list, so call this only with views
        // present. A failed ASSERT leaves just this helper; the calling test carries on.
        ASSERT_LT(page, n);
        EXPECT_EQ(banner.middleView(), views[size_t(page)]);
        const bool across = banner.direction() == AutoAdPageScrollView::kHorizontal;
        // At rest the scroll view stands one slot in: {375, 0} across, {0, 150} down. The middle
        // view has to start at that same distance, or the visible area would show a neighbour.
        EXPECT_EQ(banner.scrollView()->contentOffset(), (across ? Point{kFrame.width, 0} : Point{0, kFrame.height}));
        const Rect middle = banner.middleView()->frame();
        EXPECT_EQ(across ? middle.x : middle.y, across ? kFrame.width : kFrame.height);
        // With two views, previous and next are the same one: for page 0 both formulas give 1. A
        // view cannot fill two slots, so the outer slots are checked from three views on. There,
        // page 0 of 3 gives (0 + 3 - 1) % 3 = 2 before it and 1 after it.
        if (n > 2) {
            EXPECT_EQ(banner.firstView(), views[size_t((page + n - 1) % n)]);
            EXPECT_EQ(banner.lastView(), views[size_t((page + 1) % n)]);
        }
    }

    void swipe(AutoAdPageScrollView& banner, bool forward) {
        auto scroll = banner.scrollView();
        const bool across = banner.direction() == AutoAdPageScrollView::kHorizontal;
        // Going forward drags towards negative coordinates, as a finger pulling the next page in
        // would. The 200 points are more than half of the 375 width and more than the whole 150
        // height.
        const double d = forward ? -200 : 200;
        scroll->beginDragging();
        scroll->dragBy(across ? Point{d, 0} : Point{0, d});
        scroll->endDragging(across ? Point{d * 5, 0} : Point{0, d * 5});
        // Lets the scroll come to rest before the caller looks at the page. A running countdown
        // loses this second too.
        test::advance(1);
    }

    std::vector<ViewPtr> views;
};

}  // namespace

TEST_F(AutoAdPageScrollViewTest, AutomaticStepsWrapAroundWithoutEnd) {
    struct Case {
        int64_t direction;
        size_t count;
        std::vector<int64_t> pagesAfterEachTick;
    };
    const Case cases[] = {
        {0, 2, {1, 0, 1, 0}},
        {0, 3, {1, 2, 0, 1, 2, 0}},
        {0, 5, {1, 2, 3, 4, 0, 1}},
        {1, 3, {1, 2, 0, 1}},
        {1, 2, {1, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << ", " << c.count << " views");
        auto banner = makeBanner(c.direction, c.count);
        expectPlaced(*banner);
        // Two views still step on the timer although the user cannot drag them.
        EXPECT_EQ(banner->scrollView()->isScrollEnabled(), c.count > 2);
        // Each step's scroll takes a moment; look half a second after each tick.
        test::advance(0.5);
        for (int64_t expected : c.pagesAfterEachTick) {
            // Samples at 3.5, 6.5, 9.5 seconds and so on; the half second spent above keeps each
            // look clear of the moving scroll.
            test::advance(kDelay);
            EXPECT_EQ(banner->currentPage(), expected);
            expectPlaced(*banner);
            if (c.direction == 0) {
                EXPECT_EQ(banner->pageControl()->currentPage(), expected);
            }
        }
        // Dots only across; the vertical ticker never gets a page count.
        EXPECT_EQ(banner->pageControl()->numberOfPages(), c.direction == 0 ? int64_t(c.count) : 0);
    }
}

TEST_F(AutoAdPageScrollViewTest, NoViewsOrOneViewNeverMove) {
    auto empty = makeBanner(0, 0);
    EXPECT_EQ(empty->middleView(), nullptr);
    EXPECT_EQ(empty->firstView(), nullptr);
    EXPECT_EQ(empty->lastView(), nullptr);
    EXPECT_EQ(empty->pageControl()->numberOfPages(), 0);
    // Long enough for three steps, had a timer been running.
    test::advance(kDelay * 3);
    EXPECT_EQ(empty->middleView(), nullptr);
    EXPECT_EQ(empty->scrollView()->contentOffset(), (Point{kFrame.width, 0}));

    auto single = makeBanner(0, 1);
    EXPECT_EQ(single->middleView(), views[0]);
    // The only view sits in the middle slot, so its x is 375 rather than 0, matching the resting
    // offset.
    EXPECT_EQ(views[0]->frame(), (Rect{kFrame.width, 0, kFrame.width, kFrame.height}));
    EXPECT_FALSE(single->scrollView()->isScrollEnabled());
    EXPECT_TRUE(single->pageControl()->isEffectivelyHidden());
    test::advance(kDelay * 3);
    EXPECT_EQ(single->currentPage(), 0);
    EXPECT_EQ(single->scrollView()->contentOffset(), (Point{kFrame.width, 0}));
    // Asking again with one view held stops the timer rather than starting one.
    single->shouldAutoShow(true);
    EXPECT_FALSE(single->isAutoShowing());
}

TEST_F(AutoAdPageScrollViewTest, SwipesGoEitherWayPastTheEnds) {
    for (int64_t direction : {0, 1}) {
        SCOPED_TRACE(direction);
        auto banner = makeBanner(direction, 4);
        swipe(*banner, false);
        EXPECT_EQ(banner->currentPage(), 3);
        expectPlaced(*banner);
        swipe(*banner, true);
        EXPECT_EQ(banner->currentPage(), 0);
        // Four swipes take four seconds, longer than the delay of three. The pages come out as 3,
        // 0, 1, 2 only because each swipe starts the countdown afresh and no automatic step slips
        // in.
        swipe(*banner, true);
        swipe(*banner, true);
        EXPECT_EQ(banner->currentPage(), 2);
        expectPlaced(*banner);
    }
}

TEST_F(AutoAdPageScrollViewTest, SwipeRestartsTheCountdownEvenAfterStopping) {
    auto banner = makeBanner(0, 3);
    // Timeline: the swipe begins at 2 s and ends at 3 s, when the first countdown was due. At 4.5
    // s the page is still 1; the new countdown ends about 5 s, so at 5.5 s the page is 2.
    test::advance(kDelay - 1);
    swipe(*banner, true);  // one second passes inside
    EXPECT_EQ(banner->currentPage(), 1);
    // The old countdown would have fired now; the new one runs a full delay from the swipe.
    test::advance(kDelay - 1.5);
    EXPECT_EQ(banner->currentPage(), 1);
    test::advance(1);
    EXPECT_EQ(banner->currentPage(), 2);

    banner->shouldAutoShow(false);
    EXPECT_FALSE(banner->isAutoShowing());
    test::advance(kDelay * 2);
    EXPECT_EQ(banner->currentPage(), 2);
    // A swipe turns automatic stepping back on even after shouldAutoShow(false), and this one also
    // wraps from page 2 to 0.
    swipe(*banner, true);
    EXPECT_TRUE(banner->isAutoShowing());
    EXPECT_EQ(banner->currentPage(), 0);
    // Four seconds have now passed since the swipe began: one step was due after three, the next
    // is not due until six.
    test::advance(kDelay);
    EXPECT_EQ(banner->currentPage(), 1);
}

TEST_F(AutoAdPageScrollViewTest, SameViewsKeepThePageOtherViewsStartAgain) {
    auto banner = makeBanner(0, 3);
    // Stops right on the second tick, when the scroll may still be moving, so only the page number
    // is checked here and not the placement.
    test::advance(kDelay * 2);
    ASSERT_EQ(banner->currentPage(), 2);
    banner->setViewsArray(views);
    EXPECT_EQ(banner->currentPage(), 2);

    auto replacement = views;
    replacement.push_back(make<View>());
    // expectPlaced compares with the fixture's list, so that must change too. Against the old
    // three views, the one before page 0 would be index 2 instead of 3.
    views = replacement;
    banner->setViewsArray(replacement);
    EXPECT_EQ(banner->currentPage(), 0);
    EXPECT_EQ(banner->pageControl()->numberOfPages(), 4);
    expectPlaced(*banner);
}

TEST_F(AutoAdPageScrollViewTest, TapReportsTheViewShown) {
    auto screen = std::make_shared<ViewController>();
    auto window = test::showInWindow(screen);
    auto banner = makeBanner(0, 3);
    screen->view()->addSubview(banner);
    auto recorder = std::make_shared<TapRecorder>();
    banner->delegate = recorder;

    ASSERT_TRUE(test::tap(banner));
    test::advance(kDelay);
    ASSERT_TRUE(test::tap(banner));
    // The delay brought page 1; two swipes back go to 0 and then past the start to 2, which is the
    // last index recorded.
    swipe(*banner, false);
    swipe(*banner, false);
    ASSERT_TRUE(test::tap(banner));
    EXPECT_EQ(recorder->taps, (std::vector<int64_t>{0, 1, 2}));

    // Without a delegate a tap goes nowhere, and the timer does not care about taps.
    banner->delegate.reset();
    EXPECT_TRUE(test::tap(banner));
    EXPECT_EQ(recorder->taps.size(), 3u);
}

TEST_F(AutoAdPageScrollViewTest, ReleasedBannerIsFreedAndStopsStepping) {
    auto banner = makeBanner(0, 3);
    ASSERT_TRUE(banner->isAutoShowing());
    std::weak_ptr<AutoAdPageScrollView> weak = banner;
    // Held separately so that the scroll view outlives the banner and its offset can still be
    // read.
    auto scroll = banner->scrollView();
    banner.reset();
    // Expiry shows that nothing else, the running timer included, owns the banner.
    EXPECT_TRUE(weak.expired());
    // The caller's views and the scroll view stay where the banner left them.
    const Point offset = scroll->contentOffset();
    test::advance(kDelay * 3);
    EXPECT_EQ(scroll->contentOffset(), offset);
    EXPECT_EQ(views[0]->frame().x, kFrame.width);
}

TEST_F(AutoAdPageScrollViewTest, DrawnBannerLooksRight) {
    auto screen = std::make_shared<ViewController>();
    auto window = test::showInWindow(screen);
    screen->view()->setBackgroundColor(Color::white());
    auto banner = makeBanner(0, 4);
    const uint32_t colours[] = {0x0088fb, 0xf5b342, 0x4caf50, 0xe53935};
    // Has to run before the second makeBanner call, which replaces views with the ticker's own.
    for (size_t i = 0; i < views.size(); ++i) views[i]->setBackgroundColor(Color::rgb(colours[i]));
    banner->setFrame({0, 64, 375, 150});
    screen->view()->addSubview(banner);
    auto ticker = makeBanner(1, 3);
    ticker->setFrame({0, 230, 375, 150});
    // Three views take colours 3, 2 and 1, so the ticker runs through the palette in reverse.
    for (size_t i = 0; i < views.size(); ++i) views[i]->setBackgroundColor(Color::rgb(colours[3 - i]));
    screen->view()->addSubview(ticker);
    test::advance(kDelay + 0.5);
    EXPECT_EQ(banner->pageControl()->currentPage(), 1);
    EXPECT_FALSE(banner->pageControl()->isEffectivelyHidden());
    test::screenshot("banner");
}
