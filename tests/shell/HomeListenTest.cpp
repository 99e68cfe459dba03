// The home's lesson block playing the served tone through GStreamer: the sequence of lessons on
// the one shared stream, stopping, an empty block, the lesson page's announcements, and a
// replaced stream that never starts a second lesson.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "platform/audio/AudioStream.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/test/Driver.h"
#include "shell/AppDelegate.h"
#include "shell/QHAppIndexViewController.h"
#include "shell/QHHomeListenCell.h"
#include "shell/QHHomeViewController.h"
#include "shell/ShellScreens.h"
#include "support/LoopbackServer.h"
#include "support/TestHome.h"
#include "support/Waits.h"

using audio::AudioStream;
using audio::StreamState;
using tallyo::test::LoopbackServer;
using tallyo::test::Reply;

namespace {

// A short lesson (0.3 s of a soft tone, WAV), so a run of lessons plays out quickly without
// seeking, which the loopback server's answers do not offer.
std::string shortLesson() {
    const uint32_t rate = 8000, samples = rate * 3 / 10, bytes = samples * 2;
    std::string wav;
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) wav.push_back(char((v >> (8 * i)) & 0xff)); };
    auto put16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) wav.push_back(char((v >> (8 * i)) & 0xff)); };
    wav += "RIFF";
    put32(36 + bytes);
    wav += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    wav += "data";
    put32(bytes);
    for (uint32_t i = 0; i < samples; ++i) put16(uint16_t(int16_t(3000 * ((i / 9) % 2 ? 1 : -1))));
    return wav;
}

class HomeListenTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        core::Settings::shared().set("api.mainBase", server.baseUrl());
        core::Settings::shared().set("audio.sink", "fakesink");
        core::UserDefaults::resetStandard();
        // Past the first-launch guide: the launch enters the main interface.
        core::UserDefaults::standard().setBool(AppDelegate::guideFlagKey(), true);
        registerShellScreens();
        const std::string tone = shortLesson();
        for (int i = 1; i <= 4; ++i) server.on("/audio/lesson-" + std::to_string(i) + ".wav", Reply::text(tone, "audio/x-wav"));
        lastsLonger(5);
        server.on("/api/listenDaily/itemlist", Reply::envelope(0, "", lessons({1, 2, 3})));
        server.otherwise([](const tallyo::test::ReceivedRequest&) { return Reply::envelope(0, "", Json::array()); });

        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        ui::Application::shared().launch(Json::object());
        ui::test::settle();
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(delegate->tabBar->viewControllers()[0]);
        home = std::dynamic_pointer_cast<QHHomeViewController>(nav->viewControllers().front());
        ASSERT_TRUE(home);
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return home->listenArray.size() == 3; }, tallyo::test::kPageWait));
        ui::test::settle();
    }
    void TearDown() override {
        if (auto stream = shared()) stream->stop();
        ui::test::screenshotIfFailed(HasFailure(), "home-listen");
    }

    Json lessons(const std::vector<int>& numbers) const {
        Json list = Json::array();
        for (int n : numbers)
            list.push_back({{"id", 900 + n}, {"ld_id", 300 + n}, {"ld_title", "第" + std::to_string(n) + "课"},
                            {"ld_filesrc", server.url("audio/lesson-" + std::to_string(n) + ".wav")}, {"ld_lentime", 60}});
        return list;
    }

    // Serves lesson `n` as the two-second tone, for cases that need it still playing a while on.
    void lastsLonger(int n) {
        server.on("/audio/lesson-" + std::to_string(n) + ".wav",
                  Reply::text(tallyo::test::readFixture("audio/tone.wav"), "audio/x-wav"));
    }

    std::shared_ptr<AudioStream> shared() const { return delegate->globalModel->audioStream; }
    std::shared_ptr<QHHomeListenCell> cell() const {
        return std::dynamic_pointer_cast<QHHomeListenCell>(home->table->cellForRow({QHHomeViewController::kListenSection, 0}));
    }
    bool playing(const std::string& url) const {
        auto stream = shared();
        return stream && stream->isPlaying() && stream->url() == url;
    }
    // Audio keeps real time and starts on GStreamer's threads, which a busy machine can hold
    // back for seconds: the deadline only bounds a failure, the wait ends with the event.
    bool waitUntil(const std::function<bool()>& done, double seconds = 30) {
        return core::RunLoop::main().runUntil(done, seconds);
    }
    // Lets the loop turn for a while of real time (the audio keeps real time).
    void run(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        waitUntil([&] { return std::chrono::steady_clock::now() >= until; }, seconds + 1);
    }
    int playingCount() const {
        int count = 0;
        for (const auto& stream : home->audioStreamList) count += stream->isPlaying();
        return count;
    }

    LoopbackServer server;
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<QHHomeViewController> home;
};

TEST_F(HomeListenTest, PlayButtonPlaysTheLessonsInTurnThenStops) {
    auto block = cell();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->txtLabel->text(), "共3条,3分钟");
    block->playBtn->sendActions(ui::TouchUpInside);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const std::string url = server.url("audio/lesson-" + std::to_string(n) + ".wav");
        ASSERT_TRUE(waitUntil([&] { return playing(url); }));
        EXPECT_EQ(home->currentListen, n - 1);
        EXPECT_EQ(shared()->tag, 900 + n);
        EXPECT_EQ(cell()->audioStream, shared());
        EXPECT_TRUE(cell()->playBtn->isSelected());
        EXPECT_EQ(playingCount(), 1);
    }
    ASSERT_TRUE(waitUntil([&] { return !shared(); }));
    EXPECT_TRUE(home->audioStreamList.empty());
    EXPECT_FALSE(cell()->playBtn->isSelected());
    EXPECT_FALSE(cell()->audioStream);
}

TEST_F(HomeListenTest, StoppingInTheMiddleStartsNothingElse) {
    home->didClickPlayBtn();
    const std::string first = server.url("audio/lesson-1.wav");
    ASSERT_TRUE(waitUntil([&] { return playing(first); }));
    cell()->playBtn->sendActions(ui::TouchUpInside);
    run(0.5);
    EXPECT_TRUE(home->audioStreamList.empty());
    EXPECT_FALSE(shared() && shared()->isPlaying());
    for (int n = 2; n <= 3; ++n) EXPECT_FALSE(playing(server.url("audio/lesson-" + std::to_string(n) + ".wav")));
}

TEST_F(HomeListenTest, PlayWithoutLessonsOnlyStopsTheSharedStream) {
    auto other = AudioStream::make(server.url("audio/lesson-5.wav"));
    other->play();
    delegate->globalModel->audioStream = other;
    ASSERT_TRUE(waitUntil([&] { return other->isPlaying(); }));
    home->listenArray = Json::array();
    home->didClickPlayBtn();  // the shared stream plays: this stops it
    EXPECT_FALSE(other->isPlaying());
    home->didClickPlayBtn();
    run(0.3);
    EXPECT_TRUE(home->audioStreamList.empty());
    EXPECT_EQ(shared(), other);
    EXPECT_FALSE(other->isPlaying());
}

TEST_F(HomeListenTest, LessonPageAnnouncementsAreFollowed) {
    for (int n : {2, 4}) lastsLonger(n);
    // A listed lesson played by the page: the block marks it.
    auto page = AudioStream::make(server.url("audio/lesson-2.wav"));
    page->play();
    delegate->globalModel->audioStream = page;
    ASSERT_TRUE(waitUntil([&] { return page->isPlaying(); }));
    core::NotificationCenter::defaultCenter().post("NSNofification_Voice_Start", lessons({2})[0]);
    EXPECT_EQ(cell()->audioStream, page);
    EXPECT_TRUE(cell()->playBtn->isSelected());
    EXPECT_EQ(home->listenArray.size(), 3u);

    // An unlisted lesson goes to the head; the home plays it on a stream of its own, then
    // nothing follows. A second one replaces it there.
    for (int n : {4, 5}) {
        SCOPED_TRACE(n);
        const Json lesson = lessons({n})[0];
        auto pageStream = AudioStream::make(lesson["ld_filesrc"].get<std::string>());
        shared()->stop();
        pageStream->play();
        delegate->globalModel->audioStream = pageStream;
        core::NotificationCenter::defaultCenter().post("NSNofification_Voice_Start", lesson);
        EXPECT_EQ(home->listenArray.size(), 4u);
        EXPECT_EQ(home->listenArray[0]["ld_id"], 300 + n);
        EXPECT_TRUE(home->audioStreamList.empty()) << "the announcement ends the play list";
        ASSERT_TRUE(waitUntil([&] { return playing(lesson["ld_filesrc"].get<std::string>()); }));
        EXPECT_NE(shared(), pageStream) << "the home plays it on its own stream";
        EXPECT_FALSE(pageStream->isPlaying());
    }
    ASSERT_TRUE(waitUntil([&] { return !shared(); }));
    run(0.3);
    EXPECT_FALSE(shared());
}

TEST_F(HomeListenTest, AStreamThatWasReplacedNeverStartsAnotherLesson) {
    lastsLonger(1);
    home->didClickPlayBtn();
    ASSERT_TRUE(waitUntil([&] { return playing(server.url("audio/lesson-1.wav")); }));
    // The lesson page takes over: it stops the shared stream at once and installs its own.
    auto page = AudioStream::make(server.url("audio/lesson-5.wav"));
    shared()->stop();
    page->play();
    delegate->globalModel->audioStream = page;
    ASSERT_TRUE(waitUntil([&] { return page->isPlaying(); }));
    run(0.5);
    EXPECT_TRUE(page->isPlaying()) << "the home's old stream did not stop the page's";
    EXPECT_EQ(shared(), page);
    EXPECT_EQ(playingCount(), 0) << "and started no lesson of its own";

    // Pressing play again while another run was starting: the first run's stop is ignored.
    home->didClickPlayBtn();  // stops the page's stream
    home->didClickPlayBtn();  // starts the block
    ASSERT_TRUE(waitUntil([&] { return playing(server.url("audio/lesson-1.wav")); }));
    home->startVoice();       // a new run replaces the one playing
    run(0.5);
    EXPECT_TRUE(playing(server.url("audio/lesson-1.wav")));
    EXPECT_EQ(home->currentListen, 0);
    EXPECT_EQ(playingCount(), 1);
}

// 我的 stores what its first answer brings through the user store, which reads the user anew: the
// lessons play on across the tab switch and the block shows what plays.
TEST_F(HomeListenTest, TheLessonsPlayOnAcrossATabSwitchThatReadsTheUserAnew) {
    GlobalModel::parseGlobalModelWithLoginDictionary({{"userid", "77"}, {"password", "pw"}});
    ui::test::settle();
    lastsLonger(1);
    home->didClickPlayBtn();
    ASSERT_TRUE(waitUntil([&] { return playing(server.url("audio/lesson-1.wav")); }));
    auto before = delegate->globalModel;
    delegate->tabBar->setSelectedIndex(3);
    GlobalModel::setValue("12", "shell");
    ASSERT_NE(delegate->globalModel, before) << "the user was read anew";
    EXPECT_EQ(delegate->globalModel->shell, "12");
    delegate->tabBar->setSelectedIndex(0);
    ui::test::settle();
    for (int n = 2; n <= 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(waitUntil([&] { return playing(server.url("audio/lesson-" + std::to_string(n) + ".wav")); }));
        EXPECT_EQ(cell()->audioStream, shared());
        EXPECT_TRUE(cell()->playBtn->isSelected());
        EXPECT_EQ(playingCount(), 1);
    }
    ASSERT_TRUE(waitUntil([&] { return !shared(); }));
    EXPECT_FALSE(cell()->playBtn->isSelected());
}

}  // namespace

// A home whose tab bar was replaced (after a login or logout) is released, so it never plays
// lessons or follows announcements again.
TEST_F(HomeListenTest, AReplacedHomeIsReleased) {
    std::weak_ptr<QHHomeViewController> old = home;
    home.reset();
    delegate->postInitAppIndexViewController();
    ui::test::settle();
    run(0.3);
    EXPECT_TRUE(old.expired()) << old.use_count();
}
