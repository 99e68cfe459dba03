// The customer list taking a 2,000-record book (from the answer's text to the sections, counts
// and the rows on screen) against a bare JSON parse of the same text, and the customer home with
// 200 talk records (every row height, then the rows on screen) against measuring the same texts,
// each pair in the same run. The program ends with both ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "RatioReporter.h"
#include "customers/QHConnectListCell.h"
#include "customers/QHCustomerHomeViewController.h"
#include "customers/QHCustomersViewController.h"
#include "platform/render/TextMeasure.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"

namespace {

const char* const kSurnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴", "徐", "孙", "马", "朱",
                                 "胡", "郭", "何", "林", "高", "罗", "欧阳", "Amy ", "123", "_"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "磊", "洋", "婷", "强", "军", "丽", "涛"};

std::string bookText(int count) {
    Json data = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string name = std::string(kSurnames[i % 24]) + kGiven[(i / 24) % 12] + kGiven[(i / 7) % 12];
        data.push_back({{"id", std::to_string(1000 + i)}, {"name", name}, {"sex", i % 2 ? "男" : "女"},
                        {"birthday", "1985-06-15"}, {"source_id", std::to_string(i % 8)},
                        {"phone", "138" + std::to_string(10000000 + i)}, {"phone1", ""}, {"phone2", ""}, {"phone3", ""},
                        {"address_lon", ""}, {"address_lat", ""}, {"address_info", "上海市浦东新区世纪大道100号"},
                        {"is_signed", std::to_string(i % 3)}, {"type_id", std::to_string(i % 5)},
                        {"hobby", "音乐,瑜伽"}, {"income_id", std::to_string(i % 5)},
                        {"photos", i % 4 ? "" : R"([{"url":"http://127.0.0.1:9/a.png"}])"},
                        {"record_new_time", "2026-12-01 10:30:00"}, {"baodan_list", Json::array()}});
    }
    return Json{{"code", 0}, {"message", "ok"}, {"data", data}}.dump();
}

const std::string& book() {
    static const std::string text = bookText(2000);
    return text;
}

void BareParse(benchmark::State& state) {
    for (auto _ : state) {
        Json answer = Json::parse(book());
        benchmark::DoNotOptimize(answer["data"].size());
    }
}

void CustomerList(benchmark::State& state) {
    auto list = std::make_shared<QHCustomersViewController>();
    list->view();  // builds the screen; its own first request is never answered here
    for (auto _ : state) {
        Json answer = Json::parse(book());
        // As the request hands its answer over: the records move into the book.
        list->showRecords(std::move(answer["data"]));
        list->table->layoutIfNeeded();
        benchmark::DoNotOptimize(list->table->visibleCells().size());
    }
    state.counters["sections"] = double(list->sectionIndexArray.size());
}

// 200 talk records of one to eight lines, a quarter of them with photos.
Json talkRecords() {
    Json records = Json::array();
    for (int i = 0; i < 200; ++i) {
        std::string content;
        for (int line = 0; line <= i % 8; ++line) content += "客户对重疾险和养老金都很有兴趣，约了下周面谈。";
        records.push_back({{"id", std::to_string(i + 1)}, {"content", content}, {"can_time", "2026-12-10"},
                           {"isOff", i % 3 == 0 ? 0 : 1},
                           {"photos", i % 4 ? "" : R"([{"url":"http://127.0.0.1:9/a.png"},{"url":"http://127.0.0.1:9/b.png"}])"}});
    }
    return records;
}

void TalkTextsMeasured(benchmark::State& state) {
    const Json records = talkRecords();
    render::TextOptions options;
    options.maxWidth = 375 - 55;
    options.numberOfLines = 0;
    options.lineSpacing = 5;
    const auto font = ui::Font::named(UIFont::kAppFontName, 13);
    for (auto _ : state) {
        double total = 0;
        for (const auto& record : records) total += render::measureText(record["content"].get<std::string>(), font, options).height;
        benchmark::DoNotOptimize(total);
    }
}

void CustomerHomeRows(benchmark::State& state) {
    auto home = std::make_shared<QHCustomerHomeViewController>();
    home->setScreenValue("userDict", Json{{"id", "1001"}, {"name", "张伟"}});
    home->view();  // its own first request is never answered here
    home->paging.beginRefresh();
    home->paging.finish(home->paging.generation(), talkRecords());
    for (auto _ : state) {
        home->table->reloadData();
        home->table->layoutIfNeeded();
        benchmark::DoNotOptimize(home->table->contentSize().height);
    }
}

BENCHMARK(BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(CustomerList)->Unit(benchmark::kMillisecond);
BENCHMARK(TalkTextsMeasured)->Unit(benchmark::kMillisecond);
BENCHMARK(CustomerHomeRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    core::RunLoop::main();
    core::Settings::shared().set("api.mainBase", "http://127.0.0.1:9/");
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto parse = reporter.times.find("BareParse");
    auto list = reporter.times.find("CustomerList");
    if (parse != reporter.times.end() && list != reporter.times.end() && parse->second > 0)
        std::printf("customer list of 2,000 records / bare parse: %.2f\n", list->second / parse->second);
    auto measured = reporter.times.find("TalkTextsMeasured");
    auto home = reporter.times.find("CustomerHomeRows");
    if (measured != reporter.times.end() && home != reporter.times.end() && measured->second > 0)
        std::printf("customer home with 200 talk records / measuring their texts: %.2f\n", home->second / measured->second);
    return 0;
}
