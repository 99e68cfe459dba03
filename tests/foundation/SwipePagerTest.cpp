// The swipe pager: a tap moves the mark and then turns the page, a swipe does both at once,
// and the current page changes only when a change is complete.
#include <gtest/gtest.h>

#include "foundation/SwipePager.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"

using namespace ui;

namespace {

// Drives a three-page pager inside a window on the main run loop's virtual clock, so animations
// move only when a test advances or settles it. SetUp builds the host, the button strip, the mark
// and the pages, then hands them to the pager. The tests start a tap or a swipe and compare what
// changes at once with what changes on completion.
class SwipePagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before anything is built, so that no animation starts on real time; the tap test
        // relies on this to stop exactly 0.36 seconds in.
        core::RunLoop::main().useVirtualClock();
        host = std::make_shared<ViewController>();
        window = test::showInWindow(host);
        strip = std::make_shared<View>();
        strip->setFrame({0, 64, 375, 40});
        host->view()->addSubview(strip);
        for (int i = 0; i < 3; ++i) {
            auto button = std::make_shared<Button>();
            button->setFrame({125.0 * i, 0, 125, 40});
            button->setTitle("page " + std::to_string(i));
            strip->addSubview(button);
            buttons.push_back(button);
            pages.push_back(std::make_shared<ViewController>());
        }
        mark = std::make_shared<View>();
        // The mark starts centred at 52.5 (105 / 2), while the first button's centre is 62.5. The
        // first test expects 62.5, so it shows that the pager places the mark itself.
        mark->setFrame({0, 39, 105, 1});
        strip->addSubview(mark);
        pager = SwipePager::make(*host, {0, 104, 375, 563}, buttons, mark, pages);
        // Kept in order of arrival, so a test can tell which of two overlapping changes completed
        // first.
        pager->onPageChanged = [this](int64_t index) { changes.push_back(index); };
    }

    ViewControllerPtr shown() const {
        auto shown = pager->pageViewController()->viewControllers();
        return shown.empty() ? nullptr : shown.front();
    }
    // Gives an index only when exactly one button is selected. None or several give -2, so a
    // selection left behind on the old button fails the comparison.
    int64_t selectedButton() const {
        int64_t selected = -1, count = 0;
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->isSelected()) selected = int64_t(i), ++count;
        return count == 1 ? selected : -2;
    }

    ViewControllerPtr host;
    std::shared_ptr<Window> window;
    ViewPtr strip, mark;
    std::vector<ButtonPtr> buttons;
    std::vector<ViewControllerPtr> pages;
    SwipePagerPtr pager;
    std::vector<int64_t> changes;
};

}  // namespace

TEST_F(SwipePagerTest, StartsOnTheFirstPageWithItsButtonAndMark) {
    EXPECT_EQ(shown(), pages[0]);
    EXPECT_EQ(selectedButton(), 0);
    EXPECT_EQ(mark->center().x, 62.5);
    EXPECT_EQ(pager->pageViewController()->parentViewController(), host);
    EXPECT_EQ(pager->pageViewController()->view()->frame(), (Rect{0, 104, 375, 563}));
    EXPECT_EQ(buttons[2]->tag(), 1002);
}

TEST_F(SwipePagerTest, ATapMovesTheMarkFirstAndTurnsThePageAfterIt) {
    ASSERT_TRUE(test::tap(buttons[2]));
    EXPECT_EQ(selectedButton(), 2);
    EXPECT_EQ(shown(), pages[0]) << "the page turns only once the mark arrived";
    test::advance(0.36);
    // Button 2 spans 250 to 375, so its centre is 312.5.
    EXPECT_EQ(mark->center().x, 312.5);
    test::settle();
    EXPECT_EQ(shown(), pages[2]);
    EXPECT_EQ(pager->currentPage(), 2);
    EXPECT_EQ(changes, (std::vector<int64_t>{2}));
}

TEST_F(SwipePagerTest, SwipesStepOneAndStayAtEitherEnd) {
    struct Case {
        SwipeDirection direction;
        int64_t expected;
    };
    // The cases form one walk, each starting on the page where the one before ended: right at page
    // 0 stays, two lefts reach 2, a third stays there, and right goes back to 1.
    const Case cases[] = {{SwipeRight, 0}, {SwipeLeft, 1}, {SwipeLeft, 2}, {SwipeLeft, 2}, {SwipeRight, 1}};
    for (const auto& c : cases) {
        pager->swipe(c.direction);
        EXPECT_EQ(selectedButton(), c.expected);
        EXPECT_EQ(shown(), pages[size_t(c.expected)]) << "a swipe turns the page in the same animation";
        // The next swipe counts from currentPage, which is still the old page until this change
        // completes.
        test::settle();
        EXPECT_EQ(pager->currentPage(), c.expected);
        EXPECT_EQ(mark->center().x, 125.0 * double(c.expected) + 62.5);
    }
}

TEST_F(SwipePagerTest, ASwipeDuringATapStartsFromTheOldPage) {
    pager->selectByTap(2);
    pager->swipe(SwipeLeft);  // currentPage is still 0
    test::settle();
    EXPECT_EQ(pager->currentPage(), 2) << "the tap's turn completes last";
    // The swipe goes from 0 to 1 and reports first; the tap's turn to 2 follows.
    EXPECT_EQ(changes.front(), 1);
}

TEST_F(SwipePagerTest, SwipeRecognisersOnThePageAreaTurnPages) {
    ASSERT_TRUE(test::swipe(pager->pageViewController()->view(), SwipeLeft));
    test::settle();
    EXPECT_EQ(pager->currentPage(), 1);
}

TEST_F(SwipePagerTest, AReleasedPagerLeavesPendingChangesAlone) {
    pager->selectByTap(1);
    // The fixture's pointer is the only one the test holds, so expiry after the reset shows that
    // the pending animation does not keep the pager alive.
    std::weak_ptr<SwipePager> weak = pager;
    pager.reset();
    test::settle();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(changes.empty());
}
