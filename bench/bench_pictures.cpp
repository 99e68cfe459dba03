// What one picture from outside can cost: a progressive JPEG of 10,000 scans that say nothing
// (a few hundred kilobytes) against an ordinary photo of the same size (the floor), and the
// memory a thumbnail of a 64-megapixel PNG takes against one of a JPEG of that size (the floor
// for memory: decoded an eighth of the way by libjpeg).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "../tests/support/ScanFloodJpeg.h"
#include "RatioReporter.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 4000, kHeight = 3000;  // a chat picture
constexpr int kLargeSide = 8000;              // a 64-megapixel photo in the picker

struct Pictures {
    std::string photo;   // an ordinary 4000 x 3000 JPEG
    std::string flood;   // 4000 x 3000, one DC scan and 9,999 AC scans of end-of-band runs
    fs::path folder, largePng, largeJpeg;
};

Pictures& pictures() {
    static Pictures made = [] {
        Pictures p;
        auto busy = [](int width, int height) {
            return render::Image::drawn({double(width), double(height)}, 1, [&](render::Canvas& c) {
                for (int x = 0; x < width; x += 250)
                    for (int y = 0; y < height; y += 250)
                        c.fillRect({double(x), double(y), 250, 250},
                                   {(x % 256) / 255.0, (y % 256) / 255.0, ((x + y) % 256) / 255.0, 1});
            }, true);
        };
        p.photo = busy(kWidth, kHeight)->encodeJPEG(0.9);
        p.flood = tallyo::test::scanFloodJpeg(kWidth, kHeight, 9999);
        p.folder = fs::temp_directory_path() / ("bench-pictures-" + std::to_string(::getpid()));
        fs::create_directories(p.folder);
        p.largePng = p.folder / "large.png";
        p.largeJpeg = p.folder / "large.jpg";
        {
            auto large = busy(kLargeSide, kLargeSide);
            std::ofstream(p.largePng, std::ios::binary) << large->encodePNGQuickly();
            std::ofstream(p.largeJpeg, std::ios::binary) << large->encodeJPEG(0.9);
        }
        return p;
    }();
    return made;
}

// The process's peak resident memory, in megabytes, since it was last reset.
double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void OrdinaryPhoto(benchmark::State& state) {
    for (auto _ : state) {
        auto image = render::Image::fromData(pictures().photo);
        if (!image) state.SkipWithError("the photo did not decode");
        benchmark::DoNotOptimize(image);
    }
}

void TenThousandScans(benchmark::State& state) {
    for (auto _ : state) {
        auto image = render::Image::fromData(pictures().flood);
        if (image) state.SkipWithError("a picture of 10,000 scans was decoded");
    }
    state.counters["KB"] = double(pictures().flood.size()) / 1024.0;
}

void TenThousandScansSize(benchmark::State& state) {
    for (auto _ : state) {
        auto size = render::Image::sizeFromData(pictures().flood);
        if (!size) state.SkipWithError("no size");
        benchmark::DoNotOptimize(size);
    }
}

// The memory a thumbnail (a picker cell of 200 x 200 pixels) of `path` adds at its peak. The
// heap first gives back what it holds free, so the decode's allocations land on pages the
// process does not hold yet and show in its peak rather than in memory an earlier free left.
void thumbnailPeak(benchmark::State& state, const fs::path& path) {
    double added = 0;
    for (auto _ : state) {
        ::malloc_trim(0);
        resetPeak();
        const double before = residentMegabytes();
        auto image = render::Image::fromPickedFile(path.string(), {200, 200});
        if (!image) state.SkipWithError("the thumbnail did not decode");
        added = peakMegabytes() - before;
        benchmark::DoNotOptimize(image);
    }
    state.counters["peakMB"] = added;
}
void LargePngThumbnail(benchmark::State& state) { thumbnailPeak(state, pictures().largePng); }
void LargeJpegThumbnail(benchmark::State& state) { thumbnailPeak(state, pictures().largeJpeg); }

BENCHMARK(OrdinaryPhoto)->Unit(benchmark::kMicrosecond);
BENCHMARK(TenThousandScans)->Unit(benchmark::kMicrosecond);
BENCHMARK(TenThousandScansSize)->Unit(benchmark::kMicrosecond);
BENCHMARK(LargeJpegThumbnail)->Unit(benchmark::kMicrosecond)->Iterations(3);
BENCHMARK(LargePngThumbnail)->Unit(benchmark::kMicrosecond)->Iterations(3);

class WithCounters : public RatioReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            for (const auto& [name, counter] : run.counters) counters[run.benchmark_name() + "." + name] = counter.value;
        RatioReporter::ReportRuns(runs);
    }
    std::map<std::string, double> counters;
};

}  // namespace

int main(int argc, char** argv) {
    pictures();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    WithCounters reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [](const char* what, double over, double under) {
        if (over > 0 && under > 0) std::printf("%s: %.3f\n", what, over / under);
    };
    auto& t = reporter.times;
    ratio("TenThousandScans (refused) / OrdinaryPhoto", t["TenThousandScans"], t["OrdinaryPhoto"]);
    ratio("TenThousandScansSize / OrdinaryPhoto", t["TenThousandScansSize"], t["OrdinaryPhoto"]);
    const double pngPeak = reporter.counters["LargePngThumbnail/iterations:3.peakMB"];
    const double jpegPeak = reporter.counters["LargeJpegThumbnail/iterations:3.peakMB"];
    if (pngPeak > 0 && jpegPeak > 0)
        std::printf("LargePngThumbnail peak memory / LargeJpegThumbnail peak memory: %.3f (%.1f MB / %.1f MB; at most 2%s)\n",
                    pngPeak / jpegPeak, pngPeak, jpegPeak, pngPeak / jpegPeak <= 2 ? "" : ", OVER");
    else
        std::printf("LargePngThumbnail / LargeJpegThumbnail peak memory: not measured (%.1f MB / %.1f MB)\n", pngPeak, jpegPeak);
    std::error_code ignored;
    fs::remove_all(pictures().folder, ignored);
    return 0;
}
