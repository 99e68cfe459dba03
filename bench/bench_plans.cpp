// Two proposal screens against their floors. The clause picker for a large company (150 main
// clauses with two bound riders each and 100 company riders listed under every section), from
// the answer's text to the drawn table with every section expanded, against a bare nlohmann
// parse of the same text. The product library holding 1,000 products: one more page of 10
// appended and drawn and one screen scrolled, against the same with 20 products. The program
// ends with the ratios picker / parse and library 1,000 / 20.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "RatioReporter.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "plans/QHPlanClauseListViewController.h"
#include "plans/QHProductLibraryViewController.h"

namespace {

// Builds JSON in the shape of the server's answers, hands it to live view controllers and times
// the work up to a snapshot. The bare parse and the picker share one text, built on first use by
// answerText(). The library benchmark gives its pages straight to pageArrived() with the list's
// current generation. The controllers are created inside the benchmarks, so main() sets the base
// address, the application delegate and its globalModel before running them. It then finds the
// times by benchmark name, so a renamed function or a changed Arg needs the same change in those
// strings.
const char* const kTags[] = {"寿险", "终身", "健康", "分红", "重疾险", "医疗", "意外险", "年金", "两全", "少儿"};

// Ids and ages go in as strings, not numbers. The tag is picked by id % 10 from the ten entries of
// kTags, so id 10013 takes index 3; a shorter table or a negative id would read outside the array.
Json clause(int id, const std::string& name, int minAge, int maxAge) {
    return {{"productid", std::to_string(id)}, {"productname", name}, {"tag", kTags[id % 10]},
            {"minage", std::to_string(minAge)}, {"maxage", std::to_string(maxAge)}};
}

std::string largeAnswer() {
    Json mains = Json::array();
    for (int i = 0; i < 150; ++i) {
        Json main = clause(10000 + i, "平安福终身寿险(2026版)第" + std::to_string(i) + "款", 0, 60);
        // Two ids per main clause, 2i and 2i + 1 above 20000, keep the riders distinct: the last
        // main clause, i = 149, gets 20298 and 20299, still below the 30000 where the company
        // riders start.
        main["bind"] = {clause(20000 + 2 * i, "附加提前给付重大疾病保险" + std::to_string(i), 0, 60),
                        clause(20001 + 2 * i, "附加投保人豁免保险费重大疾病保险" + std::to_string(i), 18, 60)};
        mains.push_back(std::move(main));
    }
    Json riders = Json::array();
    for (int i = 0; i < 100; ++i) riders.push_back(clause(30000 + i, "附加意外伤害医疗保险第" + std::to_string(i) + "款", 0, 65));
    return Json{{"code", 0}, {"message", "获取成功"}, {"data", {{"zhuxian_list", mains}, {"fujiaxian_list", riders}}}}.dump();
}

const std::string& answerText() {
    static const std::string text = largeAnswer();
    return text;
}

void BareParse(benchmark::State& state) {
    for (auto _ : state) {
        // The parsed tree is local to the iteration, so freeing it is timed along with building
        // it, here and in PickerFromAnswer alike.
        Json parsed = Json::parse(answerText());
        benchmark::DoNotOptimize(parsed.size());
    }
    state.counters["bytes"] = static_cast<double>(answerText().size());
}

void PickerFromAnswer(benchmark::State& state) {
    // Picker, window and navigation controller are made and laid out once before the loop, so
    // their creation stays out of the time.
    auto picker = std::make_shared<QHPlanClauseListViewController>();
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(std::make_shared<ui::NavigationController>(picker));
    window->makeKeyAndVisible();
    picker->view()->layoutIfNeeded();
    for (auto _ : state) {
        Json parsed = Json::parse(answerText());
        picker->applyClauseList(std::move(parsed["data"]));
        // The statuses are set after the list is applied and before reloadData(), so that the
        // reload counts its rows with every section expanded.
        for (auto& status : picker->statusSectionArr) status = "1";
        picker->table->reloadData();
        picker->table->layoutIfNeeded();
        auto picture = render::snapshot(*picker->table, 2);
        benchmark::DoNotOptimize(picture);
    }
    // Multiplying the first section's rows by the number of sections gives the total only because
    // the sections are alike: each main clause has two bound riders and the same 100 company
    // riders.
    state.counters["rows"] = static_cast<double>(picker->table->numberOfRows(0) * picker->table->numberOfSections());
}

// Numbers the products from `from` to from + count - 1. With 20 loaded, products(20, 0) gives 0 to
// 19 and products(10, 20) continues with 20 to 29, so the appended page repeats none.
Json products(int64_t count, int64_t from) {
    Json list = Json::array();
    for (int64_t i = from; i < from + count; ++i)
        list.push_back({{"p_name", "平安福终身寿险第" + std::to_string(i) + "款"}, {"p_age", "出生满28天-55周岁"},
                        {"p_short_feature", "重疾保障100种,轻症豁免保费"}, {"p_is_main", i % 2}, {"p_is_hot", i % 3 == 0},
                        {"p_is_new", i % 5 == 0}, {"p_img", ""}, {"url", "http://127.0.0.1:9/p/" + std::to_string(i)}});
    return list;
}

// The library's pages arrive as its answers would (the list screen's pageArrived), without a network.
void LibraryPageAndScroll(benchmark::State& state) {
    const int64_t loaded = state.range(0);
    auto library = std::make_shared<QHProductLibraryViewController>();
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(std::make_shared<ui::NavigationController>(library));
    window->makeKeyAndVisible();
    library->view()->layoutIfNeeded();
    const Json page = products(10, loaded);
    const double screen = library->table->bounds().height;
    for (auto _ : state) {
        state.PauseTiming();
        library->list().reset();
        // The generation is read after beginRefresh(), so the page is handed over with the number
        // current for that load.
        library->list().beginRefresh();
        library->pageArrived(library->list().generation(), products(loaded, 0));
        // Leaves one screen of rows below the visible one. With a screen of 600 and a content of
        // 2,000 the offset is 800, and the timed scroll ends at 1,400. Content shorter than two
        // screens starts at 0.
        library->table->setContentOffset({0, std::max(0.0, library->table->contentSize().height - 2 * screen)});
        // Laying out while the clock is paused keeps the rows of the starting position out of the
        // measured time.
        library->table->layoutIfNeeded();
        state.ResumeTiming();

        library->list().beginLoadMore();
        library->pageArrived(library->list().generation(), page);
        library->table->layoutIfNeeded();
        benchmark::DoNotOptimize(render::snapshot(*library->table, 2));
        const double start = library->table->contentOffset().y;
        // Forty equal steps, the last landing exactly one screen below the start, move the rows
        // gradually instead of in one jump.
        for (int step = 1; step <= 40; ++step) library->table->setContentOffset({0, start + screen * step / 40});
        benchmark::DoNotOptimize(render::snapshot(*library->table, 2));
    }
}

BENCHMARK(BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(PickerFromAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryPageAndScroll)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    core::RunLoop::main();
    // The picker asks for its list when it loads: nothing listens here, and the answer is never
    // waited for.
    core::Settings::shared().set("api.mainBase", "http://127.0.0.1:9/");
    auto delegate = std::make_shared<AppDelegateBase>();
    ui::Application::shared().setDelegate(delegate);
    delegate->globalModel = std::make_shared<GlobalModel>();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto parse = reporter.times.find("BareParse");
    auto picker = reporter.times.find("PickerFromAnswer");
    // A benchmark filter on the command line can leave either entry out, so both are looked up
    // without inserting, and a zero time is never divided by.
    if (parse != reporter.times.end() && picker != reporter.times.end() && parse->second > 0)
        std::printf("clause picker, answer text to drawn table / bare parse: %.2f\n", picker->second / parse->second);
    auto small = reporter.times.find("LibraryPageAndScroll/20");
    auto large = reporter.times.find("LibraryPageAndScroll/1000");
    if (small != reporter.times.end() && large != reporter.times.end() && small->second > 0)
        std::printf("product library, a page appended and a screen scrolled, 1,000 / 20 products: %.2f\n",
                    large->second / small->second);
    return 0;
}
