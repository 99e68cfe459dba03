// The daily list, its rows and the play-list panel: day headers and row heights, the playing
// mark after a notice, and choosing a lesson in the panel.
#include <gtest/gtest.h>

#include "foundation/JsonData.h"
#include "media/MediaCommon.h"
#include "media/QHListenDetailViewController.h"
#include "media/QHListenListCell.h"
#include "media/QHListenListView.h"
#include "media/QHListenListViewController.h"
#include "platform/audio/AudioStream.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "support/TestHome.h"
#include "media/MediaTestSupport.h"
#include "support/Waits.h"

using audio::AudioStream;
using tallyo::test::Reply;

namespace {

// Lays out lesson rows on their own, then drives the list screen and the play-list panel with
// taps, notices and loopback answers. Records go either straight into a row or into the server's
// replies, from which the pushed screens fill their tables. The playing mark depends on
// process-wide state: the stream held by `media::setSharedStream` and a notice on the default
// notification center, so the stream has to be shared and playing before the notice goes out.
// Teardown stops the shared stream, which would otherwise outlive the test that started it.
Json lesson(int n, const Json& day, const std::string& url = {}) {
    Json record = {{"ld_id", 300 + n}, {"ld_title", "第" + std::to_string(n) + "课"}, {"ld_lentime", 125},
                   {"ld_tag", "销售"}, {"ld_filesrc", url}};
    // A null day leaves the key out altogether, so the row meets a record without `ld_addtime`
    // rather than one that holds null.
    if (!day.is_null()) record["ld_addtime"] = day;
    return record;
}

// The height comes from a static call and the layout from a row object, so both are held against
// the same expected number. If they drifted apart, the line at the bottom would no longer sit on
// the row's edge.
TEST(LessonRow, DayHeadersAndHeights) {
    struct Case {
        const char* name;
        Json day;
        Json previousDay;  // "none": no row above
        double height;
    };
    // A header adds 30 points to the plain 60. Days are compared as strings: "2026-12-1" under
    // "2026-12-01" counts as a new day and gives 90. Two records that both lack a day are not
    // taken as the same day either.
    const Case cases[] = {
        {"first row", "2026-12-12", "none", 90},
        {"same day as above", "2026-12-12", "2026-12-12", 60},
        {"a new day", "2026-12-11", "2026-12-12", 90},
        {"days compare as text", "2026-12-1", "2026-12-01", 90},
        {"no day above", "2026-12-12", nullptr, 90},
        {"neither has a day", nullptr, nullptr, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json record = lesson(1, c.day);
        // "none" turns into a null Json, meaning there is no row above. A null `previousDay` is a
        // different case: there is a row above, but its record has no day.
        const Json above = c.previousDay == "none" ? Json() : lesson(0, c.previousDay);
        EXPECT_EQ(QHListenListCell::cellForHeightWithItem(record, above), c.height);
        auto row = std::make_shared<QHListenListCell>();
        row->setDict(record);
        row->updateDataWith(above);
        // The other expectations derive from the height. At 90 the header shows and the title
        // starts at 40; at 60 it is hidden and the title moves up the same 30 points, to 10.
        const bool header = c.height == 90;
        EXPECT_EQ(row->timeLabel->isHidden(), !header);
        EXPECT_EQ(row->titleBtn->frame().y, header ? 40 : 10);
        EXPECT_EQ(row->line->frame().y, c.height - 0.5);
        // 125 seconds are 2 * 60 + 5, shown with both parts padded to two digits.
        EXPECT_EQ(row->lengthLabel->text(), "02:05");
        if (header && c.day.is_string()) {
            EXPECT_EQ(row->timeLabel->text(), "  " + c.day.get<std::string>());
        }
    }
}

class LessonList : public ::testing::Test, public media_test::Fixture {
protected:
    void SetUp() override {
        const std::string tone = tallyo::test::readFixture("audio/tone.wav");
        for (int n = 1; n <= 3; ++n) server.on("/audio/lesson-" + std::to_string(n) + ".wav", Reply::text(tone, "audio/x-wav"));
        // Lessons 1 and 2 share a day and lesson 3 has an older one. Rows 0, 1 and 2 therefore
        // carry the ids 301, 302 and 303.
        lessons = Json::array({lesson(1, "2026-12-12", url(1)), lesson(2, "2026-12-12", url(2)), lesson(3, "2026-12-11", url(3))});
        server.on("/api/listenDaily/itemlist", Reply::envelope(0, "", lessons));
        for (int n = 1; n <= 3; ++n) {
            // Every item answer repeats the full play list, so the panel has its three rows
            // whichever lesson the page opened with.
            Json answer = {{"item", lessons[n - 1]}, {"previtem", 0}, {"nextitem", 0}, {"list", lessons}};
            server.on("/api/listenDaily/item?ld_id=" + std::to_string(300 + n), Reply::envelope(0, "", Json::array({answer})));
        }
    }
    void TearDown() override {
        if (auto stream = media::sharedStream()) stream->stop();
        ui::test::screenshotIfFailed(HasFailure(), "lesson-list");
    }
    std::string url(int n) const { return server.url("audio/lesson-" + std::to_string(n) + ".wav"); }
    // False also when the table gives back no lesson cell for that row, so a true result proves
    // both the cell and its mark.
    bool marked(const std::shared_ptr<ui::TableView>& table, int64_t row) {
        auto cell = std::dynamic_pointer_cast<QHListenListCell>(table->cellForRow({0, row}));
        return cell && cell->titleBtn->isSelected();
    }
    // The records the server hands out, filled in SetUp; tests post the same records as the object
    // of the notice.
    Json lessons;
};

// Rows hold no playback state: the notice redraws them from the shared stream.
TEST_F(LessonList, TheMarkFollowsTheNotice) {
    auto list = push(std::make_shared<QHListenListViewController>());
    ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 3; }));
    ASSERT_EQ(server.lastRequestTo("/api/listenDaily/itemlist").param("pageSize"), "10");

    // `url(2)` is the address in `lessons[1]`, so row 1 is the one to be marked. The wait for
    // playing comes before the notice because the redraw reads the stream's state at that moment.
    auto stream = AudioStream::make(url(2));
    stream->play();
    media::setSharedStream(stream);
    ASSERT_TRUE(waitUntil([&] { return stream->isPlaying(); }));
    EXPECT_FALSE(marked(list->table, 1)) << "nothing redraws before the notice";
    core::NotificationCenter::defaultCenter().post(media::kVoiceStartNotification, lessons[1]);
    EXPECT_TRUE(marked(list->table, 1));
    EXPECT_FALSE(marked(list->table, 0));
    EXPECT_FALSE(marked(list->table, 2));

    // The same notice with the same record goes out again and only the stream's state differs, so
    // the mark cannot come from the notice alone.
    stream->pause();
    ASSERT_TRUE(waitUntil([&] { return stream->isPaused(); }));
    core::NotificationCenter::defaultCenter().post(media::kVoiceStartNotification, lessons[1]);
    EXPECT_FALSE(marked(list->table, 1)) << "a paused lesson shows no mark";
}

// A row opens its lesson; back on the list, the lesson that started is marked.
TEST_F(LessonList, ARowOpensItsLessonAndTheListFollows) {
    auto list = push(std::make_shared<QHListenListViewController>());
    ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 3; }));
    list->table->tapRow({0, 2});
    ui::test::settle();
    auto page = std::dynamic_pointer_cast<QHListenDetailViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->id_, 303);
    // The mark stands for a playing stream, so the page may not be left before playback has really
    // begun.
    ASSERT_TRUE(waitUntil([&] { return page->voiceStream && page->voiceStream->isPlaying(); }));
    nav->popViewController(false);
    ui::test::settle();
    // Nothing is posted by hand in this test: the start of playback on the page has to reach the
    // list beneath it.
    EXPECT_TRUE(marked(list->table, 2));
    EXPECT_FALSE(marked(list->table, 0));
}

// A row's own favourite button: logged out it sends nothing; logged in it flips at once and
// then follows the server, a refusal flipping it back with the server's word.
TEST_F(LessonList, ARowsFavouriteButtonFollowsTheServer) {
    // The logged-out case has to stay first, because `logIn` is not undone between passes.
    struct Case {
        const char* what;
        bool loggedIn;
        int code;
        bool selected;
    } cases[] = {
        {"logged out: nothing sent", false, 0, false},
        {"refused: back as it was", true, 1, false},
        {"accepted: a favourite", true, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.loggedIn) logIn();
        server.on("/api/collect/add", Reply::envelope(c.code, c.code ? "收藏失败" : "收藏成功", Json::array()));
        auto list = push(std::make_shared<QHListenListViewController>());
        ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 3; }));
        auto cell = std::dynamic_pointer_cast<QHListenListCell>(list->table->cellForRow({0, 0}));
        ASSERT_TRUE(cell);
        // Requests add up over the passes, so the count is compared with the one taken just before
        // the tap.
        const size_t before = server.requestsTo("/api/collect/add").size();
        ASSERT_TRUE(ui::test::tap(cell->favBtn));
        EXPECT_EQ(cell->favBtn->isSelected(), c.loggedIn) << "flips at once";
        if (c.loggedIn) {
            ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/api/collect/add").size() == before + 1; }));
            // After a refusal the button and the message are awaited together. An accepted tap
            // already shows its final state from the first flip, so there this wait ends at once.
            ASSERT_TRUE(waitUntil([&] { return cell->favBtn->isSelected() == c.selected && (!c.code || ui::test::findByText("收藏失败")); }, tallyo::test::kPageWait));
            const auto sent = server.lastRequestTo("/api/collect/add");
            EXPECT_EQ(sent.param("c_id"), "301");
            EXPECT_EQ(sent.param("uc_type"), "4");
        } else {
            // A request that must not happen cannot be waited for; the loop turns for 0.3 seconds
            // to let a stray one arrive.
            run(0.3);
            EXPECT_EQ(server.requestsTo("/api/collect/add").size(), before);
        }
        EXPECT_EQ(cell->favBtn->isSelected(), c.selected);
        ui::test::advance(2.5);  // the notice goes
        nav->popViewController(false);
        ui::test::settle();
    }
}

// A page of fewer than ten lessons is the last: the footer hides; a full page keeps it.
TEST_F(LessonList, AShortPageIsTheLast) {
    // 9 and 10 lie on either side of the limit, which equals the `pageSize` the list asks for.
    for (const int count : {3, 9, 10}) {
        SCOPED_TRACE(count);
        Json page = Json::array();
        for (int n = 1; n <= count; ++n) page.push_back(lesson(n, "2026-12-12"));
        server.on("/api/listenDaily/itemlist", Reply::envelope(0, "", page));
        auto list = push(std::make_shared<QHListenListViewController>());
        // The row count alone is not enough: the footer is read once the list has also finished
        // loading.
        ASSERT_TRUE(waitUntil([&] { return list->rows().size() == size_t(count) && !list->list().isLoading(); }));
        ASSERT_TRUE(list->table->refreshFooter());
        EXPECT_EQ(list->table->refreshFooter()->isHidden(), count < 10);
        nav->popViewController(false);
        ui::test::settle();
    }
}

// The panel lists the play list it was first filled with; a choice loads that lesson on the
// page and slides the panel away.
TEST_F(LessonList, PanelChoiceLoadsTheLesson) {
    auto page = std::make_shared<QHListenDetailViewController>();
    page->id_ = 301;
    push(page);
    ASSERT_TRUE(waitUntil([&] { return page->dataDict.is_object(); }));
    // Loading the page does not bring up the panel; the list button does.
    EXPECT_FALSE(page->hasListView());
    page->buttonClick(QHListenDetailViewController::kListTag);
    ui::test::settle();
    auto panel = page->listView();
    const double height = ui::Screen::size().height;
    // The panel's top edge tells its state. On a screen 800 high it stands at 400 when open and at
    // 800, just below the visible area, once it has slid away.
    EXPECT_EQ(panel->frame().y, height / 2);
    ASSERT_EQ(panel->table->numberOfRows(0), 3);

    panel->table->tapRow({0, 2});
    // Row 2 carries id 303. The page's own record is awaited, since the tap first has to fetch
    // that lesson from the server.
    ASSERT_TRUE(waitUntil([&] { return longValue(page->item(), "ld_id") == 303; }));
    ui::test::settle();
    EXPECT_EQ(panel->frame().y, height) << "slid away";
    EXPECT_EQ(page->voiceStream->url(), url(3));
    ASSERT_TRUE(waitUntil([&] { return page->voiceStream->isPlaying(); }));
    // Panel rows are of another class, without a day header, so their height is a constant 60 that
    // needs no record.
    auto row = std::dynamic_pointer_cast<QHListenListNoTimeCell>(panel->table->cellForRow({0, 2}));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->titleBtn->isSelected()) << "the panel marks the lesson that plays";
    EXPECT_EQ(QHListenListNoTimeCell::cellForHeight(), 60);
}

}  // namespace
