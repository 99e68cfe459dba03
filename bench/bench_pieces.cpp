// The piece feed against its length: the first screen laid out and one screen scrolled, for
// 1,000 pieces and for 20, through the feed's own data source and rows; and a page of 10 pieces
// arriving on a feed read down to its end, page 100 against page 2. Rows are made only on screen
// and measured only as they come on screen, so none of these should grow with the list; the
// program ends with the ratios 1000 pieces / 20 pieces and page 100 / page 2, and with what
// measuring every row's height once would cost against the first screen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "RatioReporter.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "media/MediaCommon.h"
#include "media/QHPieceCell.h"
#include "media/QHReadPieceViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kScreenHeight = 667;

Json pieces(int64_t count) {
    Json list = Json::array();
    for (int64_t i = 0; i < count; ++i) {
        std::string text = "第" + std::to_string(i) + "条段子:客户问买保险有什么用,我说用不上的时候是保障,用得上的时候是救命钱。";
        if (i % 3 == 0) text += text + text;  // some fold
        Json piece = {{"jok_id", std::to_string(i)}, {"jok_content", text}, {"jok_liker", "3"}, {"ue_name", "作者"}};
        if (i % 2 == 0) piece["jok_pic"] = R"([{"url":""},{"url":""}])";
        list.push_back(piece);
    }
    return list;
}

// The feed screen with its records as its first page; its own first request is never answered
// here.
std::shared_ptr<QHReadPieceViewController> feed(int64_t count) {
    auto screen = std::make_shared<QHReadPieceViewController>();
    screen->view()->layoutIfNeeded();
    screen->pageArrived(screen->list().generation(), pieces(count));
    return screen;
}

// A table like the feed's own (grouped, its rows measured as they come on screen).
std::shared_ptr<ui::TableView> makeTable(const std::shared_ptr<QHReadPieceViewController>& screen) {
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 375, kScreenHeight}, ui::TableViewStyle::Grouped);
    table->setEstimatedRowHeight(media::kPieceRowEstimate);
    table->setDataSource(screen);
    table->setDelegate(screen);
    table->layoutIfNeeded();
    return table;
}

void FirstScreen(benchmark::State& state) {
    auto screen = feed(state.range(0));
    for (auto _ : state) {
        auto table = makeTable(screen);
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
}

void ScrollOneScreen(benchmark::State& state) {
    auto screen = feed(state.range(0));
    auto table = makeTable(screen);
    constexpr int kSteps = 40;
    for (auto _ : state) {
        for (int i = 1; i <= kSteps; ++i) table->setContentOffset({0, kScreenHeight * i / kSteps});
        for (int i = kSteps - 1; i >= 0; --i) table->setContentOffset({0, kScreenHeight * i / kSteps});
        benchmark::DoNotOptimize(table->cellRequestCount());
    }
}

// A page of 10 pieces arriving on the feed screen read down to its end, as its answer lands: the
// records taken, the list told, the table reloaded and laid out; then the new rows scrolled
// into view by one screen.
void AppendPage(benchmark::State& state) {
    const int64_t page = state.range(0);
    auto screen = std::make_shared<QHReadPieceViewController>();
    screen->view()->layoutIfNeeded();  // builds the feed; its own first request is never answered here
    ui::TableView& table = *screen->table;
    const Json all = pieces(10 * page);
    const Json before(all.begin(), all.end() - 10);
    const Json arriving(all.end() - 10, all.end());
    const double screenHeight = table.bounds().height;
    for (auto _ : state) {
        state.PauseTiming();
        screen->list().reset();
        (void)screen->list().beginRefresh();
        screen->pageArrived(screen->list().generation(), before);
        table.setContentOffset(table.maximumContentOffset());
        table.layoutIfNeeded();
        (void)screen->list().beginLoadMore();
        state.ResumeTiming();

        screen->pageArrived(screen->list().generation(), arriving);
        table.layoutIfNeeded();
        const double start = table.contentOffset().y;
        for (int step = 1; step <= 40; ++step) table.setContentOffset({0, start + screenHeight * step / 40});
        benchmark::DoNotOptimize(table.cellRequestCount());
    }
}

// Measuring every row's height once, which a table measuring all rows pays at each reload.
void AllHeights(benchmark::State& state) {
    const Json records = pieces(state.range(0));
    for (auto _ : state) {
        double total = 0;
        for (const auto& record : records) total += QHPieceCell::cellForHeight(record);
        benchmark::DoNotOptimize(total);
    }
}

BENCHMARK(FirstScreen)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScrollOneScreen)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(AppendPage)->Arg(2)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(AllHeights)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The feed screen reads its cache from the app home: a fresh one, removed at the end.
    const auto home = std::filesystem::temp_directory_path() / ("tallyo-bench-pieces-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("TALLYO_HOME", home.c_str(), 1);
    core::RunLoop::main();
    // Nothing is asked of a server here.
    core::Settings::shared().set("api.mainBase", "http://127.0.0.1:9/");
    auto delegate = std::make_shared<AppDelegateBase>();
    ui::Application::shared().setDelegate(delegate);
    delegate->globalModel = std::make_shared<GlobalModel>();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"FirstScreen", "ScrollOneScreen", "AllHeights"}) {
        auto small = reporter.times.find(std::string(name) + "/20");
        auto large = reporter.times.find(std::string(name) + "/1000");
        if (small == reporter.times.end() || large == reporter.times.end() || small->second <= 0) continue;
        std::printf("ratio %s 1000 pieces / 20 pieces: %.2f\n", name, large->second / small->second);
    }
    auto page2 = reporter.times.find("AppendPage/2");
    auto page100 = reporter.times.find("AppendPage/100");
    if (page2 != reporter.times.end() && page100 != reporter.times.end() && page2->second > 0)
        std::printf("ratio AppendPage page 100 / page 2: %.2f\n", page100->second / page2->second);
    auto first = reporter.times.find("FirstScreen/1000");
    auto heights = reporter.times.find("AllHeights/1000");
    if (first != reporter.times.end() && heights != reporter.times.end() && first->second > 0)
        std::printf("measuring all 1000 row heights / the 1000-piece first screen: %.2f\n",
                    heights->second / first->second);
    benchmark::Shutdown();
    std::filesystem::remove_all(home);
    return 0;
}
