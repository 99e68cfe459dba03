/*
 * Keeps one list of work that is due later. animate and runTransition add a record with a run-loop
 * timer, and complete, reached from that timer or from the two finish functions, takes the record
 * out and runs its closing step. Records that hold touches also decide which presses count, both
 * while they are listed and, through the stored end time, for presses handled late. The list, the
 * id counter and the waiting callbacks are shared without a lock, so calls must come from one
 * thread.
 */
#include "platform/ui/Animation.h"

#include <algorithm>
#include <chrono>
#include <list>
#include <memory>
#include <vector>

#include "platform/core/RunLoop.h"

namespace ui {

namespace {

struct Pending {
    uint64_t id;
    bool transition;
    bool holdsTouches;
    std::function<void()> finish;
    core::TimerPtr timer;
};

std::list<Pending>& pending() {
    static std::list<Pending> list;
    return list;
}

uint64_t nextId = 1;
// When the last transition that held touches finished (inputClock); what waits for its end.
double touchesFreedAt = 0;
std::vector<std::function<void()>> waitingForTouches;
double doubleClickSeconds = 0;

// The timer and a finish function can both aim at the same record; whichever comes second finds no
// such id and returns, so a closing step runs at most once.
void complete(uint64_t id) {
    auto& list = pending();
    auto it = std::find_if(list.begin(), list.end(), [id](const Pending& p) { return p.id == id; });
    if (it == list.end()) return;
    auto finish = std::move(it->finish);
    const bool held = it->holdsTouches;
    if (it->timer) it->timer->invalidate();
    // Out of the list before its finish runs: the finish may then start or complete other records,
    // and touchesHeld no longer counts this one.
    list.erase(it);
    if (finish) finish();
    if (!held) return;
    // After the finish: what the arriving screen builds as it appears holds presses too.
    touchesFreedAt = inputClock();
    // If the finish started another transition that holds touches, the waiting callbacks stay
    // queued until that one ends.
    if (touchesHeld()) return;
    // Moved out before the walk, as a callback may call whenTouchesFree and add to the list again.
    auto waiting = std::move(waitingForTouches);
    waitingForTouches.clear();
    for (auto& then : waiting) then();
}

void schedule(double seconds, bool transition, bool holdsTouches, std::function<void()> finish) {
    uint64_t id = nextId++;
    pending().push_back({id, transition, holdsTouches, std::move(finish), nullptr});
    auto timer = core::Timer::scheduled(std::max(0.0, seconds), false, [id](core::Timer&) { complete(id); });
    // The record is listed before its timer exists, so the timer is filled in by id here; complete
    // needs it to cancel the timer of a record that ends early.
    for (auto& p : pending())
        if (p.id == id) p.timer = timer;
}

}  // namespace

void animate(double duration, std::function<void()> changes, AnimationCompletion completion) {
    animate(duration, 0, std::move(changes), std::move(completion));
}

void animate(double duration, double delay, std::function<void()> changes, AnimationCompletion completion) {
    if (changes) changes();
    // Duration and delay are clamped separately: 0.3 with a delay of -1 waits 0.3 seconds, not 0.
    schedule(std::max(0.0, duration) + std::max(0.0, delay), false, false, [completion = std::move(completion)] {
        if (completion) completion(true);
    });
}

void runTransition(bool animated, double duration, std::function<void()> finish, bool holdsTouches) {
    if (!animated) {
        if (finish) finish();
        return;
    }
    schedule(duration, true, holdsTouches, std::move(finish));
}

bool touchesHeld() {
    const auto& list = pending();
    return std::any_of(list.begin(), list.end(), [](const Pending& p) { return p.holdsTouches; });
}

double inputClock() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// With a transition that ended at 10.4, a press made at 10.0 but handled at 10.6 is dropped, while
// one made at 10.5 counts.
bool touchesHeldAt(double pressedAt) { return touchesHeld() || pressedAt < touchesFreedAt; }

void whenTouchesFree(std::function<void()> then) {
    if (!then) return;
    if (touchesHeld())
        waitingForTouches.push_back(std::move(then));
    else
        then();
}

double doubleClickTime() { return doubleClickSeconds; }

void setDoubleClickTime(double seconds) { doubleClickSeconds = std::max(0.0, seconds); }

void finishPendingTransitions() {
    // A finish may start a further transition, so the search begins anew each round; the limit of
    // 1000 stops a chain that never runs out.
    for (int guard = 0; guard < 1000; ++guard) {
        auto& list = pending();
        auto it = std::find_if(list.begin(), list.end(), [](const Pending& p) { return p.transition; });
        if (it == list.end()) return;
        complete(it->id);
    }
}

size_t pendingAnimations() { return pending().size(); }

void finishPendingAnimations() {
    // Completions may start new animations; those finish too.
    for (int guard = 0; guard < 1000 && !pending().empty(); ++guard) complete(pending().front().id);
}

}  // namespace ui
