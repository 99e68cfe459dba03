// Row heights of the notice, plan and report rows against the texts they lay out, and the
// photo grid of the report form.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "team/QHMyArchContentPicCell.h"
#include "team/QHMyTeamJobPlanCell.h"
#include "team/QHMyTeamJobReportCell.h"
#include "team/QHMyTeamTaskController.h"
#include "team/TeamSupport.h"

namespace {

// Fits within three lines at the widths used here, so it never calls for a fold bar by itself.
const std::string kShort = "面访两位客户。";
// Must run past three lines at the rows' widths, or the folded and unfolded expectations would
// come out equal; the notice test asserts this before relying on it.
const std::string kLong =
    "上午拜访老客户张先生，讲解重疾险保障内容并约定下周面谈；下午电话回访五位新客户，整理客户资料；"
    "晚上参加团队晨会复盘，学习新产品条款，准备明天的计划书，送两份客服报。再补充一些内容让它足够长。";
// Sixty characters: three lines in every row's width, more than 55 points high.
std::string three() {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "计划";
    return text;
}
const std::string kThree = three();

// Read at the time of the call, since the tests set the screen size after the file's constants are
// built.
double w() { return ui::Screen::size().width; }
// Measures row content with the settings the expectations assume. The last argument caps the
// number of lines, and 0 leaves it uncapped.
double text(const std::string& t, double width, int lines) { return team::textHeight(t, 13, width, 3, lines); }

// Records with an empty url: the row heights depend on how many photos there are, not on what they
// show.
Json photos(size_t n) {
    Json list = Json::array();
    for (size_t i = 0; i < n; ++i) list.push_back({{"url", ""}});
    return list;
}

// Fixes the screen at 375 points wide, because wrapping and photo sides both follow from the
// width. Notice text, for instance, gets 375 - 80 = 295.
class WithScreen : public ::testing::Test {
protected:
    void SetUp() override { ui::Screen::setSize({375, 667}); }
};

}  // namespace

// A notice row is 40 with the date header or 20 without, plus the recipients, the content and 55;
// a fold bar adds 30. The test holds the static height against the laid-out cell, since the two
// have to agree for the card to fill its row.
TEST_F(WithScreen, NoticeRowHeights) {
    // These four lines check the sample texts themselves. kThree fills exactly three lines:
    // uncapped it is no higher than at three, but higher than at two.
    ASSERT_GT(text(kLong, w() - 80, 0), text(kLong, w() - 80, 3));
    ASSERT_EQ(text(kThree, w() - 80, 0), text(kThree, w() - 80, 3));
    ASSERT_GT(text(kThree, w() - 80, 0), text(kThree, w() - 80, 2));
    // Being at least 55 high, kThree would expose a fold decided by a height of 55 instead of by
    // the number of lines.
    ASSERT_GE(text(kThree, w() - 80, 0), 55);
    const double oneName = team::textHeight("王明", 14, w() - 40, 3, 0);
    struct Case {
        const char* what;
        Json record;
        bool display;
        double expected;
        // Depends on the length of the text, not on its state: an unfolded row keeps the bar so
        // that it can be folded again.
        bool foldBar;
    } cases[] = {
        {"short, header", {{"to", {"王明"}}, {"content", kShort}}, true, 40 + oneName + text(kShort, w() - 80, 3) + 55, false},
        {"short, no header", {{"to", {"王明"}}, {"content", kShort}}, false, 20 + oneName + text(kShort, w() - 80, 3) + 55,
         false},
        {"three lines", {{"to", {"王明"}}, {"content", kThree}}, true, 40 + oneName + text(kThree, w() - 80, 3) + 55, false},
        {"long, folded", {{"to", {"王明"}}, {"content", kLong}}, true, 40 + oneName + text(kLong, w() - 80, 3) + 55 + 30,
         true},
        {"long, unfolded", {{"to", {"王明"}}, {"content", kLong}, {"stretchStatic", 1}}, true,
         40 + oneName + text(kLong, w() - 80, 0) + 55 + 30, true},
        {"no recipients: 暂无", {{"content", kShort}}, true,
         40 + team::textHeight("暂无", 14, w() - 40, 3, 0) + text(kShort, w() - 80, 3) + 55, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(QHMyTeamTaskCell::cellForHeight(c.record, c.display), c.expected);
        auto cell = QHMyTeamTaskCell::make();
        cell->updateData(c.record, c.display);
        EXPECT_DOUBLE_EQ(cell->bgView->frame().maxY(), c.expected);  // the card reaches the row's bottom
        EXPECT_EQ(cell->buttonView->isHidden(), !c.foldBar);
    }
    // Names are joined with a semicolon and no recipients give 暂无. A lone blank recipient is kept
    // and followed by the members text, hence the leading space.
    struct Recipients {
        Json record;
        std::string text;
    } recipients[] = {{{{"to", {"A", "B"}}}, "A;B"}, {Json::object(), "暂无"}, {{{"to", {" "}}, {"members", "全体成员"}}, " 全体成员"}};
    for (const auto& r : recipients) EXPECT_EQ(QHMyTeamTaskCell::recipientText(r.record), r.text);

    auto dot = QHMyTeamTaskRedPointCell::make();
    dot->updateData({{"from_name", "周队长"}, {"date", "05-18"}, {"time", "09:00"}, {"isRead", 0}, {"content", kShort}}, true);
    EXPECT_EQ(dot->nameLabel->text(), "周队长");
    EXPECT_EQ(dot->dateLabel->text(), "05-18");
    EXPECT_FALSE(dot->redLabel->isHidden());
    // The same cell is filled again, as happens when rows are reused, so the dot shown for the
    // unread notice has to be hidden actively.
    dot->updateData({{"isRead", 1}}, false);
    EXPECT_TRUE(dot->redLabel->isHidden());
}

// A plan row is 75 with the header and 55 without, plus the text and a gap of 10; blank text adds
// neither. A fold bar adds 30, which gives the 105 and 85 of the long rows.
TEST_F(WithScreen, PlanRowHeights) {
    ASSERT_EQ(text(kThree, w() - 20, 0), text(kThree, w() - 20, 3));
    ASSERT_GT(text(kThree, w() - 20, 0), text(kThree, w() - 20, 2));
    ASSERT_GE(text(kThree, w() - 20, 0), 55);
    struct Case {
        const char* what;
        Json record;
        // The search row takes no header flag and matches the plan row without its header in each
        // case here.
        double plan, planNoHeader, search;
        bool foldBar;
    } cases[] = {
        {"blank text", {{"content", "   "}}, 75, 55, 55, false},
        {"short", {{"content", kShort}}, 75 + text(kShort, w() - 20, 3) + 10, 55 + text(kShort, w() - 20, 3) + 10,
         55 + text(kShort, w() - 20, 3) + 10, false},
        {"three lines", {{"content", kThree}}, 75 + text(kThree, w() - 20, 3) + 10, 55 + text(kThree, w() - 20, 3) + 10,
         55 + text(kThree, w() - 20, 3) + 10, false},
        {"three lines, unfolded", {{"content", kThree}, {"stretchStatic", 1}}, 75 + text(kThree, w() - 20, 3) + 10,
         55 + text(kThree, w() - 20, 3) + 10, 55 + text(kThree, w() - 20, 3) + 10, false},
        {"long folded", {{"content", kLong}}, 105 + text(kLong, w() - 20, 3) + 10, 85 + text(kLong, w() - 20, 3) + 10,
         85 + text(kLong, w() - 20, 3) + 10, true},
        {"long unfolded", {{"content", kLong}, {"stretchStatic", 1}}, 105 + text(kLong, w() - 20, 0) + 10,
         85 + text(kLong, w() - 20, 0) + 10, 85 + text(kLong, w() - 20, 0) + 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(QHMyTeamJobPlanCell::cellForHeight(c.record, true), c.plan);
        EXPECT_DOUBLE_EQ(QHMyTeamJobPlanCell::cellForHeight(c.record, false), c.planNoHeader);
        EXPECT_DOUBLE_EQ(QHMyTeamJobPlanSearchCell::cellForHeight(c.record), c.search);
        auto cell = QHMyTeamJobPlanCell::make();
        cell->updateData(c.record, true);
        EXPECT_DOUBLE_EQ(cell->bgView->frame().maxY(), c.plan);
        // The line's frame is relative to the card, so its bottom is compared with the card's
        // height and not with the card's own maxY.
        EXPECT_DOUBLE_EQ(cell->underLine->frame().maxY(), cell->bgView->frame().height);
        EXPECT_EQ(cell->buttonView->isHidden(), !c.foldBar);
    }
    auto archive = QHMyArchiveJobPlanCell::make();
    // A name of blanks only counts as no name.
    archive->updateData({{"to_name", "  "}, {"content", kShort}}, true);
    EXPECT_EQ(archive->nameLabel->text(), "发送给：暂无");
    archive->updateData({{"to_name", "周队长"}, {"content", kShort}}, true);
    // Asserted because the next line dereferences it. A real name is set as attributed text with a
    // glyph after it, unlike the plain 暂无.
    ASSERT_TRUE(archive->nameLabel->attributedText());
    EXPECT_EQ(archive->nameLabel->attributedText()->string(), "发送给：周队长 \uE65F");
}

// Photos stand three to a row with a side of (375 - 30) / 3 = 115, the 30 being two margins of 10
// and two gaps of 5. Seven photos need three rows: 3 * 115 + 2 * 5 = 355.
TEST_F(WithScreen, ReportRowHeightsOverPhotoCounts) {
    const double s = (w() - 30) / 3;
    struct Case {
        size_t photos;
        double grid;  // grid height when unfolded
    } cases[] = {{0, 0}, {1, s}, {3, s}, {4, 2 * s + 5}, {7, 3 * s + 10}, {9, 3 * s + 10}, {10, 4 * s + 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.photos);
        const Json folded = {{"content", kShort}, {"photos", photos(c.photos)}};
        Json unfolded = folded;
        unfolded["stretchStatic"] = 1;
        const double content = 10 + text(kShort, w() - 20, 3);
        // A single photo is enough for the fold bar, even under a short text, because folding
        // hides the photos.
        const double fold = c.photos > 0 ? 40 : 10;
        // Folded, the number of photos adds nothing beyond the bar. The header accounts for the 20
        // between 145 here and 125 below.
        EXPECT_DOUBLE_EQ(QHMyTeamJobReportCell::cellForHeight(folded, true), 145 + content + fold);
        EXPECT_DOUBLE_EQ(QHMyTeamJobReportCell::cellForHeight(unfolded, false),
                         125 + content + (c.photos ? c.grid + 10 : 0) + fold);
        EXPECT_DOUBLE_EQ(QHMyTeamJobReportSearchCell::cellForHeight(unfolded), 125 + content + (c.photos ? c.grid + 10 : 0) + fold);

        auto cell = QHMyTeamJobReportCell::make();
        cell->updateData(unfolded, true);
        EXPECT_EQ(cell->picView->subviews().size(), c.photos);
        EXPECT_DOUBLE_EQ(cell->picView->frame().height, c.grid);
        EXPECT_DOUBLE_EQ(cell->bgView->frame().maxY(), QHMyTeamJobReportCell::cellForHeight(unfolded, true));
        // The fourth photo opens the second row, back at the left margin and one side plus a gap
        // down. Tags count from 1, so index 3 carries tag 4.
        if (c.photos >= 4) {
            const auto fourth = cell->picView->subviews()[3]->frame();
            EXPECT_DOUBLE_EQ(fourth.x, 10);
            EXPECT_DOUBLE_EQ(fourth.y, s + 5);
            EXPECT_EQ(cell->picView->subviews()[3]->tag(), 4);
        }
        // Refills the cell that was just unfolded, so the grid has to be hidden again and not
        // merely left unbuilt.
        cell->updateData(folded, true);
        EXPECT_TRUE(cell->picView->isHidden());
        EXPECT_EQ(cell->buttonView->isHidden(), c.photos == 0);
    }
    // Blank content: no label, no gap; the fold bar shows for a text past three lines.
    const Json blank = {{"content", "  "}};
    EXPECT_DOUBLE_EQ(QHMyTeamJobReportCell::cellForHeight(blank, true), 145 + 10);
    const Json longText = {{"content", kLong}};
    // The 40 is the bottom gap of 10 plus the bar's 30, here brought on by the text alone, without
    // photos.
    EXPECT_DOUBLE_EQ(QHMyTeamJobReportCell::cellForHeight(longText, false), 125 + 10 + text(kLong, w() - 20, 3) + 40);
    const Json threeLines = {{"content", kThree}};
    // Exactly three lines is not past three, so only the gap of 10 remains.
    EXPECT_DOUBLE_EQ(QHMyTeamJobReportCell::cellForHeight(threeLines, false), 125 + 10 + text(kThree, w() - 20, 3) + 10);
    auto cell = QHMyTeamJobReportCell::make();
    cell->updateData(threeLines, true);
    EXPECT_TRUE(cell->buttonView->isHidden());
}

// The side is (width - 10 * (perLine + 1)) / perLine, so 375 wide with four a line gives (375 -
// 50) / 4 = 81.25. The add button takes the next free place until max is reached: four photos of
// nine push it onto a second row, 2 * 81.25 + 10 high, while eight of eight drop it and stay at
// two rows.
TEST(ReportPhotoGrid, Geometry) {
    struct Case {
        double width;
        size_t photos;
        int64_t max, perLine;
        double height;       // in photo sides s and gaps of 10
        bool addShown;
        // Neighbours lie one side plus a gap apart, 91.25 at this width; the first row starts at y
        // 0, with no gap above. Left empty where the button is hidden, as it is not compared then.
        ui::Point add;       // where the add button stands, in sides
    } cases[] = {
        {320, 0, 9, 4, 67.5, true, {10, 0}},
        {375, 3, 9, 4, 81.25, true, {10 + 3 * 91.25, 0}},
        {375, 4, 9, 4, 2 * 81.25 + 10, true, {10, 91.25}},
        {375, 8, 8, 4, 2 * 81.25 + 10, false, {}},
        {375, 8, 9, 4, 3 * 81.25 + 20, true, {10, 2 * 91.25}},
        {414, 9, 9, 4, 3 * 91 + 20, false, {}},
        {375, 1, 9, 0, 355 * 2 + 10, true, {10, 365}},  // no photos a line counts as one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.photos) + "/" + std::to_string(c.max));
        // Set for each case and before anything is measured, since these tests have no fixture to
        // do it.
        ui::Screen::setSize({c.width, 667});
        const std::vector<std::string> list(c.photos, "");
        EXPECT_DOUBLE_EQ(QHMyArchPhotosView::viewForHeight(list, c.max, c.perLine), c.height);
        auto cell = QHMyArchContentPicCell::make();
        cell->updateData("", list, c.max, c.perLine);
        // With an empty text the cell adds a fixed 140 to the grid.
        EXPECT_DOUBLE_EQ(QHMyArchContentPicCell::cellForHeight("", list, c.max, c.perLine), c.height + 140);
        EXPECT_EQ(!cell->myArchPhotosView->addButton->isHidden(), c.addShown);
        if (c.addShown) {
            EXPECT_DOUBLE_EQ(cell->myArchPhotosView->addButton->frame().x, c.add.x);
            EXPECT_DOUBLE_EQ(cell->myArchPhotosView->addButton->frame().y, c.add.y);
        }
    }
}

// Tapping a photo and tapping its delete mark must reach separate callbacks, both carrying an
// index from 0.
TEST(ReportPhotoGrid, TapsReachTheDelegateAsIndexes) {
    ui::Screen::setSize({375, 667});
    struct Owner : QHMyArchPhotosViewDelegate {
        void myArchPhotosViewPicClick(int64_t index) override { taps.push_back(index); }
        void myArchPhotosViewDeleteClick(int64_t index) override { deletes.push_back(index); }
        std::vector<int64_t> taps, deletes;
    };
    auto owner = std::make_shared<Owner>();
    auto grid = QHMyArchPhotosView::make({0, 0, 375, 0});
    grid->updateData({"", "", ""}, 9, 4);
    grid->delegate = owner;
    // The add button is itself a subview and may stand among the photos. If it holds position 2,
    // the third photo is the one after it; the tag check confirms the choice.
    auto third = std::dynamic_pointer_cast<ui::Button>(grid->subviews()[2] == grid->addButton ? grid->subviews()[3] : grid->subviews()[2]);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->tag(), 3);
    third->sendActions(ui::TouchUpInside);
    // The delete button is the photo's topmost subview, with the label that draws its glyph
    // directly beneath. Changing the order in which they are added breaks this lookup.
    auto mark = std::dynamic_pointer_cast<ui::Button>(third->subviews().back());
    ASSERT_TRUE(mark);
    mark->sendActions(ui::TouchUpInside);
    // Tag 3 arrives as index 2. One entry in each list also shows that neither tap set off the
    // other callback.
    EXPECT_EQ(owner->taps, std::vector<int64_t>{2});
    EXPECT_EQ(owner->deletes, std::vector<int64_t>{2});
    auto label = std::dynamic_pointer_cast<ui::Label>(third->subviews()[third->subviews().size() - 2]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), team::kGlyphDelete);
}
