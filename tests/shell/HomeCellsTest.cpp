// The home's rows on their own: the product row's marks and badges, the lesson block's lines,
// summary and buttons, the timeline entry's texts and height, the training row's covers and addresses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "platform/audio/AudioStream.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/render/Image.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/test/Driver.h"
#include "foundation/AutoAdPageScrollView.h"
#include "shell/QHHomeCells.h"
#include "shell/QHHomeListenCell.h"
#include "shell/QHProductLibraryCell.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// Runs the row tests on a virtual clock, so settling and advancing move time without real waiting.
// The screen size belongs to the whole process and the rows are checked against it, so a test that
// changes it relies on the reset after it.
class HomeCellsTest : public ::testing::Test {
protected:
    void SetUp() override { core::RunLoop::main().useVirtualClock(); }
    // The product row test ends on a 320 wide screen. Without this reset the invitation row, which
    // expects a strip of 355 points (375 - 20), would depend on the order of the tests.
    void TearDown() override { ui::Screen::setSize({375, 667}); }
};

// Fills one cell twice in each case and checks that the second record alone decides the mark, the
// badges and their places.
TEST_F(HomeCellsTest, ProductRowPlacesItsMarkAndBadgesFromTheRecord) {
    struct Case {
        const char* name;
        double screenWidth;
        Json record;
        std::string mark;
        double markWidth;
        bool hot, isNew;
    };
    const std::string longName = "超长名字的终身寿险产品两全保险分红型附加重大疾病保险";
    // A badge flag counts as a number or as text: 1 and "1" both show the badge. A missing main
    // flag gives the same rider mark as 0, and a missing badge flag hides its badge.
    const std::vector<Case> cases = {
        {"main, hot and new", 375, {{"p_name", "平安福"}, {"p_is_main", 1}, {"p_is_hot", 1}, {"p_is_new", 1}}, "主险", 32, true, true},
        {"rider, only new", 375, {{"p_name", "附加意外"}, {"p_is_main", 0}, {"p_is_new", "1"}}, "附加险", 42, false, true},
        {"main flag missing", 375, {{"p_name", "某产品"}}, "附加险", 42, false, false},
        {"long name on a small screen", 320, {{"p_name", longName}, {"p_is_main", 1}, {"p_is_hot", 1}, {"p_is_new", 1}}, "主险", 32, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the cell is made, so that both its construction and its updates see the width
        // of the case.
        ui::Screen::setSize({c.screenWidth, 667});
        QHProductLibraryCell cell(ui::TableViewCellStyle::Default, "QHProductLibraryCell");
        // A reused row first showed another record with both badges.
        cell.updateData({{"p_name", "上一条"}, {"p_is_hot", 1}, {"p_is_new", 1}, {"p_is_main", 1}});
        cell.updateData(c.record);

        EXPECT_EQ(cell.zhuLabel->text(), c.mark);
        EXPECT_EQ(cell.zhuLabel->frame().width, c.markWidth);
        EXPECT_EQ(cell.zhuLabel->frame().height, 15);
        // The name may take the screen width less 198: 177 points at 375, 122 at 320. Starting at
        // 129 it then ends at 251 at the latest on the small screen, which puts the hot badge at
        // 258.
        EXPECT_LE(cell.nameLabel->frame().width, c.screenWidth - 198);
        EXPECT_EQ(cell.nameLabel->frame().x, 129);
        EXPECT_EQ(cell.hotlabel->isHidden(), !c.hot);
        EXPECT_EQ(cell.newLabel->isHidden(), !c.isNew);
        const double nameEnd = cell.nameLabel->frame().maxX();
        if (c.hot) {
            EXPECT_DOUBLE_EQ(cell.hotlabel->frame().x, nameEnd + 7);
        }
        if (c.isNew) {
            // With the hot badge hidden, the new badge moves up to the name instead of leaving a
            // hole: the gap of 7 is counted from whatever is shown before it.
            EXPECT_DOUBLE_EQ(cell.newLabel->frame().x, (c.hot ? cell.hotlabel->frame().maxX() : nameEnd) + 7);
        }
        // Checked in the cases with a hidden badge too, so the place of a hidden badge must also
        // stay on the screen.
        EXPECT_LE(cell.newLabel->frame().maxX(), c.screenWidth);
        EXPECT_EQ(QHProductLibraryCell::cellForHeight(), 94);
    }
    ui::Screen::setSize({320, 667});
    QHProductLibraryCell cell(ui::TableViewCellStyle::Default, "QHProductLibraryCell");
    // This record has no badge flags, yet the name is still cut to 320 - 198 = 122: the room for
    // the badges is kept whether they show or not.
    cell.updateData({{"p_name", longName}});
    EXPECT_EQ(cell.nameLabel->frame().width, 122) << "cut at the room left for the badges";
}

TEST_F(HomeCellsTest, ProductRowTextsAndPlaceholder) {
    QHProductLibraryCell cell(ui::TableViewCellStyle::Default, "QHProductLibraryCell");
    // A null picture address is a valid record and must lead to the placeholder.
    cell.updateData({{"p_name", "金越"}, {"p_age", "18-60周岁"}, {"p_short_feature", "年年返还"}, {"p_img", nullptr}});
    EXPECT_EQ(cell.ageLabel->text(), "投保年龄, 18-60周岁");
    EXPECT_EQ(cell.shortNameLabel->text(), "年年返还");
    ui::test::settle();
    EXPECT_EQ(cell.productImageView->image(), render::Image::named("read_default"));
}

// Holds the cell so that the callback can read the play button at the very moment it is called; a
// check after the tap could not tell which came first. The cell refers back to its owner weakly,
// so the two do not keep each other alive.
struct RecordingListenOwner : QHHomeListenCellDelegate {
    int plays = 0;
    int retries = 0;
    bool playSelectedWhenCalled = false;
    std::shared_ptr<QHHomeListenCell> cell;
    void didClickPlayBtn() override {
        ++plays;
        playSelectedWhenCalled = cell->playBtn->isSelected();
    }
    void didClickRetryBtn() override { ++retries; }
};

// Makes one lesson per length, given in seconds. Titles count from 1, while ids (from 300) and
// file names count from 0. The tests here compare the addresses but never play them.
Json lessons(const std::vector<int>& lengths) {
    Json list = Json::array();
    for (size_t i = 0; i < lengths.size(); ++i)
        list.push_back({{"ld_id", 300 + i},
                        {"ld_title", "第" + std::to_string(i + 1) + "课"},
                        {"ld_filesrc", "http://127.0.0.1:9/lesson-" + std::to_string(i) + ".wav"},
                        {"ld_lentime", lengths[i]}});
    return list;
}

// Picks the lesson lines out of the scroll view, passing over subviews that are not buttons. The
// callers take the order of the subviews as the order of the lessons.
std::vector<std::shared_ptr<ui::Button>> lines(const QHHomeListenCell& cell) {
    std::vector<std::shared_ptr<ui::Button>> result;
    for (const auto& view : cell.bgScrollView->subviews())
        if (auto button = std::dynamic_pointer_cast<ui::Button>(view)) result.push_back(button);
    return result;
}

TEST_F(HomeCellsTest, LessonBlockShowsLinesSummaryAndTheMarkedLine) {
    struct Case {
        const char* name;
        std::vector<int> lengths;
        int marked;  // -1: no stream
        std::string summary;
        double offset;
    };
    // The summary drops the seconds left over: 100 + 200 + 59 = 359 seconds read as 5 minutes. An
    // offset of 100.0 / 3 is the height of one line, so with the fourth of four lines marked the
    // block has moved up by one line.
    const std::vector<Case> cases = {
        {"three lessons", {100, 200, 59}, -1, "共3条,5分钟", 0},
        {"three, second marked", {100, 200, 59}, 1, "共3条,5分钟", 0},
        {"four, first marked", {60, 60, 60, 60}, 0, "共4条,4分钟", 0},
        {"four, fourth marked", {60, 60, 60, 60}, 3, "共4条,4分钟", 100.0 / 3},
        {"five, fifth marked", {60, 60, 60, 60, 60}, 4, "共5条,5分钟", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = std::make_shared<QHHomeListenCell>(ui::TableViewCellStyle::Default, "QHHomeListenCell");
        cell->dataArray = lessons(c.lengths);
        // The address is all that ties this stream to a line: the line to be marked is the one
        // whose lesson has the same address.
        if (c.marked >= 0) cell->audioStream = audio::AudioStream::make(cell->dataArray[c.marked]["ld_filesrc"].get<std::string>());
        cell->updateData();
        // Moves time on before the offset is read, so that a scroll running over time has come to
        // rest.
        ui::test::advance(0.4);
        EXPECT_FALSE(cell->bgView->isHidden());
        EXPECT_TRUE(cell->noDataImg->isHidden());
        EXPECT_EQ(cell->txtLabel->text(), c.summary);
        auto shown = lines(*cell);
        ASSERT_EQ(shown.size(), c.lengths.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            // With no stream the marked index is -1, which matches no line, so every line must be
            // unselected.
            EXPECT_EQ(shown[i]->isSelected(), static_cast<int>(i) == c.marked) << i;
            EXPECT_EQ(shown[i]->currentTitle(), "  第" + std::to_string(i + 1) + "课");
            EXPECT_NEAR(shown[i]->frame().y, i * 100.0 / 3, 1e-9);
        }
        EXPECT_NEAR(cell->bgScrollView->contentOffset().y, c.offset, 1e-9);
        // A stream that is not playing marks its line but leaves the play button off.
        EXPECT_FALSE(cell->playBtn->isSelected());

        // Redrawing keeps one set of lines.
        cell->updateData();
        EXPECT_EQ(lines(*cell).size(), c.lengths.size());
    }
}

TEST_F(HomeCellsTest, LessonBlockButtonsReachTheOwner) {
    auto owner = std::make_shared<RecordingListenOwner>();
    owner->cell = std::make_shared<QHHomeListenCell>(ui::TableViewCellStyle::Default, "QHHomeListenCell");
    // A reference into the cell the owner holds: it must not be used once owner->cell is cleared
    // further down, which is why the last part makes a cell of its own.
    auto& cell = *owner->cell;
    cell.delegate = owner;
    // Without lessons the update hides the block and shows the picture for no data, which goes
    // with the retry button.
    cell.updateData();
    EXPECT_TRUE(cell.bgView->isHidden());
    EXPECT_FALSE(cell.noDataImg->isHidden());
    EXPECT_EQ(cell.reTryBtn->currentTitle(), "点击重新加载");
    cell.reTryBtn->sendActions(ui::TouchUpInside);
    EXPECT_EQ(owner->retries, 1);

    cell.dataArray = lessons({30});
    cell.updateData();
    cell.playBtn->sendActions(ui::TouchUpInside);
    EXPECT_EQ(owner->plays, 1);
    EXPECT_TRUE(owner->playSelectedWhenCalled) << "the button flips before the owner hears of it";
    // No stream was set, so the redraw takes back the selected state that the tap gave the button.
    cell.updateData();
    EXPECT_FALSE(cell.playBtn->isSelected()) << "the next redraw follows the stream";

    // An owner that is gone is not called.
    owner->cell = nullptr;
    auto kept = std::make_shared<QHHomeListenCell>(ui::TableViewCellStyle::Default, "QHHomeListenCell");
    kept->delegate = std::weak_ptr<QHHomeListenCellDelegate>();
    kept->playBtn->sendActions(ui::TouchUpInside);
    EXPECT_TRUE(kept->playBtn->isSelected());
}

TEST_F(HomeCellsTest, TimelineEntryTextsAndHeightFollowTheRecord) {
    // The records go from complete to nearly empty: a null name, a text long enough to wrap, and a
    // type given as text with no other field.
    const std::vector<Json> records = {
        {{"userinfo", {{"username", "李明"}, {"avatar", ""}}}, {"type", 1}, {"title", "重疾险误区"}, {"content", "值得一读"}, {"t", "10分钟前"}},
        {{"userinfo", {{"username", nullptr}}}, {"type", 2}, {"title", "教育金"}, {"content", std::string(300, 'x')}, {"t", "昨天"}},
        {{"type", "1"}},
    };
    // Type 1 reads as a share and type 2 as a reply. Missing or null fields become empty text,
    // while the separator and the quotes stay.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"李明 : 值得一读", "10分钟前分享 “重疾险误区”"},
        {" : " + std::string(300, 'x'), "昨天回复 “教育金”"},
        {" : ", "分享 “”"},
    };
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QHWhatHappenCell::nameContentText(records[i]), texts[i].first);
        EXPECT_EQ(QHWhatHappenCell::shareText(records[i]), texts[i].second);
        QHWhatHappenCell cell(ui::TableViewCellStyle::Default, "QHWhatHappenCell");
        cell.dict = records[i];
        cell.updateDataAtIndexPath({0, static_cast<int64_t>(i)});
        // The height is worked out from the record alone, before any cell exists in a table, so it
        // has to agree with what the filled cell lays out.
        const double height = QHWhatHappenCell::cellForHeight(records[i]);
        EXPECT_NEAR(cell.bubbleImg->frame().height,
                    cell.nameContentLabel->frame().height + 10 + cell.shareLabel->frame().height + 10, 1e-9);
        // The row is 10 points higher than its bubble. With a name text of 20 and a share text of
        // 15 the bubble is 55, the row 65, and the share text ends at 50.
        EXPECT_NEAR(height, cell.nameContentLabel->frame().height + 20 + cell.shareLabel->frame().height + 10, 1e-9);
        EXPECT_NEAR(cell.shareLabel->frame().maxY(), cell.bubbleImg->frame().height - 5, 1e-9);
        // The line runs from the first point down, and through the whole of later rows.
        if (i == 0) {
            EXPECT_NEAR(cell.vLine->frame().y, cell.bluePointImg->frame().maxY() - 1, 1e-9);
        } else {
            EXPECT_EQ(cell.vLine->frame().y, 0);
        }
        EXPECT_NEAR(cell.vLine->frame().maxY(), height, 1e-9);
    }
    EXPECT_GT(QHWhatHappenCell::cellForHeight(records[1]), QHWhatHappenCell::cellForHeight(records[0]));
}

TEST_F(HomeCellsTest, InvitationRowShowsItsPicturesOrTheFixedInvitationTwice) {
    core::Settings::shared().set("api.mainBase", "http://127.0.0.1:8765/");
    QHAdCell cell(ui::TableViewCellStyle::Default, "QHAdCell");
    EXPECT_EQ(cell.adView()->frame(), (ui::Rect{10, 0, 355, 85}));
    EXPECT_TRUE(cell.adView()->delegate.expired());
    struct Case {
        Json list;
        std::vector<std::string> pictures;
    };
    const std::string fixed = core::Settings::shared().string("home.invitationPicture");
    // An empty list and a null one both fall back to the fixed picture, shown twice. One cell
    // serves all the cases, so an update must also replace the pages of the one before.
    const std::vector<Case> cases = {
        {Json::array(), {fixed, fixed}},
        {Json(), {fixed, fixed}},
        {Json::array({{{"imgurl", "http://a/1.png"}}, {{"imgurl", "http://a/2.png"}}, {{"imgurl", "http://a/3.png"}}}),
         {"http://a/1.png", "http://a/2.png", "http://a/3.png"}},
    };
    for (const auto& c : cases) {
        cell.updateData(c.list);
        std::vector<std::string> shown;
        for (const auto& view : cell.adView()->viewsArray()) {
            auto image = std::dynamic_pointer_cast<ui::ImageView>(view);
            ASSERT_TRUE(image);
            shown.push_back(image->imageURL());
        }
        EXPECT_EQ(shown, c.pictures);
    }
    EXPECT_EQ(QHAdCell::invitationRecord()["weburl"], "http://127.0.0.1:8765/invite/0");
}

TEST_F(HomeCellsTest, TrainingRowHandsTheListAddressToItsDelegate) {
    struct Owner : QHEliteCellDelegate {
        std::vector<std::string> urls;
        void didSelectTeXunByURL(const std::string& url) override { urls.push_back(url); }
    };
    core::Settings::shared().set("api.mainBase", "http://127.0.0.1:8765/");
    auto owner = std::make_shared<Owner>();
    QHEliteCell cell(ui::TableViewCellStyle::Default, "QHEliteCell");
    cell.delegate = owner;
    // Updated twice on purpose: the count of seven below fails if a second update adds its buttons
    // to the first ones.
    cell.updateData();
    cell.updateData();
    std::vector<std::shared_ptr<ui::Button>> buttons;
    for (const auto& view : cell.scrollView->subviews())
        if (auto button = std::dynamic_pointer_cast<ui::Button>(view)) buttons.push_back(button);
    ASSERT_EQ(buttons.size(), 7u);
    // Seven covers of 70 and six gaps of 10 make 490 + 60 = 550, which agrees with the second
    // button standing at 80.
    EXPECT_EQ(cell.scrollView->contentSize().width, 550);
    // Each training shows its own cover, drawn for its 70 x 100 points.
    std::set<render::ImagePtr> covers;
    for (const auto& button : buttons) {
        SCOPED_TRACE(button->tag());
        const auto cover = button->imageForState(ui::ControlStateNormal);
        ASSERT_TRUE(cover);
        EXPECT_EQ(cover->size(), (ui::Size{70, 100}));
        EXPECT_GE(cover->scale(), 2);
        covers.insert(cover);
    }
    // The set compares image pointers, so two trainings sharing one image object would leave fewer
    // than seven.
    EXPECT_EQ(covers.size(), 7u);
    buttons[1]->sendActions(ui::TouchUpInside);
    EXPECT_EQ(buttons[1]->frame().x, 80);
    ASSERT_EQ(owner->urls.size(), 1u);
    EXPECT_EQ(owner->urls[0], "http://127.0.0.1:8765/texunlist?ac_id=190");
}

}  // namespace
