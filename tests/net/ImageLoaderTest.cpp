/*
 * Drives one shared picture loader against a loopback HTTP server and checks who hears what, when,
 * and how many requests and decodes it costs. Each test scripts replies, starts loads whose
 * callbacks write into local variables, and turns the main run loop until the loader reports
 * nothing in flight. Decode tests install a decoder that blocks on a condition variable, so the
 * test can look at the queue while work is held, then release it. The loader outlives each test,
 * so a decoder that captures locals has to be removed before those locals end.
 */
#include "platform/net/ImageLoader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "support/LoopbackServer.h"
#include "support/Waits.h"

using core::RunLoop;
using net::Bytes;
using net::ImageLoader;
using tallyo::test::LoopbackServer;
using tallyo::test::Reply;

namespace {

// What one caller heard. An empty result means the callback has not run, and the count exposes a
// callback that runs twice.
struct Outcome {
    std::optional<core::Result<Bytes>> result;
    int calls = 0;
};

// The callback keeps a reference to the outcome, so the outcome must outlive the load. The
// returned token must be held as well: dropping it cancels this caller.
net::CancelToken loadInto(const std::string& url, Outcome& outcome) {
    return ImageLoader::shared().load(url, [&outcome](const core::Result<Bytes>& r) {
        outcome.result = r;
        ++outcome.calls;
    });
}

std::string bytesOf(const Outcome& outcome) {
    if (!outcome.result || !outcome.result->ok()) return "<none>";
    return *outcome.result->value();
}

// Turns the loop until no load is in flight, for 5 seconds at most. A timeout is not reported
// here; it shows in the expectations that follow.
void settle() { RunLoop::main().runUntil([] { return ImageLoader::shared().loadsInFlight() == 0; }, 5); }

// Decodes that hold their place on the worker until the test lets them all go.
struct DecodeGate {
    // Guards every field below, since workers and the test thread both touch them.
    std::mutex mutex;
    std::condition_variable wake;
    // The second number is a high-water mark: it keeps the peak after decodes have left.
    int running = 0, most = 0;
    bool released = false;

    // Counts the decode in before it blocks, so the test can see it as running. Once the gate is
    // released, later decodes pass straight through, because the flag is never reset.
    void hold() {
        std::unique_lock lock(mutex);
        most = std::max(most, ++running);
        wake.wait(lock, [&] { return released; });
        --running;
    }
    void letGo() {
        {
            // The flag changes under the lock so that a worker between testing it and going to
            // sleep cannot miss the wake-up.
            std::lock_guard lock(mutex);
            released = true;
        }
        wake.notify_all();
    }
    int runningNow() {
        std::lock_guard lock(mutex);
        return running;
    }
    int mostAtOnce() {
        std::lock_guard lock(mutex);
        return most;
    }
};

}  // namespace

TEST(ImageLoaderTest, OneTransferPerAddressThenMemoryThenDisk) {
    LoopbackServer server;
    // The delay keeps the transfer open long enough for all three callers to join it.
    server.on("/avatar.png", Reply::text("picture-bytes", "image/png").delayed(0.2));
    std::string url = server.url("avatar.png");

    // Sized up front because the callbacks hold references to the elements; growing the vector
    // later would move them.
    std::vector<Outcome> outcomes(3);
    std::vector<net::CancelToken> tokens;
    for (auto& outcome : outcomes) tokens.push_back(loadInto(url, outcome));
    settle();
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(bytesOf(outcome), "picture-bytes");
    }
    // Three callers, one request: the later two joined the first one's transfer.
    EXPECT_EQ(server.requestCount(), 1u);

    // From memory: no request, and never during the call itself.
    Outcome fromMemory;
    auto token = loadInto(url, fromMemory);
    EXPECT_EQ(fromMemory.calls, 0);
    settle();
    EXPECT_EQ(bytesOf(fromMemory), "picture-bytes");
    ASSERT_TRUE(ImageLoader::shared().memoryCached(url));

    // From disk once memory is gone; the file name is a hash of the address.
    auto path = ImageLoader::diskPath(url);
    // Waits for the file instead of assuming it is already written when the callers have heard.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return std::filesystem::exists(path); }, tallyo::test::kPageWait));
    EXPECT_EQ(path.filename().string().size(), 40u);
    EXPECT_EQ(core::readFile(path).value(), "picture-bytes");
    ImageLoader::shared().clearMemory();
    Outcome fromDisk;
    auto again = loadInto(url, fromDisk);
    settle();
    EXPECT_EQ(bytesOf(fromDisk), "picture-bytes");
    // Still the one request from the start, so with memory cleared the bytes can only have come
    // from the file.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST(ImageLoaderTest, FailuresReachEveryCallerAndAreNotCached) {
    LoopbackServer server;
    // A picture of a view announcing more than its cap: refused before its body (ten bytes of
    // it come), whatever the cap of pictures fetched as documents.
    const Reply huge = Reply::text("0123456789", "image/png").announcing(ImageLoader::kMaxPictureBytes + 1);
    // Kept as a lambda because it has to run again after each server reset below.
    auto script = [&] {
        server.on("/missing.png", Reply::withStatus(404, "<html>not found</html>"));
        server.on("/empty.png", Reply::text("", "image/png"));
        server.on("/huge.png", huge);
    };
    script();

    struct Case {
        std::string url;
        std::string error;
        // Requests expected for one round of two callers. It is 0 where the address is invalid or
        // points at a port that refuses, as this server is never reached.
        size_t requests;
    };
    std::vector<Case> cases = {
        {server.url("missing.png"), net::statusErrorText(404), 1},
        {server.url("empty.png"), "图片数据为空。", 1},
        {server.url("huge.png"), "服务器的回应过大。", 1},
        {tallyo::test::refusedUrl() + "a.png", "未能连接到服务器。", 0},
        {"", "无效的图片地址。", 0},
        {"/home/user/picture.png", "无效的图片地址。", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The second attempt shows that the failure was not remembered: after the reset, a missing
        // picture must cost 1 request again, where a cached failure would leave 0.
        for (int attempt = 0; attempt < 2; ++attempt) {
            server.reset();
            script();
            Outcome first, second;
            auto a = loadInto(c.url, first);
            auto b = loadInto(c.url, second);
            // Even an address that is refused outright reports later, never inside the call.
            EXPECT_EQ(first.calls, 0);
            settle();
            // Runs whatever is still queued, so that a second callback to the same caller would be
            // counted.
            RunLoop::main().drain();
            for (const Outcome* outcome : {&first, &second}) {
                // Asserted, not expected, because the next lines dereference the result.
                ASSERT_EQ(outcome->calls, 1);
                ASSERT_FALSE(outcome->result->ok());
                EXPECT_EQ(outcome->result->error(), c.error);
            }
            EXPECT_EQ(server.requestCount(), c.requests) << "attempt " << attempt;
        }
        EXPECT_FALSE(ImageLoader::shared().memoryCached(c.url));
    }
}

TEST(ImageLoaderTest, CancelledCallersHearNothingAndTheLastOneStopsTheTransfer) {
    LoopbackServer server;
    server.on("/slow.png", Reply::text("late", "image/png").delayed(0.5));
    std::string url = server.url("slow.png");

    Outcome kept, dropped, destroyed;
    // Three callers share this transfer. One stays, one cancels explicitly and one loses its token
    // at the end of a scope; the transfer must go on for the one that stays.
    auto keep = loadInto(url, kept);
    auto drop = loadInto(url, dropped);
    { auto gone = loadInto(url, destroyed); }
    drop.cancel();
    settle();
    EXPECT_EQ(bytesOf(kept), "late");
    EXPECT_EQ(dropped.calls, 0);
    EXPECT_EQ(destroyed.calls, 0);

    Outcome abandoned;
    server.on("/slower.png", Reply::text("much later", "image/png").delayed(5));
    std::string other = server.url("slower.png");
    {
        auto token = loadInto(other, abandoned);
        // The first request was for the slow picture, so a count of 2 means this transfer has
        // really begun. Dropping the token then stops a running transfer, not one still to start.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() >= 2; }, tallyo::test::kPageWait));
    }
    // Checked without turning the loop: the load is gone as soon as its last token is.
    EXPECT_EQ(ImageLoader::shared().loadsInFlight(), 0u);
    // The transfer ends long before the server would have answered.
    EXPECT_TRUE(RunLoop::main().runUntil([] { return net::HttpClient::shared().activeCount() == 0; }, tallyo::test::kPageWait));
    // The condition is never true, so this simply turns the loop for 0.3 seconds and gives a stray
    // callback time to arrive.
    RunLoop::main().runUntil([] { return false; }, 0.3);
    EXPECT_EQ(abandoned.calls, 0);
    EXPECT_FALSE(ImageLoader::shared().memoryCached(other));
}

TEST(ImageLoaderTest, MemoryKeepsTheMostRecentlyUsedWithinItsLimit) {
    LoopbackServer server;
    // Each body is ten bytes, the picture's letter repeated.
    for (const char* name : {"a", "b", "c"}) server.on(std::string("/") + name, Reply::text(std::string(10, name[0]), "image/png"));
    // Room for two pictures of ten bytes (20) but not for three (30).
    ImageLoader::shared().setMemoryLimit(25);
    auto load = [&](const char* name) {
        Outcome outcome;
        auto token = loadInto(server.url(name), outcome);
        // Settling before returning keeps the outcome and its token alive until the callback has
        // run.
        settle();
        EXPECT_EQ(outcome.calls, 1);
    };
    load("a");
    load("b");
    load("a");  // a is now more recent than b
    load("c");  // 30 bytes would pass the limit: b goes
    EXPECT_TRUE(ImageLoader::shared().memoryCached(server.url("a")));
    EXPECT_FALSE(ImageLoader::shared().memoryCached(server.url("b")));
    EXPECT_TRUE(ImageLoader::shared().memoryCached(server.url("c")));
}

TEST(ImageLoaderTest, ThePictureIsDecodedOffTheMainThreadBeforeItsCallersHearOfIt) {
    LoopbackServer server;
    server.on("/big.png", Reply::text("picture-bytes", "image/png"));
    const auto mainThread = std::this_thread::get_id();
    // Atomic because the decoder runs on workers while the test reads the counts on the main
    // thread.
    std::atomic<int> decodedOnMain{0}, decodes{0};
    ImageLoader::shared().setDecoder([&](const std::string& bytes, net::PixelFit) -> net::Decoded {
        ++decodes;
        if (std::this_thread::get_id() == mainThread) ++decodedOnMain;
        return std::make_shared<const std::string>("decoded " + bytes);
    });
    // From the network, from memory and from disk, each landing is decoded on a worker.
    for (const char* round : {"network", "memory", "disk"}) {
        if (std::string(round) == "disk") ImageLoader::shared().clearMemory();
        std::string decoded;
        bool called = false;
        auto token = ImageLoader::shared().loadDecoded(
            server.url("big.png"), {}, [&](const core::Result<Bytes>& bytes, const net::Decoded& picture) {
                called = true;
                EXPECT_TRUE(bytes.ok());
                // The decoded picture is an untyped shared pointer. The cast is valid only because
                // the decoder above made a const string.
                if (picture) decoded = *std::static_pointer_cast<const std::string>(picture);
            });
        EXPECT_EQ(ImageLoader::shared().loadsInFlight(), 1u) << round;
        settle();
        EXPECT_TRUE(called) << round;
        EXPECT_EQ(decoded, "decoded picture-bytes") << round;
    }
    // One decode per round: the loader keeps the bytes for later loads, not the decoded picture.
    EXPECT_EQ(decodes.load(), 3);
    EXPECT_EQ(decodedOnMain.load(), 0);
    // The decoder refers to this test's locals, so it must go before they do.
    ImageLoader::shared().setDecoder(nullptr);
}

TEST(ImageLoaderTest, OneDecodeServesTheLargestFitAskedBeforeItBeganAndALargerOneGetsItsOwn) {
    LoopbackServer server;
    server.on("/shared.png", Reply::text("picture-bytes", "image/png"));
    const std::string url = server.url("shared.png");
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<net::PixelFit> fits;
    bool release = false;
    // Returns the fit it was given as text, so what a caller hears tells which decode served it.
    ImageLoader::shared().setDecoder([&](const std::string&, net::PixelFit fit) -> net::Decoded {
        std::unique_lock lock(mutex);
        fits.push_back(fit);
        // The first decode waits until a caller wanting every pixel joined while it ran.
        wake.wait(lock, [&] { return release; });
        return std::make_shared<const std::string>(std::to_string(fit.width) + "x" + std::to_string(fit.height));
    });
    std::vector<std::string> heard(3);
    auto listen = [&](size_t index) {
        return [&heard, index](const core::Result<Bytes>&, const net::Decoded& picture) {
            heard[index] = picture ? *std::static_pointer_cast<const std::string>(picture) : "<none>";
        };
    };
    // A wait for bytes (a size read from the header) joins without widening the decode.
    Outcome bytesOnly;
    auto measuring = loadInto(url, bytesOnly);
    // Neither fit contains the other, so the shared decode must take the larger of each side: 40
    // from {40, 10} and 30 from {20, 30}, giving 40x30.
    auto small = ImageLoader::shared().loadDecoded(url, {40, 10}, listen(0));
    auto wide = ImageLoader::shared().loadDecoded(url, {20, 30}, listen(1));
    // Waits until the first decode has recorded its fit and is held. Only then is the next caller
    // too late to widen it.
    ASSERT_TRUE(RunLoop::main().runUntil([&] {
        std::lock_guard lock(mutex);
        return !fits.empty();
    }, tallyo::test::kPageWait));
    auto whole = ImageLoader::shared().loadDecoded(url, {}, listen(2));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    wake.notify_all();
    settle();
    // The first two share the 40x30 decode. The third asked for every pixel, an empty fit that
    // prints as 0x0, and got a second decode.
    EXPECT_EQ(heard, (std::vector<std::string>{"40x30", "40x30", "0x0"}));
    EXPECT_EQ(bytesOf(bytesOnly), "picture-bytes");
    ASSERT_EQ(fits.size(), 2u);
    EXPECT_EQ(fits[0], (net::PixelFit{40, 30}));
    EXPECT_TRUE(fits[1].all());
    EXPECT_EQ(server.requestsTo("/shared.png").size(), 1u);

    // Bytes nobody wants a picture of are not decoded, from the network or from memory; a view
    // asking later gets a decode for its own fit.
    server.on("/measured.png", Reply::text("measured-bytes", "image/png"));
    const std::string measured = server.url("measured.png");
    for (const char* round : {"network", "memory"}) {
        SCOPED_TRACE(round);
        Outcome sized;
        auto token = loadInto(measured, sized);
        settle();
        EXPECT_EQ(bytesOf(sized), "measured-bytes");
        std::lock_guard lock(mutex);
        EXPECT_EQ(fits.size(), 2u) << "no decode for a wait for bytes";
    }
    heard.assign(1, "");
    // The release flag is still set, so this decode does not block.
    auto shown = ImageLoader::shared().loadDecoded(measured, {12, 12}, listen(0));
    settle();
    EXPECT_EQ(heard[0], "12x12");
    ImageLoader::shared().setDecoder(nullptr);
}

TEST(ImageLoaderTest, OnlyAFewDecodesRunAtOnceAndTheRestWaitTheirTurn) {
    LoopbackServer server;
    constexpr int kPictures = 8;
    for (int i = 0; i < kPictures; ++i) server.on("/p" + std::to_string(i), Reply::text("bytes " + std::to_string(i), "image/png"));
    server.on("/small", Reply::text("small picture", "image/png"));
    DecodeGate gate;
    std::mutex mutex;
    std::vector<std::string> begun;
    // Small pictures (as their header says) decode in a lane of their own, here at once.
    const auto small = [](const std::string& bytes) { return bytes.rfind("small", 0) == 0; };
    ImageLoader::shared().setDecoder(
        [&](const std::string& bytes, net::PixelFit) -> net::Decoded {
            if (small(bytes)) return std::make_shared<const std::string>(bytes);
            {
                std::lock_guard lock(mutex);
                begun.push_back(bytes);
            }
            gate.hold();
            return std::make_shared<const std::string>(bytes);
        },
        small);
    // The decodes end even when an assertion below stops the test early.
    std::shared_ptr<void> guard(nullptr, [&](void*) {
        gate.letGo();
        RunLoop::main().runUntil([&] { return ImageLoader::shared().loadsInFlight() == 0; }, 10);
        ImageLoader::shared().setDecoder(nullptr);
    });
    int landed = 0;
    std::vector<net::CancelToken> tokens;
    for (int i = 0; i < kPictures; ++i)
        tokens.push_back(ImageLoader::shared().loadDecoded(server.url("p" + std::to_string(i)), {},
                                                           [&](const core::Result<Bytes>&, const net::Decoded& picture) {
                                                               if (picture) ++landed;
                                                           }));
    // Every picture arrived: the limit decodes, the others in line.
    ASSERT_TRUE(RunLoop::main().runUntil([&] {
        return gate.runningNow() == ImageLoader::kMaxConcurrentDecodes &&
               ImageLoader::shared().decodesWaiting() == size_t(kPictures - ImageLoader::kMaxConcurrentDecodes);
    }, tallyo::test::kPageWait));
    EXPECT_EQ(gate.mostAtOnce(), ImageLoader::kMaxConcurrentDecodes);
    // A small picture asked now lands while every large one still decodes or waits.
    bool smallLanded = false;
    auto smallToken = ImageLoader::shared().loadDecoded(server.url("small"), {},
                                                        [&](const core::Result<Bytes>&, const net::Decoded& picture) {
                                                            smallLanded = picture != nullptr;
                                                        });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return smallLanded; }, tallyo::test::kPageWait));
    EXPECT_EQ(gate.runningNow(), ImageLoader::kMaxConcurrentDecodes);
    EXPECT_EQ(ImageLoader::shared().decodesWaiting(), size_t(kPictures - ImageLoader::kMaxConcurrentDecodes));
    // The views of three waiting pictures go (a screen closed): theirs are never decoded, and
    // the rest no longer wait for them.
    std::vector<std::string> gone;
    {
        std::lock_guard lock(mutex);
        // Which pictures began first depends on arrival, so the three to cancel are picked from
        // those not yet begun. Token i belongs to the picture whose body ends in i.
        for (int i = 0; i < kPictures && gone.size() < 3; ++i) {
            const std::string bytes = "bytes " + std::to_string(i);
            if (std::find(begun.begin(), begun.end(), bytes) != begun.end()) continue;
            tokens[size_t(i)].cancel();
            gone.push_back(bytes);
        }
    }
    gate.letGo();
    // Eight asked less three cancelled: five must land.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return landed == kPictures - 3; }, tallyo::test::kPageWait));
    // The turns of the pictures gone still come after the last landing, on the workers: each
    // ends at once, and the line empties.
    ASSERT_TRUE(RunLoop::main().runUntil([] {
        return ImageLoader::shared().loadsInFlight() == 0 && ImageLoader::shared().decodesWaiting() == 0;
    }, tallyo::test::kPageWait));
    EXPECT_EQ(gate.mostAtOnce(), ImageLoader::kMaxConcurrentDecodes);
    std::lock_guard lock(mutex);
    EXPECT_EQ(begun.size(), size_t(kPictures - 3));
    for (const std::string& bytes : gone) EXPECT_EQ(std::count(begun.begin(), begun.end(), bytes), 0) << bytes;
}

TEST(ImageLoaderTest, LocalDecodesShareTheLineAndOnesCancelledBeforeTheirTurnNeverRun) {
    DecodeGate gate;
    const auto mainThread = std::this_thread::get_id();
    std::atomic<int> ran{0}, onMain{0};
    // A decode that holds its place until the test lets it go.
    auto holding = [&](std::string name) {
        // The name is copied because the parameter ends when the outer lambda returns, while the
        // decode runs later on a worker. The rest is captured by reference and lives as long as
        // the test.
        return [&, name]() -> net::Decoded {
            if (std::this_thread::get_id() == mainThread) ++onMain;
            ++ran;
            gate.hold();
            return std::make_shared<const std::string>(name);
        };
    };
    std::shared_ptr<void> guard(nullptr, [&](void*) {
        gate.letGo();
        RunLoop::main().runUntil([] { return ImageLoader::shared().decodesWaiting() == 0; }, 10);
    });
    std::vector<std::string> heard;
    auto listen = [&heard](const net::Decoded& decoded) {
        heard.push_back(decoded ? *std::static_pointer_cast<const std::string>(decoded) : "<none>");
    };
    std::vector<net::CancelToken> tokens;
    for (const char* name : {"first", "second", "skipped", "last"}) tokens.push_back(ImageLoader::shared().decode(holding(name), listen));
    ASSERT_TRUE(RunLoop::main().runUntil([&] {
        // Four are asked, so two waiting with the limit running holds only for a limit of 2.
        return gate.runningNow() == ImageLoader::kMaxConcurrentDecodes && ImageLoader::shared().decodesWaiting() == 2u;
    }, tallyo::test::kPageWait));
    tokens[2].cancel();  // scrolled past before its turn
    gate.letGo();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return heard.size() == 3; }, tallyo::test::kPageWait));
    // Decodes released together may finish in any order, so the names are sorted before comparing.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "last", "second"}));
    EXPECT_EQ(ran.load(), 3);
    EXPECT_EQ(onMain.load(), 0);

    // The result comes in a later pass of the run loop, never during the call.
    bool called = false;
    // A decode that yields nothing still reports to its caller.
    auto token = ImageLoader::shared().decode([] { return net::Decoded(); }, [&](const net::Decoded&) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return called; }, tallyo::test::kPageWait));
}
