// The video lessons: the page address built from outside values, the list that keeps its
// footer and pulls with the animated header, and the lesson views' stream holder and player row.
#include <gtest/gtest.h>

#include "foundation/JsonData.h"
#include "media/MediaCommon.h"
#include "media/QHInsuranceVideoViewController.h"
#include "media/QHInsuranceVideoWebViewController.h"
#include "media/QHListenCells.h"
#include "platform/audio/AudioStream.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/test/Lists.h"
#include "support/TestHome.h"
#include "media/MediaTestSupport.h"

using tallyo::test::Reply;

namespace {

class VideoLessons : public ::testing::Test, public media_test::Fixture {
protected:
    void TearDown() override {
        // The shared stream belongs to the process and outlives the test, so it is stopped here to
        // keep it from playing into the next one. It may be null when nothing was played.
        if (auto stream = media::sharedStream()) stream->stop();
        ui::test::screenshotIfFailed(HasFailure(), "video-lessons");
    }
};

TEST_F(VideoLessons, PageAddressEscapesItsParts) {
    const std::string base = server.baseUrl() + "weiyuedu_info/";
    // Nobody has logged in yet, so the user part after the last slash is empty.
    EXPECT_EQ(QHInsuranceVideoViewController::videoAddress({{"a_id", 701}}), base + "701/");
    // The space in the user id must come out as %20 in each address below.
    GlobalModel::parseGlobalModelWithLoginDictionary({{"userid", "7 7"}, {"password", "pw"}});
    struct Case {
        Json id;
        std::string address;
    };
    // Slashes, the question mark, the equals sign and the hash are escaped, so an odd id stays one
    // path segment and cannot start a query or a fragment. A null id leaves its segment empty,
    // which gives two slashes in a row.
    const Case cases[] = {
        {701, base + "701/7%207"},
        {"../../login?x=1#y", base + "..%2F..%2Flogin%3Fx%3D1%23y/7%207"},
        {nullptr, base + "/7%207"},
    };
    for (const auto& c : cases) EXPECT_EQ(QHInsuranceVideoViewController::videoAddress({{"a_id", c.id}}), c.address);
}

TEST_F(VideoLessons, ListKeepsItsFooterPullsWithTheAnimatedHeaderAndOpensThePage) {
    Json videos = Json::array();
    for (int i = 0; i < 3; ++i) videos.push_back({{"a_id", 700 + i}, {"a_title", "视频" + std::to_string(i)}, {"like_num", "1"}});
    server.on("/video_list", Reply::envelope(0, "", videos));
    auto list = push(std::make_shared<QHInsuranceVideoViewController>());
    ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 3; }));
    EXPECT_FALSE(list->table->refreshFooter()->isHidden()) << "a short page leaves the footer";
    list->loadMoreTableData();
    // The same three records answer page 2 as well, so six rows show that a further page is
    // appended, with no filtering of repeated ids.
    ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 6; }));
    EXPECT_EQ(server.lastRequestTo("/video_list").param("page"), "2");
    // The animated header brings the first page back in place of the rows.
    const auto& header = list->table->refreshHeader();
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->images(ui::RefreshState::Refreshing).empty()) << "the animated header";
    ASSERT_TRUE(ui::test::pullToRefresh(*list->table));
    // Three rows instead of nine: the pull replaces the list. The header must have finished too,
    // as the rows may change first.
    ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 3 && !header->isRefreshing(); }));
    EXPECT_EQ(server.lastRequestTo("/video_list").param("page"), "1");

    // Row 1 is the second record, so the page must open with id 701 and its title.
    list->table->tapRow({0, 1});
    ui::test::settle();
    auto page = std::dynamic_pointer_cast<QHInsuranceVideoWebViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, server.baseUrl() + "weiyuedu_info/701/");
    EXPECT_EQ(strValue(page->dict, "a_title", ""), "视频1");
}

TEST_F(VideoLessons, OneStreamHolderForTheProcess) {
    auto first = QHVoiceCenter::sharedInstance()->getAudioStream();
    // A holder made separately still gives the same stream, so the stream is not kept per object.
    EXPECT_EQ(first, std::make_shared<QHVoiceCenter>()->getAudioStream());
    EXPECT_EQ(QHVoiceCenter::sharedInstance(), QHVoiceCenter::sharedInstance());
}

// Showing a lesson in a player row leaves what plays alone; its button replaces it.
TEST_F(VideoLessons, PlayerRowStartsOnlyFromItsButton) {
    const std::string tone = tallyo::test::readFixture("audio/tone.wav");
    server.on("/audio/a.wav", Reply::text(tone, "audio/x-wav"));
    server.on("/audio/b.wav", Reply::text(tone, "audio/x-wav"));
    // Stands for a lesson that is already playing when the user opens another one.
    auto other = audio::AudioStream::make(server.url("audio/a.wav"));
    other->play();
    media::setSharedStream(other);
    ASSERT_TRUE(waitUntil([&] { return other->isPlaying(); }));

    auto row = std::make_shared<QHListenVoiceCell>();
    row->dict = {{"ld_filesrc", server.url("audio/b.wav")}};
    row->updateData();
    // Leaves time for a wrong stop or start to take effect before the checks.
    run(0.2);
    EXPECT_TRUE(other->isPlaying()) << "filling the row stops nothing";
    EXPECT_EQ(media::sharedStream(), other);

    row->actionBtnClick();
    // The new stream is awaited first; only then is the old one checked to have stopped and the
    // shared one to have changed.
    ASSERT_TRUE(waitUntil([&] { return row->voiceStream->isPlaying(); }));
    EXPECT_FALSE(other->isPlaying());
    EXPECT_EQ(media::sharedStream(), row->voiceStream);

    auto again = std::make_shared<QHListenVoiceCell>();
    // The same record means the same address as the shared stream, so this row joins it instead of
    // making a second one.
    again->dict = row->dict;
    again->updateData();
    EXPECT_EQ(again->voiceStream, row->voiceStream) << "a row of the lesson that plays takes its stream";
    // The player row has a fixed height even without a record, while the text rows collapse to
    // nothing when they have no text.
    EXPECT_EQ(QHListenVoiceCell::cellForHeight(Json()), 60);
    EXPECT_EQ(QHListenTitleCell::cellForHeight(Json()), 0);
    EXPECT_EQ(QHListenContentCell::cellForHeight(Json()), 0);
    EXPECT_GT(QHListenTitleCell::cellForHeight({{"ld_title", "标题"}}), 20);
}

}  // namespace
