// The column list's scrolling against its read marks: 1,000 article rows scrolled by one screen
// with a full read-mark file (500 ids) and with none, in the same run. Every row filled tests the
// marks, so the ratio full / none shows what the marks cost a scroll.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "RatioReporter.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/Unity.h"
#include "platform/core/Plist.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "reading/QHReadMoreInfoViewController.h"
#include "support/LoopbackServer.h"

namespace {

// Times a table moved down one screen and back, with and without a file of read marks. column()
// loads the 1,000 records through a loopback server on its first call and later calls reuse the
// same screen, so setMarks() changes only the file between runs. main() points TALLYO_HOME at a
// fresh temporary directory before the benchmarks start and removes it after the ratio is printed.
constexpr double kScreenHeight = 667;

// The server is declared first and so destroyed last, after the screen and the delegate that may
// still refer to it.
struct Column {
    tallyo::test::LoopbackServer server;
    std::shared_ptr<AppDelegateBase> delegate;
    std::shared_ptr<QHReadMoreInfoViewController> screen;

    Column() {
        Json records = Json::array();
        for (int i = 0; i < 1000; ++i)
            records.push_back({{"a_id", 100000 + i},
                               {"a_title", "重疾险怎么选?看懂这五个条款就够了 第" + std::to_string(i) + "篇"},
                               {"a_image", ""},
                               {"a_tag", "保险相关,重疾"},
                               {"a_view_count", 1200 + i},
                               {"a_comment", i % 50},
                               {"type_id", i % 3 == 0 ? 1 : 0},
                               {"url", "http://127.0.0.1:1/weiyuedu_info/" + std::to_string(i) + ".html"}});
        // The route and the base address must be in place before the screen's view is loaded
        // below, since its rows come from this answer.
        server.on("/v6_read_columns", tallyo::test::Reply::envelope(0, "", records));
        core::Settings::shared().set("api.mainBase", server.baseUrl());
        delegate = std::make_shared<AppDelegateBase>();
        ui::Application::shared().setDelegate(delegate);
        delegate->globalModel = std::make_shared<GlobalModel>();
        screen = std::make_shared<QHReadMoreInfoViewController>();
        screen->isImgType = true;
        screen->receiveDict = {{"ca_id", 1}};
        screen->view();
        // Runs the loop until all the rows have arrived, with 30 bounding the wait, so that the
        // timed scrolls start from a filled table.
        core::RunLoop::main().runUntil([this] { return screen->rows().size() == 1000; }, 30);
        screen->table->layoutIfNeeded();
    }
};

Column& column() {
    static Column shared;
    return shared;
}

// Replaces the file of read marks. The old one is removed first, and the error code keeps a file
// that isn't there from throwing. A count of 0 leaves no file at all, not an empty list.
void setMarks(int64_t count) {
    const std::filesystem::path path = Unity::findReadedArtsFilePath();
    std::error_code error;
    std::filesystem::remove(path, error);
    if (count == 0) return;
    Json ids = Json::array();
    // Ids the list shows among others it does not.
    for (int64_t i = 0; i < count; ++i) ids.push_back(i % 2 == 0 ? 100000 + i : 900000 + i);
    // A benchmark over a store it could not write would measure nothing.
    if (auto written = core::writePlistAtomically(path, ids); !written) throw std::runtime_error(written.error());
}

void ScrollColumnOneScreen(benchmark::State& state) {
    auto& list = column();
    setMarks(state.range(0));
    auto& table = *list.screen->table;
    constexpr int kSteps = 40;
    for (auto _ : state) {
        // Steps of 667 / 40 = 16.675 points, from 16.675 to 667. The second loop goes from 650.325
        // back to 0, so each iteration starts where the last one did.
        for (int i = 1; i <= kSteps; ++i) table.setContentOffset({0, kScreenHeight * i / kSteps});
        for (int i = kSteps - 1; i >= 0; --i) table.setContentOffset({0, kScreenHeight * i / kSteps});
        benchmark::DoNotOptimize(table.cellRequestCount());
    }
}

BENCHMARK(ScrollColumnOneScreen)->Arg(0)->Arg(500);

}  // namespace

int main(int argc, char** argv) {
    // mkdtemp() writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char home[] = "/tmp/tallyo-bench-reading-XXXXXX";
    if (!mkdtemp(home)) return 1;
    setenv("TALLYO_HOME", home, 1);
    core::RunLoop::main();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto none = reporter.times.find("ScrollColumnOneScreen/0");
    auto full = reporter.times.find("ScrollColumnOneScreen/500");
    if (none != reporter.times.end() && full != reporter.times.end() && none->second > 0)
        std::printf("column scroll, 500 read marks / none: %.2f\n", full->second / none->second);
    std::error_code error;
    std::filesystem::remove_all(home, error);
    return 0;
}
