// The lesson page on real GStreamer streams served from loopback: which stream an opening plays
// on, the notice, previous and next at the ends, favourites, and the bar title beside the
// favourite button.
#include <gtest/gtest.h>

#include "foundation/JsonData.h"
#include "media/MediaCommon.h"
#include "media/QHListenDetailViewController.h"
#include "platform/audio/AudioStream.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "support/TestHome.h"
#include "media/MediaTestSupport.h"
#include "support/Waits.h"

using audio::AudioStream;
using tallyo::test::Reply;

namespace {

// Opens the lesson page on loopback answers and follows its stream, play button, notices and
// favourite button. `open` pushes a page by lesson number and returns once `dataDict` is filled;
// `playing` first puts a running stream into the shared slot, as another screen would. That slot
// outlives a page, so the test that compares openings empties it on each pass and teardown stops
// whatever is left. A second fixture, which prepares no lessons, feeds the page answers of the
// wrong shape.
class LessonPage : public ::testing::Test, public media_test::Fixture {
protected:
    void SetUp() override {
        const std::string tone = tallyo::test::readFixture("audio/tone.wav");
        for (int n = 1; n <= 3; ++n) {
            server.on("/audio/lesson-" + std::to_string(n) + ".wav", Reply::text(tone, "audio/x-wav"));
            // 0 stands for no neighbour. Lesson 1 gets 0 and 302, lesson 2 gets 301 and 303,
            // lesson 3 gets 302 and 0.
            Json answer = {{"item", lesson(n)}, {"previtem", n > 1 ? 300 + n - 1 : 0},
                           {"nextitem", n < 3 ? 300 + n + 1 : 0}, {"list", Json::array({lesson(1), lesson(2), lesson(3)})}};
            server.on("/api/listenDaily/item?ld_id=" + std::to_string(300 + n), Reply::envelope(0, "", Json::array({answer})));
        }
    }
    void TearDown() override {
        // Both streams are stopped because a test that fails halfway can leave the page holding
        // one that is not the shared one.
        if (auto stream = media::sharedStream()) stream->stop();
        if (page && page->voiceStream) page->voiceStream->stop();
        ui::test::screenshotIfFailed(HasFailure(), "lesson-page");
    }

    Json lesson(int n) const {
        return {{"ld_id", 300 + n}, {"ld_title", "第" + std::to_string(n) + "课"}, {"ld_lentime", 2},
                {"ld_filesrc", url(n)}, {"ld_content", "<p>正文<b>重点</b></p>"}, {"is_collected", 0},
                {"url", server.url("pages/lesson")}};
    }
    std::string url(int n) const { return server.url("audio/lesson-" + std::to_string(n) + ".wav"); }

    // The page is kept in the fixture so that teardown can reach its stream. A failed wait is
    // recorded with EXPECT, since ASSERT cannot be used in a function that returns a value; the
    // test then goes on with the page as it is.
    std::shared_ptr<QHListenDetailViewController> open(int n) {
        page = std::make_shared<QHListenDetailViewController>();
        page->id_ = 300 + n;
        push(page);
        EXPECT_TRUE(waitUntil([&] { return page->dataDict.is_object(); }));
        return page;
    }
    // A stream of lesson `n` playing past its start, as another screen left it.
    std::shared_ptr<AudioStream> playing(int n) {
        auto stream = AudioStream::make(url(n));
        stream->play();
        media::setSharedStream(stream);
        // Progress above 0 matters as well as playing: the paused case expects the page to go back
        // to the start, which proves something only if the stream had moved away from it.
        EXPECT_TRUE(waitUntil([&] { return stream->isPlaying() && stream->currentTime().progress > 0; }));
        return stream;
    }

    std::shared_ptr<QHListenDetailViewController> page;
};

// Each opening ends with at most one stream playing and the button showing whether it plays.
TEST_F(LessonPage, OpeningPlaysOnTheOneSharedStream) {
    enum class Before { Nothing, Playing, Paused, Stopped, Another };
    struct Case {
        const char* name;
        Before before;
        bool sameStream;  // the page took the stream that was shared
        bool plays;
    };
    // The page opens lesson 1 throughout. It takes over a shared stream of that same lesson and
    // makes its own in the other cases. A paused lesson is the one opening after which nothing
    // plays.
    const Case cases[] = {
        {"nothing played yet", Before::Nothing, false, true},
        {"the lesson plays: it goes on", Before::Playing, true, true},
        {"the lesson is paused: back to 0, nothing starts", Before::Paused, true, false},
        {"the lesson stopped: it starts again", Before::Stopped, true, true},
        {"another lesson plays: it stops", Before::Another, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stop comes before the slot is emptied, because afterwards the last pass's stream can
        // no longer be reached through it.
        if (auto stream = media::sharedStream()) stream->stop();
        media::setSharedStream(nullptr);
        std::shared_ptr<AudioStream> before;
        // `Another` starts lesson 2 while the page opens lesson 1; the remaining states use the
        // very lesson that is opened.
        if (c.before != Before::Nothing) before = playing(c.before == Before::Another ? 2 : 1);
        if (c.before == Before::Paused) {
            before->pause();
            ASSERT_TRUE(waitUntil([&] { return before->isPaused(); }));
        }
        if (c.before == Before::Stopped) before->stop();

        open(1);
        // With nothing played before, `before` is null, so the expected inequality also demands
        // that the page made a stream.
        EXPECT_EQ(page->voiceStream == before, c.sameStream);
        EXPECT_EQ(media::sharedStream(), page->voiceStream);
        if (c.plays) {
            ASSERT_TRUE(waitUntil([&] { return page->voiceStream->isPlaying(); }));
            EXPECT_TRUE(page->actionBtn->isSelected());
            EXPECT_EQ(page->voiceStream->url(), url(1));
        } else {
            // Gives a wrongly started stream time to show itself before the page is checked for
            // silence.
            run(0.3);
            EXPECT_FALSE(page->voiceStream->isPlaying());
            EXPECT_FALSE(page->actionBtn->isSelected());
            // Back at the start: a stream that can seek may report its length meanwhile.
            const std::string shown = page->timeLabel->text();
            EXPECT_TRUE(shown.starts_with("00:00 / ") || shown.starts_with("0:00 / ")) << shown;
            EXPECT_EQ(page->voiceSlider->value(), 0);
        }
        // Reached when another lesson was playing: the page has its own stream now, and the
        // earlier one must have gone quiet.
        if (before && !c.sameStream) {
            EXPECT_FALSE(before->isPlaying());
        }
        nav->popViewController(false);
        ui::test::settle();
    }
}

// The notice goes out when the page's stream starts or stops playing, never for a pause, with the
// record that was shown, also once the page is gone.
TEST_F(LessonPage, NoticeOnPlayingAndStoppedOnly) {
    // Declared before the observer whose callback writes into it, so it is also destroyed after
    // it.
    std::vector<int64_t> notices;
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        media::kVoiceStartNotification, [&](const core::Notification& n) { notices.push_back(n.object.value("ld_id", 0)); });
    open(1);
    ASSERT_TRUE(waitUntil([&] { return page->voiceStream->isPlaying(); }));
    ASSERT_FALSE(notices.empty());
    // How many notices a start posts is left open; whatever their number, each must name lesson
    // 301.
    EXPECT_EQ(notices, std::vector<int64_t>(notices.size(), 301));

    page->actionBtnClick();  // pause
    ASSERT_TRUE(waitUntil([&] { return page->voiceStream->isPaused(); }));
    // Counted once the pause has taken effect, so the notices of the start are included and a late
    // one from the pause would raise the number.
    const size_t paused = notices.size();
    run(0.2);
    EXPECT_EQ(notices.size(), paused) << "a pause posts nothing";
    // One handler serves both directions: the first call paused the stream, this one resumes it.
    page->actionBtnClick();  // resume
    ASSERT_TRUE(waitUntil([&] { return page->voiceStream->isPlaying(); }));
    EXPECT_GT(notices.size(), paused);

    // The test's own reference lets it go on asking the stream after its pointer to the page is
    // dropped.
    auto stream = page->voiceStream;
    nav->popViewController(false);
    ui::test::settle();
    page.reset();
    EXPECT_TRUE(stream->isPlaying()) << "leaving the page stops nothing";
    const size_t before = notices.size();
    // The page has been popped and released by the test, yet the stop must still post a notice
    // with the record it showed, 301.
    stream->stop();
    ASSERT_TRUE(waitUntil([&] { return notices.size() > before; }));
    EXPECT_EQ(notices.back(), 301);
}

// At the ends a button shows a text and sends nothing; elsewhere it loads the neighbour named in
// the answer. Lesson 1 forwards and lesson 3 backwards both lead to 302.
TEST_F(LessonPage, PreviousAndNextStopAtTheEnds) {
    struct Case {
        int lesson;
        int64_t tag;
        const char* hud;  // nullptr: the neighbour loads
        int64_t loads;
    };
    const Case cases[] = {
        {1, QHListenDetailViewController::kPreviousTag, "已经是第一篇了!", 0},
        {3, QHListenDetailViewController::kNextTag, "已经到最后了!", 0},
        {1, QHListenDetailViewController::kNextTag, nullptr, 302},
        {3, QHListenDetailViewController::kPreviousTag, nullptr, 302},
    };
    for (const auto& c : cases) {
        // Puts lesson and button into one number for the failure message: for lesson 3 it is 3000
        // plus the tag.
        SCOPED_TRACE(c.lesson * 1000 + c.tag);
        open(c.lesson);
        // Counted after the opening, whose own request is thereby included, so a rise can come
        // only from the button.
        const size_t asked = server.requestsTo("/api/listenDaily/item").size();
        page->buttonClick(c.tag);
        if (c.hud) {
            EXPECT_TRUE(ui::test::findByText(c.hud));
            run(0.2);
            EXPECT_EQ(server.requestsTo("/api/listenDaily/item").size(), asked);
        } else {
            ASSERT_TRUE(waitUntil([&] { return longValue(page->item(), "ld_id") == c.loads; }));
            // The button may show playing only if the page holds a stream. Whether sound has begun
            // is left open, as playback starts some time after the record arrives.
            EXPECT_FALSE(page->actionBtn->isSelected() && !page->voiceStream);
        }
        nav->popViewController(false);
        ui::test::settle();
    }
}

// A refused favourite puts the button back; an accepted one keeps it and the record follows.
TEST_F(LessonPage, FavouriteFollowsTheServer) {
    logIn();
    struct Case {
        int code;
        bool selected;
    };
    // Every opening gets a record with `is_collected` 0, so both passes begin with the button
    // unselected and the tap means adding.
    for (const Case c : {Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE(c.code);
        server.on("/api/collect/add", Reply::envelope(c.code, c.code ? "收藏失败" : "收藏成功", Json::array()));
        open(1);
        page->favBtnClick();
        EXPECT_TRUE(page->favBtn->isSelected()) << "flips at once";
        // What is awaited depends on the case. After a refusal the button flips back; after an
        // acceptance it has been selected since the tap, so waiting on it would end before the
        // answer came, and the record is watched instead.
        ASSERT_TRUE(waitUntil([&] {
            return c.code ? !page->favBtn->isSelected() : intValue(page->item(), "is_collected") == 1;
        }, tallyo::test::kPageWait));
        EXPECT_EQ(page->favBtn->isSelected(), c.selected);
        EXPECT_EQ(intValue(page->item(), "is_collected"), c.selected ? 1 : 0);
        const auto sent = server.lastRequestTo("/api/collect/add");
        EXPECT_EQ(sent.param("c_id"), "301");
        EXPECT_EQ(sent.param("uc_type"), "4");
        if (c.code) {
            EXPECT_TRUE(ui::test::findByText("收藏失败"));
        }
        nav->popViewController(false);
        ui::test::settle();
    }
}

// Forty wide letters make a title that would run into the button if nothing held it back. The
// record has just an id and a title, since the bar is all that is looked at.
TEST_F(LessonPage, TheBarTitleEndsBeforeTheFavouriteButton) {
    server.on("/api/listenDaily/item?ld_id=301",
              Reply::envelope(0, "", Json::array({{{"item", {{"ld_id", 301}, {"ld_title", std::string(40, 'W')}}}}})));
    open(1);
    auto title = page->QHBaseViewController::titleLabel;
    ASSERT_EQ(title->text(), std::string(40, 'W'));
    // Bounds are relative to their own view, so both rectangles are converted to the same outer
    // space before they are compared.
    const ui::Rect shown = title->convertRectTo(title->bounds(), nullptr);
    const ui::Rect favourite = page->favBtn->convertRectTo(page->favBtn->bounds(), nullptr);
    EXPECT_LE(shown.maxX(), favourite.x);
    // Staying centred while ending before the button means giving up room on both sides. On a
    // screen 400 wide with the button at 350, the title could span 50 to 350 and no more.
    EXPECT_DOUBLE_EQ(shown.x + shown.width / 2, ui::Screen::size().width / 2) << "still centred";
    nav->popViewController(false);
    ui::test::settle();
}

}  // namespace

namespace {

class LessonAnswers : public ::testing::Test, public media_test::Fixture {
protected:
    void TearDown() override { ui::test::screenshotIfFailed(HasFailure(), "lesson-answers"); }
};

// Whatever the lesson answer holds, the page shows what it can and plays nothing without an address.
TEST_F(LessonAnswers, OddAnswersShowWithoutPlaying) {
    logIn();
    // The wrong shapes go from the outside in: no data, an empty array, an element that is no
    // object, an item and a neighbour that are strings, and finally a real item whose address and
    // title have wrong types beside a list that is a number.
    const Json answers[] = {
        nullptr,
        Json::array(),
        Json::array({"x"}),
        Json::array({{{"item", "x"}, {"previtem", "y"}}}),
        Json::array({{{"item", {{"ld_filesrc", 5}, {"ld_title", Json::array()}, {"ld_content", "<p>"}}}, {"list", 3}}}),
    };
    for (const auto& data : answers) {
        SCOPED_TRACE(data.dump());
        server.on("/api/listenDaily/item", tallyo::test::Reply::envelope(0, "", data));
        auto page = std::make_shared<QHListenDetailViewController>();
        page->id_ = 1;
        push(page);
        // Waits for the request and then a little longer, not for `dataDict` as `open` does,
        // because such an answer may never fill it.
        ASSERT_TRUE(waitUntil([&] { return !server.requestsTo("/api/listenDaily/item").empty(); }));
        run(0.2);
        // List, next, favourite and play are pressed in turn, as each may need a part of the
        // answer that is missing or of another type.
        page->buttonClick(QHListenDetailViewController::kListTag);
        page->buttonClick(QHListenDetailViewController::kNextTag);
        page->favBtnClick();
        page->actionBtnClick();
        run(0.2);
        // A stream object may exist here; what counts is that it does not play.
        EXPECT_FALSE(page->voiceStream && page->voiceStream->isPlaying());
        nav->popViewController(false);
        ui::test::settle();
        // The next pass waits for a non-empty request list, so it has to begin with an empty one.
        server.reset();
    }
}

}  // namespace

namespace {

// The time follows the decoded samples, also again after a screen was presented over the page.
TEST_F(LessonPage, TimeFollowsThePlayAfterAPresentation) {
    open(1);
    // The text "/ 00:02" does not contain "/ 0:02", so the wait ends only on the form with a
    // one-digit minute.
    ASSERT_TRUE(waitUntil([&] { return page->timeLabel->text().find("/ 0:02") != std::string::npos; }));
    page->presentViewController(std::make_shared<ui::ViewController>(), false);
    ui::test::settle();
    page->dismissViewController(false);
    ui::test::settle();
    // Both values are read after the dismissal, so a slider that moves past them proves that
    // updates go on once the page is back in front.
    const std::string before = page->timeLabel->text();
    const double slider = page->voiceSlider->value();
    ASSERT_TRUE(waitUntil([&] { return page->voiceSlider->value() > slider; }, tallyo::test::kPageWait)) << before;
    // Being covered and uncovered must not make the page exchange its stream for another.
    EXPECT_EQ(media::sharedStream(), page->voiceStream);
}

}  // namespace
