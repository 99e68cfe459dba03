// The clause picker against a loopback server: the list request and where the chain's keys go,
// sections and riders, choosing main clauses and riders, the age test, sorting and the company
// switch, and the hand-over to the clause form and back.
#include <gtest/gtest.h>

#include "PlansFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "plans/QHPlanClauseCell.h"
#include "plans/QHPlanClauseListViewController.h"
#include "plans/QHPlanEditClauseViewController.h"

using namespace plans_test;

namespace {

// Bounds of 0 mean no limit. The bind key is left out altogether when no value is given, which
// differs from the empty array that clause 2 carries.
Json clause(const std::string& id, int minAge = 0, int maxAge = 0, Json bind = nullptr) {
    Json record = {{"productid", id}, {"productname", "条款" + id}, {"tag", "寿险"}, {"minage", minAge}, {"maxage", maxAge}};
    if (!bind.is_null()) record["bind"] = bind;
    return record;
}

const Json kBoundA = clause("11");
const Json kBoundB = clause("12");
const Json kRiderX = clause("91");
const Json kRiderY = clause("92", 40, 70);

// Clause 1 takes ages up to 60 and binds two riders; clause 2 takes 18 and over and binds none.
// With the two company riders added to each, the sections have 2 + 2 = 4 rows and 0 + 2 = 2 rows.
Json listData() {
    return {{"zhuxian_list", {clause("1", 0, 60, {kBoundA, kBoundB}), clause("2", 18, 0, Json::array())}},
            {"fujiaxian_list", {kRiderX, kRiderY}}};
}

class ClauseList : public PlansFixture {
protected:
    void SetUp() override {
        PlansFixture::SetUp();
        server.on("/getClauses911", Reply::envelope(0, "ok", listData()));
    }
    // Each call makes a new picker and waits for its own list request. A companyId of 0 stands for
    // the user's own company, which goes out as 12.
    std::shared_ptr<QHPlanClauseListViewController> open(const std::string& age = "30", int64_t companyId = 0) {
        picker = std::make_shared<QHPlanClauseListViewController>();
        picker->planPersonDict = {{"insurename", "李思远"}, {"sex", "男"}, {"age", age}, {"userid", "77"}};
        picker->companyID = companyId;
        show(picker);
        // The counter grows by one per open and does not see reloads set off by sorting or a
        // company switch. Tests that reload the list give the total themselves, such as 2 after
        // the first sort.
        EXPECT_TRUE(waitForRequestsTo("/getClauses911", ++loads));
        return picker;
    }
    // The choosing button of a section header carries the tag 1000 + section, so section 1 has
    // 1001. The layout pass comes first so that the header exists when it is looked up.
    std::shared_ptr<ui::Button> headerSelect(int64_t section) {
        picker->table->layoutIfNeeded();
        return std::dynamic_pointer_cast<ui::Button>(picker->table->headerView(section)->viewWithTag(1000 + section));
    }
    std::shared_ptr<QHPlanClauseCell> cell(int64_t section, int64_t row) {
        picker->table->layoutIfNeeded();
        return std::dynamic_pointer_cast<QHPlanClauseCell>(picker->table->cellForRow({section, row}));
    }
    std::shared_ptr<QHPlanClauseListViewController> picker;
    size_t loads = 0;
};

}  // namespace

// An age equal to a bound passes: 18 and 60 are both inside 18~60, while 17 and 61 are not. With
// 18~0 the age 95 passes and 10 is refused. An empty age passes when neither bound is set, and a
// text without a number is refused by 18~60.
TEST(ClauseAgeTest, ZeroBoundsSetNoLimitOnTheirSide) {
    struct Case {
        int minAge, maxAge;
        const char* age;
        bool refused;
    } cases[] = {
        {0, 0, "99", false},  {0, 0, "", false},     {18, 60, "18", false}, {18, 60, "60", false},
        {18, 60, "17", true}, {18, 60, "61", true},  {18, 0, "95", false},  {18, 0, "10", true},
        {0, 17, "0", false},  {0, 17, "18", true},   {18, 60, "abc", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.minAge) + "~" + std::to_string(c.maxAge) + " age " + c.age);
        auto refusal = QHPlanClauseListViewController::ageRefusal({{"age", c.age}}, clause("1", c.minAge, c.maxAge));
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            // The message prints both bounds as they stand, so a refusal by 18~0 reads "18~0"
            // although the 0 sets no limit.
            EXPECT_EQ(*refusal, "该条款适于年龄在" + std::to_string(c.minAge) + "~" + std::to_string(c.maxAge) + "的投保人");
        }
    }
    // Ages and bounds may come as texts.
    EXPECT_TRUE(QHPlanClauseListViewController::ageRefusal({{"age", "70"}}, {{"minage", "18"}, {"maxage", "60"}}));
}

TEST_F(ClauseList, ListRequestKeepsTheChainKeysOutOfTheUsersSet) {
    logIn();
    // Taken before the picker opens, so that a type or companyId written into the user's own set
    // by the request would show up in the comparison below.
    const Json before = user()->mustParameters();
    open();
    const auto request = server.lastRequestTo("/getClauses911");
    EXPECT_EQ(request.param("type"), "0");
    EXPECT_EQ(request.param("companyId"), "12");  // the user's own company
    for (const char* key : kIdentityKeys) EXPECT_TRUE(request.param(key).has_value()) << key;
    EXPECT_EQ(user()->mustParameters(), before);
    EXPECT_EQ(picker->navBarRightBtn->currentTitle(), "平安人寿");

    // Two main clauses, collapsed; each section lists its bound riders, then the company's.
    EXPECT_EQ(picker->table->numberOfSections(), 2);
    // A collapsed section reports no rows, even though it holds four riders.
    EXPECT_EQ(picker->table->numberOfRows(0), 0);
    picker->tapHeader(0);
    EXPECT_EQ(picker->table->numberOfRows(0), 4);
    // The rows run 11, 12, 91, 92: bound riders first, then the company's riders in the order the
    // server sent them.
    EXPECT_EQ(cell(0, 0)->dict, kBoundA);
    EXPECT_EQ(cell(0, 3)->dict, kRiderY);
    picker->tapHeader(1);
    EXPECT_EQ(picker->table->numberOfRows(1), 2);
    // With no bound riders, the company's first rider moves up to row 0.
    EXPECT_EQ(cell(1, 0)->dict, kRiderX);
    picker->tapHeader(1);
    EXPECT_EQ(picker->table->numberOfRows(1), 0);
}

TEST_F(ClauseList, MainClauseBringsItsBoundRidersAndCompanyRidersStay) {
    logIn();
    open();
    ASSERT_TRUE(ui::test::tap(headerSelect(0)));
    // The main clause comes first and its bound riders follow in their own order. The later
    // clauseid text keeps this order.
    EXPECT_EQ(picker->selectClauses, (Json{listData()["zhuxian_list"][0], kBoundA, kBoundB}));
    EXPECT_EQ(picker->table->numberOfRows(0), 4);  // expanded
    EXPECT_TRUE(headerSelect(0)->isSelected());

    // Bound riders go only with their main clause.
    EXPECT_FALSE(cell(0, 0)->selectBtn->isUserInteractionEnabled());
    // The row tap is a second way to choose a rider, so it has to be refused for bound riders just
    // like the button.
    picker->table->tapRow({0, 0});
    EXPECT_EQ(picker->selectClauses.size(), 3u);

    // A company rider, chosen in this section, shows as chosen in the other one too.
    ASSERT_TRUE(ui::test::tap(cell(0, 2)->selectBtn));
    // A company rider is added at the end, which makes four chosen records.
    EXPECT_EQ(picker->selectClauses.back(), kRiderX);
    picker->tapHeader(1);
    EXPECT_TRUE(cell(1, 0)->selectBtn->isSelected());

    ASSERT_TRUE(ui::test::tap(headerSelect(0)));
    // Unchoosing the main clause takes clauses 1, 11 and 12 out together and leaves rider 91.
    // Json::array is spelled out because a brace list with one element may be read as a copy of
    // that element instead of an array holding it.
    EXPECT_EQ(picker->selectClauses, Json::array({kRiderX}));
    EXPECT_EQ(picker->table->numberOfRows(0), 0);  // collapsed

    // A row tap chooses and unchooses a company rider.
    picker->table->tapRow({1, 0});
    EXPECT_EQ(picker->selectClauses, Json::array());
}

TEST_F(ClauseList, AgeRefusalsChangeNothing) {
    logIn();
    // 65 is over the 60 of clause 1, but fits clause 2 (18 and over) and rider 92 (40~70), so one
    // age covers both outcomes.
    open("65");
    ASSERT_TRUE(ui::test::tap(headerSelect(0)));  // 0~60
    EXPECT_TRUE(shows("该条款适于年龄在0~60的投保人"));
    EXPECT_EQ(picker->selectClauses, Json::array());
    EXPECT_FALSE(headerSelect(0)->isSelected());
    ui::test::advance(2);  // the message goes
    ASSERT_TRUE(ui::test::tap(headerSelect(1)));  // 18 and over
    EXPECT_EQ(picker->selectClauses, Json::array({listData()["zhuxian_list"][1]}));
    picker->table->tapRow({1, 0});  // rider 0~0: any age
    picker->table->tapRow({1, 1});  // rider 40~70
    // The main clause and the two riders make three; clause 2 brings none of its own.
    EXPECT_EQ(picker->selectClauses.size(), 3u);
}

TEST_F(ClauseList, SortAndCompanySwitchKeepTheSelection) {
    logIn();
    open();
    // Something is chosen before the reloads, so that the count at the end can show that the
    // selection outlived both.
    ASSERT_TRUE(ui::test::tap(headerSelect(1)));
    ASSERT_TRUE(ui::test::tapText("按上架时间排序"));
    ASSERT_TRUE(waitForRequestsTo("/getClauses911", 2));
    EXPECT_EQ(server.lastRequestTo("/getClauses911").param("type"), "2");
    EXPECT_EQ(server.lastRequestTo("/getClauses911").param("companyId"), "12");
    // The sort value is also the index of its button in buttonArray, so 2 selects the third button
    // and frees the first.
    EXPECT_EQ(picker->type, 2);
    EXPECT_TRUE(picker->buttonArray[2]->isSelected());
    EXPECT_FALSE(picker->buttonArray[0]->isSelected());

    ASSERT_TRUE(ui::test::tap(picker->navBarRightBtn));
    auto companies = topAs<StandIn>();
    ASSERT_NE(companies, nullptr);
    EXPECT_STREQ(companies->className(), "QHPlanCompanyListViewController");
    // The company screen holds its listener weakly, so the listener must be locked and tested
    // before it is called.
    auto listener = companies->company.lock();
    ASSERT_NE(listener, nullptr);
    // Called as the company screen does when a company is chosen.
    listener->getTheSelectedPlanCompantMessage(
        {{"companyid", "31"}, {"companyname", "中国人寿保险股份有限公司"}, {"c_short_name", "国寿"}, {"type", "1"}});
    ASSERT_TRUE(waitForRequestsTo("/getClauses911", 3));
    EXPECT_EQ(server.lastRequestTo("/getClauses911").param("companyId"), "31");
    // The company record has a type of its own, "1". It must not replace the sort type, which
    // stays 2.
    EXPECT_EQ(server.lastRequestTo("/getClauses911").param("type"), "2");
    // The bar shows c_short_name and not the longer companyname.
    EXPECT_EQ(picker->navBarRightBtn->currentTitle(), "国寿");
    EXPECT_EQ(picker->selectClauses.size(), 1u);
    EXPECT_EQ(user()->mustParameters().count("companyId"), 0u);
}

TEST_F(ClauseList, OpenedWithACompanyShowsOtherCompanies) {
    logIn();
    open("30", 31);
    EXPECT_EQ(server.lastRequestTo("/getClauses911").param("companyId"), "31");
    // Only the id is handed over here, so the bar button shows a general title instead of a
    // company's name.
    EXPECT_EQ(picker->navBarRightBtn->currentTitle(), "其他公司");
}

TEST_F(ClauseList, AFailedLoadKeepsTheSections) {
    logIn();
    open();
    // Replaced after the first good load, so that just the reload fails.
    server.on("/getClauses911", Reply::envelope(1, "服务器忙", nullptr));
    ASSERT_TRUE(ui::test::tapText("按类别排序"));
    ASSERT_TRUE(waitForRequestsTo("/getClauses911", 2));
    EXPECT_TRUE(shows("服务器忙"));
    // Both sections come from the first load; the refused reply must not empty the list.
    EXPECT_EQ(picker->table->numberOfSections(), 2);
}

TEST_F(ClauseList, NextHandsTheSelectionToTheFormAndBackRefillsIt) {
    logIn();
    open();
    // With nothing chosen the button shows a message and pushes no screen.
    ASSERT_TRUE(ui::test::tapText("下一步"));
    EXPECT_TRUE(shows("请至少选择一项条款"));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    ui::test::advance(2);

    // The form asks for its details as it opens, so the answer must be in place before the tap. An
    // empty list is enough, since this test looks at the request and the hand-over.
    server.on("/getClauseDetail911", Reply::envelope(0, "ok", Json::array()));
    ASSERT_TRUE(ui::test::tap(headerSelect(0)));
    ASSERT_TRUE(ui::test::tapText("下一步"));
    auto form = topAs<QHPlanEditClauseViewController>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->selectClauses, picker->selectClauses);
    EXPECT_EQ(form->planPersonDict, picker->planPersonDict);
    ASSERT_TRUE(waitForRequestsTo("/getClauseDetail911", 1));
    // The detail request carries the chain's three keys; the user's set none of them.
    const auto detail = server.lastRequestTo("/getClauseDetail911");
    // The ids of all chosen records are joined with commas in selection order: main clause 1, then
    // its bound riders 11 and 12.
    EXPECT_EQ(detail.param("clauseid"), "1,11,12");
    EXPECT_EQ(detail.param("companyId"), "12");
    EXPECT_EQ(detail.param("type"), "0");
    EXPECT_EQ(user()->mustParameters().count("clauseid"), 0u);

    // A shorter list than the one handed over, set directly on the form. Going back must replace
    // the picker's three records with this one, and not add to them.
    form->clauseArray = Json::array({kBoundA});
    ASSERT_TRUE(ui::test::tap(form->navBarLeftBtn));
    ui::test::settle();
    EXPECT_EQ(nav->topViewController(), picker);
    EXPECT_EQ(picker->selectClauses, Json::array({kBoundA}));
}
