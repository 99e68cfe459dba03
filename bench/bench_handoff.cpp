// The hand-off from a worker thread to the main run loop alone: the time from a worker posting a
// block to the moment that block runs on the main thread, while the main loop waits idle in a
// poll (as it does while a request is out). Reported as p50 and p99 over many hand-offs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/core/RunLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_WorkerToMainHandOff(benchmark::State& state) {
    auto& loop = core::RunLoop::main();
    std::vector<double> micros;
    micros.reserve(20000);
    for (auto _ : state) {
        bool ran = false;
        Clock::time_point posted;
        std::thread worker([&] {
            // Let the main loop fall asleep in its poll first.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            posted = Clock::now();
            loop.post([&] {
                micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - posted).count());
                ran = true;
            });
        });
        loop.runUntil([&] { return ran; }, 5);
        worker.join();
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p50_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
}
BENCHMARK(BM_WorkerToMainHandOff)->UseRealTime()->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
