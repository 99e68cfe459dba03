// The photo picker opened over 100 camera photos of 12 megapixels (4000 x 3000 JPEG) against one
// over 10: what the main thread spends until the grid's first frame is drawn (the time the
// window cannot answer), the time until every picture in view shows its thumbnail, and the
// memory the picker holds, against a bare Cairo frame of the same screen (the floor). Nine of
// them chosen: the longest the main thread is held until they reach the delegate. The photos
// are written once into a temporary folder at start (four pictures, linked under many names),
// never kept in the repository.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <jpeglib.h>
#include <time.h>
#include <unistd.h>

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

#include "RatioReporter.h"
#include "platform/core/AppHome.h"
#include "platform/core/RunLoop.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PhotoPicker.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// A photo-like JPEG: a sky and a field in colours of `tint`, with fine grain, so that it is as
// large as a camera's (a few megabytes) and as costly to read. Written a row at a time.
void writePhoto(const fs::path& path, unsigned tint) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(kWidth) * 3);
    uint32_t noise = 0x9e3779b9u * (tint + 1);
    for (int y = 0; y < kHeight; ++y) {
        const bool sky = y < kHeight * 3 / 5;
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28) - 8;
            const int shade = sky ? 255 - y * 80 / kHeight : 120 - (y - kHeight * 3 / 5) * 40 / kHeight;
            const int r = sky ? shade * int((tint >> 16) & 0xff) / 255 : 60;
            const int g = sky ? shade * int((tint >> 8) & 0xff) / 255 : shade;
            const int b = sky ? shade * int(tint & 0xff) / 255 : 50;
            row[size_t(x) * 3] = static_cast<unsigned char>(std::clamp(r + grain, 0, 255));
            row[size_t(x) * 3 + 1] = static_cast<unsigned char>(std::clamp(g + grain, 0, 255));
            row[size_t(x) * 3 + 2] = static_cast<unsigned char>(std::clamp(b + grain, 0, 255));
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

double residentMB() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Setup {
    Setup() {
        root = fs::temp_directory_path() / ("tallyo-bench-picker-" + std::to_string(::getpid()));
        fs::create_directories(root / "photos");
        const unsigned tints[] = {0x87ceeb, 0xf4a460, 0xdda0dd, 0xb0e0e6};
        for (int i = 0; i < 4; ++i) writePhoto(root / "photos" / ("photo" + std::to_string(i) + ".jpg"), tints[i]);
        photoBytes = fs::file_size(root / "photos" / "photo0.jpg");
        for (int count : {10, 100, 1000}) {
            const fs::path pictures = root / std::to_string(count) / "Pictures";
            fs::create_directories(pictures);
            for (int i = 0; i < count; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
                const fs::path photo = root / "photos" / ("photo" + std::to_string(i % 4) + ".jpg");
                std::error_code linked;
                fs::create_hard_link(photo, pictures / name, linked);
                if (linked) fs::copy_file(photo, pictures / name);
            }
        }
        host = std::make_shared<ui::ViewController>();
        window = ui::test::showInWindow(host);
    }
    ~Setup() { fs::remove_all(root); }

    // The app home whose Pictures folder holds `count` photos.
    void useHome(int64_t count) {
        ::setenv("TALLYO_HOME", (root / std::to_string(count)).c_str(), 1);
        core::AppHome::reset();
    }

    fs::path root;
    uintmax_t photoBytes = 0;
    ui::ViewControllerPtr host;
    std::shared_ptr<ui::Window> window;
};

Setup& setup() {
    static Setup s;
    return s;
}

std::shared_ptr<ui::CollectionView> grid() {
    return std::static_pointer_cast<ui::CollectionView>(ui::test::findByClass("UICollectionView"));
}

bool thumbnailsInView() {
    auto collection = grid();
    if (!collection) return false;
    for (const auto& cell : collection->visibleCells()) {
        if (cell->accessibilityIdentifier().empty()) continue;  // an empty place after the last picture
        auto views = ui::test::findAllByClass("UIImageView", cell);
        if (views.empty() || !std::static_pointer_cast<ui::ImageView>(views[0])->image()) return false;
    }
    return true;
}

// Presents the picker and draws its first frame.
std::shared_ptr<ui::AssetsPickerController> open() {
    auto picker = std::make_shared<ui::AssetsPickerController>();
    setup().host->presentViewController(picker, false);
    setup().window->layoutIfNeeded();
    benchmark::DoNotOptimize(render::snapshot(*setup().window, 2));
    return picker;
}

void close(const std::shared_ptr<ui::AssetsPickerController>& picker) {
    picker->dismissViewController(false);
    core::RunLoop::main().drain();
}

// The floor: one bare Cairo frame of the screen at scale 2, the grid's squares filled.
void BareFrame(benchmark::State& state) {
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 750, 1334);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        for (int i = 0; i < 28; ++i) cairo_rectangle(cr, 4 + (i % 4) * 186.5, 132 + (i / 4) * 186.5, 182.5, 182.5);
        cairo_fill(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}

// The main thread's part of opening: the picker presented and its first frame drawn. The
// thumbnails land outside the measured time, before the next opening.
void OpenPicker(benchmark::State& state) {
    setup().useHome(state.range(0));
    close(open());  // fonts and pictures of the bar drawn once, before the measured openings
    if (!core::RunLoop::main().runUntil([] { return net::ImageLoader::shared().decodesWaiting() == 0; }, 60))
        state.SkipWithError("thumbnails did not land");
    for (auto _ : state) {
        auto picker = open();
        state.PauseTiming();
        if (!core::RunLoop::main().runUntil(thumbnailsInView, 60)) state.SkipWithError("thumbnails did not land");
        close(picker);
        state.ResumeTiming();
    }
}

// Opening until every picture in view shows its thumbnail, and that frame drawn; the memory
// the picker then holds (resident, over what the process held before it opened).
void OpenPickerUntilThumbnails(benchmark::State& state) {
    setup().useHome(state.range(0));
    double shownMB = 0;
    size_t inView = 0;
    for (auto _ : state) {
        const double before = residentMB();
        auto picker = open();
        if (!core::RunLoop::main().runUntil(thumbnailsInView, 60)) state.SkipWithError("thumbnails did not land");
        benchmark::DoNotOptimize(render::snapshot(*setup().window, 2));
        state.PauseTiming();
        shownMB = std::max(shownMB, residentMB() - before);
        inView = 0;
        for (const auto& cell : grid()->visibleCells()) inView += cell->accessibilityIdentifier().empty() ? 0 : 1;
        close(picker);
        state.ResumeTiming();
    }
    state.counters["shownMB"] = shownMB;
    state.counters["inView"] = double(inView);
}

// Down the whole grid a screen at a time, each screen's thumbnails landed: the memory held at
// the end stays that of the pictures in view and the few kept.
void ScrollThroughPicker(benchmark::State& state) {
    setup().useHome(state.range(0));
    double heldMB = 0;
    for (auto _ : state) {
        const double before = residentMB();
        auto picker = open();
        auto collection = grid();
        for (bool more = true; more;) {
            if (!core::RunLoop::main().runUntil(thumbnailsInView, 60)) state.SkipWithError("thumbnails did not land");
            const double end = collection->contentSize().height - collection->bounds().height;
            more = collection->contentOffset().y < end;
            if (more) collection->setContentOffset({0, std::min(end, collection->contentOffset().y + collection->bounds().height)});
        }
        state.PauseTiming();
        heldMB = std::max(heldMB, residentMB() - before);
        close(picker);
        state.ResumeTiming();
    }
    state.counters["heldMB"] = heldMB;
}

// One picture chosen: read once, with the pixels it is used at.
void ChoosePicture(benchmark::State& state) {
    setup().useHome(10);
    const fs::path photo = ui::photoLibraryFolder() / "IMG_0000.jpg";
    const double side = ui::kPickedPicturePixels;
    for (auto _ : state) benchmark::DoNotOptimize(render::Image::fromPickedFile(photo.string(), {side, side}));
}

// What reaches the delegate of the multi-photo picker.
struct Chosen : ui::AssetsPickerControllerDelegate {
    std::vector<ui::ImagePtr> images;
    bool arrived = false;
    void assetsPickerDidFinishPicking(ui::AssetsPickerController&, const std::vector<ui::ImagePtr>& chosen) override {
        images = chosen;
        arrived = true;
    }
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The time this thread has run for, in seconds: what it held, leaving out the time the machine
// gave to other threads meanwhile.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Nine photos chosen and "完成" tapped, until the delegate has them (real time). Meanwhile the
// main loop runs pass after pass without waiting, as the window's would: the longest the main
// thread spent in one of them or in the tap is the longest the window could not answer
// (`longestMs`; `tapMs` the tap itself; `longestWallMs` the same by the wall clock, which counts
// the time a loaded machine let other threads run too).
void ChooseNinePhotos(benchmark::State& state) {
    setup().useHome(10);
    auto chosen = std::make_shared<Chosen>();
    double longest = 0, tap = 0, longestWall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto picker = open();
        picker->delegate = chosen;
        chosen->arrived = false;
        if (!core::RunLoop::main().runUntil(thumbnailsInView, 60)) state.SkipWithError("thumbnails did not land");
        for (size_t i = 0; i < 9; ++i) picker->toggle(i);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double startHeld = threadSeconds();
        picker->done();
        tap = std::max(tap, threadSeconds() - startHeld);
        longestWall = std::max(longestWall, secondsSince(start));
        while (!chosen->arrived && secondsSince(start) < 60) {
            const auto pass = std::chrono::steady_clock::now();
            const double held = threadSeconds();
            core::RunLoop::main().runOnce(0);
            longest = std::max(longest, threadSeconds() - held);
            longestWall = std::max(longestWall, secondsSince(pass));
        }
        state.PauseTiming();
        if (chosen->images.size() != 9) state.SkipWithError("the nine photos did not arrive");
        close(picker);
        state.ResumeTiming();
    }
    state.counters["longestMs"] = std::max(longest, tap) * 1000;
    state.counters["tapMs"] = tap * 1000;
    state.counters["longestWallMs"] = longestWall * 1000;
}

BENCHMARK(BareFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenPicker)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(OpenPickerUntilThumbnails)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(ScrollThroughPicker)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ChoosePicture)->Unit(benchmark::kMillisecond);
BENCHMARK(ChooseNinePhotos)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Keeps the real time of each run too: the opening is measured by the main thread's time
// (what the window waits for), the thumbnails by the time they take to land.
class BothClocks : public RatioReporter {
public:
    BothClocks() : RatioReporter(Clock::Cpu) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) realTimes[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        for (const auto& run : runs) cpuTimes[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedCPUTime();
        for (const auto& run : runs)
            for (const auto& [name, counter] : run.counters) counters[run.run_name.function_name + "." + name] = counter.value;
        RatioReporter::ReportRuns(runs);
    }
    std::map<std::string, double> realTimes, cpuTimes, counters;
};

}  // namespace

int main(int argc, char** argv) {
    core::RunLoop::main();
    setup();
    std::printf("photos: %d x %d JPEG, %.1f MB each\n", kWidth, kHeight, double(setup().photoBytes) / (1024.0 * 1024.0));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    BothClocks reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double floor = reporter.cpuTimes["BareFrame/"];
    auto ratio = [](const char* what, double over, double under) {
        if (over > 0 && under > 0) std::printf("%s: %.2f\n", what, over / under);
    };
    auto& cpu = reporter.cpuTimes;
    auto& real = reporter.realTimes;
    ratio("OpenPicker (main thread) 100 / 10 photos", cpu["OpenPicker/100"], cpu["OpenPicker/10"]);
    ratio("OpenPicker (main thread) 1000 / 100 photos", cpu["OpenPicker/1000"], cpu["OpenPicker/100"]);
    ratio("OpenPicker/100 / BareFrame", cpu["OpenPicker/100"], floor);
    ratio("OpenPickerUntilThumbnails 100 / 10 photos", real["OpenPickerUntilThumbnails/100"], real["OpenPickerUntilThumbnails/10"]);
    ratio("OpenPickerUntilThumbnails 1000 / 100 photos", real["OpenPickerUntilThumbnails/1000"], real["OpenPickerUntilThumbnails/100"]);
    // The longest the main thread was held while nine photos were chosen, against the floor and
    // against reading the nine on it in turn (what a tap on "完成" would hold it for otherwise).
    const double longestMs = reporter.counters["ChooseNinePhotos.longestMs"];
    std::printf("ChooseNinePhotos longest main-thread hold: %.1f ms (the tap itself %.1f ms; by the wall clock %.1f ms)\n",
                longestMs, reporter.counters["ChooseNinePhotos.tapMs"], reporter.counters["ChooseNinePhotos.longestWallMs"]);
    ratio("ChooseNinePhotos longest hold / BareFrame", longestMs, floor);
    ratio("ChooseNinePhotos longest hold / 9 x ChoosePicture", longestMs, 9 * cpu["ChoosePicture/"]);
    return 0;
}
