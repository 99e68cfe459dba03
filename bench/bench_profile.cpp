// One read mark in the message centre over a 2,000-record store: the tap's work (a fresh read of
// the store, the mark, the file written again, the list reloaded) against a bare read and atomic
// write of the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "RatioReporter.h"
#include "foundation/GlobalModel.h"
#include "platform/core/Plist.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "profile/QHMyMessageViewController.h"
#include "shell/AppDelegate.h"

namespace {

constexpr int kRecords = 2000;

Json store() {
    Json list = Json::array();
    for (int i = 0; i < kRecords; ++i)
        list.push_back({{"type", i % 5 == 0 ? 0 : 3},
                        {"category", i % 5 == 0 ? 3 : 1},
                        {"title", "系统通知" + std::to_string(i)},
                        {"content", "本周六凌晨系统升级维护，期间部分功能暂停使用。" + std::to_string(i)},
                        {"date", "2026-12-12 09:30"},
                        {"isRead", false},
                        {"isCanClick", 1},
                        {"qid", i},
                        {"aid", 0}});
    return list;
}

struct Setup {
    Setup() {
        home = std::filesystem::temp_directory_path() / ("tallyo-bench-profile-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        ::setenv("TALLYO_HOME", home.c_str(), 1);
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        delegate->globalModel = std::make_shared<GlobalModel>();
        delegate->globalModel->userid = "77";
        path = delegate->pushMessageFilePath();
        std::filesystem::create_directories(path.parent_path());
        (void)core::writePlistAtomically(path, store());
    }
    ~Setup() { std::filesystem::remove_all(home); }
    std::filesystem::path home;
    std::filesystem::path path;
    std::shared_ptr<AppDelegate> delegate;
};

Setup& setup() {
    static Setup s;
    return s;
}

// The floor: the store read and written back as it is.
void ReadWriteStore(benchmark::State& state) {
    for (auto _ : state) {
        auto list = core::readPlist(setup().path);
        benchmark::DoNotOptimize(core::writePlistAtomically(setup().path, list.value()).ok());
    }
}

// A tap's read mark in the system messages (1,600 of the records), the list reloaded. Each tap
// marks a message still unread: the store starts unread for each run, and again should a run
// ever reach the end of the list.
void MarkRead(benchmark::State& state) {
    (void)core::writePlistAtomically(setup().path, store());
    auto list = std::make_shared<QHMyMessageViewController>();
    list->setCategory(1);
    list->view()->layoutIfNeeded();
    int64_t row = 0;
    for (auto _ : state) {
        if (row == int64_t(list->dataArray.size())) {
            state.PauseTiming();
            (void)core::writePlistAtomically(setup().path, store());
            list->updateDataList();
            row = 0;
            state.ResumeTiming();
        }
        list->isReadStatusChangeAtIndexPath({0, row++});
        list->table->layoutIfNeeded();
        benchmark::DoNotOptimize(list->table->visibleCells().size());
    }
}

BENCHMARK(ReadWriteStore)->Unit(benchmark::kMillisecond);
BENCHMARK(MarkRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    core::RunLoop::main();
    setup();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double floor = reporter.times["ReadWriteStore"];
    if (floor > 0) std::printf("MarkRead / ReadWriteStore: %.2f\n", reporter.times["MarkRead"] / floor);
    return 0;
}
