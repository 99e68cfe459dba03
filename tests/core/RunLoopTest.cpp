/*
 * Exercises the main run loop together with the timers, dispatched blocks and notifications around
 * it. The tests on the virtual clock move time by hand with advance(), so a minute passes at once;
 * the others use real time and worker threads, with a limit on how long they wait. The loop and
 * the notification center are shared by the whole process, so a repeating timer or an observer
 * left alive would reach into later tests.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"

using core::RunLoop;
using core::Timer;

class VirtualClockTest : public ::testing::Test {
protected:
    void SetUp() override { RunLoop::main().useVirtualClock(); }
};

TEST_F(VirtualClockTest, TimersFireInTimeOrderAsTheClockAdvances) {
    std::vector<std::string> fired;
    auto later = Timer::scheduled(2.0, false, [&](Timer&) { fired.push_back("2s"); });
    auto sooner = Timer::scheduled(0.5, false, [&](Timer&) { fired.push_back("0.5s"); });
    auto tick = Timer::scheduled(1.0, true, [&](Timer&) { fired.push_back("tick"); });

    RunLoop::main().advance(0.4);
    EXPECT_TRUE(fired.empty());
    // The clock goes from 0.4 to 2.4 and passes 0.5, 1.0 and 2.0. At 2.0 two timers are due, and
    // the one-shot is expected before the repeating one.
    RunLoop::main().advance(2.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"0.5s", "tick", "2s", "tick"}));
    EXPECT_FALSE(later->isValid());
    EXPECT_TRUE(tick->isValid());
    tick->invalidate();  // the run loop holds it, and it would tick into the next test
}

TEST_F(VirtualClockTest, InvalidatedAndScopedTimersNeverFire) {
    int count = 0;
    // The handler is passed its own timer so that it can stop it. Firing each second, it reaches 3
    // after three seconds and must stay silent for the other 57.
    auto timer = Timer::scheduled(1.0, true, [&](Timer& t) {
        if (++count == 3) t.invalidate();
    });
    {
        // The scoped timer dies with this block, before the clock has moved. Adding 100 makes even
        // a single stray firing show in the count.
        core::ScopedTimer scoped = Timer::scheduled(0.5, true, [&](Timer&) { count += 100; });
    }
    RunLoop::main().advance(60);
    EXPECT_EQ(count, 3);
}

TEST_F(VirtualClockTest, CountdownOfSixtySecondsRunsInstantly) {
    int remaining = 60;
    auto timer = Timer::scheduled(1.0, true, [&](Timer& t) {
        if (--remaining == 0) t.invalidate();
    });
    double start = core::now();
    // 59 ticks leave 1. The next advance brings the sixtieth tick, which stops the timer, so
    // remaining stays at 0 rather than going negative in the last four seconds.
    RunLoop::main().advance(59);
    EXPECT_EQ(remaining, 1);
    RunLoop::main().advance(5);
    EXPECT_EQ(remaining, 0);
    // The clock covers the full 59 + 5 seconds, even after the timer has stopped.
    EXPECT_DOUBLE_EQ(core::now() - start, 64);
}

TEST_F(VirtualClockTest, DispatchAfterCanBeCancelled) {
    std::vector<int> ran;
    // The returned handle is dropped here and the block must still run: only an explicit
    // invalidate cancels it, unlike a ScopedTimer.
    dispatch::after(1, [&] { ran.push_back(1); });
    auto cancelled = dispatch::after(1, [&] { ran.push_back(2); });
    cancelled->invalidate();
    // A block due exactly at the new time counts as due.
    RunLoop::main().advance(1);
    EXPECT_EQ(ran, std::vector<int>{1});
}

TEST(RunLoopTest, WorkFromThePoolComesBackOnTheMainThread) {
    // Atomic because the pool thread writes it and this thread reads it. The plain bool below is
    // enough for backOnMain, as its block is meant to run on the main thread, which is also the
    // one that reads it.
    std::atomic<bool> offMain{false};
    bool backOnMain = false;
    dispatch::global([&] {
        offMain = !dispatch::isMainThread();
        dispatch::main([&] { backOnMain = dispatch::isMainThread(); });
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return backOnMain; }, 5));
    EXPECT_TRUE(offMain);
}

TEST(RunLoopTest, AWorkerThatAsksFirstDoesNotBecomeTheMainThread) {
    bool workerSaysMain = true;
    // The join comes before the read, so the plain bool is not touched by two threads at once.
    std::thread([&] { workerSaysMain = dispatch::isMainThread(); }).join();
    EXPECT_FALSE(workerSaysMain);
    EXPECT_TRUE(dispatch::isMainThread());
    bool ran = false;
    dispatch::main([&] { ran = dispatch::isMainThread(); });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return ran; }, 5));
}

TEST(RunLoopTest, APassRunsAPostOnceAndReturnsWithoutWaitingOutItsTimeOut) {
    // The pass may wait up to a long time-out; a post must end the pass at once and its block
    // must run exactly once, whether it wakes a loop asleep in its poll or was ready before
    // the pass began (its wake then already spent), which must not leave the pass asleep.
    struct Case {
        const char* name;
        bool fromWorkerWhileAsleep;
    };
    for (const Case& c : {Case{"posted by a worker while the loop sleeps", true},
                          Case{"ready before the pass began", false}}) {
        SCOPED_TRACE(c.name);
        std::atomic<int> runs{0};
        // A run on the main thread adds 1 and a run elsewhere adds 100, so a total of 1 proves
        // both the count and the thread.
        auto post = [&] { dispatch::main([&] { runs += dispatch::isMainThread() ? 1 : 100; }); };
        std::thread worker;
        if (c.fromWorkerWhileAsleep) {
            worker = std::thread([&] {
                // Gives the main thread time to enter its poll and fall asleep before the post
                // arrives.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                post();
            });
        } else {
            post();
        }
        auto start = std::chrono::steady_clock::now();
        RunLoop::main().runOnce(5);
        double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The worker uses locals of this round by reference, and a std::thread destroyed while
        // still joinable ends the process.
        if (worker.joinable()) worker.join();
        // A second pass that does not wait would run any duplicate of the block still queued, and
        // the total would then exceed 1.
        RunLoop::main().runOnce(0);
        EXPECT_EQ(runs.load(), 1);
        // Two seconds lies far above the worker's 50 milliseconds and far below the time-out of 5,
        // so a slow machine does not fail the test but a slept-out poll does.
        EXPECT_LT(waited, 2.0) << "ended by the post, not by the poll's time-out";
    }
}

TEST(RunLoopTest, RealTimersFireOnTheRealClock) {
    int fired = 0;
    auto timer = Timer::scheduled(0.05, false, [&](Timer&) { ++fired; });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return fired == 1; }, 5));
}

TEST(NotificationCenterTest, ObserversHearTheirNameUntilTheTokenGoes) {
    auto& center = core::NotificationCenter::defaultCenter();
    std::vector<std::string> heard;
    auto login = center.addObserver("NSNotification_Login_Success", [&](const core::Notification& n) {
        heard.push_back(n.object.is_null() ? "null" : n.object.value("isLogOut", "?"));
    });
    {
        // This token lives only inside the block, so the first post of "Other" is heard and the
        // one after the block is not.
        auto other = center.addObserver("Other", [&](const core::Notification&) { heard.push_back("other"); });
        center.post("NSNotification_Login_Success", Json{{"isLogOut", "1"}});
        center.post("Other");
    }
    center.post("Other");
    // Posted without an object, which the observer sees as a null value.
    center.post("NSNotification_Login_Success");
    login.reset();
    center.post("NSNotification_Login_Success");
    EXPECT_EQ(heard, (std::vector<std::string>{"1", "other", "null"}));
}

TEST(NotificationCenterTest, AnObserverRemovedDuringAPostHearsNothingMore) {
    auto& center = core::NotificationCenter::defaultCenter();
    int second = 0;
    // Declared before the first observer, whose handler captures it by reference and drops it.
    core::Observer secondToken;
    auto first = center.addObserver("N", [&](const core::Notification&) { secondToken.reset(); });
    secondToken = center.addObserver("N", [&](const core::Notification&) { ++second; });
    // The first handler removes the second observer while this post is being delivered. The second
    // was registered when the post began, yet must not be called. The check relies on observers
    // being called in the order they were added.
    center.post("N");
    EXPECT_EQ(second, 0);
}
