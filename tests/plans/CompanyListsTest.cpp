// The company grid and the two lists of the chosen company (plan books, product library): the
// chosen-company protocol over both live hosts, the grid's mark and its report after the
// dismissal, and the paged list's pages, failures and pulls.
#include <gtest/gtest.h>

#include "PlansFixture.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/RefreshControl.h"
#include "plans/QHBusinessPlanViewController.h"
#include "plans/QHCompanyBoxViewController.h"
#include "plans/QHProductLibraryViewController.h"

using namespace plans_test;

namespace {

// The first index is `from`, so records(10, 10) gives items 10 to 19 and continues records(10)
// without a repeat. Item 0 has ishot 0 and item 1 has ishot 1, while isnew is 1 throughout; the
// label checks on row 0 at the end of the file rest on this.
Json records(int count, int from = 0) {
    Json list = Json::array();
    for (int i = from; i < from + count; ++i)
        list.push_back({{"name", "计划" + std::to_string(i)}, {"p_name", "产品" + std::to_string(i)},
                        {"url", "http://127.0.0.1/p" + std::to_string(i)}, {"ishot", i % 2}, {"isnew", 1}});
    return list;
}

class CompanyLists : public PlansFixture {
protected:
    void SetUp() override {
        PlansFixture::SetUp();
        // The name is freed before the real grid is registered under it, so the company button
        // presents a grid with cells that can be tapped. The registry is shared, hence the
        // matching removal in TearDown.
        ui::ScreenRegistry::shared().remove("QHCompanyBoxViewController");
        ui::ScreenRegistry::shared().add<QHCompanyBoxViewController>("QHCompanyBoxViewController");
        // The stored choice starts as the number 0 with the placeholder name, so the first
        // requests carry "0" and the button shows the placeholder. It has to be stored before a
        // host is shown, because the hosts load at once.
        core::UserDefaults::standard().setObject("Company_ChooseDict", {{"c_id", 0}, {"c_name", "选择公司"}});
        server.on("/v6_getPlan", Reply::envelope(0, "ok", records(3)));
        server.on("/kvtInsurProduct/lists", Reply::envelope(0, "ok", records(3)));
        // The two ids differ in kind on purpose: 12 is a number and "31" is text. Tests choose the
        // second one to see that a text id is stored as text and still matches a number.
        server.on("/v6_company", Reply::envelope(0, "ok", Json::parse(R"([{"c_id": 12, "c_name": "平安人寿"}, {"c_id": "31", "c_name": "中国人寿"}])")));
    }
    void TearDown() override {
        ui::ScreenRegistry::shared().remove("QHCompanyBoxViewController");
        PlansFixture::TearDown();
    }
    // Both hosts alive on one stack: the library on top of the plan books.
    void openBoth() {
        books = std::make_shared<QHBusinessPlanViewController>();
        library = std::make_shared<QHProductLibraryViewController>();
        show(books);
        push(library);
        ASSERT_TRUE(waitForRequestsTo("/v6_getPlan", 1));
        ASSERT_TRUE(waitForRequestsTo("/kvtInsurProduct/lists", 1));
    }
    // Counts the requests since the server started recording, not those since the last check, so
    // expectations grow as 1, 2, 3.
    size_t asked(const char* path) { return server.requestsTo(path).size(); }
    std::optional<std::string> lastField(const char* path, const char* key) {
        return server.lastRequestTo(path).param(key);
    }

    std::shared_ptr<QHBusinessPlanViewController> books;
    std::shared_ptr<QHProductLibraryViewController> library;
};

}  // namespace

TEST_F(CompanyLists, ChosenCompanyProtocolOverBothHosts) {
    openBoth();
    // The stored number 0 arrives as the text "0". The two hosts send the same choice under
    // different field names, c_id and companyId.
    EXPECT_EQ(lastField("/v6_getPlan", "c_id"), "0");
    EXPECT_EQ(lastField("/kvtInsurProduct/lists", "companyId"), "0");
    EXPECT_EQ(books->companyBtn->currentTitle(), "选择公司");

    // A choice in the grid opened by the library: text id in the record, both hosts reload once.
    ASSERT_TRUE(ui::test::tap(library->companyBtn));
    auto grid = std::dynamic_pointer_cast<QHCompanyBoxViewController>(library->presentedViewController());
    ASSERT_NE(grid, nullptr);
    // The cells are built from the answer, so the company list must have been asked for and the
    // collection laid out before item 1, company "31", can be fetched.
    ASSERT_TRUE(waitForRequestsTo("/v6_company", 1));
    grid->collection->layoutIfNeeded();
    auto second = std::dynamic_pointer_cast<QHCompanyBoxCell>(grid->collection->cellForItem(ui::IndexPath::forItem(1, 0)));
    ASSERT_TRUE(ui::test::tap(second->companyBtn));
    ui::test::settle();
    EXPECT_EQ(library->presentedViewController(), nullptr);
    // The whole record is compared, kind included: Json text "31" does not equal the number 31, so
    // a choice converted on its way to the store would fail here.
    EXPECT_EQ(core::UserDefaults::standard().objectForKey("Company_ChooseDict"), (Json{{"c_id", "31"}, {"c_name", "中国人寿"}}));
    ASSERT_TRUE(waitForRequestsTo("/v6_getPlan", 2));
    ASSERT_TRUE(waitForRequestsTo("/kvtInsurProduct/lists", 2));
    EXPECT_EQ(lastField("/v6_getPlan", "c_id"), "31");
    EXPECT_EQ(lastField("/kvtInsurProduct/lists", "companyId"), "31");
    EXPECT_EQ(books->companyBtn->currentTitle(), "中国人寿");
    // The library holds the id as a number although the record keeps it as text.
    EXPECT_EQ(library->selectId, 31);

    // "关闭" changes nothing.
    library->companyBtnClick();
    ui::test::settle();
    auto open = std::dynamic_pointer_cast<QHCompanyBoxViewController>(library->presentedViewController());
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(waitForRequestsTo("/v6_company", 2));
    ASSERT_TRUE(ui::test::tapText("关闭"));
    ui::test::settle();
    EXPECT_EQ(library->presentedViewController(), nullptr);
    EXPECT_EQ(asked("/v6_getPlan"), 2u);
    EXPECT_EQ(core::UserDefaults::standard().objectForKey("Company_ChooseDict")["c_id"], "31");

    // The start-up announcement changes nothing; a login takes the user's company, as a number.
    core::NotificationCenter::defaultCenter().post("NSNotification_Login_Success", Json{{"isLogOut", "1"}});
    EXPECT_EQ(asked("/v6_getPlan"), 2u);
    auto user = logIn();
    ASSERT_TRUE(waitForRequestsTo("/v6_getPlan", 3));
    ASSERT_TRUE(waitForRequestsTo("/kvtInsurProduct/lists", 3));
    // The exact count matters after the wait: one load at opening, one for the choice and one for
    // the login make 3. A late reload caused by the start-up announcement would make it 4.
    EXPECT_EQ(asked("/v6_getPlan"), 3u);
    EXPECT_EQ(asked("/kvtInsurProduct/lists"), 3u);
    const Json record = core::UserDefaults::standard().objectForKey("Company_ChooseDict");
    EXPECT_EQ(record["c_id"], user->c_id);
    // The kind is checked apart from the value, since the choice made earlier left text in the
    // same field and the login must replace it with a number.
    EXPECT_TRUE(record["c_id"].is_number());
    EXPECT_EQ(record["c_name"], "选择公司");  // the login answer names no company
}

TEST_F(CompanyLists, GridMarksTheChosenIdWhateverItsKind) {
    // The server sends the id as text "31", so the number 31 and the text "31" must both mark item
    // 1. With 0 neither company matches and no cell is selected.
    for (const Json& chosen : {Json(31), Json("31"), Json(0)}) {
        SCOPED_TRACE(chosen.dump());
        auto grid = std::make_shared<QHCompanyBoxViewController>();
        grid->setScreenValue("defaultId", chosen);
        show(grid);
        ASSERT_TRUE(waitFor([&] { return grid->dataArray.size() == 2; }));
        ui::test::settle();
        grid->collection->layoutIfNeeded();
        for (int64_t i = 0; i < 2; ++i) {
            auto cell = std::dynamic_pointer_cast<QHCompanyBoxCell>(grid->collection->cellForItem(ui::IndexPath::forItem(i, 0)));
            ASSERT_NE(cell, nullptr);
            // For 31 in either kind the expected marks are false, true; for 0 they are false,
            // false. The unselected cell is checked too, so a grid that marks both would fail.
            EXPECT_EQ(cell->companyBtn->isSelected(), i == 1 && chosen != Json(0)) << i;
        }
    }
    // The grid asks for the full list even when it was given a default id; the mark is made on the
    // client.
    EXPECT_EQ(server.lastRequestTo("/v6_company").param("c_id"), std::nullopt);
}

TEST_F(CompanyLists, PagesOfTheList) {
    // The steps share one controller and build on each other. Rows go 10, then 10 + 10 = 20, stay
    // at 20 on the failure, reach 24 with the short page, and drop to 9 when a pull replaces them.
    // A step moved or removed changes the numbers of those after it.
    struct Step {
        const char* what;
        Reply reply;
        bool more;           // load-more (else pull)
        const char* page;    // the page asked for
        size_t rows;         // records shown after
        // Ten records leave the footer for another page; four, nine or none hide it. The failed
        // page leaves it visible so the same page can be asked for again.
        bool footerHidden;
    } steps[] = {
        {"full first page", Reply::envelope(0, "ok", records(10)), false, "1", 10, false},
        {"second page", Reply::envelope(0, "ok", records(10, 10)), true, "2", 20, false},
        {"failed third", Reply::envelope(1, "忙", nullptr), true, "3", 20, false},
        {"third again, short", Reply::envelope(0, "ok", records(4, 20)), true, "3", 24, true},
        {"pull replaces", Reply::envelope(0, "ok", records(9)), false, "1", 9, true},
        {"empty first page", Reply::envelope(0, "ok", Json::array()), false, "1", 0, true},
    };
    library = std::make_shared<QHProductLibraryViewController>();
    show(library);
    ASSERT_TRUE(waitForRequestsTo("/kvtInsurProduct/lists", 1));
    // The load on showing counts as the first request. Its three records are gone after the first
    // step, which expects 10 rows and not 13.
    size_t count = 1;
    for (auto& step : steps) {
        SCOPED_TRACE(step.what);
        ui::test::advance(3);  // the last message goes
        server.on("/kvtInsurProduct/lists", step.reply);
        if (step.more) library->loadMoreTableData();
        else library->loadNewTableData();
        ASSERT_TRUE(waitForRequestsTo("/kvtInsurProduct/lists", ++count));
        // After the refused third page the next load-more asks for "3" again, so a failure must
        // not move the page number on.
        EXPECT_EQ(lastField("/kvtInsurProduct/lists", "page"), step.page);
        EXPECT_EQ(library->items().size(), step.rows);
        EXPECT_EQ(library->table->refreshFooter()->isHidden(), step.footerHidden);
        // An empty list still has one row, the one that says it is empty, so 0 records give 1 row
        // and 24 give 24.
        EXPECT_EQ(library->table->numberOfRows(0), std::max<int64_t>(1, step.rows));
    }
}

TEST_F(CompanyLists, PlanBookRowsNeedALogin) {
    books = std::make_shared<QHBusinessPlanViewController>();
    show(books);
    ASSERT_TRUE(waitForRequestsTo("/v6_getPlan", 1));
    // Without a login the tap presents a screen over the list. It is dismissed before logging in,
    // so the second tap starts from the bare list.
    books->table->tapRow({0, 0});
    ui::test::settle();
    ASSERT_NE(books->presentedViewController(), nullptr);
    books->dismissViewController(false);
    ui::test::settle();
    logIn();
    // The login reloads the books; waiting for that request keeps the tap on row 1 from running
    // ahead of it.
    ASSERT_TRUE(waitForRequestsTo("/v6_getPlan", 2));
    books->table->tapRow({0, 1});
    auto plan = topAs<ui::ViewController>();
    EXPECT_STREQ(plan->className(), "QHNewPlanViewController");
    books->table->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<QHBusinessPlanCell>(books->table->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->hotLabel->isHidden());
    // Row 0 is new but not hot, so the new label takes the place right after the title, 7 points
    // from its end, and leaves no gap for the hidden hot label.
    EXPECT_DOUBLE_EQ(cell->newLabel->frame().x, cell->titleLabel->frame().maxX() + 7);
}
