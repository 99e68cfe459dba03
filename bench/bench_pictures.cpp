// What one picture from outside can cost: a progressive JPEG of 10,000 scans that say nothing
// (a few hundred kilobytes) and an arithmetic-coded one of 98 refinement scans (a kilobyte or
// two) against an ordinary photo of the same size (the floor); the memory a thumbnail of a
// 64-megapixel PNG takes against one of a baseline JPEG (the floor for memory: decoded an eighth
// of the way by libjpeg), and a thumbnail of a progressive JPEG of that size against its whole
// decode; and the memory eight answers
// of 250 MB each take while the image loader refuses them against eight pictures of about a
// megabyte it loads and decodes (the floor), through a loopback server; and the heap twenty-one
// photos of 12 megapixels hold once shown in views of 100 points (image views, buttons' images
// and their backgrounds) against pictures of 0.3 megapixels in the same views (the floor). While
// thirty progressive 16 MP pictures from a server decode: the longest the main thread is held
// (at most 50 ms), and the wait of an ordinary picture asked a second later against its wait
// alone (the floor). While thirty sound 4 MP progressive JPEGs of 77 scans from a server decode
// (few pixels, but a second of work each): the wait of an ordinary 200 x 150 picture against its
// wait alone (the floor), each the least of several. The picked 64 MP progressive photo read
// thirty times while every core is busy: all thirty decode.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/EncodedJpeg.h"
#include "../tests/support/ScanFloodJpeg.h"
#include "RatioReporter.h"
#include "platform/core/AppHome.h"
#include "platform/core/RunLoop.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/ImageCodecs.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 4000, kHeight = 3000;  // a chat picture
constexpr int kLargeSide = 8000;              // a 64-megapixel photo in the picker

struct Pictures {
    std::string photo;       // an ordinary 4000 x 3000 JPEG
    std::string flood;       // 4000 x 3000, one DC scan and 9,999 AC scans of end-of-band runs
    std::string arithmetic;  // 4000 x 4000 grey, arithmetic-coded in 98 refinement scans
    fs::path folder, largePng, largeJpeg, largeProgressive;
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
        p.arithmetic = tallyo::test::encodedJpeg(4000, 4000, {.arithmetic = true, .refinementScans = 98});
        p.folder = fs::temp_directory_path() / ("bench-pictures-" + std::to_string(::getpid()));
        fs::create_directories(p.folder);
        p.largePng = p.folder / "large.png";
        p.largeJpeg = p.folder / "large.jpg";
        p.largeProgressive = p.folder / "large-progressive.jpg";
        {
            auto large = busy(kLargeSide, kLargeSide);
            std::ofstream(p.largePng, std::ios::binary) << large->encodePNGQuickly();
            std::ofstream(p.largeJpeg, std::ios::binary) << large->encodeJPEG(0.9);
        }
        // The same picture as a progressive JPEG: the squares of `busy`, row by row.
        std::ofstream(p.largeProgressive, std::ios::binary) << tallyo::test::encodedJpeg(
            kLargeSide, kLargeSide, {.progressive = true}, [](int y, unsigned char* rgb) {
                const int top = y / 250 * 250;
                for (int x = 0; x < kLargeSide; ++x) {
                    const int left = x / 250 * 250;
                    rgb[x * 3] = (unsigned char)(left % 256);
                    rgb[x * 3 + 1] = (unsigned char)(top % 256);
                    rgb[x * 3 + 2] = (unsigned char)((left + top) % 256);
                }
            });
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

void ArithmeticScans(benchmark::State& state) {
    for (auto _ : state) {
        auto image = render::Image::fromData(pictures().arithmetic);
        if (image) state.SkipWithError("an arithmetic-coded picture was decoded");
    }
    state.counters["KB"] = double(pictures().arithmetic.size()) / 1024.0;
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
void thumbnailPeak(benchmark::State& state, const fs::path& path, ui::Size fit = {200, 200}) {
    double added = 0;
    for (auto _ : state) {
        ::malloc_trim(0);
        resetPeak();
        const double before = residentMegabytes();
        auto image = render::Image::fromPickedFile(path.string(), fit);
        if (!image) state.SkipWithError("the thumbnail did not decode");
        added = peakMegabytes() - before;
        benchmark::DoNotOptimize(image);
    }
    state.counters["peakMB"] = added;
}
void LargePngThumbnail(benchmark::State& state) { thumbnailPeak(state, pictures().largePng); }
void LargeJpegThumbnail(benchmark::State& state) { thumbnailPeak(state, pictures().largeJpeg); }
void LargeProgressiveThumbnail(benchmark::State& state) { thumbnailPeak(state, pictures().largeProgressive); }
// Every pixel of the progressive photo: its coefficients and its 256 MB of pixels. No path asks
// for this one whole, and its decode takes about as long as a decode may, so the floor is given
// the time.
void LargeProgressiveWhole(benchmark::State& state) {
    const double budget = render::codecs::setJpegDecodeSeconds(60);
    thumbnailPeak(state, pictures().largeProgressive, {});
    render::codecs::setJpegDecodeSeconds(budget);
}

// A loopback server of two kinds of answer, written here so that the answers take no memory in
// this process: "/huge-N" announces 250 MB and sends zeros for as long as the client reads,
// "/picture-N" is a JPEG of about a megabyte.
class AnswerServer {
public:
    AnswerServer() {
        std::mt19937 random(20261215);
        picture_ = tallyo::test::encodedJpeg(1400, 1000, {.quality = 85}, [&](int, unsigned char* rgb) {
            for (int x = 0; x < 1400 * 3; ++x) rgb[x] = (unsigned char)(random() & 0xFF);
        });
        // Photos of a sky over a field, with a gradient across: a camera's 12 MP and a small one.
        auto photo = [](int width, int height) {
            return tallyo::test::encodedJpeg(width, height, {.quality = 90}, [width, height](int y, unsigned char* rgb) {
                const bool sky = y < height * 3 / 5;
                for (int x = 0; x < width; ++x) {
                    const auto across = (unsigned char)(int64_t(x) * 120 / width);
                    rgb[x * 3] = sky ? (unsigned char)(100 + across) : (unsigned char)(40 + across / 2);
                    rgb[x * 3 + 1] = sky ? (unsigned char)(170 + across / 2) : (unsigned char)(90 + across / 3);
                    rgb[x * 3 + 2] = sky ? (unsigned char)235 : (unsigned char)(50 + across / 4);
                }
            });
        };
        camera_ = photo(4000, 3000);
        small_ = photo(632, 474);
        little_ = photo(200, 150);
        // A sound grey picture of 4 MP (a small one by its pixels) sent in 77 scans: each a pass
        // over all its blocks, refining a band of coefficients a bit at a time.
        manyScans_ = tallyo::test::encodedJpeg(2000, 2000, {.refinementScans = 77}, [&](int y, unsigned char* rgb) {
            for (int x = 0; x < 2000; ++x) {
                const auto shade = (unsigned char)((x / 40 + y / 40) % 2 ? 60 : 190);
                rgb[x * 3] = rgb[x * 3 + 1] = rgb[x * 3 + 2] = (unsigned char)(shade + (random() & 0x3F) - 32);
            }
        });
        // A progressive 16 MP picture, colour at every pixel: the most a picture from outside
        // may have, and the longest to decode.
        progressive_ = tallyo::test::encodedJpeg(4000, 4000, {.progressive = true, .quality = 90, .fullChroma = true},
                                                 [](int y, unsigned char* rgb) {
                                                     for (int x = 0; x < 4000; ++x) {
                                                         rgb[x * 3] = (unsigned char)(x * 255 / 3999);
                                                         rgb[x * 3 + 1] = (unsigned char)(y * 255 / 3999);
                                                         rgb[x * 3 + 2] = (unsigned char)((x ^ y) & 0xFF);
                                                     }
                                                 });
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 64);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        std::thread([this] {
            for (int client; (client = ::accept(listener_, nullptr, nullptr)) >= 0;)
                std::thread([this, client] { answer(client); }).detach();
        }).detach();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    size_t pictureBytes() const { return picture_.size(); }
    size_t progressiveBytes() const { return progressive_.size(); }
    size_t manyScansBytes() const { return manyScans_.size(); }

private:
    void answer(int client) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, size_t(got));
        }
        const bool huge = request.find("GET /huge") == 0;
        const std::string& picture = request.find("GET /camera") == 0        ? camera_
                                     : request.find("GET /small") == 0       ? small_
                                     : request.find("GET /progressive") == 0 ? progressive_
                                     : request.find("GET /scans") == 0       ? manyScans_
                                     : request.find("GET /little") == 0      ? little_
                                                                             : picture_;
        const size_t length = huge ? size_t(250) << 20 : picture.size();
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nConnection: close\r\nContent-Length: " +
                                 std::to_string(length) + "\r\n\r\n";
        bool open = ::send(client, head.data(), head.size(), MSG_NOSIGNAL) > 0;
        if (huge) {
            const std::string zeros(64 << 10, '\0');
            for (size_t sent = 0; open && sent < length; sent += zeros.size())
                open = ::send(client, zeros.data(), zeros.size(), MSG_NOSIGNAL) > 0;
        } else if (open) {
            for (size_t sent = 0; open && sent < picture.size();) {
                const ssize_t n = ::send(client, picture.data() + sent, picture.size() - sent, MSG_NOSIGNAL);
                open = n > 0;
                if (open) sent += size_t(n);
            }
        }
        ::close(client);
    }
    std::string picture_, camera_, small_, progressive_, little_, manyScans_;
    int listener_ = -1;
    int port_ = 0;
};

AnswerServer& answerServer() {
    static auto* server = new AnswerServer();
    return *server;
}

// The memory eight pictures of views add at their peak while the loader fetches them (each
// iteration at new addresses), until all eight landed, drawn or refused.
void eightAnswersPeak(benchmark::State& state, const char* kind) {
    static int round = 0;
    double added = 0;
    for (auto _ : state) {
        ::malloc_trim(0);
        resetPeak();
        const double before = residentMegabytes();
        int landed = 0, drawn = 0;
        std::vector<net::CancelToken> loads;
        for (int i = 0; i < 8; ++i) {
            const std::string url = answerServer().url(std::string("/") + kind + "-" + std::to_string(round++));
            loads.push_back(ui::loadRemoteImage(url, [&](render::ImagePtr image) {
                ++landed;
                if (image) ++drawn;
            }));
        }
        core::RunLoop::main().runUntil([&] { return landed == 8; }, 120);
        added = peakMegabytes() - before;
        if (landed != 8) state.SkipWithError("not every answer landed");
        if ((drawn == 8) != (std::string(kind) == "picture")) state.SkipWithError("the wrong answers were drawn");
        net::ImageLoader::shared().clearMemory();
    }
    state.counters["peakMB"] = added;
}
void EightPictures(benchmark::State& state) { eightAnswersPeak(state, "picture"); }
void EightHugeAnswers(benchmark::State& state) { eightAnswersPeak(state, "huge"); }

// Bytes the heap holds in use, over every arena (the decodes allocate on the loader's workers,
// whose arenas mallinfo2 does not count): what the arenas took from the system, less their free
// chunks, plus the chunks mapped on their own, from the totals glibc's malloc_info writes last.
double heapInUse() {
    char* text = nullptr;
    size_t length = 0;
    FILE* out = ::open_memstream(&text, &length);
    if (!out) return 0;
    ::malloc_info(0, out);
    std::fclose(out);
    const std::string xml(text, length);
    std::free(text);
    const size_t heaps = xml.rfind("</heap>");
    const std::string totals = xml.substr(heaps == std::string::npos ? 0 : heaps);
    auto size = [&](const std::string& tag) {
        const size_t at = totals.find(tag);
        if (at == std::string::npos) return 0.0;
        const size_t value = totals.find("size=\"", at);
        return value == std::string::npos ? 0.0 : std::stod(totals.substr(value + 6));
    };
    return size("<system type=\"current\"") - size("<total type=\"fast\"") - size("<total type=\"rest\"") +
           size("<total type=\"mmap\"");
}

// The heap twenty-one pictures of `kind` ("camera": 12 MP, "small": 0.3 MP) hold once shown, each
// at a new address, in views of 100 x 100 points: a third in image views, a third as buttons'
// images, a third as their backgrounds. The pictures' bytes the loader keeps in memory are let
// go first: what stays is what the views hold, and the pictures recently shown that views keep
// for a list scrolled back (a few megabytes, whatever their kind). It is counted from the heap
// in use before the first of these rows, so that those carried from one round to the next count
// alike in both.
void twentyOneShownHeap(benchmark::State& state, const char* kind) {
    static int round = 0;
    static const double before = [] {
        net::ImageLoader::shared().clearMemory();
        ::malloc_trim(0);
        return heapInUse();
    }();
    double held = 0;
    const render::ImagePtr placeholder = render::Image::filled({10, 10}, 1, ui::Color::white());
    for (auto _ : state) {
        std::vector<ui::ImageViewPtr> views;
        std::vector<std::shared_ptr<ui::Button>> buttons;
        for (int i = 0; i < 21; ++i) {
            const std::string url = answerServer().url(std::string("/") + kind + "-" + std::to_string(round++));
            const ui::Rect frame{0, 0, 100, 100};
            if (i % 3 == 0) {
                views.push_back(ui::make<ui::ImageView>(frame));
                views.back()->setContentMode(ui::ContentMode::ScaleAspectFill);
                views.back()->setImageWithURL(url, placeholder);
            } else {
                buttons.push_back(std::make_shared<ui::Button>(frame));
                if (i % 3 == 1)
                    buttons.back()->setImageWithURL(url, placeholder);
                else
                    buttons.back()->setBackgroundImageWithURL(url, placeholder);
            }
        }
        auto shown = [&] {
            for (const auto& view : views)
                if (view->image() == placeholder) return false;
            for (size_t i = 0; i < buttons.size(); ++i)
                if ((i % 2 == 0 ? buttons[i]->currentImage() : buttons[i]->currentBackgroundImage()) == placeholder)
                    return false;
            return true;
        };
        if (!core::RunLoop::main().runUntil(shown, 120)) state.SkipWithError("not every picture was shown");
        net::ImageLoader::shared().clearMemory();
        ::malloc_trim(0);
        held = heapInUse() - before;
        benchmark::DoNotOptimize(views);
    }
    state.counters["heapMB"] = held / (1 << 20);
}
void TwentyOneCameraPhotosShown(benchmark::State& state) { twentyOneShownHeap(state, "camera"); }
void TwentyOneSmallPicturesShown(benchmark::State& state) { twentyOneShownHeap(state, "small"); }

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// How long an ordinary picture (1400 x 1000, from the server, into a view of 750 points) takes to
// land, from its asking, with nothing else under way: the least of a few.
void OrdinaryPictureAlone(benchmark::State& state) {
    static int round = 0;
    double least = 0;
    for (auto _ : state) {
        bool landed = false;
        const auto asked = std::chrono::steady_clock::now();
        double wait = 0;
        auto load = ui::loadRemoteImage(answerServer().url("/alone-" + std::to_string(round++)), ui::Size{1500, 1500},
                                        [&](render::ImagePtr image) {
                                            wait = secondsSince(asked);
                                            landed = image != nullptr;
                                        });
        if (!core::RunLoop::main().runUntil([&] { return landed; }, 60)) state.SkipWithError("the picture did not land");
        least = least > 0 ? std::min(least, wait) : wait;
    }
    state.counters["waitMs"] = least * 1000;
}

// How long an ordinary small picture (200 x 150, from the server, into a view of 100 points) takes
// to land, from its asking, with nothing else under way: the least of a few.
constexpr int kLittleSamples = 5;
double littleWait(int round) {
    double wait = -1;
    const auto asked = std::chrono::steady_clock::now();
    auto load = ui::loadRemoteImage(answerServer().url("/little-" + std::to_string(round)), ui::Size{200, 200},
                                    [&](render::ImagePtr image) { wait = image ? secondsSince(asked) : 0; });
    core::RunLoop::main().runUntil([&] { return wait >= 0; }, 120);
    return wait;
}
void LittlePictureAlone(benchmark::State& state) {
    static int round = 0;
    double least = 0;
    for (auto _ : state) {
        const double wait = littleWait(round++);
        if (wait <= 0) state.SkipWithError("the picture did not land");
        least = least > 0 ? std::min(least, wait) : wait;
    }
    state.counters["waitMs"] = least * 1000;
}

// Thirty progressive 4 MP pictures of 77 scans from the server, each at a new address, into views
// of 750 points; once they wait for their decodes, ordinary small pictures asked one after the
// other, each once the last landed, while the thirty are still decoding. `littleMs`: the least
// of their waits; `samples`: how many landed while the thirty were not all done.
void ThirtyManyScanPictures(benchmark::State& state) {
    static int round = 0;
    double least = 0;
    int samples = 0;
    for (auto _ : state) {
        int landed = 0, drawn = 0;
        std::vector<net::CancelToken> loads;
        for (int i = 0; i < 30; ++i)
            loads.push_back(ui::loadRemoteImage(answerServer().url("/scans-" + std::to_string(round++)),
                                                ui::Size{1500, 1500}, [&](render::ImagePtr image) {
                                                    ++landed;
                                                    if (image) ++drawn;
                                                }));
        // Every one of them has come and waits for a decode, or is decoding.
        const int queued = 30 - 2 * render::codecs::kMaxConcurrentDecodes;
        core::RunLoop::main().runUntil(
            [&] { return int(net::ImageLoader::shared().decodesWaiting()) >= queued || landed == 30; }, 120);
        for (int i = 0; i < kLittleSamples && landed < 30; ++i) {
            const double wait = littleWait(1000 + round++);
            if (wait <= 0) state.SkipWithError("an ordinary picture did not land");
            // Counted only when it landed among the thirty.
            if (landed < 30) {
                ++samples;
                least = least > 0 ? std::min(least, wait) : wait;
            }
        }
        core::RunLoop::main().runUntil([&] { return landed == 30; }, 600);
        if (drawn != 30) state.SkipWithError("not every picture of many scans was drawn");
        net::ImageLoader::shared().clearMemory();
    }
    state.counters["littleMs"] = least * 1000;
    state.counters["samples"] = samples;
}

// The time this thread has waited to run while it could (the second figure of its schedstat):
// what a busy machine gave other threads meanwhile.
double queuedSeconds() {
    std::ifstream in("/proc/thread-self/schedstat");
    uint64_t ran = 0, queued = 0;
    in >> ran >> queued;
    return double(queued) / 1e9;
}

// Thirty progressive 16 MP pictures from the server, each at a new address, into views of 750
// points (1,500 pixels); ordinary pictures asked from a second later; an icon of the app's decoded
// each second. Meanwhile the main loop runs pass after pass without waiting, as the window's
// would. `longestMs`: the longest the main thread was held in one pass or an icon: by the wall
// clock, since a wait for a decode place or a lock costs no processor time, less the time the
// machine kept it waiting to run (`longestWallMs` counts that too); `ordinaryMs`: how long the
// ordinary pictures took to land, the least of them (one sample is noise).
void ThirtyLargeProgressive(benchmark::State& state) {
    static int round = 0;
    // The icons, new to the process each second, as a screen's first use of its icons is.
    std::vector<std::string> icons;
    for (int i = 0; i < 120; ++i)
        icons.push_back(render::Image::filled({48, 48}, 2, {(i % 7) / 7.0, (i % 11) / 11.0, (i % 13) / 13.0, 1})->encodePNG());
    double longest = 0, longestWall = 0, ordinary = 0;
    for (auto _ : state) {
        int landed = 0, drawn = 0;
        std::vector<net::CancelToken> loads;
        for (int i = 0; i < 30; ++i)
            loads.push_back(ui::loadRemoteImage(answerServer().url("/progressive-" + std::to_string(round++)),
                                                ui::Size{1500, 1500}, [&](render::ImagePtr image) {
                                                    ++landed;
                                                    if (image) ++drawn;
                                                }));
        const auto start = std::chrono::steady_clock::now();
        auto lastIcon = start;
        // Ordinary pictures asked one after another from the first second on, each once the one
        // before it landed, while the large ones are still coming: the least wait counts.
        constexpr int kOrdinarySamples = 5;
        std::chrono::steady_clock::time_point asked;
        int ordinaryAsked = 0, ordinaryLanded = 0;
        bool ordinaryFailed = false;
        std::vector<net::CancelToken> ordinaryLoads;
        size_t icon = 0;
        while ((landed < 30 || ordinaryLanded < ordinaryAsked || ordinaryAsked == 0) && secondsSince(start) < 600) {
            const auto pass = std::chrono::steady_clock::now();
            const double queued = queuedSeconds();
            if (ordinaryAsked == ordinaryLanded && ordinaryAsked < kOrdinarySamples && landed < 30 &&
                secondsSince(start) >= 1) {
                asked = pass;
                ++ordinaryAsked;
                ordinaryLoads.push_back(ui::loadRemoteImage(
                    answerServer().url("/ordinary-" + std::to_string(round++)), ui::Size{1500, 1500},
                    [&](render::ImagePtr image) {
                        const double wait = secondsSince(asked);
                        ordinary = ordinary > 0 ? std::min(ordinary, wait) : wait;
                        ordinaryFailed = ordinaryFailed || image == nullptr;
                        ++ordinaryLanded;
                    }));
            }
            if (secondsSince(lastIcon) >= 1) {
                lastIcon = pass;
                auto image = render::Image::fromResourceData(icons[icon++ % icons.size()], 2);
                if (!image) state.SkipWithError("an icon did not decode");
                benchmark::DoNotOptimize(image);
            }
            core::RunLoop::main().runOnce(0);
            const double wall = secondsSince(pass);
            longest = std::max(longest, wall - (queuedSeconds() - queued));
            longestWall = std::max(longestWall, wall);
        }
        if (drawn != 30 || ordinaryAsked == 0 || ordinaryFailed || ordinaryLanded < ordinaryAsked)
            state.SkipWithError("not every picture was drawn");
        net::ImageLoader::shared().clearMemory();
    }
    state.counters["longestMs"] = longest * 1000;
    state.counters["longestWallMs"] = longestWall * 1000;
    state.counters["ordinaryMs"] = ordinary * 1000;
}

// The picked 64 MP progressive photo read thirty times at the size a chosen picture is used at,
// two at a time as the decode places run them, while other threads keep every core busy:
// `decoded` of the thirty decoded.
void PickedPhotoThirtyTimesOnBusyCores(benchmark::State& state) {
    int decodedAll = 0;
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::vector<std::thread> spinners;
        const unsigned cores = std::thread::hardware_concurrency();
        for (unsigned i = 0; i + render::codecs::kMaxConcurrentDecodes < std::max(cores, 3u); ++i)
            spinners.emplace_back([&stop] {
                for (volatile uint64_t turns = 0; !stop.load(std::memory_order_relaxed);) turns = turns + 1;
            });
        std::atomic<int> next{0}, decoded{0};
        std::vector<std::thread> readers;
        for (int i = 0; i < render::codecs::kMaxConcurrentDecodes; ++i)
            readers.emplace_back([&] {
                while (next.fetch_add(1) < 30)
                    if (render::Image::fromPickedFile(pictures().largeProgressive.string(), {640, 640})) ++decoded;
            });
        for (auto& reader : readers) reader.join();
        stop = true;
        for (auto& spinner : spinners) spinner.join();
        decodedAll = decoded.load();
    }
    state.counters["decoded"] = decodedAll;
}

BENCHMARK(OrdinaryPhoto)->Unit(benchmark::kMicrosecond);
BENCHMARK(TenThousandScans)->Unit(benchmark::kMicrosecond);
BENCHMARK(ArithmeticScans)->Unit(benchmark::kMicrosecond);
BENCHMARK(TenThousandScansSize)->Unit(benchmark::kMicrosecond);
BENCHMARK(LargeJpegThumbnail)->Unit(benchmark::kMicrosecond)->Iterations(3);
BENCHMARK(LargePngThumbnail)->Unit(benchmark::kMicrosecond)->Iterations(3);
BENCHMARK(LargeProgressiveThumbnail)->Unit(benchmark::kMicrosecond)->Iterations(3);
BENCHMARK(LargeProgressiveWhole)->Unit(benchmark::kMicrosecond)->Iterations(3);
BENCHMARK(EightPictures)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(EightHugeAnswers)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TwentyOneSmallPicturesShown)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TwentyOneCameraPhotosShown)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OrdinaryPictureAlone)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(ThirtyLargeProgressive)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(LittlePictureAlone)->Unit(benchmark::kMillisecond)->Iterations(kLittleSamples)->UseRealTime();
BENCHMARK(ThirtyManyScanPictures)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(PickedPhotoThirtyTimesOnBusyCores)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
    char home[] = "/tmp/tallyo-bench-pictures-XXXXXX";
    if (!mkdtemp(home)) return 1;
    setenv("TALLYO_HOME", home, 1);
    core::AppHome::reset();
    core::RunLoop::main();
    pictures();
    answerServer();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    WithCounters reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [](const char* what, double over, double under) {
        if (over > 0 && under > 0) std::printf("%s: %.3f\n", what, over / under);
    };
    auto& t = reporter.times;
    ratio("TenThousandScans (refused) / OrdinaryPhoto", t["TenThousandScans"], t["OrdinaryPhoto"]);
    ratio("ArithmeticScans (refused) / OrdinaryPhoto (at most 0.1)", t["ArithmeticScans"], t["OrdinaryPhoto"]);
    ratio("TenThousandScansSize / OrdinaryPhoto", t["TenThousandScansSize"], t["OrdinaryPhoto"]);
    // Peaks of memory, against the floor; a peak of nothing (a refusal) is taken as a tenth of
    // a megabyte, so the ratio stays a number.
    auto memory = [&](const char* what, const std::string& over, const std::string& under, double most) {
        const double a = reporter.counters[over + ".peakMB"], b = reporter.counters[under + ".peakMB"];
        if (b > 0)
            std::printf("%s: %.3f (%.1f MB / %.1f MB; at most %g%s)\n", what, std::max(a, 0.1) / b, a, b, most,
                        std::max(a, 0.1) / b <= most ? "" : ", OVER");
        else
            std::printf("%s: not measured (%.1f MB / %.1f MB)\n", what, a, b);
    };
    memory("LargePngThumbnail peak memory / LargeJpegThumbnail peak memory", "LargePngThumbnail/iterations:3",
           "LargeJpegThumbnail/iterations:3", 2);
    // A thumbnail of a progressive photo holds the coefficients of all its pixels, as its whole
    // decode does, but not the whole decode's pixels.
    memory("LargeProgressiveThumbnail peak memory / LargeProgressiveWhole peak memory",
           "LargeProgressiveThumbnail/iterations:3", "LargeProgressiveWhole/iterations:3", 0.6);
    memory("EightHugeAnswers peak memory / EightPictures peak memory", "EightHugeAnswers/iterations:3",
           "EightPictures/iterations:3", 1.5);
    // A ratio of two counters against its limit; not measured where the floor is none.
    auto limited = [](const char* what, double a, double b, const char* unit, double most) {
        if (b > 0)
            std::printf("%s: %.3f (%.1f %s / %.1f %s; at most %g%s)\n", what, a / b, a, unit, b, unit, most,
                        a / b <= most ? "" : ", OVER");
        else
            std::printf("%s: not measured (%.1f %s / %.1f %s)\n", what, a, unit, b, unit);
    };
    limited("TwentyOneCameraPhotosShown heap / TwentyOneSmallPicturesShown heap",
            reporter.counters["TwentyOneCameraPhotosShown/iterations:3.heapMB"],
            reporter.counters["TwentyOneSmallPicturesShown/iterations:3.heapMB"], "MB", 2);
    const double held = reporter.counters["ThirtyLargeProgressive/iterations:1/real_time.longestMs"];
    std::printf("ThirtyLargeProgressive longest main-thread hold: %.1f ms (at most 50%s; by the wall clock %.1f ms)\n", held,
                held <= 50 ? "" : ", OVER", reporter.counters["ThirtyLargeProgressive/iterations:1/real_time.longestWallMs"]);
    limited("ThirtyLargeProgressive ordinary picture's wait / OrdinaryPictureAlone",
            reporter.counters["ThirtyLargeProgressive/iterations:1/real_time.ordinaryMs"],
            reporter.counters["OrdinaryPictureAlone/iterations:5/real_time.waitMs"], "ms", 3);
    // Each side the least of several waits, so neither is one sample.
    const double samples = reporter.counters["ThirtyManyScanPictures/iterations:1/real_time.samples"];
    if (samples >= 2)
        limited("ThirtyManyScanPictures ordinary 200 x 150 picture's wait / LittlePictureAlone",
                reporter.counters["ThirtyManyScanPictures/iterations:1/real_time.littleMs"],
                reporter.counters["LittlePictureAlone/iterations:5/real_time.waitMs"], "ms", 3);
    else
        std::printf("ThirtyManyScanPictures ordinary 200 x 150 picture's wait: not measured (%.0f landed among the "
                    "thirty, at least 2), OVER\n", samples);
    const double decoded = reporter.counters["PickedPhotoThirtyTimesOnBusyCores/iterations:1/real_time.decoded"];
    std::printf("PickedPhotoThirtyTimesOnBusyCores: %.0f of 30 decoded (all 30%s)\n", decoded, decoded == 30 ? "" : ", SHORT");
    std::printf("(the pictures: %.0f KB each; the progressive ones %.0f KB; those of 77 scans %.0f KB)\n",
                double(answerServer().pictureBytes()) / 1024.0, double(answerServer().progressiveBytes()) / 1024.0,
                double(answerServer().manyScansBytes()) / 1024.0);
    std::error_code ignored;
    fs::remove_all(pictures().folder, ignored);
    fs::remove_all(home, ignored);
    return 0;
}
