#include "platform/core/RunLoop.h"

#include <glib.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <sys/syscall.h>
#include <unistd.h>

namespace core {

double RealClock::now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// ---- Timer ----

Timer::Timer(double interval, bool repeats, Block block)
    : interval_(interval < 0 ? 0 : interval), repeats_(repeats), block_(std::move(block)) {}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Block block) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(block));
    RunLoop::main().schedule(timer);
    return timer;
}

void Timer::invalidate() {
    valid_ = false;
    block_ = nullptr;  // drop what the block captured now, not when the loop forgets us
}

void Timer::fire() {
    if (!valid_ || !block_) return;
    auto keep = shared_from_this();
    auto block = block_;
    block(*this);
    if (!repeats_) invalidate();
}

ScopedTimer& ScopedTimer::operator=(TimerPtr timer) {
    invalidate();
    timer_ = std::move(timer);
    return *this;
}

ScopedTimer::~ScopedTimer() { invalidate(); }

void ScopedTimer::invalidate() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

// ---- RunLoop ----

namespace {

struct LoopSource {
    GSource base;
    RunLoop* loop;
};

struct Shared {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    std::vector<std::shared_ptr<Timer>> timers;
    uint64_t sequence = 0;
    GMainContext* context = nullptr;
    GSource* source = nullptr;
    std::atomic<bool> stopped{false};
    std::atomic<uint64_t> activity{0};
};

Shared& shared() {
    static Shared* s = new Shared();  // lives for the process; worker threads may post late
    return *s;
}

}  // namespace

namespace {

// Returns the earliest valid timer's fire date, dropping invalidated ones.
std::optional<double> nextFireDate(Shared& s) {
    std::lock_guard lock(s.mutex);
    std::optional<double> best;
    std::erase_if(s.timers, [](const auto& t) { return !t->isValid(); });
    for (auto& t : s.timers)
        if (!best || t->fireDate() < *best) best = t->fireDate();
    return best;
}

}  // namespace

RunLoop::RunLoop() : clock_(std::make_unique<RealClock>()) {
    auto& s = shared();
    s.context = g_main_context_default();
    static GSourceFuncs funcs = {
        // prepare: ready when tasks wait or a timer is due; otherwise sleep until the next timer
        [](GSource* source, gint* timeout) -> gboolean {
            auto* loop = reinterpret_cast<LoopSource*>(source)->loop;
            auto& s = shared();
            {
                std::lock_guard lock(s.mutex);
                if (!s.tasks.empty()) {
                    *timeout = 0;
                    return TRUE;
                }
            }
            auto next = nextFireDate(s);
            if (!next || loop->clock().isVirtual()) {
                *timeout = -1;
                return FALSE;
            }
            double wait = *next - loop->now();
            if (wait <= 0) {
                *timeout = 0;
                return TRUE;
            }
            *timeout = static_cast<gint>(wait * 1000.0) + 1;
            return FALSE;
        },
        // check
        [](GSource* source) -> gboolean {
            auto* loop = reinterpret_cast<LoopSource*>(source)->loop;
            auto& s = shared();
            {
                std::lock_guard lock(s.mutex);
                if (!s.tasks.empty()) return TRUE;
            }
            if (loop->clock().isVirtual()) return FALSE;
            auto next = nextFireDate(s);
            return next && *next <= loop->now();
        },
        // dispatch
        [](GSource* source, GSourceFunc, gpointer) -> gboolean {
            reinterpret_cast<LoopSource*>(source)->loop->drain();
            return G_SOURCE_CONTINUE;
        },
        nullptr, nullptr, nullptr};
    GSource* source = g_source_new(&funcs, sizeof(LoopSource));
    reinterpret_cast<LoopSource*>(source)->loop = this;
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_attach(source, s.context);
    s.source = source;
}

RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main() {
    static RunLoop* loop = new RunLoop();  // never destroyed: late posts from workers stay safe
    return *loop;
}

void RunLoop::useVirtualClock(double start) { clock_ = std::make_unique<VirtualClock>(start); }
void RunLoop::useRealClock() { clock_ = std::make_unique<RealClock>(); }

void RunLoop::invalidateAllTimers() {
    std::vector<std::shared_ptr<Timer>> timers;
    {
        auto& s = shared();
        std::lock_guard lock(s.mutex);
        timers.swap(s.timers);
    }
    // Released outside the lock: a timer's block may own whatever schedules the next one.
    for (auto& t : timers) t->invalidate();
}

void RunLoop::post(std::function<void()> task) {
    auto& s = shared();
    bool first;
    {
        std::lock_guard lock(s.mutex);
        first = s.tasks.empty();
        s.tasks.push_back(std::move(task));
    }
    // Whoever queued the first waiting task wakes the loop, and the loop takes every queued
    // task at once: later posts in the same batch need no wake of their own.
    if (first) g_main_context_wakeup(s.context);
}

void RunLoop::schedule(const std::shared_ptr<Timer>& timer) {
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    timer->fireDate_ = now() + timer->interval_;
    timer->sequence_ = ++s.sequence;
    s.timers.push_back(timer);
    g_main_context_wakeup(s.context);
}

namespace {

// The earliest valid timer due at or before `limit`; ties go to the one scheduled first.
std::shared_ptr<Timer> takeDue(Shared& s, double limit) {
    std::lock_guard lock(s.mutex);
    std::erase_if(s.timers, [](const auto& t) { return !t->isValid(); });
    std::shared_ptr<Timer> best;
    for (auto& t : s.timers) {
        if (t->fireDate() > limit) continue;
        if (!best || t->fireDate() < best->fireDate() ||
            (t->fireDate() == best->fireDate() && t->sequence() < best->sequence()))
            best = t;
    }
    return best;
}

}  // namespace

bool RunLoop::drain() {
    auto& s = shared();
    bool didWork = false;
    // Tasks posted while draining run in this pass too, so a chain of posts settles.
    for (int round = 0; round < 1000; ++round) {
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard lock(s.mutex);
            tasks.swap(s.tasks);
        }
        bool ran = !tasks.empty();
        for (auto& task : tasks) task();
        if (!clock_->isVirtual()) {
            double limit = now();
            while (auto timer = takeDue(s, limit)) {
                ran = true;
                if (timer->repeats()) {
                    // Skip missed fires rather than bursting after a stall.
                    double next = timer->fireDate_ + std::max(timer->interval_, 0.001);
                    if (next <= limit) next = limit + std::max(timer->interval_, 0.001);
                    timer->fireDate_ = next;
                }
                timer->fire();
            }
        }
        didWork = didWork || ran;
        std::lock_guard lock(s.mutex);
        if (s.tasks.empty()) break;
    }
    if (didWork) s.activity.fetch_add(1);
    return didWork;
}

void RunLoop::advance(double seconds) {
    auto* virtualClock = dynamic_cast<VirtualClock*>(clock_.get());
    if (!virtualClock) return;
    auto& s = shared();
    double target = virtualClock->now() + std::max(seconds, 0.0);
    drain();
    while (true) {
        auto timer = takeDue(s, target);
        if (!timer) break;
        if (timer->fireDate() > virtualClock->now()) virtualClock->set(timer->fireDate());
        if (timer->repeats()) timer->fireDate_ += std::max(timer->interval_, 0.001);
        timer->fire();
        s.activity.fetch_add(1);
        drain();
    }
    virtualClock->set(target);
    drain();
}

void RunLoop::runOnce(double maxWaitSeconds) {
    auto& s = shared();
    // Tasks that ran here are this pass's news: waiting after them would hold back the caller,
    // who may be waiting for exactly what they did (their wake may already have been spent).
    if (drain() || maxWaitSeconds <= 0) {
        g_main_context_iteration(s.context, FALSE);
    } else {
        // One poll that returns as soon as anything is ready, or after the wait so a quiet
        // loop does not block forever.
        guint id = g_timeout_add(static_cast<guint>(maxWaitSeconds * 1000.0), [](gpointer) -> gboolean {
            return G_SOURCE_REMOVE;
        }, nullptr);
        g_main_context_iteration(s.context, TRUE);
        if (GSource* src = g_main_context_find_source_by_id(s.context, id)) g_source_destroy(src);
    }
    drain();
}

void RunLoop::run() {
    auto& s = shared();
    s.stopped = false;
    while (!s.stopped) g_main_context_iteration(s.context, TRUE);
}

void RunLoop::stop() {
    auto& s = shared();
    s.stopped = true;
    g_main_context_wakeup(s.context);
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    auto start = std::chrono::steady_clock::now();
    while (!done()) {
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed >= timeoutSeconds) return done();
        runOnce(std::min(0.05, timeoutSeconds - elapsed));
    }
    return true;
}

// The process's first thread, whichever thread made the loop: a worker that asks first must
// not become the main thread.
bool RunLoop::isMainThread() const { return syscall(SYS_gettid) == getpid(); }

uint64_t RunLoop::activityCount() const { return shared().activity.load(); }

}  // namespace core
