/*
 * Hands tasks to the main run loop, to a pool of worker threads or to a timer. Pool tasks wait in
 * one queue and start in the order they were pushed, but several run at once, so they may finish
 * in another order.
 */
#include "platform/core/Dispatch.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace dispatch {

namespace {

// A small fixed pool; its threads live for the process.
class Pool {
public:
    Pool() {
        // hardware_concurrency() may return 0 when it does not know; the count still stays within
        // 2 to 4.
        unsigned count = std::max(2u, std::min(4u, std::thread::hardware_concurrency()));
        for (unsigned i = 0; i < count; ++i) std::thread([this] { work(); }).detach();
    }
    void push(std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        ready_.notify_one();
    }

private:
    void work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !tasks_.empty(); });
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            // Runs with the mutex released, so a task may itself push. An exception leaving it
            // would end the process.
            task();
        }
    }
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace

void main(std::function<void()> task) { core::RunLoop::main().post(std::move(task)); }

void global(std::function<void()> task) {
    // Never deleted: the detached threads use its mutex and queue until the process ends.
    static Pool* pool = new Pool();
    pool->push(std::move(task));
}

core::TimerPtr after(double seconds, std::function<void()> task) {
    return core::Timer::scheduled(seconds, false, [task = std::move(task)](core::Timer&) { task(); });
}

bool isMainThread() { return core::RunLoop::main().isMainThread(); }

}  // namespace dispatch
