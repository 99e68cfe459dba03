// The care list: order, bands, titles and heights as one table; the badge and kinds; what a
// row opens; the empty view and a failed load; reloads on the care notification.
#include "CustomersTestSupport.h"
#include "platform/ui/Button.h"
#include "customers/CustomerRecords.h"
#include "customers/QHRemindCareViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/test/Lists.h"
#include "foundation/JsonData.h"
#include "tools/Extensions/UIColorAdditions.h"

using namespace customers_test;

namespace {

// The day is taken as Json because the server may send it as a number or as text; the other fields
// are the same for every record.
Json item(const Json& day, int kind = 1) {
    return {{"id", "9"}, {"type_id", kind}, {"title", "王芳"}, {"time", "12月12日"}, {"day", day}, {"image", ""}};
}

// Opens the care list against the test server, for the tests that need a live page and not only
// its cells.
class CareList : public CustomersTest {
protected:
    // The answer is set before the push because the page loads by itself once shown. An empty
    // controller goes underneath so that the page has something to go back to. The final layout
    // gives the rows their frames. A test may call this again; page then points at the newest one.
    std::shared_ptr<QHRemindCareViewController> open(const Reply& answer) {
        server.on("/address_book_news", answer);
        show(std::make_shared<ui::ViewController>());
        page = std::make_shared<QHRemindCareViewController>();
        nav->pushViewController(page, false);
        ui::test::settle();
        EXPECT_TRUE(waitUntil([&] { return page->hasLoaded(); }));
        page->table->layoutIfNeeded();
        return page;
    }
    std::shared_ptr<QHRemindCareViewController> page;
};

}  // namespace

TEST(CareRows, OrderBandsTitlesAndHeights) {
    // A title appears only on the first row of its band: up to 3 days, 4 to 7, and 8 or more. For
    // 0, 2, 5, 12 the first row opens the first band, 2 stays in it, 5 opens the second and 12 the
    // third. The last band has no upper end, so 31 still gets the 30-day title.
    struct Case {
        std::vector<Json> days;          // as the server sends them
        std::vector<int64_t> order;      // days after sorting
        std::vector<std::string> titles; // "" for no title
    } cases[] = {
        {{5, 0, 12, 2}, {0, 2, 5, 12}, {"  3天内", "", "  7天内", "  30天内"}},
        {{9, 30, 15}, {9, 15, 30}, {"  30天内", "", ""}},
        {{"3", -2, "x", 4, 7, 8}, {-2, 0, 3, 4, 7, 8}, {"  3天内", "", "", "  7天内", "", "  30天内"}},
        {{31, 45, 2}, {2, 31, 45}, {"  3天内", "  30天内", ""}},
    };
    for (const auto& c : cases) {
        Json records = Json::array();
        for (const auto& d : c.days) records.push_back(item(d));
        SCOPED_TRACE(records.dump());
        // The sort goes by the number each day reads as: the text "3" falls between 0 and 4, and
        // "x" counts as 0.
        const Json sorted = QHRemindCareViewController::sortedByDay(records);
        // One cell is refilled for all rows, as a table reuses its cells, so updateData() has to
        // hide a title left by the row before.
        auto cell = std::make_shared<QHRemindCareCell>();
        for (size_t i = 0; i < sorted.size(); ++i) {
            EXPECT_EQ(intValue(sorted[i], "day"), c.order[i]);
            // A null previous record marks the first row, which has nothing above it to share a
            // band with.
            const Json prev = i == 0 ? Json() : sorted[i - 1];
            const bool titled = !c.titles[i].empty();
            EXPECT_EQ(QHRemindCareCell::isShowTitleLabel(sorted[i], prev), titled) << i;
            // The title adds 30 to the plain height of 60. The table's height and the cell's own
            // layout must agree, so the separator's bottom edge is checked against the same
            // numbers below.
            EXPECT_EQ(QHRemindCareCell::cellForHeight(sorted[i], prev), titled ? 90 : 60) << i;
            cell->currentDict = sorted[i];
            cell->prevDict = prev;
            cell->updateData();
            EXPECT_EQ(!cell->titleLbl->isHidden(), titled);
            if (titled) {
                EXPECT_EQ(cell->titleLbl->text(), c.titles[i]);
            }
            EXPECT_EQ(cell->line->frame().maxY(), titled ? 90 : 60);
        }
    }
}

// A day of 0 or less reads as today, so -3 shows no negative count, and a day sent as the text
// "12" works like a number. Kinds 4 and 7 share one glyph and colour.
TEST(CareRows, BadgesKindsAndNames) {
    struct Case {
        Json record;
        std::string badge;
        std::string name;
        std::string glyph;
        ui::Color colour;
    } cases[] = {
        {item(0, 1), "今天", "王芳", customers::glyph(0xE64C), UIColor::green()},
        {item(-3, 2), "今天", "王芳", customers::glyph(0xE64E), UIColor::blue()},
        {item(1, 4), "1天", "王芳", customers::glyph(0xE613), UIColor::colorWithHexString("D7787C")},
        {item("12", 7), "12天", "王芳", customers::glyph(0xE613), UIColor::colorWithHexString("D7787C")},
        {[] {
             // A record with a schedule shows the schedule's name instead of its own title.
             Json r = item(2, 3);
             r["schedule"] = {{"name", "张伟"}, {"address_book_id", "1001"}};
             return r;
         }(),
         "2天", "张伟", customers::glyph(0xE666), UIColor::orange()},
    };
    auto cell = std::make_shared<QHRemindCareCell>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.dump());
        cell->currentDict = c.record;
        cell->prevDict = nullptr;
        cell->updateData();
        EXPECT_EQ(cell->remindLabel->text(), c.badge);
        EXPECT_EQ(cell->nameLabel->text(), c.name);
        EXPECT_EQ(cell->dateLabel->text(), c.glyph + "  12月12日");
        EXPECT_EQ(QHRemindCareCell::colorWithNumber(intValue(c.record, "type_id")), c.colour);
        // The badge keeps its right edge at 365 whatever its text; the tolerance absorbs
        // floating-point rounding.
        EXPECT_NEAR(cell->remindLabel->frame().maxX(), 365, 0.01);
    }
}

TEST_F(CareList, RowsOpenWhatTheyCallFor) {
    Json schedule = {{"id", "70"}, {"address_book_id", "1001"}, {"name", "张伟"}, {"content", "拜访"}};
    // The days rise from 0 to 3, so sorting leaves the records in place and row n shows
    // records[n].
    Json records = Json::array({item(0, 1), item(1, 2), item(2, 3), item(3, 9)});
    records[2]["schedule"] = schedule;
    // The id is text here, and the remind screen must receive it as the number 3001.
    records[3]["id"] = "3001";
    open(Reply::envelope(0, "ok", records));
    // A page of the customer tab, pushed here on its own: it shows its bar with its back, the list below.
    EXPECT_FALSE(page->navView->isHidden());
    EXPECT_TRUE(ui::test::isVisible(*page->navBarLeftBtn));
    EXPECT_EQ(page->table->frame().y, 64);
    EXPECT_TRUE(page->empty->isHidden());
    ASSERT_EQ(page->table->numberOfRows(0), 4);
    EXPECT_TRUE(server.lastRequest().formValue("userid") == "77");

    struct Tap {
        int64_t row;
        const char* opens;
        // The full set of values the opened screen must receive. It is compared as a whole, so an
        // extra value fails too: the second row must pass its type_id and no userDict. For the
        // schedule row, userDict takes its id from address_book_id, as a number.
        std::map<std::string, Json> values;
    } taps[] = {
        {0, "QHGreetingViewController", {{"userDict", records[0]}, {"type_id", 1}}},
        {1, "QHGreetingViewController", {{"type_id", 2}}},
        {2, "QHAddCalendarViewController", {{"userDict", {{"id", 1001}, {"name", "张伟"}}}, {"dict", schedule}}},
        {3, "QHSendRemindViewController", {{"id_", 3001}}},
    };
    for (const auto& t : taps) {
        SCOPED_TRACE(t.opens);
        // Registering a NamedScreen under the real name lets the test read which screen was opened
        // and with what values.
        ui::ScreenRegistry::shared().add(t.opens, [name = std::string(t.opens)] { return std::make_shared<NamedScreen>(name); });
        ASSERT_TRUE(ui::test::tapRow(*page->table, {0, t.row}));
        ui::test::settle();
        ASSERT_EQ(topName(), t.opens);
        Json expected = Json::object();
        for (const auto& [key, value] : t.values) expected[key] = value;
        EXPECT_EQ(topNamed()->values, expected);
        // The list has to be on top again before its next row can be tapped.
        nav->popViewController(false);
        ui::test::settle();
    }

    // Another screen's change reloads the list.
    const size_t before = server.requestCount();
    core::NotificationCenter::defaultCenter().post("NSNotification_RemindCare_ShouldUpdate");
    ASSERT_TRUE(server.waitForRequests(before + 1));
}

TEST_F(CareList, AnEmptyListAndAFailedLoad) {
    // An empty array, a null and an object must all end in the empty view without a row.
    for (const Json& data : {Json::array(), Json(nullptr), Json::object()}) {
        SCOPED_TRACE(data.dump());
        open(Reply::envelope(0, "ok", data));
        EXPECT_FALSE(page->empty->isHidden()) << "anything but a list is no item";
        EXPECT_EQ(page->table->numberOfRows(0), 0);
    }
    // From here on page is the last one opened in the loop. The button on its empty view opens the
    // greeting screen with no values, since no customer was chosen.
    ASSERT_TRUE(ui::test::tapText("送温暖给客户", page->empty));
    ui::test::settle();
    EXPECT_EQ(topName(), "QHGreetingViewController");
    EXPECT_TRUE(topNamed()->values.empty());
    nav->popViewController(false);
    ui::test::settle();
    const size_t before = server.requestCount();
    // The pull is made on the empty view itself, which has to offer a reload of its own.
    ASSERT_TRUE(ui::test::pullToRefresh(*page->empty));
    ASSERT_TRUE(server.waitForRequests(before + 1));

    // A refused load shows the footer hint, which tells the user to pull down to refresh.
    open(Reply::envelope(1, "加载失败", nullptr));
    EXPECT_FALSE(page->footerHint->isHidden());
    EXPECT_EQ(page->footerHint->text(), "下拉刷新页面");
}
