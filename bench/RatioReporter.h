#pragma once
// Prints the usual table and keeps each benchmark's time per iteration, so a program can print
// its ratios to the floor measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    enum class Clock { Real, Cpu };
    explicit RatioReporter(Clock clock = Clock::Real) : clock_(clock) {}

    // A benchmark is kept under its name without its repeat count; one run several times over
    // keeps its least time, as a burst of other work on the machine only ever adds to a time.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Aggregate) continue;
            std::string name = run.benchmark_name();
            if (auto at = name.find("/repeats:"); at != std::string::npos) name.erase(at);
            const double time = clock_ == Clock::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
            auto [kept, added] = times.emplace(name, time);
            if (!added && run.repetition_index > 0) kept->second = std::min(kept->second, time);
            else kept->second = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> times;

private:
    Clock clock_;
};

// The program's arguments with each benchmark's runs spread at random among the other
// benchmarks' runs rather than made one after another: a shared machine's speed drifts over
// minutes, and a row measured in a slow stretch against a floor measured outside it would read
// the drift, not the code. Spread so, a benchmark run several times over meets the machine as
// its floor does, and its least time compares like with like. Flags the caller gives come after
// and win. The list ends in a null, as argv does.
inline std::vector<char*> interleavedArguments(int argc, char** argv) {
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + std::min(argc, 1), interleave);
    args.push_back(nullptr);
    return args;
}
