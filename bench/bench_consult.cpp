// The conversation page with 1,000 text messages against the same page with 20: placing one
// new answer and the reload after it (the scroll to the last row). Only the messages on screen
// are measured, so the two should cost about the same; the program ends with the ratio 1000
// messages / 20 messages.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "RatioReporter.h"
#include "consult/QHChatViewController.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/ui/Application.h"

namespace {

const std::string kText = "您好，关于重疾险的保额，一般建议按年收入的五到十倍来定，再配一份百万医疗险。";

Json message(int64_t i) {
    return {{"u_id", i % 2 ? "77" : "5"}, {"u_nick", "客户"}, {"content", kText + std::to_string(i)},
            {"create_date", 1797037200 + i}, {"qa", i % 2 ? 2 : 1}};
}

std::shared_ptr<QHChatViewController> pageWith(int64_t count) {
    auto chat = std::make_shared<QHChatViewController>();
    chat->type = 1;
    chat->ri_id = 1;
    chat->view();  // its first request goes to an address that refuses it
    Json list = Json::array();
    for (int64_t i = 0; i < count; ++i) list.push_back(message(i));
    chat->listArrived(list, 0, false);
    chat->table->layoutIfNeeded();
    return chat;
}

// Every round places into a page of exactly N messages. The pages are made before the timing
// and freed after it, so neither their building nor their freeing counts.
void PlaceAnswerAndReload(benchmark::State& state) {
    constexpr size_t kRounds = 60;
    const int64_t count = state.range(0);
    std::vector<std::shared_ptr<QHChatViewController>> pages;
    for (size_t i = 0; i < kRounds; ++i) pages.push_back(pageWith(count));
    size_t round = 0;
    for (auto _ : state) {
        auto& chat = pages[round++];
        chat->listArrived(Json::array({message(count)}), 0, false);
        chat->table->layoutIfNeeded();
        benchmark::DoNotOptimize(chat->placer().count());
    }
}

BENCHMARK(PlaceAnswerAndReload)->Arg(20)->Arg(1000)->Iterations(60);

}  // namespace

int main(int argc, char** argv) {
    core::RunLoop::main();
    core::Settings::shared().set("api.legacyBase", "http://127.0.0.1:9/rest.php?r=");
    auto delegate = std::make_shared<AppDelegateBase>();
    ui::Application::shared().setDelegate(delegate);
    delegate->globalModel = std::make_shared<GlobalModel>();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto small = reporter.times.find("PlaceAnswerAndReload/20/iterations:60");
    auto large = reporter.times.find("PlaceAnswerAndReload/1000/iterations:60");
    if (small != reporter.times.end() && large != reporter.times.end() && small->second > 0)
        std::printf("ratio PlaceAnswerAndReload 1000 messages / 20 messages: %.2f\n", large->second / small->second);
    benchmark::Shutdown();
    return 0;
}
