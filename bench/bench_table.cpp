// Table cost against its length: making and laying out the first screen, and scrolling by one
// screen, for 1,000 text rows and for 20. Only rows on screen are made, so the two should cost
// the same; the program ends with the ratios 1000 rows / 20 rows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kRowHeight = 70;  // 20 rows are two screens high, so both lists scroll a screen
constexpr double kScreenHeight = 667;

class TextRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit TextRows(int64_t count) {
        for (int64_t i = 0; i < count; ++i) texts.push_back("第" + std::to_string(i) + "行 保险计划书 Row " + std::to_string(i));
    }
    std::vector<std::string> texts;

    int64_t numberOfRows(ui::TableView&, int64_t) override { return static_cast<int64_t>(texts.size()); }
    ui::TableViewCellPtr cellForRow(ui::TableView& table, const ui::IndexPath& path) override {
        auto cell = table.dequeueReusableCell("Text");
        if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Text");
        cell->textLabel()->setText(texts[path.row]);
        return cell;
    }
    double heightForRow(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
};

std::shared_ptr<ui::TableView> makeTable(const std::shared_ptr<TextRows>& rows) {
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 375, kScreenHeight}, ui::TableViewStyle::Plain);
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->layoutIfNeeded();
    return table;
}

void FirstScreen(benchmark::State& state) {
    auto rows = std::make_shared<TextRows>(state.range(0));
    for (auto _ : state) {
        auto table = makeTable(rows);
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
}

void ScrollOneScreen(benchmark::State& state) {
    auto rows = std::make_shared<TextRows>(state.range(0));
    auto table = makeTable(rows);
    constexpr int kSteps = 40;  // a finger moving over about two thirds of a second
    for (auto _ : state) {
        for (int i = 1; i <= kSteps; ++i) table->setContentOffset({0, kScreenHeight * i / kSteps});
        for (int i = kSteps - 1; i >= 0; --i) table->setContentOffset({0, kScreenHeight * i / kSteps});
        benchmark::DoNotOptimize(table->cellRequestCount());
    }
    state.counters["cellsAsked"] = static_cast<double>(table->cellRequestCount()) / state.iterations();
}

BENCHMARK(FirstScreen)->Arg(20)->Arg(1000);
BENCHMARK(ScrollOneScreen)->Arg(20)->Arg(1000);

}  // namespace

int main(int argc, char** argv) {
    core::RunLoop::main();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"FirstScreen", "ScrollOneScreen"}) {
        auto small = reporter.times.find(std::string(name) + "/20");
        auto large = reporter.times.find(std::string(name) + "/1000");
        if (small == reporter.times.end() || large == reporter.times.end() || small->second <= 0) continue;
        std::printf("ratio %s 1000 rows / 20 rows: %.2f\n", name, large->second / small->second);
    }
    benchmark::Shutdown();
    return 0;
}
