#pragma once
// Dispatch queues: work on the main run loop, on a small pool, or after a delay.
#include <functional>

#include "platform/core/RunLoop.h"

namespace dispatch {

// Runs `task` on the main thread in a later run-loop pass. Safe from any thread.
void main(std::function<void()> task);
// Runs `task` on a small pool of worker threads.
void global(std::function<void()> task);
// Runs `task` on the main thread after `seconds`; invalidate the timer to cancel it.
core::TimerPtr after(double seconds, std::function<void()> task);
bool isMainThread();

}  // namespace dispatch
