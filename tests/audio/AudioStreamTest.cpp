/*
 * Drives an AudioStream end to end against an HTTP server on the loopback interface: playing,
 * pausing, seeking, stopping, redirects, failing addresses, sample delivery and release. Handlers
 * installed on the stream append what they hear to the fixture's vectors and counter, and the
 * assertions read those records. Reports arrive on later passes of the main run loop, so a test
 * calls the stream, runs the loop through a wait helper, then asserts. Because the records
 * accumulate, a test that waits for the same state a second time has to clear them first.
 */
#include "platform/audio/AudioStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "FloodServer.h"
#include "support/LoopbackServer.h"
#include "support/TestHome.h"
#include "support/Waits.h"

using audio::AudioStream;
using audio::StreamState;
using tallyo::test::FloodServer;
using tallyo::test::LoopbackServer;
using tallyo::test::Reply;

namespace {

// GoogleTest builds a new fixture object for each test, so the server, the records and the
// completion count start afresh. Within one test they are shared by every stream made through
// streamRecording.
class AudioStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No sound hardware in CI: a silent sink that still keeps time.
        core::Settings::shared().set("audio.sink", "fakesink");
        // Served with ranges, so the player can seek in it.
        Reply tone = Reply::text(tallyo::test::readFixture("audio/tone.wav"), "audio/x-wav");
        tone.headers = {{"Accept-Ranges", "bytes"}};
        server.on("/audio/tone.wav", tone);
        server.on("/audio/missing.wav", Reply::withStatus(404));
    }

    // The handlers capture the fixture by this, which works because each test keeps its stream in
    // a local that is gone before the fixture is. They are installed before the caller can play,
    // so the first report is recorded too.
    std::shared_ptr<AudioStream> streamRecording(const std::string& url) {
        auto stream = AudioStream::make(url);
        stream->setStateHandler([this](StreamState state) { states.push_back(state); });
        stream->setCompletionHandler([this] { ++completions; });
        stream->setFailureHandler([this](const std::string& error) { failures.push_back(error); });
        return stream;
    }

    // Audio keeps real time and starts on GStreamer's threads, which a busy machine can hold
    // back for seconds: the deadline only bounds a failure, the wait ends with the event.
    bool waitFor(StreamState state, double seconds = 30) {
        // Looks through the whole history, not just the newest entry: a state recorded earlier
        // makes this return at once. Clear states before waiting for a repeat. False means the
        // deadline passed.
        return core::RunLoop::main().runUntil(
            [&] { return std::find(states.begin(), states.end(), state) != states.end(); }, seconds);
    }

    // Keeps the loop running for a fixed time, for checks that something does not happen or that
    // playback moves on. The limit is a second longer than the wait, so the clock condition
    // normally ends it.
    void settle(double seconds) {
        auto& loop = core::RunLoop::main();
        const double until = loop.now() + seconds;
        loop.runUntil([&] { return loop.now() >= until; }, seconds + 1);
    }

    LoopbackServer server;
    std::vector<StreamState> states;
    int completions = 0;
    std::vector<std::string> failures;
};

TEST_F(AudioStreamTest, PlaysTheServedToneToItsEndReportingOnALaterPass) {
    auto stream = streamRecording(server.url("audio/tone.wav"));
    stream->play();
    EXPECT_TRUE(states.empty()) << "nothing is reported from inside play";

    ASSERT_TRUE(waitFor(StreamState::Playing));
    EXPECT_TRUE(stream->isPlaying());
    EXPECT_NEAR(stream->totalTime().seconds, 2.0, 0.1);
    EXPECT_EQ(stream->totalTime().minute, 0);
    EXPECT_EQ(stream->totalTime().second, 2);
    // Half a second into a tone of about 2 s is a progress near 0.25. The lower bounds are looser
    // and agree with each other: 0.2 s of 2 s is 0.1.
    settle(0.5);
    const auto now = stream->currentTime();
    EXPECT_GT(now.seconds, 0.2);
    EXPECT_GT(now.progress, 0.1);
    EXPECT_LT(now.progress, 1.0);

    ASSERT_TRUE(waitFor(StreamState::Stopped));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(failures.empty());
    // Starting, playing (a slow network may interpose more buffering), then stopped once.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), StreamState::Buffering);
    EXPECT_EQ(states[1], StreamState::Playing);
    EXPECT_EQ(states.back(), StreamState::Stopped);
    EXPECT_EQ(std::count(states.begin(), states.end(), StreamState::Stopped), 1);
    EXPECT_FALSE(stream->isPlaying());
    // Stopping at the end puts the position back to zero instead of leaving it at the tone's
    // length.
    EXPECT_EQ(stream->currentTime().seconds, 0);
    EXPECT_EQ(stream->url(), server.url("audio/tone.wav"));
}

TEST_F(AudioStreamTest, FollowsRedirectsToTheFile) {
    // Builds a reply whose Location is an absolute address on this same server.
    const auto redirect = [this](int status, const std::string& to) {
        Reply reply = Reply::withStatus(status, "moved");
        reply.headers = {{"Location", server.url(to)}};
        return reply;
    };
    server.on("/audio/moved.wav", redirect(302, "audio/tone.wav"));
    // A chain of two hops: 301 leads to moved-again, whose 307 leads to the tone. With the 302
    // above, three redirect codes are covered.
    server.on("/audio/moved-twice.wav", redirect(301, "audio/moved-again.wav"));
    server.on("/audio/moved-again.wav", redirect(307, "audio/tone.wav"));
    for (const char* path : {"audio/moved.wav", "audio/moved-twice.wav"}) {
        SCOPED_TRACE(path);
        states.clear();
        auto stream = streamRecording(server.url(path));
        stream->play();
        ASSERT_TRUE(waitFor(StreamState::Playing));
        EXPECT_TRUE(failures.empty());
        stream->stop();
    }
}

TEST_F(AudioStreamTest, StopPauseAndResumeReportEachChangeOnce) {
    auto stream = streamRecording(server.url("audio/tone.wav"));
    stream->play();
    ASSERT_TRUE(waitFor(StreamState::Playing));

    stream->pause();
    EXPECT_TRUE(stream->isPaused());
    EXPECT_FALSE(stream->isPlaying());
    ASSERT_TRUE(waitFor(StreamState::Paused));
    stream->pause();  // toggles back
    // Clearing after the toggle loses nothing as long as pause reports on a later pass. Without it
    // the Playing recorded at the start would satisfy the wait immediately.
    states.clear();
    ASSERT_TRUE(waitFor(StreamState::Playing));

    states.clear();
    stream->stop();
    EXPECT_TRUE(states.empty()) << "nothing is reported from inside stop";
    settle(0.2);
    EXPECT_EQ(states, std::vector<StreamState>{StreamState::Stopped});
    EXPECT_EQ(stream->currentTime().seconds, 0);

    stream->stop();  // stopped already: nothing more
    settle(0.2);
    // The records were not cleared after the first stop, so a second report would show up here as
    // an extra entry.
    EXPECT_EQ(states, std::vector<StreamState>{StreamState::Stopped});
    EXPECT_EQ(completions, 0) << "a stop is not the end of the file";
}

TEST_F(AudioStreamTest, SeeksToARelativePosition) {
    auto stream = streamRecording(server.url("audio/tone.wav"));
    stream->play();
    ASSERT_TRUE(waitFor(StreamState::Playing));
    // Paused, only the seek moves the position: it gets past the seek's target once the player
    // is there, however long that takes.
    stream->pause();
    ASSERT_TRUE(waitFor(StreamState::Paused));
    // The argument is a fraction of the length: 0.6 of 2 s is 1.2 s, just past the 1.1 s awaited
    // below.
    stream->seek(0.6);
    EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return stream->currentTime().seconds > 1.1; }, tallyo::test::kPageWait))
        << stream->currentTime().seconds;
    stream->pause();  // goes on
    stream->seek(7);  // clamped to the end: the file finishes
    ASSERT_TRUE(waitFor(StreamState::Stopped, tallyo::test::kPageWait));
    EXPECT_EQ(completions, 1);
}

TEST_F(AudioStreamTest, AddressesThatCannotPlayFailThenReportStopped) {
    // One address that must fail. The flood pointer is null for ordinary cases and otherwise
    // points at a server local to the test, which has to outlive the loop over the cases.
    struct Case {
        const char* name;
        std::string url;
        const FloodServer* flood = nullptr;  // serving a body without end, which must not be read
    };
    server.on("/audio/cut.wav", Reply::text(tallyo::test::readFixture("audio/tone.wav"), "audio/x-wav").truncated(100));
    Reply loop = Reply::withStatus(302, "moved");
    loop.headers = {{"Location", server.url("audio/loop.wav")}};
    server.on("/audio/loop.wav", loop);
    // Answers libcurl does not follow, as no Location says where to.
    const FloodServer choices(300, std::nullopt);
    // 300 and 399 are the two ends of the 3xx range.
    const FloodServer lastRedirectCode(399, std::nullopt);
    const std::vector<Case> cases = {
        {"missing file", server.url("audio/missing.wav")},
        {"body cut short", server.url("audio/cut.wav")},
        {"redirects without end", server.url("audio/loop.wav")},
        {"300 without a Location, endless body", choices.url(), &choices},
        {"399 without a Location, endless body", lastRedirectCode.url(), &lastRedirectCode},
        {"not audio", server.url("nothing-here")},
        {"refused port", "http://127.0.0.1:9/tone.wav"},
        {"unknown scheme", "nosuchscheme://tone.wav"},
        // A playable file, but not from the network: the player never opens it.
        {"local path", tallyo::test::fixturePath("audio/tone.wav").string()},
        {"local file address", "file://" + tallyo::test::fixturePath("audio/tone.wav").string()},
        {"upper-case file scheme", "FILE://" + tallyo::test::fixturePath("audio/tone.wav").string()},
        {"other source", "fd://0"},
        {"streaming scheme", "rtsp://127.0.0.1:9/tone"},
        {"data address", "data:audio/x-wav;base64,UklGRg=="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        states.clear();
        failures.clear();
        auto stream = streamRecording(c.url);
        stream->play();
        // A failed assertion here leaves the whole test, so later cases do not run. The failure is
        // expected to be recorded by the time Stopped is seen.
        ASSERT_TRUE(waitFor(StreamState::Stopped));
        EXPECT_EQ(failures.size(), 1u);
        // Never reset between cases, so it also catches a completion from an earlier one.
        EXPECT_EQ(completions, 0);
        EXPECT_FALSE(stream->isPlaying());
        EXPECT_EQ(std::count(states.begin(), states.end(), StreamState::Playing), 0);
        if (c.flood) {
            // The source hung up at the headers: the server's writes failed after what the
            // sockets hold, long before the body could fill the memory.
            ASSERT_TRUE(c.flood->waitUntilAnswered());
            EXPECT_TRUE(c.flood->readerLeft());
            // 8 shifted left by 20 is 8,388,608 bytes, or 8 MiB.
            EXPECT_LT(c.flood->sent(), size_t{8} << 20);
        }
    }
}

TEST_F(AudioStreamTest, AStreamWithoutAddressDoesNothing) {
    auto stream = streamRecording("");
    stream->play();
    stream->pause();
    stream->seek(0.5);
    stream->stop();
    settle(0.2);
    EXPECT_TRUE(states.empty());
    // Even stop leaves the state at Initialized rather than moving it to Stopped.
    EXPECT_EQ(stream->state(), StreamState::Initialized);
    EXPECT_EQ(stream->totalTime().seconds, 0);
}

TEST_F(AudioStreamTest, SampleDelegateHearsBatchesOnThePlayersThread) {
    // The fields are atomic because the callback writes them on another thread while the test
    // reads them on the main one. offMain stays true once a single batch has arrived off the main
    // thread.
    struct Counter : audio::AudioSampleDelegate {
        std::atomic<int> batches{0};
        std::atomic<bool> offMain{false};
        void audioStreamDidOutputSamples(AudioStream&) override {
            ++batches;
            if (!core::RunLoop::main().isMainThread()) offMain = true;
        }
    };
    auto counter = std::make_shared<Counter>();
    auto stream = streamRecording(server.url("audio/tone.wav"));
    stream->setSampleDelegate(counter);
    stream->play();
    ASSERT_TRUE(waitFor(StreamState::Playing));
    settle(0.3);
    EXPECT_GT(counter->batches.load(), 0);
    EXPECT_TRUE(counter->offMain.load());

    // Held without being owned: a delegate that is gone is simply not told.
    counter.reset();
    // About 0.6 s of the 2 s tone has played by the end of this wait, so batches are still due
    // after the delegate is gone. The check is that playback carries on without it.
    settle(0.3);
    stream->stop();
}

TEST_F(AudioStreamTest, AReleasedStreamReportsNothingMore) {
    // Declared outside the inner block so that a late report would still find a live counter and
    // be counted.
    int calls = 0;
    {
        auto stream = AudioStream::make(server.url("audio/tone.wav"));
        stream->setStateHandler([&](StreamState) { ++calls; });
        stream->setVolume(0.5);
        EXPECT_EQ(stream->volume(), 0.5);
        // The stream is released right after this, before the loop has run, so any report play has
        // queued must be dropped. The settle below gives a stray one time to appear.
        stream->play();
    }
    settle(0.5);
    EXPECT_EQ(calls, 0);
}

}  // namespace
