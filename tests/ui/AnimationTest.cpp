// Animations on the virtual clock and the main screen's size.
#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

using namespace ui;

TEST(Animation, FinalValuesAtOnceCompletionWhenTheClockPassesTheDuration) {
    core::RunLoop::main().useVirtualClock();
    struct Case {
        double duration, delay;
    } cases[] = {{0.3, 0}, {0.35, 0}, {0.5, 0}, {0.35, 0.2}, {0, 0}};
    for (auto& c : cases) {
        auto v = make<View>(Rect{0, 0, 10, 10});
        bool done = false;
        animate(c.duration, c.delay, [&] { v->setFrame({0, -100, 10, 10}); }, [&](bool finished) { done = finished; });
        EXPECT_EQ(v->frame().y, -100) << c.duration;
        EXPECT_FALSE(done) << "never inside the call";
        // With a duration of 0.35 and a delay of 0.2 this stops at 0.54, just short of 0.55, and
        // the 0.02 added below carries the clock to 0.56. The case with neither would give -0.01,
        // so it is held at 0; even there the completion has to wait until the clock moves.
        core::RunLoop::main().advance(std::max(0.0, c.duration + c.delay - 0.01));
        if (c.duration + c.delay > 0) {
            EXPECT_FALSE(done) << c.duration;
        }
        core::RunLoop::main().advance(0.02);
        EXPECT_TRUE(done) << c.duration;
    }
    EXPECT_EQ(pendingAnimations(), 0u);
}

TEST(Screen, NewWindowsTakeTheScreenSize) {
    EXPECT_EQ(Screen::size(), (Size{375, 667}));
    Screen::setSize({320, 480});
    // A point is two pixels on each side here, so 320 x 480 points become 640 x 960 pixels.
    EXPECT_EQ(Screen::pixelSize(), (Size{640, 960}));
    EXPECT_EQ(make<Window>()->bounds(), (Rect{0, 0, 320, 480}));
    Screen::setSize({0, 0});  // refused
    EXPECT_EQ(Screen::size(), (Size{320, 480}));
}
