// The customer list taking a 2,000-record book (from the answer's text to the sections, counts
// and the rows on screen) against a bare JSON parse of the same text, and the customer home with
// 200 talk records (every row height, then the rows on screen) against measuring the same texts,
// each pair in the same run. Then a contacts file with a 2 MB quoted-printable note against one
// with a 2 MB plain note; a book whose card holds a 50 MB note (past what one line may hold)
// against one pass over its bytes, and the heap it holds against that bound; client care opened
// over a book of 1,000 contacts with photos: the longest the main thread is held until the book
// has landed; and the people picker's heap peak over a book of 10,000 contacts with photos against
// the same contacts without. The program ends with the figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <unistd.h>
#include <vector>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "RatioReporter.h"
#include "customers/ClientCare.h"
#include "customers/QHConnectListCell.h"
#include "platform/core/AppHome.h"
#include "platform/core/Crypto.h"
#include "platform/services/AddressBook.h"
#include "platform/services/PeoplePicker.h"
#include "customers/QHCustomerHomeViewController.h"
#include "customers/QHCustomersViewController.h"
#include "platform/render/TextMeasure.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"

// The bytes the program holds on its C++ heap, and the most it held since last asked.
namespace heap {
std::atomic<int64_t> held{0}, peak{0};
void add(int64_t bytes) {
    const int64_t now = held.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    for (int64_t most = peak.load(std::memory_order_relaxed); now > most && !peak.compare_exchange_weak(most, now);) {
    }
}
}  // namespace heap

void* operator new(size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    heap::add(int64_t(malloc_usable_size(block)));
    return block;
}
void operator delete(void* block) noexcept {
    if (!block) return;
    heap::add(-int64_t(malloc_usable_size(block)));
    std::free(block);
}
void operator delete(void* block, size_t) noexcept { operator delete(block); }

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

// One card whose note holds `bytes` of text: plain, or quoted-printable in lines of 76 with soft
// breaks, as Android and Outlook write it. Both are labelled UTF-8, so only the note's
// encoding differs.
std::string noteCard(size_t bytes, bool quotedPrintable) {
    const std::string sentence = "客户对重疾险和养老金都很有兴趣，约了下周面谈。Call back on Monday. ";
    std::string note;
    while (note.size() < bytes) {
        if (!quotedPrintable) {
            note += sentence;
            continue;
        }
        std::string line;
        for (unsigned char c : sentence) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "=%02X", c);
            if (line.size() + 3 > 75) {
                note += line + "=\r\n";
                line.clear();
            }
            line += c >= 0x80 || c == '=' ? std::string(hex) : std::string(1, char(c));
        }
        note += line + "=\r\n";
    }
    return "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Li;Na;;;\r\nNOTE;CHARSET=UTF-8" +
           std::string(quotedPrintable ? ";ENCODING=QUOTED-PRINTABLE" : "") + ":" + note + "\r\nEND:VCARD\r\n";
}

void PlainNote(benchmark::State& state) {
    const std::string text = noteCard(2 << 20, false);
    for (auto _ : state) benchmark::DoNotOptimize(services::parseVCards(text).size());
}

void QuotedPrintableNote(benchmark::State& state) {
    const std::string text = noteCard(2 << 20, true);
    for (auto _ : state) benchmark::DoNotOptimize(services::parseVCards(text).size());
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A new app home of the run's own for an address book, and the base64 of a JPEG-like photo of
// `kilobytes` folded in lines of 75, as phones export them.
void useHomeForBook(const std::string& name) {
    // The run's homes lie in one folder, removed when the program ends: what a book's reads
    // write after a benchmark removed its home goes with it.
    static const struct Folder {
        std::filesystem::path path = std::filesystem::temp_directory_path() / ("tallyo-bench-" + std::to_string(::getpid()));
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } folder;
    const auto root = folder.path / (name + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    std::filesystem::permissions(root, std::filesystem::perms::owner_all);
    ::setenv("TALLYO_HOME", root.c_str(), 1);
    core::AppHome::reset();
}
std::string foldedPhoto(size_t kilobytes) {
    std::string photo = "\xff\xd8\xff\xe0";
    for (uint32_t seed = 1; photo.size() < kilobytes * 1024;) photo += char((seed = seed * 1664525u + 1013904223u) >> 24);
    const std::string encoded = core::base64Encode(photo);
    std::string folded;
    for (size_t at = 0; at < encoded.size(); at += 75) folded += (at ? "\r\n " : "") + encoded.substr(at, 75);
    return folded;
}

// An app home whose address book holds 1,000 contacts, each with a 24 KB photo (24 MB in all).
void useBookOfPhotos() {
    useHomeForBook("tallyo-bench-customers-");
    const std::string folded = foldedPhoto(24);
    std::ofstream book(services::AddressBook::path(), std::ios::binary);
    for (int i = 0; i < 1000; ++i)
        book << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" << kSurnames[i % 20] << ";" << kGiven[i % 12] << ";;;\r\nTEL;TYPE=CELL:138"
             << 10000000 + i << "\r\nPHOTO;ENCODING=b;TYPE=JPEG:" << folded << "\r\nEND:VCARD\r\n";
}

// Client care opened until the book it reads has landed; meanwhile the main loop runs pass after
// pass without waiting, as the window's would. `longestMs`: the longest the main thread spent in
// the opening or in one pass (its own time, leaving out what the machine gave other threads).
void OpenClientCare(benchmark::State& state) {
    useBookOfPhotos();
    double opening = 0, pass = 0;
    // Opened once before the measured openings: the fonts and pictures of the screen and of its
    // failure notice are loaded once per process, whatever the book.
    const auto openUntilLanded = [&](double& openHeld, double& passHeld) {
        auto care = std::make_shared<QHClientCareViewController>();
        double held = threadSeconds();
        care->view();  // asks for its rows (never answered here) and reads the book
        openHeld = std::max(openHeld, threadSeconds() - held);
        const auto start = std::chrono::steady_clock::now();
        while (care->photoBooksRead() == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
            held = threadSeconds();
            core::RunLoop::main().runOnce(0);
            passHeld = std::max(passHeld, threadSeconds() - held);
        }
        return care->photoBooksRead() > 0;
    };
    double unused = 0;
    openUntilLanded(unused, unused);
    for (auto _ : state)
        if (!openUntilLanded(opening, pass)) state.SkipWithError("the book did not land");
    state.counters["longestMs"] = std::max(opening, pass) * 1000;
    state.counters["openMs"] = opening * 1000;
    state.counters["passMs"] = pass * 1000;
    std::filesystem::remove_all(core::AppHome::root());
}

// An app home whose address book holds 10,000 contacts, each with an 18 KB photo (248 MB in
// all), or the same contacts without photos. Written card by card.
void useBookOfTenThousand(bool photos) {
    useHomeForBook("tallyo-bench-picker-");
    const std::string folded = foldedPhoto(18);
    std::ofstream book(services::AddressBook::path(), std::ios::binary);
    for (int i = 0; i < 10000; ++i) {
        book << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" << kSurnames[i % 20] << ";" << kGiven[i % 12] << kGiven[i / 12 % 12]
             << ";;;\r\nTEL;TYPE=CELL:138" << 10000000 + i << "\r\n";
        if (photos) book << "PHOTO;ENCODING=b;TYPE=JPEG:" << folded << "\r\n";
        book << "END:VCARD\r\n";
    }
}

// An app home whose address book holds a card with a NOTE of 50 MB of bytes above 0x7F (past what
// one line may hold) between two cards.
void useBookWithHugeNote() {
    useHomeForBook("tallyo-bench-note-");
    std::string note(size_t(50) << 20, '\xb1');
    for (size_t i = 1; i < note.size(); i += 2) note[i] = "\xb8\xd7\xa2"[i / 2 % 3];
    std::ofstream(services::AddressBook::path(), std::ios::binary)
        << "BEGIN:VCARD\r\nN:Li;Na;;;\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:Wang;Fang;;;\r\nNOTE:" << note
        << "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:Zhang;Wei;;;\r\nEND:VCARD\r\n";
}

// That book read as the people picker reads it, against one pass over its file's bytes in the
// reader's pieces: the note is passed over as it is read, never decided nor held past what one line
// may hold. `heapMB`: the most the read held on the heap above what the program held before.
void HugeNoteRead(benchmark::State& state) {
    useBookWithHugeNote();
    for (auto _ : state) {
        const int64_t before = heap::held.load();
        heap::peak.store(before);
        bool cut = false;
        if (services::AddressBook::contactsIn(services::AddressBook::path(), nullptr, &cut).size() != 3 || !cut)
            state.SkipWithError("the card with the note was not kept, or the cut not said");
        state.counters["heapMB"] = double(heap::peak.load() - before) / (1 << 20);
    }
    std::filesystem::remove_all(core::AppHome::root());
}
void HugeNoteOnePass(benchmark::State& state) {
    useBookWithHugeNote();
    std::string piece(1 << 20, '\0');
    for (auto _ : state) {
        std::ifstream file(services::AddressBook::path(), std::ios::binary);
        size_t lines = 0;
        while (file.read(piece.data(), std::streamsize(piece.size())) || file.gcount() > 0)
            lines += size_t(std::count(piece.begin(), piece.begin() + file.gcount(), '\n'));
        benchmark::DoNotOptimize(lines);
    }
    std::filesystem::remove_all(core::AppHome::root());
}

// The people picker opened until its contacts have landed: the most its reading held on the heap
// above what the program held before, in MB.
void PickerHeapPeak(benchmark::State& state) {
    std::map<bool, double> peaks;
    for (auto _ : state)
        for (bool photos : {false, true}) {
            useBookOfTenThousand(photos);
            auto picker = std::make_shared<services::PeoplePickerController>();
            const int64_t before = heap::held.load();
            heap::peak.store(before);
            picker->view();
            if (!core::RunLoop::main().runUntil([&] { return picker->contactsLanded(); }, 600))
                state.SkipWithError("the book did not land");
            peaks[photos] = double(heap::peak.load() - before) / (1 << 20);
            if (picker->contacts().size() != 10000) state.SkipWithError("not every contact was read");
            std::filesystem::remove_all(core::AppHome::root());
        }
    state.counters["withPhotosMB"] = peaks[true];
    state.counters["withoutPhotosMB"] = peaks[false];
}

BENCHMARK(BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(CustomerList)->Unit(benchmark::kMillisecond);
BENCHMARK(TalkTextsMeasured)->Unit(benchmark::kMillisecond);
BENCHMARK(CustomerHomeRows)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainNote)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(QuotedPrintableNote)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(HugeNoteRead)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(HugeNoteOnePass)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(OpenClientCare)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PickerHeapPeak)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Keeps each benchmark's counters too: of one run several times over, the most.
class CountersKept : public RatioReporter {
public:
    CountersKept() : RatioReporter(Clock::Cpu) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Aggregate) continue;
            for (const auto& [name, counter] : run.counters) {
                double& kept = counters.try_emplace(run.run_name.function_name + "." + name, counter.value).first->second;
                kept = std::max(kept, double(counter.value));
            }
        }
        RatioReporter::ReportRuns(runs);
    }
    std::map<std::string, double> counters;
};

}  // namespace

int main(int argc, char** argv) {
    core::RunLoop::main();
    core::Settings::shared().set("api.mainBase", "http://127.0.0.1:9/");
    std::vector<char*> args = interleavedArguments(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    CountersKept reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto parse = reporter.times.find("BareParse");
    auto list = reporter.times.find("CustomerList");
    if (parse != reporter.times.end() && list != reporter.times.end() && parse->second > 0)
        std::printf("customer list of 2,000 records / bare parse: %.2f\n", list->second / parse->second);
    auto measured = reporter.times.find("TalkTextsMeasured");
    auto home = reporter.times.find("CustomerHomeRows");
    if (measured != reporter.times.end() && home != reporter.times.end() && measured->second > 0)
        std::printf("customer home with 200 talk records / measuring their texts: %.2f\n", home->second / measured->second);
    auto plain = reporter.times.find("PlainNote");
    auto quoted = reporter.times.find("QuotedPrintableNote");
    if (plain != reporter.times.end() && quoted != reporter.times.end() && plain->second > 0)
        std::printf("contacts with a 2 MB quoted-printable note / a 2 MB plain one: %.2f (at most 2)\n",
                    quoted->second / plain->second);
    auto hugeNote = reporter.times.find("HugeNoteRead");
    auto onePass = reporter.times.find("HugeNoteOnePass");
    if (hugeNote != reporter.times.end() && onePass != reporter.times.end() && onePass->second > 0)
        std::printf("contacts with a 50 MB note past what one line may hold / one pass over its bytes: %.2f (at most 10)\n",
                    hugeNote->second / onePass->second);
    if (auto heapMB = reporter.counters.find("HugeNoteRead.heapMB"); heapMB != reporter.counters.end())
        std::printf("contacts with a 50 MB note, heap peak / what one line may hold: %.2f (%.1f MB; at most 1.4)\n",
                    heapMB->second * (1 << 20) / double(services::AddressBook::kMostLineBytes), heapMB->second);
    if (auto held = reporter.counters.find("OpenClientCare.longestMs"); held != reporter.counters.end())
        std::printf("client care over 1,000 contacts with photos, longest main-thread hold: %.1f ms (at most 50)\n",
                    held->second);
    auto with = reporter.counters.find("PickerHeapPeak.withPhotosMB");
    auto without = reporter.counters.find("PickerHeapPeak.withoutPhotosMB");
    if (with != reporter.counters.end() && without != reporter.counters.end() && without->second > 0)
        std::printf("people picker over 10,000 contacts, heap peak with photos / without: %.2f (%.1f MB / %.1f MB; at most 2)\n",
                    with->second / without->second, with->second, without->second);
    return 0;
}
