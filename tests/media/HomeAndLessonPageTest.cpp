// The home's run of lessons and the lesson page on the one shared stream: opening a lesson while
// the home plays leaves one lesson playing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "media/MediaScreens.h"
#include "media/QHListenDetailViewController.h"
#include "platform/audio/AudioStream.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/test/Driver.h"
#include "shell/AppDelegate.h"
#include "shell/QHAppIndexViewController.h"
#include "shell/QHHomeViewController.h"
#include "shell/ShellScreens.h"
#include "support/LoopbackServer.h"
#include "support/TestHome.h"
#include "support/Waits.h"

using tallyo::test::Reply;

namespace {

// Launches the app against a loopback server and plays real audio into a sink that discards it.
// SetUp serves five lessons, of which the home lists three, and waits until the home has them. The
// test starts the home's run, pushes a lesson page over it and checks which streams still play.
// The interface runs on the virtual clock, while audio and the waits for it take real time.
class HomeAndLessonPage : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        // The server address and the sink are set before the launch below, during which the home
        // already asks for its lessons.
        core::Settings::shared().set("api.mainBase", server.baseUrl());
        core::Settings::shared().set("audio.sink", "fakesink");
        // The reset comes before the flag is set, as it would wipe the flag otherwise.
        core::UserDefaults::resetStandard();
        core::UserDefaults::standard().setBool(AppDelegate::guideFlagKey(), true);
        registerShellScreens();
        registerMediaScreens();
        const std::string tone = tallyo::test::readFixture("audio/tone.wav");
        // Lesson n has the id 300 + n. Lessons 4 and 5 are served by id but are absent from the
        // home's list, which gives the test a lesson the home does not know.
        for (int n = 1; n <= 5; ++n) {
            server.on("/audio/lesson-" + std::to_string(n) + ".wav", Reply::text(tone, "audio/x-wav"));
            Json answer = {{"item", lesson(n)}, {"previtem", 0}, {"nextitem", 0}, {"list", Json::array()}};
            server.on("/api/listenDaily/item?ld_id=" + std::to_string(300 + n), Reply::envelope(0, "", Json::array({answer})));
        }
        server.on("/api/listenDaily/itemlist", Reply::envelope(0, "", Json::array({lesson(1), lesson(2), lesson(3)})));
        // Whatever else the app asks for gets a successful empty list, so unrelated requests do
        // not fail.
        server.otherwise([](const tallyo::test::ReceivedRequest&) { return Reply::envelope(0, "", Json::array()); });

        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        ui::Application::shared().launch(Json::object());
        ui::test::settle();
        nav = std::dynamic_pointer_cast<ui::NavigationController>(delegate->tabBar->viewControllers()[0]);
        home = std::dynamic_pointer_cast<QHHomeViewController>(nav->viewControllers().front());
        // A failed cast leaves a null pointer; the assertion returns here, before the wait below
        // would use it.
        ASSERT_TRUE(home);
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return home->listenArray.size() == 3; }, tallyo::test::kPageWait));
    }
    void TearDown() override {
        // Playback runs on threads of its own, so it is stopped here rather than left going after
        // the test.
        if (auto stream = delegate->globalModel->audioStream) stream->stop();
        ui::test::screenshotIfFailed(HasFailure(), "home-and-lesson");
    }

    Json lesson(int n) const {
        return {{"ld_id", 300 + n}, {"ld_title", "第" + std::to_string(n) + "课"}, {"ld_lentime", 2},
                {"ld_filesrc", url(n)}};
    }
    std::string url(int n) const { return server.url("audio/lesson-" + std::to_string(n) + ".wav"); }
    // Audio keeps real time and starts on GStreamer's threads, which a busy machine can hold
    // back for seconds: the deadline only bounds a failure, the wait ends with the event.
    bool waitUntil(const std::function<bool()>& done, double seconds = 30) {
        return core::RunLoop::main().runUntil(done, seconds);
    }
    // Keeps the run loop working for a stretch of real time; the steady clock measures it because
    // the loop's own clock is virtual. The deadline lies a second later, so normally the condition
    // ends the wait.
    void run(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        waitUntil([&] { return std::chrono::steady_clock::now() >= until; }, seconds + 1);
    }
    // Every stream either side made that plays now.
    std::vector<std::string> playing() const {
        // The home, the page and the global model can hold the same stream. Sorting and removing
        // duplicates by pointer counts it once, while two separate streams with the same address
        // still give two entries and fail the test.
        std::vector<std::shared_ptr<audio::AudioStream>> streams = home->audioStreamList;
        if (page && page->voiceStream) streams.push_back(page->voiceStream);
        if (delegate->globalModel->audioStream) streams.push_back(delegate->globalModel->audioStream);
        std::sort(streams.begin(), streams.end());
        streams.erase(std::unique(streams.begin(), streams.end()), streams.end());
        std::vector<std::string> urls;
        for (const auto& stream : streams)
            if (stream->isPlaying()) urls.push_back(stream->url());
        return urls;
    }

    tallyo::test::LoopbackServer server;
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<QHHomeViewController> home;
    // Null until a case opens a page, which is why playing() checks it first.
    std::shared_ptr<QHListenDetailViewController> page;
};

TEST_F(HomeAndLessonPage, OneLessonPlaysWhenThePageOpensDuringTheHomesRun) {
    struct Case {
        const char* name;
        int opened;
        int heard;  // the lesson playing once both sides settled
    };
    // The unlisted lesson comes last because it changes the home's list: 305 ends up at its head,
    // and a later case could no longer count on lesson 1 playing first.
    const Case cases[] = {
        {"a lesson the home lists: the page plays it, the home moves on to nothing", 2, 2},
        {"a lesson the home does not list: the home takes it to its head and plays it", 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        home->didClickPlayBtn();
        // The page must open while the home's stream is really playing, or there would be no
        // overlap to test.
        ASSERT_TRUE(waitUntil([&] { return playing() == std::vector<std::string>{url(1)}; }));

        page = std::make_shared<QHListenDetailViewController>();
        // Set before the push, so the page knows its lesson by the time it appears.
        page->id_ = 300 + c.opened;
        page->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(page, false);
        ASSERT_TRUE(waitUntil([&] { return playing() == std::vector<std::string>{url(c.heard)}; }));
        // The wait above ends at the first moment the right lesson plays alone. Another 0.6
        // seconds show that it stays so and that no second stream joins late.
        run(0.6);
        EXPECT_EQ(playing(), std::vector<std::string>{url(c.heard)});
        // The home never moved on to a next lesson of its own beside the page's.
        EXPECT_EQ(home->currentListen, 0);
        if (c.opened == 5) {
            EXPECT_EQ(longValue(home->listenArray[0], "ld_id"), 305);
        }
        // Clears up for the next case in order: silence the shared stream, close the page, then
        // drop the test's own pointer to it.
        delegate->globalModel->audioStream->stop();
        nav->popViewController(false);
        ui::test::settle();
        page.reset();
        // Gives callbacks still under way time to arrive before the home's streams are dropped;
        // the shared stream is then fetched anew and stopped, in case one of them started or
        // replaced it.
        run(0.3);
        home->audioStreamList.clear();
        if (auto stream = delegate->globalModel->audioStream) stream->stop();
    }
}

}  // namespace
