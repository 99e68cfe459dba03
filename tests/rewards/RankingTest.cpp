// The ranking page: the week chart's geometry, the month's verdict, the two pages under the
// segment row (each loading once, when first shown), the peers' list and its pulls, and the tips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/render/Image.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/test/Lists.h"
#include "foundation/CustomSegmentControl.h"
#include "foundation/JsonData.h"
#include "rewards/QHChatLine.h"
#include "rewards/QHMyRankingViewController.h"
#include "rewards/QHOtherRankingViewController.h"
#include "rewards/QHRankingViewController.h"
#include "rewards/QHWhyNotMeViewController.h"
#include "rewards/RewardsFixture.h"
#include "tools/Extensions/UIColorAdditions.h"

using tallyo::test::Reply;
using tallyo::test::RewardsFixture;

namespace {

// The two texts that verdictFor can return. The expected verdicts below compare with them in full,
// so a change of wording on the page has to be made here too.
constexpr const char* kPraise = "本月成绩不错哦,继续努力,客户源源不断";
constexpr const char* kBehind = "本月有点落后了,加油吧,同行们都在奔跑";

// Builds a chart with no page or server behind it. Its frame has the same 300 x 230 size that the
// tests pass to geometry(), so the figures worked out there and those of a real drawing can be
// compared.
std::shared_ptr<QHChatLine> chart(std::vector<std::string> values, std::vector<std::string> times) {
    auto line = std::make_shared<QHChatLine>(ui::Rect{0, 0, 300, 230});
    line->setValueArray(std::move(values));
    line->setTimeArray(std::move(times));
    return line;
}

std::vector<std::string> texts(const std::vector<QHChatLine::Label>& labels) {
    std::vector<std::string> out;
    for (const auto& label : labels) out.push_back(label.text);
    return out;
}

// Wraps the days in the shape of the week answer: an object whose "weekdata" is a list of records
// with "date" and "standview". The visits are Json rather than text, so a case can send a number
// as well as a string.
Json week(const std::vector<std::pair<std::string, Json>>& days) {
    Json list = Json::array();
    for (const auto& [date, visits] : days) list.push_back({{"date", date}, {"standview", visits}});
    return {{"weekdata", list}};
}

// Makes peers whose every figure follows from their position, so a row can be checked from its
// index alone: row 3 has 97 card views, 47 answers and 297 site visits. The levels run 0 to 4 and
// start again, which brings in level 4, the one without an icon.
Json peers(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"avatar", ""},
                        {"realname", "同行" + std::to_string(i + 1)},
                        {"userlevel", i % 5},
                        {"company", "公司" + std::to_string(i + 1)},
                        {"exposurecount", std::to_string(100 - i)},
                        {"qa_count", std::to_string(50 - i)},
                        {"accesscount", std::to_string(300 - i)}});
    return list;
}

}  // namespace

// ---- The week chart, drawn without a server.

TEST(RankingChart, PlacesPointsByTheLargestValue) {
    // The largest value stands in the middle, so a scale taken from the first or the last value
    // would give other heights.
    auto line = chart({"3", "13", "7"}, {"06-13", "06-14", "06-15"});
    const auto g = line->geometry({300, 230});
    EXPECT_EQ(g.maxValue, 13);
    EXPECT_DOUBLE_EQ(g.baseline, 200);
    // The step is (300 - 18) / 4, one more part than there are points, which leaves room to the
    // right of the last one. The x values below are then 18 + 70.5 * (i + 1): 88.5, 159 and 229.5.
    EXPECT_DOUBLE_EQ(g.step, 70.5);
    ASSERT_EQ(g.points.size(), 3u);
    const double xs[] = {88.5, 159, 229.5};
    for (size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(g.points[i].x, xs[i]) << i;
    // The largest value reaches 1 / 1.3 of the plot height.
    EXPECT_NEAR(g.points[1].y, 200 - 200 / 1.3, 1e-9);
    EXPECT_NEAR(g.points[1].y, 46.15, 0.01);
    // The height above the axis is value * 200 / (max * 1.3). For the value 3 that is 600 / 16.9,
    // about 35.5, so the point lies near y = 164.5.
    EXPECT_NEAR(g.points[0].y, 200 - 3 * 200 / (13 * 1.3), 1e-9);
    // The flag's lower left corner and each value's lower right corner touch their points.
    ASSERT_TRUE(g.flag);
    // The y axis runs downwards, so a frame's lower edge is y + height. The flag belongs to the
    // last point, the newest day, and stands to its right, while the value texts end at their
    // points and lie to the left.
    EXPECT_DOUBLE_EQ(g.flag->x, g.points[2].x);
    EXPECT_DOUBLE_EQ(g.flag->y + g.flag->height, g.points[2].y);
    for (size_t i = 0; i < 3; ++i) {
        const auto& frame = g.valueLabels[i].frame;
        EXPECT_DOUBLE_EQ(frame.x + frame.width, g.points[i].x) << i;
        EXPECT_DOUBLE_EQ(frame.y + frame.height, g.points[i].y) << i;
        // A date starts half a step left of its point: the first at 18 + 35.25 = 53.25, with its
        // point at 88.5. Its top lies on the axis at 200.
        EXPECT_DOUBLE_EQ(g.dateLabels[i].frame.x, g.step * (i + 0.5) + 18) << i;
        EXPECT_DOUBLE_EQ(g.dateLabels[i].frame.y, 200) << i;
    }
}

// Texts are read as whole numbers: "12.8" gives 12, an empty text or "x7" gives 0, and "-4" stays
// negative. Only the last three dates are renamed, counted from the end, so a list of two days has
// no 前天.
TEST(RankingChart, ReadsValuesAndNamesTheLastDays) {
    struct Case {
        const char* what;
        std::vector<std::string> values, times;
        std::vector<std::string> valueTexts, dateTexts;
        // The maximum covers only values that have a date. With values 1, 2, 3 and two dates, the
        // 3 is not drawn and the maximum is 2.
        int64_t maxValue;
        // Height of one unit, 200 / (max * 1.3): about 17.09 for a maximum of 9. A maximum of zero
        // or below would divide by zero or turn the chart upside down, so the unit is then the
        // full 200. The huge case multiplies as double, since INT64_MAX * 1.3 does not fit an
        // integer.
        double unitHeight;
    } cases[] = {
        {"a week",
         {"5", "1", "2", "3", "4", "6", "9"},
         {"06-09", "06-10", "06-11", "06-12", "06-13", "06-14", "06-15"},
         {"5", "1", "2", "3", "4", "6", "9"},
         {"06-09", "06-10", "06-11", "06-12", "前天", "昨天", "今天"},
         9,
         200 / (9 * 1.3)},
        {"two days", {"4", "2"}, {"06-14", "06-15"}, {"4", "2"}, {"昨天", "今天"}, 4, 200 / (4 * 1.3)},
        {"all zero", {"0", "0", "0"}, {"a", "b", "c"}, {"0", "0", "0"}, {"前天", "昨天", "今天"}, 0, 200},
        {"texts as the server sends them", {"12.8", "", "x7", "-4"}, {"d1", "d2", "d3", "d4"}, {"12", "0", "0", "-4"},
         {"d1", "前天", "昨天", "今天"}, 12, 200 / (12 * 1.3)},
        {"only negative", {"-3", "-9"}, {"d1", "d2"}, {"-3", "-9"}, {"昨天", "今天"}, -3, 200},
        {"nothing", {}, {}, {}, {}, 0, 200},
        {"a value without a date", {"1", "2", "3"}, {"d1", "d2"}, {"1", "2"}, {"昨天", "今天"}, 2, 200 / (2 * 1.3)},
        {"huge", {"9223372036854775807", "1"}, {"d1", "d2"}, {"9223372036854775807", "1"}, {"昨天", "今天"},
         INT64_MAX, 200 / (double(INT64_MAX) * 1.3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto line = chart(c.values, c.times);
        const auto g = line->geometry({300, 230});
        EXPECT_EQ(texts(g.valueLabels), c.valueTexts);
        EXPECT_EQ(texts(g.dateLabels), c.dateTexts);
        EXPECT_EQ(g.maxValue, c.maxValue);
        EXPECT_DOUBLE_EQ(g.unitHeight, c.unitHeight);
        // The flag needs a last point to stand on, so an empty chart has none. Anything that reads
        // it must check it first.
        EXPECT_EQ(g.flag.has_value(), !c.valueTexts.empty());
        for (size_t i = 0; i < g.dateLabels.size(); ++i) {
            const bool last = i + 1 == g.dateLabels.size();
            // The last day is blue and the earlier ones grey. The position decides this and not
            // the date text, so it holds for one made-up date as for a full week.
            EXPECT_EQ(g.dateLabels[i].colour, last ? UIColor::blue() : UIColor::colorWithRedi(153, 153, 153)) << i;
            EXPECT_EQ(g.valueLabels[i].colour, g.dateLabels[i].colour) << i;
        }
        // A zero lies on the axis, whatever the scale.
        for (size_t i = 0; i < g.points.size(); ++i)
            if (c.valueTexts[i] == "0") {
                // The zeros in the mixed case come from unreadable texts, so this also shows that
                // such a value is drawn on the axis and not left out.
                EXPECT_DOUBLE_EQ(g.points[i].y, 200) << i;
            }
        // Drawing works out the same figures and never fails on what it was given.
        ASSERT_TRUE(render::snapshot(*line, 1));
        // The accessors are read after the snapshot, so they are compared with geometry() once the
        // chart has really been drawn at its own size.
        EXPECT_EQ(line->maxValue(), c.maxValue);
        EXPECT_DOUBLE_EQ(line->unitHeight(), c.unitHeight);
    }
}

// The verdict adds qa_count, share_count and exposurecount and praises only a sum above 100: 40 +
// 30 + 30 is still behind, 40 + 30 + 31 is praised. A missing or unreadable count adds 0. Three
// times INT64_MAX must still count as a large sum, although a plain 64-bit addition would
// overflow.
TEST(RankingVerdict, PraisesAMonthAboveOneHundred) {
    struct Case {
        const char* what;
        // Counts come as text or as numbers, and one record may mix both, as the case of 101 does.
        Json counts;
        const char* verdict;
    } cases[] = {
        {"exactly 100", {{"qa_count", "40"}, {"share_count", "30"}, {"exposurecount", "30"}}, kBehind},
        {"101", {{"qa_count", "40"}, {"share_count", "30"}, {"exposurecount", 31}}, kPraise},
        {"the other counts do not count", {{"qa_count", "1"}, {"questioncount", "500"}, {"complete_task", "500"}}, kBehind},
        {"a missing count is 0", {{"qa_count", "101"}}, kPraise},
        {"nothing", Json(), kBehind},
        {"texts that are no numbers", {{"qa_count", "many"}, {"share_count", true}, {"exposurecount", Json::array()}}, kBehind},
        {"near the integer limit", {{"qa_count", INT64_MAX}, {"share_count", INT64_MAX}, {"exposurecount", INT64_MAX}}, kPraise},
    };
    for (const auto& c : cases) EXPECT_EQ(QHMyRankingViewController::verdictFor(c.counts), c.verdict) << c.what;
}

// ---- The pages against the server.

namespace {

// Gives each test a server with good answers for all three loads. A test that needs another answer
// registers it again for the same path and action before the load it is meant for.
class Ranking : public RewardsFixture {
protected:
    // The base fixture is set up first, because the answers below are registered on its server.
    void SetUp() override {
        RewardsFixture::SetUp();
        server.on("/getreadcount", Reply::envelope(0, "ok", week({{"06-13", "3"}, {"06-14", "13"}, {"06-15", "7"}})));
        // My figures and the peers share one path and differ only in "action", so each gets an
        // answer of its own. The three counts that matter add up to 36 + 52 + 13 = 101, the
        // smallest sum that is praised.
        server.on("/exhibition_industry", "mylist",
                  Reply::envelope(0, "ok", {{"qa_count", "36"}, {"questioncount", "14"}, {"share_count", "52"},
                                            {"complete_task", "9"}, {"exposurecount", "13"}}));
        server.on("/exhibition_industry", "list", Reply::envelope(0, "ok", peers(3)));
    }

    // Shows a plain root page first and pushes the ranking page on top, so that going back has
    // somewhere to lead. The ASSERT leaves only this helper when it fails, not the test that
    // called it.
    void open() {
        show(std::make_shared<ui::ViewController>());
        QHHelper::pushRankingVCWithNavigation(nav);
        ui::test::settle();
        pager = std::dynamic_pointer_cast<QHRankingViewController>(nav->topViewController());
        ASSERT_TRUE(pager);
    }
    // Page 0 holds my figures and page 1 the peers, in the order of the segments. The cast gives
    // null if another kind of page sits at that place.
    std::shared_ptr<QHMyRankingViewController> mine() const {
        return std::dynamic_pointer_cast<QHMyRankingViewController>(pager->viewControllers()[0]);
    }
    std::shared_ptr<QHOtherRankingViewController> others() const {
        return std::dynamic_pointer_cast<QHOtherRankingViewController>(pager->viewControllers()[1]);
    }
    // A finger on the segment `index` of the row.
    void touchSegment(int64_t index) {
        // Aims at the middle of the segment: with two segments, index 1 is touched at three
        // quarters of the width. The point is converted out of the control's own coordinates
        // because the touch is sent to the window, so it takes the same way as a real finger.
        auto control = pager->sgControlView;
        const double segment = control->bounds().width / double(pager->segItemCount);
        const ui::Point at = control->convertPointTo({segment * (double(index) + 0.5), 15}, nullptr);
        window->sendTouch(ui::TouchPhase::Began, at);
        window->sendTouch(ui::TouchPhase::Ended, at);
        ui::test::settle();
    }
    // Waits for exactly the three peers of SetUp. A test that registers a list of another length
    // has to touch the segment itself and wait for its own count, or this wait would run out.
    void showPeers() {
        touchSegment(1);
        // The view is checked before the data, since the peers page exists from the start but is
        // loaded only when it is first shown.
        ASSERT_TRUE(waitFor([&] { return others()->isViewLoaded() && others()->dataArray.size() == 3; }));
        settle(0.2);
    }

    std::shared_ptr<QHRankingViewController> pager;
};

}  // namespace

TEST_F(Ranking, MyFiguresLoadOnceAndThePeersOnlyWhenShown) {
    open();
    // The two answers arrive independently: the chart is made from the week and the verdict from
    // the counts. Both must be in before anything is compared.
    ASSERT_TRUE(waitFor([&] { return mine()->chatLine && mine()->verdictLabel->text() != ""; }));
    // The extra time lets a second request, if the page made one, reach the server before the
    // requests are counted.
    settle(0.2);
    const auto weeks = server.requestsTo("/getreadcount");
    ASSERT_EQ(weeks.size(), 1u);
    EXPECT_EQ(weeks[0].param("userid"), "77");
    EXPECT_EQ(weeks[0].param("password"), "pw-hash");
    // The week has a path to itself and therefore sends no action.
    EXPECT_FALSE(weeks[0].param("action"));
    const auto counts = server.requestsTo("/exhibition_industry");
    ASSERT_EQ(counts.size(), 1u) << "the peers wait until their tab shows";
    EXPECT_EQ(counts[0].param("action"), "mylist");
    EXPECT_EQ(counts[0].param("userid"), "77");

    EXPECT_EQ(mine()->valueArray, (std::vector<std::string>{"3", "13", "7"}));
    EXPECT_EQ(mine()->timeArray, (std::vector<std::string>{"06-13", "06-14", "06-15"}));
    // The chart leaves 10 on each side and starts at 30, below the title. Its height of 230 is the
    // one the geometry tests use.
    EXPECT_EQ(mine()->chatLine->frame(), (ui::Rect{10, 30, ui::Screen::size().width - 20, 230}));
    std::vector<std::string> values;
    for (const auto& label : mine()->valueLabels) values.push_back(label->text());
    // The labels follow a fixed order: qa_count, questioncount, share_count, complete_task,
    // exposurecount. The verdict uses the first, third and fifth of them.
    EXPECT_EQ(values, (std::vector<std::string>{"36", "14", "52", "9", "13"}));
    EXPECT_EQ(mine()->verdictLabel->text(), kPraise) << "36 + 52 + 13 answers, shares and card views";

    // Back and forth between the tabs shows the pages as they were.
    showPeers();
    touchSegment(0);
    touchSegment(1);
    touchSegment(0);
    EXPECT_EQ(server.requestsTo("/getreadcount").size(), 1u);
    // Two requests in all, one "mylist" and one "list", although each page has been shown more
    // than once.
    EXPECT_EQ(server.requestsTo("/exhibition_industry").size(), 2u);
    EXPECT_EQ(pager->selectedViewController(), mine());
    EXPECT_EQ(mine()->valueLabels[0]->text(), "36");
}

TEST_F(Ranking, TheBarFollowsTheTouchedSegmentAndBackPops) {
    open();
    const double width = ui::Screen::size().width;
    auto bar = pager->indicator();
    ASSERT_TRUE(bar);
    // The bar is half the width, one segment wide, and 3 high at y = 27. Its centre is therefore
    // at y = 28.5, and moves in x from a quarter to three quarters of the width.
    EXPECT_EQ(bar->frame(), (ui::Rect{0, 27, width / 2, 3}));
    showPeers();
    EXPECT_EQ(pager->selectedViewController(), others());
    EXPECT_DOUBLE_EQ(bar->center().x, width * 3 / 4);
    EXPECT_DOUBLE_EQ(bar->center().y, 28.5);
    // By code the segment and the bar move, the page stays.
    pager->setSegmentControlViewIndex(0);
    ui::test::settle();
    EXPECT_DOUBLE_EQ(bar->center().x, width / 4);
    EXPECT_EQ(pager->sgControlView->selectedSegmentIndex(), 0);
    EXPECT_EQ(pager->selectedViewController(), others());

    // The bar's back button.
    window->sendTouch(ui::TouchPhase::Began, {35, 42});
    window->sendTouch(ui::TouchPhase::Ended, {35, 42});
    ui::test::settle();
    // Only the root page that open() showed is left.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(Ranking, FailedLoadsLeaveTheBlocksEmpty) {
    struct Case {
        const char* what;
        Reply week, counts;
        // Whether a chart is expected. An accepted answer without any days still makes one, with
        // nothing in it, while a refused or failed week makes none.
        bool chart;
        std::string message;  // shown for the counts
    } cases[] = {
        {"week refused", Reply::envelope(3, "周数据出错", nullptr), Reply::envelope(0, "ok", {{"qa_count", "1"}}), false, ""},
        {"week unreachable", Reply::withStatus(500), Reply::envelope(0, "ok", {{"qa_count", "1"}}), false, ""},
        {"counts refused", Reply::envelope(0, "ok", week({{"d", "1"}})), Reply::envelope(5, "统计暂不可用", nullptr), true,
         "统计暂不可用"},
        {"an empty week", Reply::envelope(0, "ok", Json::object()), Reply::envelope(0, "ok", Json::object()), true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round needs a fresh count of requests. The wait below looks for exactly one to the
        // counts' path, which could not hold in the second round if the first one's were still
        // there.
        server.reset();
        server.on("/getreadcount", c.week);
        server.on("/exhibition_industry", "mylist", c.counts);
        open();
        auto page = mine();
        ASSERT_TRUE(waitFor([&] { return server.requestsTo("/exhibition_industry").size() == 1; }));
        // The sign that the counts have been dealt with differs by case: a verdict when they were
        // accepted, a message when they were refused. Even empty counts give a verdict, as their
        // sum is 0.
        ASSERT_TRUE(waitFor([&] { return c.message.empty() ? page->verdictLabel->text() != "" : hudText(page->view()) != ""; }));
        settle(0.3);
        EXPECT_EQ(page->chatLine != nullptr, c.chart);
        EXPECT_EQ(hudText(page->view()), c.message);
        // The block holds the title and, when there is one, the chart.
        EXPECT_EQ(page->topView->subviews().size(), c.chart ? 2u : 1u) << "the title stays";
        if (!c.message.empty()) {
            for (const auto& label : page->valueLabels) EXPECT_EQ(label->text(), "");
            EXPECT_EQ(page->verdictLabel->text(), "");
            // The message goes away by itself, so the clock is moved past its time on screen.
            ui::test::advance(2.1);
            EXPECT_EQ(hudText(page->view()), "");
        }
        nav->popViewController(false);
        ui::test::settle();
    }
}

TEST_F(Ranking, PeersShowInServerOrderWithTheirBadges) {
    // Twelve peers go past the ten badges. showPeers() is not used here, as it waits for three.
    server.on("/exhibition_industry", "list", Reply::envelope(0, "ok", peers(12)));
    open();
    touchSegment(1);
    auto page = others();
    ASSERT_TRUE(waitFor([&] { return page->dataArray.size() == 12; }));
    // The page asks for my figures on the same path; the peers' request is the one with "list".
    const auto sent = server.requestsTo("/exhibition_industry");
    const auto found = std::find_if(sent.begin(), sent.end(), [](const auto& r) { return r.param("action") == "list"; });
    ASSERT_NE(found, sent.end());
    const auto asked = *found;
    for (const char* key : {"userid", "password", "ver", "deviceType", "imei"}) EXPECT_TRUE(asked.param(key)) << key;
    // No page number is sent: the server returns the whole list at once.
    EXPECT_FALSE(asked.param("page"));

    ASSERT_EQ(page->numberOfRows(*page->table, 0), 12);
    for (int64_t row = 0; row < 12; ++row) {
        SCOPED_TRACE(row);
        // A table hands out cells only for rows in sight, so each row is scrolled to before its
        // cell is asked for.
        ASSERT_TRUE(ui::test::scrollToRow(*page->table, ui::IndexPath::forRow(row, 0)));
        auto cell = std::dynamic_pointer_cast<QHOtherRankingCell>(page->table->cellForRow(ui::IndexPath::forRow(row, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->frame().height, 120);
        // Positions past the tenth have no badge picture and show none.
        EXPECT_EQ(cell->rankImg->image(), render::Image::named("mine_rank_" + std::to_string(row + 1)));
        // The comparison above would also pass if both pictures were missing. This one fixes which
        // rows must have a badge: 0 to 9, with mine_rank_1 to mine_rank_10.
        EXPECT_EQ(cell->rankImg->image() != nullptr, row < 10);
        EXPECT_EQ(cell->nameLabel->text(), "同行" + std::to_string(row + 1));
        EXPECT_EQ(cell->companyLabel->text(), "公司" + std::to_string(row + 1));
        EXPECT_EQ(cell->countLabel1->text(), "名片曝光数 " + std::to_string(100 - row));
        EXPECT_EQ(cell->countLabel2->text(), "客户追答数 " + std::to_string(50 - row));
        EXPECT_EQ(cell->countLabel3->text(), "微站访问量 " + std::to_string(300 - row));
        // Level 4 has no icon, so rows 4 and 9 show none.
        const int64_t level = row % 5;
        EXPECT_EQ(cell->levelImg->image(),
                  level <= 3 ? render::Image::named("home_userLevel_" + std::to_string(level)) : nullptr);
    }
}

// A level may be a number or a text with digits, so "2" gives the icon of level 2. Null and words
// read as 0 and get that level's icon, while numbers outside 0 to 3 get an empty name. The cases
// go through longValue, so reading and naming are checked together.
TEST(RankingPeerRow, LevelIconsAndMissingFields) {
    struct Case {
        Json level;
        std::string image;
    } cases[] = {{0, "home_userLevel_0"}, {1, "home_userLevel_1"}, {"2", "home_userLevel_2"}, {3, "home_userLevel_3"},
                 {4, ""},                 {-1, ""},                 {Json(), "home_userLevel_0"}, {"高级", "home_userLevel_0"}};
    for (const auto& c : cases)
        EXPECT_EQ(QHOtherRankingCell::levelImageName(longValue(Json{{"userlevel", c.level}}, "userlevel")), c.image) << c.level;

    // A record of any shape fills the row without failing; what is missing shows empty.
    for (const Json& record : {Json(), Json("text"), Json::array(), Json{{"realname", 7}, {"company", nullptr}}}) {
        QHOtherRankingCell cell;
        // updateData() fills the labels from dict, so the record has to be set first. With no
        // count in it, the label keeps its caption and nothing follows.
        cell.dict = record;
        cell.updateData(ui::IndexPath::forRow(0, 0));
        EXPECT_EQ(cell.countLabel1->text(), "名片曝光数 ") << record;
        EXPECT_EQ(cell.companyLabel->text(), "") << record;
    }
}

// The lists have 12, 11 and 10 peers, so the size alone tells which answer is showing. Had the
// pull upwards added its answer to the list, there would be 21.
TEST_F(Ranking, PullsAskForTheWholeListAgainAndAFailureKeepsIt) {
    server.on("/exhibition_industry", "list", Reply::envelope(0, "ok", peers(12)));
    open();
    touchSegment(1);
    auto page = others();
    ASSERT_TRUE(waitFor([&] { return page->dataArray.size() == 12; }));
    settle(0.2);

    server.on("/exhibition_industry", "list", Reply::envelope(0, "ok", peers(11)));
    ASSERT_TRUE(ui::test::pullToRefresh(*page->table));
    ASSERT_TRUE(waitFor([&] { return page->dataArray.size() == 11; }));
    settle(0.2);
    EXPECT_FALSE(page->table->refreshHeader()->isRefreshing());

    server.on("/exhibition_industry", "list", Reply::envelope(0, "ok", peers(10)));
    ASSERT_TRUE(ui::test::triggerLoadMore(*page->table));
    ASSERT_TRUE(waitFor([&] { return page->dataArray.size() == 10; })) << "pulling up replaces the list";
    settle(0.2);
    EXPECT_FALSE(page->table->refreshFooter()->isRefreshing());
    // My figures ("mylist") go to the same path, at a time of their own.
    std::vector<tallyo::test::ReceivedRequest> asked;
    for (const auto& request : server.requestsTo("/exhibition_industry"))
        if (request.param("action") == "list") asked.push_back(request);
    // One request from the first showing, one from pulling down and one from pulling up. All three
    // must be equal in form and query, since neither pull asks for a further page.
    ASSERT_EQ(asked.size(), 3u);
    for (size_t i = 1; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].form, asked[0].form) << i;
        EXPECT_EQ(asked[i].query, asked[0].query) << i;
    }

    // The delay keeps the request open long enough to see the loading text before the refusal
    // takes its place.
    server.on("/exhibition_industry", "list", Reply::envelope(9, "排行榜维护中", nullptr).delayed(0.3));
    ASSERT_TRUE(ui::test::pullToRefresh(*page->table));
    EXPECT_EQ(hudText(page->view()), "正在加载");
    ASSERT_TRUE(waitFor([&] { return hudText(page->view()) == "排行榜维护中"; }));
    settle(0.2);
    EXPECT_FALSE(page->table->refreshHeader()->isRefreshing());
    EXPECT_FALSE(page->table->refreshFooter()->isRefreshing());
    // The ten peers of the last good answer stay, so the old list must not be cleared when a pull
    // begins.
    EXPECT_EQ(page->dataArray.size(), 10u);
    EXPECT_EQ(page->numberOfRows(*page->table, 0), 10);
}

TEST_F(Ranking, WhyNotMeOpensTheTips) {
    open();
    // The button belongs to the peers page, whose view is loaded only once its tab has been shown.
    showPeers();
    ASSERT_TRUE(ui::test::tap(others()->whyBtn));
    ui::test::settle();
    auto tips = std::dynamic_pointer_cast<QHWhyNotMeViewController>(nav->topViewController());
    ASSERT_TRUE(tips);
    EXPECT_TRUE(tips->hidesBottomBarWhenPushed());
    EXPECT_EQ(tips->titleString(), "分析结果");
    // Seven tips below an empty first row, which has neither text nor picture.
    ASSERT_EQ(tips->numberOfRows(*tips->table, 0), 8);
    const std::vector<std::string> expected = {"",         "每日登录Tallyo", "分享1-3篇微阅读", "回答客户的咨询",
                                               "给客户做计划书", "每日任务",
                                               "维护自己的微站(给微站设置漂亮的皮肤,给微站设置你专业的标签,分享微站)",
                                               "激活Tallyo,使用特权,提升信誉度,让客户信赖你"};
    for (int64_t row = 0; row < 8; ++row) {
        auto cell = std::dynamic_pointer_cast<QHWhyNotMeCell>(tips->table->cellForRow(ui::IndexPath::forRow(row, 0)));
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->txtLabel->text(), expected[size_t(row)]) << row;
        EXPECT_EQ(cell->imgView->image() != nullptr, row > 0) << row;
    }
    // Taps open nothing.
    ASSERT_TRUE(ui::test::tapRow(*tips->table, ui::IndexPath::forRow(3, 0)));
    ui::test::settle();
    EXPECT_EQ(nav->topViewController(), tips);
}

// One cell is filled for several rows in turn, as a table does when it reuses it. Going from 3 or
// 7 to 0 shows that the old text and picture are cleared, and going on from 0 that they come back.
TEST(RankingTipRow, TheFirstRowStaysEmptyWhenReused) {
    QHWhyNotMeCell cell;
    for (int64_t row : {3, 0, 7, 0, 1}) {
        cell.updateData(ui::IndexPath::forRow(row, 0));
        EXPECT_EQ(cell.txtLabel->text().empty(), row == 0) << row;
        EXPECT_EQ(cell.imgView->image() == nullptr, row == 0) << row;
    }
    // Row 8 lies just past the last tip and must give an empty text instead of reading beyond the
    // list.
    cell.updateData(ui::IndexPath::forRow(8, 0));
    EXPECT_EQ(cell.txtLabel->text(), "");
}
