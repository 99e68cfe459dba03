// Two team figures. The contact picker opened over a large address book: 2,000 contacts, 300
// of the opener's records to mark, against parsing the same vCard file alone; the parts are
// measured apart too (reading the contacts, marking, grouping), so the program shows where the
// time goes. And a plan list of 1,000 records in the plan rows against one of 20: the first
// screen laid out and one screen scrolled (the ratios 1000 / 20). Then the team's import of a book
// of 10,000 cards, each with an 18 KB photo, until its rows show, against the same cards without
// photos plus the same photos written bare as files: every photo is written to the caches as its
// card is read, a first import each time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "RatioReporter.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "platform/core/AppHome.h"
#include "platform/core/Crypto.h"
#include "platform/core/RunLoop.h"
#include "platform/services/AddressBook.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "team/QHMyTeamAddressBookController.h"
#include "team/QHMyTeamJobPlanCell.h"
#include "team/TeamListScreen.h"
#include "team/TeamSupport.h"

namespace {

constexpr int kContacts = 2000;
constexpr int kMembers = 300;

const char* const kFamilies[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙", "胡", "朱", "高",
                                 "林", "何", "郭", "马", "罗", "梁", "宋", "郑", "谢", "韩", "唐", "冯", "于", "董", "萧"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛"};

std::string phone(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "138%08d", i);
    return text;
}

std::string book() {
    std::string text;
    for (int i = 0; i < kContacts; ++i) {
        text += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:";
        text += kFamilies[i % 30];
        text += ";";
        text += kGiven[(i / 30) % 15];
        text += ";;;\r\nTEL;TYPE=CELL:" + phone(i) + "\r\nTEL;TYPE=WORK:0571-8888" + std::to_string(1000 + i % 9000) +
                "\r\nEND:VCARD\r\n";
    }
    return text;
}

Json members() {
    Json list = Json::array();
    for (int i = 0; i < kMembers; ++i)
        list.push_back({{"tm_id", i}, {"name", "队员"}, {"phone", {phone(i * 6), "13900000000"}}, {"status", 1}});
    return list;
}

struct Setup {
    Setup() {
        home = std::filesystem::temp_directory_path() / ("tallyo-bench-team-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        ::setenv("TALLYO_HOME", home.c_str(), 1);
        text = book();
        std::ofstream(services::AddressBook::path(), std::ios::binary) << text;
        delegate = std::make_shared<AppDelegateBase>();
        ui::Application::shared().setDelegate(delegate);
        delegate->globalModel = std::make_shared<GlobalModel>();
        opener = members();
    }
    ~Setup() { std::filesystem::remove_all(home); }
    std::filesystem::path home;
    std::string text;
    std::shared_ptr<AppDelegateBase> delegate;
    Json opener;
};

Setup& setup() {
    static Setup s;
    return s;
}

// The floor: the vCard text parsed into contacts.
void ParseVCards(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(services::parseVCards(setup().text).size());
}

// What the picker does, apart: the contact records read from the file (parse, number checks).
void ReadContacts(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(setup().delegate->globalModel->getPersonItem().size());
}

// Marking those sharing a number with the opener's records.
void MarkPresent(benchmark::State& state) {
    const Json contacts = setup().delegate->globalModel->getPersonItem();
    for (auto _ : state) {
        int present = 0;
        const auto numbers = team::numbersOf(setup().opener);
        for (const auto& contact : contacts) present += team::sharesNumber(contact, numbers) ? 1 : 0;
        benchmark::DoNotOptimize(present);
    }
}

// Sorting and grouping into A-Z sections.
void GroupSections(benchmark::State& state) {
    const Json contacts = setup().delegate->globalModel->getPersonItem();
    for (auto _ : state) benchmark::DoNotOptimize(team::Sections::group(contacts).count());
}

// The whole opening: read, mark, group, and the first screen of rows laid out.
void OpenPicker(benchmark::State& state) {
    for (auto _ : state) {
        auto picker = std::make_shared<QHMyTeamAddressBookController>();
        picker->setScreenValue("memberArray", setup().opener);
        picker->view()->layoutIfNeeded();
        picker->table->layoutIfNeeded();
        benchmark::DoNotOptimize(picker->table->visibleCells().size());
    }
}

// A day-grouped plan list in the plan rows, in a table like the team lists' own: cells made and
// heights measured only for rows on screen.
class PlanRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit PlanRows(int64_t count) {
        for (int64_t i = 0; i < count; ++i)
            records.push_back({{"date", "05-" + std::to_string(10 + i / 7)}, {"name", "王明"}, {"time", "09:00"},
                               {"content", std::string(i % 3 ? "陌拜电访面谈" : "上午拜访老客户张先生，讲解重疾险保障内容并约定下周面谈；下午电话回访五位新客户，整理客户资料；晚上参加团队晨会复盘。") +
                                               std::to_string(i)}});
    }
    Json records = Json::array();
    int64_t numberOfRows(ui::TableView&, int64_t) override { return int64_t(records.size()); }
    ui::TableViewCellPtr cellForRow(ui::TableView& table, const ui::IndexPath& path) override {
        auto cell = std::dynamic_pointer_cast<QHMyTeamJobPlanCell>(table.dequeueReusableCell(QHMyTeamJobPlanCell::kReuseIdentifier));
        if (!cell) cell = QHMyTeamJobPlanCell::make();
        cell->updateData(records[size_t(path.row)], team::showsDateHeader(records, size_t(path.row)));
        return cell;
    }
    double heightForRow(ui::TableView&, const ui::IndexPath& path) override {
        return QHMyTeamJobPlanCell::cellForHeight(records[size_t(path.row)], team::showsDateHeader(records, size_t(path.row)));
    }
};

std::shared_ptr<ui::TableView> planTable(const std::shared_ptr<PlanRows>& rows) {
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 375, 603}, ui::TableViewStyle::Plain);
    table->setEstimatedRowHeight(team::kListRowEstimate);
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->layoutIfNeeded();
    return table;
}

void PlanFirstScreen(benchmark::State& state) {
    auto rows = std::make_shared<PlanRows>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(planTable(rows)->visibleCells().size());
}

void PlanScrollOneScreen(benchmark::State& state) {
    auto rows = std::make_shared<PlanRows>(state.range(0));
    auto table = planTable(rows);
    constexpr int kSteps = 40;
    for (auto _ : state) {
        for (int i = 1; i <= kSteps; ++i) table->setContentOffset({0, 603.0 * i / kSteps});
        for (int i = kSteps - 1; i >= 0; --i) table->setContentOffset({0, 603.0 * i / kSteps});
        benchmark::DoNotOptimize(table->cellRequestCount());
    }
}

// A book of 10,000 cards at the address book's place, each with an 18 KB JPEG-like photo folded
// in lines of 75 as phones export them (248 MB in all), or the same cards without photos.
void writeBookOfTenThousand(bool photos) {
    std::string folded;
    if (photos) {
        std::string photo = "\xff\xd8\xff\xe0";
        for (uint32_t seed = 1; photo.size() < 18 * 1024;) photo += char((seed = seed * 1664525u + 1013904223u) >> 24);
        const std::string encoded = core::base64Encode(photo);
        for (size_t at = 0; at < encoded.size(); at += 75) folded += (at ? "\r\n " : "") + encoded.substr(at, 75);
    }
    std::ofstream book(services::AddressBook::path(), std::ios::binary);
    for (int i = 0; i < 10000; ++i) {
        book << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" << kFamilies[i % 30] << ";" << kGiven[i % 15] << kGiven[i / 15 % 15]
             << ";;;\r\nTEL;TYPE=CELL:" << phone(i) << "\r\n";
        // Each photo its own: a book's photos are of different people.
        if (photos) book << "PHOTO;ENCODING=b;TYPE=JPEG:" << std::to_string(100000 + i) << folded.substr(6) << "\r\n";
        book << "END:VCARD\r\n";
    }
}

// The least wall time of one import, with photos (true) and without, in seconds.
std::map<bool, double> importTimes;
// The least wall time of writing the book's photos bare, each to a file of its own, in seconds.
double bareWriteTime = 0;

// The least time `run` takes over the state's runs, `folder` removed before each (untimed). `run`
// returns false when it skipped the benchmark with an error: the runs end there.
template <typename Run>
double leastTime(benchmark::State& state, const std::filesystem::path& folder, Run run) {
    double least = 1e9;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!run()) break;
        least = std::min(least, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return least;
}

// The floor's other part: the book's 10,000 photos (their bytes made beforehand) written to a
// fresh folder, each to a file of its own, with nothing else: what creating the files costs.
void WriteTenThousandPhotosBare(benchmark::State& state) {
    std::string photo = "\xff\xd8\xff\xe0";
    for (uint32_t seed = 1; photo.size() < 18 * 1024;) photo += char((seed = seed * 1664525u + 1013904223u) >> 24);
    const std::string encoded = core::base64Encode(photo);
    std::vector<std::string> photos;
    photos.reserve(10000);
    for (int i = 0; i < 10000; ++i) photos.push_back(core::base64DecodeLenient(std::to_string(100000 + i) + encoded.substr(6)));
    const auto folder = core::AppHome::caches() / "BarePhotos";
    bareWriteTime = leastTime(state, folder, [&] {
        std::filesystem::create_directories(folder);
        for (size_t i = 0; i < photos.size(); ++i) {
            const int fd = ::open((folder / std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 || ::write(fd, photos[i].data(), photos[i].size()) != ssize_t(photos[i].size())) {
                state.SkipWithError("a photo could not be written");
                if (fd >= 0) ::close(fd);
                return false;
            }
            ::close(fd);
        }
        return true;
    });
    std::filesystem::remove_all(folder);
}

// The team's import opened over the book until its rows show: the book read on a worker, its
// photos written, the rows sorted and laid out. The photo folder is emptied before each import.
void ImportTenThousand(benchmark::State& state) {
    const bool photos = state.range(0) != 0;
    writeBookOfTenThousand(photos);
    const auto folder = core::AppHome::caches() / "ContactPhotos";
    importTimes[photos] = leastTime(state, folder, [&] {
        auto picker = std::make_shared<QHMyTeamAddressBookController>();
        picker->setScreenValue("memberArray", setup().opener);
        picker->view()->layoutIfNeeded();
        if (!core::RunLoop::main().runUntil([&] { return picker->hasLoaded(); }, 600)) {
            state.SkipWithError("the book did not land");
            return false;
        }
        picker->table->layoutIfNeeded();
        benchmark::DoNotOptimize(picker->table->visibleCells().size());
        if (picker->dataArray.size() != 10000) state.SkipWithError("not every contact was read");
        return true;
    });
    // The other figures read the book of 2,000 cards.
    std::filesystem::remove_all(folder);
    std::ofstream(services::AddressBook::path(), std::ios::binary) << setup().text;
}

// First: the openings below leave reads of the book queued on the workers.
BENCHMARK(ImportTenThousand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(WriteTenThousandPhotosBare)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PlanFirstScreen)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlanScrollOneScreen)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseVCards)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadContacts)->Unit(benchmark::kMillisecond);
BENCHMARK(MarkPresent)->Unit(benchmark::kMillisecond);
BENCHMARK(GroupSections)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenPicker)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    core::RunLoop::main();
    setup();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double floor = reporter.times["ParseVCards"];
    if (floor > 0)
        for (const char* name : {"ReadContacts", "MarkPresent", "GroupSections", "OpenPicker"})
            std::printf("%s / ParseVCards: %.2f\n", name, reporter.times[name] / floor);
    for (const char* name : {"PlanFirstScreen", "PlanScrollOneScreen"}) {
        const double small = reporter.times[std::string(name) + "/20"];
        if (small > 0) std::printf("%s 1000 / 20 rows: %.2f\n", name, reporter.times[std::string(name) + "/1000"] / small);
    }
    if (importTimes[false] > 0 && importTimes[true] > 0 && bareWriteTime > 0) {
        // The floor: the import without photos, plus the same photos written bare.
        const double floorTime = importTimes[false] + bareWriteTime;
        const double ratio = importTimes[true] / floorTime;
        std::printf("team import of 10,000 cards with photos / (without + the photos written bare), until rows: %.2f "
                    "(%.2f s / (%.2f s + %.2f s); at most 1.5%s)\n",
                    ratio, importTimes[true], importTimes[false], bareWriteTime, ratio <= 1.5 ? "" : ", OVER");
    }
    return 0;
}
