#pragma once
// The main run loop: posted tasks, timers on a Clock, and the GLib main context that
// WebKitGTK, GStreamer and GTK deliver their events through. All screen code runs here.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Clock.h"

namespace core {

class RunLoop;

// A timer of the main run loop. The run loop keeps a scheduled timer until it is invalidated
// (or, without repeats, until it fired); owners invalidate their timers when they go away,
// most simply by holding them in a ScopedTimer.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;

    // Schedules on the main run loop; the first fire is `interval` seconds from now.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Block block);

    void invalidate();
    bool isValid() const { return valid_; }
    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    double fireDate() const { return fireDate_; }
    uint64_t sequence() const { return sequence_; }
    // Fires now (as a repeating timer would), without changing its schedule.
    void fire();

    Timer(double interval, bool repeats, Block block);

private:
    friend class RunLoop;
    double interval_;
    bool repeats_;
    Block block_;
    double fireDate_ = 0;
    uint64_t sequence_ = 0;
    bool valid_ = true;
};

using TimerPtr = std::shared_ptr<Timer>;

// Holds a timer and invalidates it when replaced or destroyed.
class ScopedTimer {
public:
    ScopedTimer() = default;
    ScopedTimer(TimerPtr timer) : timer_(std::move(timer)) {}
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;
    ScopedTimer& operator=(TimerPtr timer);
    ~ScopedTimer();
    void invalidate();
    Timer* get() const { return timer_.get(); }
    explicit operator bool() const { return timer_ && timer_->isValid(); }

private:
    TimerPtr timer_;
};

class RunLoop {
public:
    // The loop of the process's main thread (whichever thread asks for it first).
    static RunLoop& main();

    const Clock& clock() const { return *clock_; }
    double now() const { return clock_->now(); }
    // Tests switch the loop to a VirtualClock before anything is scheduled.
    void useVirtualClock(double start = 1765526400.0);
    void useRealClock();
    // Invalidates every scheduled timer (and so every delayed call); tests do it between cases.
    void invalidateAllTimers();
    // Moves a virtual clock forward, firing due timers in time order and running the tasks
    // they post; then runs whatever is ready.
    void advance(double seconds);

    // Thread-safe: `task` runs on the main thread during a later pass.
    void post(std::function<void()> task);

    // One pass: runs ready tasks, due timers and pending GLib events; waits up to
    // `maxWaitSeconds` for something to happen when nothing is ready.
    void runOnce(double maxWaitSeconds = 0);
    // Runs until stop().
    void run();
    void stop();
    // Runs passes until `done` holds or `timeoutSeconds` of real time went by; returns done().
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 10);
    // Runs everything that is ready now, without waiting; tells whether any task or timer ran.
    bool drain();

    bool isMainThread() const;
    // Counts passes that ran at least one task or timer (the desktop window redraws after them).
    uint64_t activityCount() const;

    void schedule(const std::shared_ptr<Timer>& timer);

    RunLoop();
    ~RunLoop();

private:
    std::unique_ptr<Clock> clock_;
};

// Seconds since 1970 on the main run loop's clock.
inline double now() { return RunLoop::main().now(); }

}  // namespace core
