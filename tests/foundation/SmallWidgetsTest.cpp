// The small shared widgets: the date sheet's texts, the picture grid's layout, taps and
// rebuilds, the tag width, the draggable view and the guide overlay.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/DataPickerView.h"
#include "foundation/OTagEntity.h"
#include "foundation/QHMaskView.h"
#include "foundation/QHNineGridImgView.h"
#include "foundation/SlideView.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"

using namespace ui;

namespace {

// Keeps the dates in the order of arrival, so one comparison at the end covers all taps on the
// confirm button.
class Picked : public DataPickerViewDelegate {
public:
    void dataPickerViewSelectDate(const std::string& date) override { dates.push_back(date); }
    void dataPickerViewcancelBtnClick() override { ++cancels; }
    std::vector<std::string> dates;
    int cancels = 0;
};

// Selections and deletions go into separate lists, so a tap on a delete mark that also selected
// the picture would show up.
class GridTaps : public QHNineGridImgViewDelegate {
public:
    void didSelectedImageAtIndex(int64_t index) override { selected.push_back(index); }
    void deleteImageAtIndex(int64_t index) override { deleted.push_back(index); }
    std::vector<int64_t> selected, deleted;
};

// Begin and end are logged with their points, while moves overwrite each other: their number
// depends on how finely the drag is split.
class Slides : public SlideViewDelegate {
public:
    void touchMoveBegin(SlideView&, Point p) override { log.push_back({"begin", p}); }
    void touchMove(SlideView&, Point p) override { moves = p; }
    void touchMoveEnd(SlideView&, Point p) override { log.push_back({"end", p}); }
    void slideViewTap(SlideView&) override { ++taps; }
    std::vector<std::pair<std::string, Point>> log;
    Point moves;
    int taps = 0;
};

class SmallWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        screen = std::make_shared<ViewController>();
        window = test::showInWindow(screen);
    }
    ViewControllerPtr screen;
    std::shared_ptr<Window> window;
};

}  // namespace

TEST_F(SmallWidgetsTest, DateSheetHandsBackTheModesText) {
    // Placed along the bottom of a 375 by 667 screen: 667 - 256 puts its top at 411.
    auto sheet = DataPickerView::make({0, 667 - 256, 375, 256});
    auto picked = std::make_shared<Picked>();
    sheet->delegate = picked;
    screen->view()->addSubview(sheet);
    // A new sheet starts at the current time; the tolerance of 1 allows for time passing between
    // the two readings.
    EXPECT_NEAR(sheet->datePicker->date(), core::now(), 1);
    test::screenshot("date_sheet");

    struct Case {
        DatePickerMode mode;
        core::DateParts when;
        std::string text;
    };
    // Date with time still gives the day alone, dropping 23:59. Time gives hours and minutes on a
    // 24-hour clock with leading zeros, so 9:05 becomes "09:05" and 21:40 stays as it is.
    const Case cases[] = {
        {DatePickerMode::Date, {2016, 5, 3, 9, 5, 0, 0}, "2016-05-03"},
        {DatePickerMode::DateAndTime, {2016, 12, 31, 23, 59, 0, 0}, "2016-12-31"},
        {DatePickerMode::Time, {2016, 5, 3, 9, 5, 0, 0}, "09:05"},
        {DatePickerMode::Time, {2016, 5, 3, 21, 40, 0, 0}, "21:40"},
    };
    for (const auto& c : cases) {
        sheet->datePicker->datePickerMode = c.mode;
        sheet->datePicker->setDate(core::dateFromParts(c.when));
        // One tap per case adds one text to the delegate, which is why the list can be compared as
        // a whole below.
        ASSERT_TRUE(test::tap(sheet->submitButton()));
    }
    std::vector<std::string> expected;
    for (const auto& c : cases) expected.push_back(c.text);
    EXPECT_EQ(picked->dates, expected);

    ASSERT_TRUE(test::tap(sheet->cancelButton()));
    EXPECT_EQ(picked->cancels, 1);
    // The sheet stays until its owner removes it.
    EXPECT_EQ(sheet->superview(), screen->view());
}

TEST_F(SmallWidgetsTest, GridLaysOutRowsAndReportsTaps) {
    auto grid = std::make_shared<QHNineGridImgView>(Rect{0, 100, 375, 400});
    grid->setItemSize({80, 60});
    grid->lineSpace = 5;
    grid->lineItems = 3;
    struct Case {
        size_t count;
        double height;
    };
    // The height is rows times 60 plus a gap of 5 between rows, with three pictures per row. Four
    // pictures need two rows, 60 + 5 + 60 = 125; ten need four, 240 + 15 = 255. An empty list
    // takes no height.
    for (const auto& c : {Case{0, 0}, Case{1, 60}, Case{3, 60}, Case{4, 125}, Case{9, 190}, Case{10, 255}}) {
        Json list = Json::array();
        for (size_t i = 0; i < c.count; ++i) list.push_back("http://127.0.0.1:1/p" + std::to_string(i) + ".png");
        EXPECT_EQ(grid->viewForHeight(list), c.height) << c.count;
    }

    screen->view()->addSubview(grid);
    auto taps = std::make_shared<GridTaps>();
    grid->delegate = taps;
    // The null and the number are not addresses but still take a cell, so the later pictures keep
    // the index that the delegate reports.
    Json list = Json::array({"http://127.0.0.1:1/a.png", nullptr, 42, "http://127.0.0.1:1/d.png"});
    grid->updateData(list, true);
    ASSERT_EQ(grid->subviews().size(), 4u);
    test::screenshot("picture_grid");
    // Index 3 opens the second row: x is 0 and y is 60 + 5. Index 2 is third in the first row, at
    // x = 2 * (80 + 5) = 170.
    EXPECT_EQ(grid->subviews()[3]->frame(), (Rect{0, 65, 80, 60}));
    EXPECT_EQ(grid->subviews()[2]->frame(), (Rect{170, 0, 80, 60}));
    // The tag is the index plus 100.
    EXPECT_EQ(grid->subviews()[1]->tag(), 101);
    ASSERT_TRUE(test::tap(grid->subviews()[1]));
    // The delete mark is the last subview of its picture button, so it lies on top of the picture
    // and receives the tap.
    auto mark = grid->subviews()[3]->subviews().back();
    EXPECT_EQ(mark->frame(), (Rect{58, 0, 23, 23}));
    ASSERT_TRUE(test::tap(mark));
    // The tap on the mark of index 3 is reported as a deletion only; the picture beneath it is not
    // selected as well.
    EXPECT_EQ(taps->selected, std::vector<int64_t>{1});
    EXPECT_EQ(taps->deleted, std::vector<int64_t>{3});

    // A new call replaces every button; without deleting there are no marks.
    grid->updateData(Json::array({"http://127.0.0.1:1/z.png"}), false);
    ASSERT_EQ(grid->subviews().size(), 1u);
    auto only = std::dynamic_pointer_cast<Button>(grid->subviews()[0]);
    ASSERT_NE(only, nullptr);
    // The marks are buttons themselves, so no subview of that class may remain once deleting is
    // off. Other subviews are allowed.
    for (const auto& sub : only->subviews()) EXPECT_NE(std::string(sub->className()), "UIButton");
    // Zero items per row still lays out, one per row.
    grid->lineItems = 0;
    // Two pictures in one column make two rows: 60 + 5 + 60. Treating zero as one also avoids
    // dividing by zero when counting rows.
    EXPECT_EQ(grid->viewForHeight(Json::array({"a", "b"})), 125);
}

TEST_F(SmallWidgetsTest, TagWidthGrowsWithItsName) {
    OTagEntity tag;
    tag.font = Font::system(14);
    // An empty name gives exactly 35. The named widths are only compared with it and with each
    // other, as their exact values depend on how the font is measured.
    EXPECT_EQ(tag.bestWidth(), 35);
    tag.tagName = "高净值";
    const double three = tag.bestWidth();
    tag.tagName = "高净值客户";
    EXPECT_GT(three, 35);
    EXPECT_GT(tag.bestWidth(), three);
}

TEST_F(SmallWidgetsTest, SlideViewFollowsTheFingerAndReports) {
    auto slide = SlideView::make({100, 200, 80, 80});
    auto slides = std::make_shared<Slides>();
    slide->delegate = slides;
    auto content = make<View>(Rect{0, 0, 10, 10});
    slide->setContentView(content);
    auto other = make<View>(Rect{0, 0, 10, 10});
    // Setting new content has to take the old view out, or both would lie in the slide view
    // together.
    slide->setContentView(other);
    EXPECT_EQ(content->superview(), nullptr);
    EXPECT_EQ(other->superview(), slide);
    screen->view()->addSubview(slide);

    // The drag starts at the view's centre, 100 + 40 and 200 + 40, and ends 50 to the right and 30
    // up. The centre follows to the finger's end point, while the delegate gets offsets from the
    // start: zero at the beginning, {50, -30} at the end.
    test::drag({140, 240}, {190, 210}, 5, window);
    EXPECT_EQ(slide->center(), (Point{190, 210}));
    ASSERT_EQ(slides->log.size(), 2u);
    EXPECT_EQ(slides->log[0], (std::pair<std::string, Point>{"begin", {0, 0}}));
    EXPECT_EQ(slides->log[1], (std::pair<std::string, Point>{"end", {50, -30}}));
    ASSERT_TRUE(test::tap(slide));
    // One tap in total, so the drag before it was not counted as a tap.
    EXPECT_EQ(slides->taps, 1);
}

TEST_F(SmallWidgetsTest, GuideOverlayShowsThePictureOfItsKind) {
    // 0 to 3 have a picture, and 7 stands for a kind without one: its guide view exists but its
    // image is null.
    for (int32_t type : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(type);
        auto mask = QHMaskView::make({0, 64, 100, 100}, type);
        // The overlay covers the whole screen whatever size is passed in; of the given frame, the
        // top of 64 comes back as the guide picture's y.
        EXPECT_EQ(mask->frame(), (Rect{0, 0, 375, 667}));
        EXPECT_EQ(mask->type, 0);
        const auto& guide = mask->guideView();
        if (type > 3) {
            EXPECT_EQ(guide->image(), nullptr);
            continue;
        }
        ASSERT_NE(guide->image(), nullptr);
        const Size size = imageSize(guide->image());
        // The picture fills the screen's width and keeps its proportions: one of 750 by 1000 would
        // be shown 375 wide and 500 high.
        EXPECT_EQ(guide->frame(), (Rect{0, 64, 375, 375 * size.height / size.width}));
    }
}
