#include "platform/ui/Animation.h"

#include <algorithm>
#include <list>
#include <memory>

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

void complete(uint64_t id) {
    auto& list = pending();
    auto it = std::find_if(list.begin(), list.end(), [id](const Pending& p) { return p.id == id; });
    if (it == list.end()) return;
    auto finish = std::move(it->finish);
    if (it->timer) it->timer->invalidate();
    list.erase(it);
    if (finish) finish();
}

void schedule(double seconds, bool transition, bool holdsTouches, std::function<void()> finish) {
    uint64_t id = nextId++;
    pending().push_back({id, transition, holdsTouches, std::move(finish), nullptr});
    auto timer = core::Timer::scheduled(std::max(0.0, seconds), false, [id](core::Timer&) { complete(id); });
    for (auto& p : pending())
        if (p.id == id) p.timer = timer;
}

}  // namespace

void animate(double duration, std::function<void()> changes, AnimationCompletion completion) {
    animate(duration, 0, std::move(changes), std::move(completion));
}

void animate(double duration, double delay, std::function<void()> changes, AnimationCompletion completion) {
    if (changes) changes();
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

void finishPendingTransitions() {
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
