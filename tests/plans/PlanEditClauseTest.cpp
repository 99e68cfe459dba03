// The clause form: its rows over detail records, the input dictionaries and the exact clause
// list text, the choice sheets, the amount switch, and the comparison request sent once.
#include <gtest/gtest.h>

#include "PlansFixture.h"
#include "foundation/QHLabelValueCell.h"
#include "foundation/QHTextFiledCell.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "plans/PlanSupport.h"
#include "plans/QHPlanEditClauseViewController.h"
#include "plans/QHPlanPreviewEditorViewController.h"

using namespace plans_test;
using Form = QHPlanEditClauseViewController;

namespace {

// One detail record with every kind of row.
const Json kFull = Json::parse(R"({
  "iswanneng": 0, "payperiods": "10年,20年", "baoe": "1", "isshare": 1,
  "extra_option": {"name": "领取方式", "data": "年领",
                   "_data": [{"lingqu": "年领", "jiaofei": "10年,20年"}, {"lingqu": "月领", "jiaofei": "趸交,5年"}]},
  "extra": [{"name": "保障期限", "key": "baozhangqi", "data": "终身,至70岁"},
            {"name": "红利领取", "key": "hongli", "data": "累积生息,现金领取"}]})");

// Reduces the rows to their labels, so one comparison covers which rows exist and in what order.
std::vector<std::string> labels(const Json& detail) {
    std::vector<std::string> shown;
    for (const auto& row : Form::rowsFor(detail)) shown.push_back(row.label);
    return shown;
}

class ClauseForm : public PlansFixture {
protected:
    // Wraps plain records in a successful envelope; the other overload takes a whole reply, so
    // that a test can also have the server refuse.
    std::shared_ptr<Form> open(const Json& details, int64_t useForType = 0) {
        return open(Reply::envelope(0, "ok", details), useForType);
    }
    // Builds a new form the way the picker would hand it over: two chosen clauses, the person, and
    // the chain's parameters. The number of details in the reply is up to the test and need not
    // match the two clauses.
    std::shared_ptr<Form> open(const Reply& details, int64_t useForType = 0) {
        server.on("/getClauseDetail911", details);
        form = std::make_shared<Form>();
        form->selectClauses = {{{"productid", "3101"}, {"productname", "平安福终身寿险"}},
                               {{"productid", "3102"}, {"productname", "附加重疾"}}};
        form->planPersonDict = {{"insurename", "李思远"}, {"sex", "男"}, {"age", "32"}, {"userid", "77"}};
        form->useForType = useForType;
        form->myUrl = "http://127.0.0.1/mine.html";
        // The form works on its own copy of the user's set, extended with the two keys that the
        // picker adds.
        form->chainParameters = user()->mustParameters();
        form->chainParameters["type"] = 1;
        form->chainParameters["companyId"] = 12;
        show(form);
        // The counter lets a test open several forms one after another, each waiting for its own
        // request.
        EXPECT_TRUE(waitForRequestsTo("/getClauseDetail911", ++details_));
        form->table->layoutIfNeeded();
        return form;
    }
    // The row is scrolled into view and laid out before the tap, since rows outside the visible
    // part may have no cell.
    void tapRow(int64_t section, int64_t row) {
        form->table->scrollToRow({section, row}, ui::TableViewScrollPosition::Middle, false);
        form->table->layoutIfNeeded();
        form->table->tapRow({section, row});
    }
    // Gives null when the row's cell is not a text cell, so callers can test the kind of row by
    // the result.
    std::shared_ptr<QHTextFiledCell> textCell(int64_t section, int64_t row) {
        form->table->scrollToRow({section, row}, ui::TableViewScrollPosition::Middle, false);
        form->table->layoutIfNeeded();
        return std::dynamic_pointer_cast<QHTextFiledCell>(form->table->cellForRow({section, row}));
    }
    std::shared_ptr<Form> form;
    size_t details_ = 0;
};

}  // namespace

TEST(ClauseFormRows, RowsFollowTheDetailRecord) {
    // The option row needs a label that is not blank and at least two entries in _data; with one
    // entry there is nothing to choose. Where it exists it comes first and pushes the others down.
    // The receiving age row follows isshare, which counts as a number or as the text "1".
    // Universal life has a fixed set of rows and ignores the extra list.
    struct Case {
        const char* what;
        Json detail;
        std::vector<std::string> rows;
    } cases[] = {
        {"every kind", kFull, {"领取方式", "缴费期限", "投保份数", "基本保费", "领取年龄", "保障期限", "红利领取"}},
        {"no periods, receiving age",
         Json::parse(R"({"payperiods": "", "isshare": 1, "extra": [{"name": "档次", "key": "k", "data": "a"}]})"),
         {"缴费期限", "投保份数", "领取年龄", "档次"}},
        {"occupation hides the premium",
         Json::parse(R"({"payperiods": "10年", "extra": [{"name": "职业类别", "key": "z", "data": "1类"}]})"),
         {"缴费期限", "投保份数", "职业类别"}},
        {"one option is no option",
         Json::parse(R"({"payperiods": "10年", "extra_option": {"name": "方式", "data": "年领", "_data": [{"lingqu": "年领"}]}})"),
         {"缴费期限", "投保份数", "基本保费"}},
        {"blank option label",
         Json::parse(R"({"payperiods": "10年", "extra_option": {"name": "方式", "data": " ",
                         "_data": [{"lingqu": "年领"}, {"lingqu": "月领"}]}})"),
         {"缴费期限", "投保份数", "基本保费"}},
        {"universal life", Json::parse(R"({"iswanneng": 1, "payperiods": "10年", "isshare": 1, "extra": [{"name": "x"}]})"),
         {"缴费金额", "缴费年限", "追加年限", "追加金额", "领取年龄"}},
        {"nothing at all", Json(), {"缴费期限", "投保份数"}},
        {"hostile kinds", Json::parse(R"({"payperiods": 7, "extra": "x", "extra_option": [1, 2], "isshare": "1"})"),
         {"缴费期限", "投保份数", "基本保费", "领取年龄"}},
    };
    // The cases include a null record and fields of the wrong kind, such as a number for
    // payperiods; these must still give a usable list of rows instead of an exception.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(labels(c.detail), c.rows);
    }
    // An empty payperiods leaves nothing to choose from, so the period becomes a typed field with
    // tag 300.
    const auto periods = Form::rowsFor({{"payperiods", ""}});
    EXPECT_EQ(periods[0].kind, Form::RowKind::Text);
    EXPECT_EQ(periods[0].tag, 300);
    // In kFull the option row takes index 0, so the period row is at index 1. It has two periods
    // and opens a sheet.
    EXPECT_EQ(Form::rowsFor(kFull)[1].kind, Form::RowKind::PeriodChoice);
}

TEST(ClauseFormRows, InputDictionariesAndTheExactClauseList) {
    const Json clause = {{"productid", "3101"}, {"productname", "平安福"}};
    // Three kinds of input: a full record, a clause without any detail, and universal life. The id
    // "42abc" is read up to its leading digits and becomes 42.
    Json inputs = Json::array({Form::initialInput(clause, kFull), Form::initialInput({{"productid", "42abc"}}, Json()),
                               Form::initialInput(clause, {{"iswanneng", 1}})});
    // The base and the person both carry userid, and the base also has type and clauseid, which
    // must come through the merge unchanged.
    const Json base = {{"userid", "77"}, {"type", 1}, {"companyId", 12}, {"clauseid", "3101,42"}};
    const Json person = {{"insurename", "李思远"}, {"sex", "男"}, {"age", "32"}, {"userid", "77"}};
    const Json parameters = plans::proposalParameters(base, person, Json::array({clause}), inputs);
    // The list is sent as text, so its exact form matters. The keys are in alphabetical order,
    // clauseid is a number while typed figures are texts, and extra is a list of objects with one
    // key each. Choices start from their first value: 10年 from "10年,20年" and 终身 from "终身,至70岁".
    // Without a detail record those keys are left out altogether.
    EXPECT_EQ(parameters["clauselist"].get<std::string>(),
              R"([{"base_insuremoney":"","clauseid":3101,"extra":[{"baozhangqi":"终身"},{"hongli":"累积生息"}],)"
              R"("extraoption":"年领","insurecount":"","payperiod":"10年","premium":"","receiveage":""},)"
              R"({"base_insuremoney":"","clauseid":42,"insurecount":"","premium":"","receiveage":""},)"
              R"({"base_insuremoney":"","clauseid":3101,"insurecount":"","premium":"","receiveage":""}])");
    EXPECT_EQ(parameters["planname"], "平安福");
    EXPECT_EQ(parameters["_xdbg"], 1);
    EXPECT_EQ(parameters["insurecustomid"], 0);
    EXPECT_EQ(parameters["ispackage"], 0);
    EXPECT_EQ(parameters["insurename"], "李思远");
    EXPECT_EQ(parameters["type"], 1);
    EXPECT_EQ(parameters["clauseid"], "3101,42");
    EXPECT_EQ(parameters.count("userid"), 1u);
}

TEST_F(ClauseForm, SectionsOnlyForReturnedDetailsButOneInputPerClause) {
    logIn();
    // Sections follow the details that came back, while inputs follow the chosen clauses: one
    // detail for two clauses gives 1 section and 2 inputs. A refused request gives neither.
    struct Case {
        const char* what;
        Reply details;
        int64_t sections;
        size_t inputs;
        // The text the failure shows (none: no failure).
        const char* failure;
    } cases[] = {
        {"one detail for two clauses: one section, an input per clause", Reply::envelope(0, "ok", Json::array({kFull})),
         1, 2, nullptr},
        {"the details refused: the server's word, and the form without sections",
         Reply::envelope(1, "条款信息获取失败", nullptr), 0, 0, "条款信息获取失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.details);
        if (c.failure) {
            // The message appears only after the reply has been handled, so it is waited for.
            ASSERT_TRUE(waitFor([&] { return shows(c.failure); }));
        }
        EXPECT_EQ(form->titleString(), "填写条款信息");
        EXPECT_EQ(form->table->numberOfSections(), c.sections);
        EXPECT_EQ(form->dictArray.size(), c.inputs);
        EXPECT_TRUE(shows("快速生成计划书"));
        // Without details dictArray is empty, and the checks below would read past its end.
        if (c.sections == 0) continue;
        EXPECT_EQ(form->table->numberOfRows(0), 7);
        // The second clause got no detail, so its dictionary has the plain figures but no
        // payperiod, extraoption or extra. The id text "3102" has become a number.
        EXPECT_EQ(form->dictArray[1], (Json{{"clauseid", 3102}, {"insurecount", ""}, {"base_insuremoney", ""},
                                            {"receiveage", ""}, {"premium", ""}}));
        EXPECT_TRUE(shows("平安福终身寿险"));
    }
}

TEST_F(ClauseForm, SheetsWriteTheirSectionsChoices) {
    logIn();
    // Two equal sections, so that a choice written to the wrong one can be seen.
    open(Json::array({kFull, kFull}));
    // The second extra row changes the second choice only.
    tapRow(0, 6);
    auto sheet = ui::test::topSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), std::optional<std::string>("选择"));
    ASSERT_TRUE(ui::test::answerSheet("现金领取"));
    // Rows 0 to 4 are option, period, count, premium and receiving age, so the extra rows are 5
    // and 6. Row 6 therefore belongs to extra[1], and extra[0] must keep its value.
    EXPECT_EQ(form->dictArray[0]["extra"], Json::parse(R"([{"baozhangqi":"终身"},{"hongli":"现金领取"}])"));
    EXPECT_EQ(form->dictArray[1]["extra"], Json::parse(R"([{"baozhangqi":"终身"},{"hongli":"累积生息"}])"));

    // An option with the same periods changes only the option.
    tapRow(1, 0);
    ASSERT_TRUE(ui::test::answerSheet("年领"));
    tapRow(1, 1);
    ASSERT_TRUE(ui::test::answerSheet("20年"));
    // 20年 is the second period, not the starting one. That way a reset to the first would be
    // noticed when the option is chosen again.
    EXPECT_EQ(form->dictArray[1]["payperiod"], "20年");
    tapRow(1, 0);
    ASSERT_TRUE(ui::test::answerSheet("年领"));
    EXPECT_EQ(form->dictArray[1]["payperiod"], "20年");
    // One with other periods offers them and starts from the first.
    tapRow(1, 0);
    ASSERT_TRUE(ui::test::answerSheet("月领"));
    EXPECT_EQ(form->dictArray[1]["extraoption"], "月领");
    // 月领 offers "趸交,5年", which does not contain 20年, so the old period cannot stay and the first
    // new one is taken.
    EXPECT_EQ(form->dictArray[1]["payperiod"], "趸交");
    tapRow(1, 1);
    sheet = ui::test::topSheet();
    ASSERT_NE(sheet, nullptr);
    // The choices are counted from firstOtherButtonIndex, as the sheet's indexes also cover its
    // cancel button. Adding 1 gives the second period.
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->firstOtherButtonIndex() + 1), "5年");
    ASSERT_TRUE(ui::test::answerSheet("取消"));
    // Cancelling closes the sheet and writes nothing.
    EXPECT_EQ(form->dictArray[1]["payperiod"], "趸交");
    EXPECT_EQ(form->dictArray[0]["payperiod"], "10年");
}

TEST_F(ClauseForm, TypedFiguresAndTheAmountSwitch) {
    logIn();
    open(Json::array({kFull}));
    // kFull has its option and period rows at 0 and 1, which puts the count row at 2.
    auto amount = textCell(0, 2);
    ASSERT_NE(amount, nullptr);
    ASSERT_TRUE(ui::test::type(amount->editField, "5"));
    EXPECT_EQ(form->dictArray[0]["insurecount"], "5");
    auto toggle = std::dynamic_pointer_cast<ui::Button>(amount->contentView()->viewWithTag(99));
    ASSERT_NE(toggle, nullptr);
    // The title names the mode a tap switches to, not the one in use: the row starts by counting
    // copies and offers the amount.
    EXPECT_EQ(toggle->currentTitle(), "按保额计算");
    ASSERT_TRUE(ui::test::tap(toggle));
    EXPECT_EQ(toggle->currentTitle(), "按份数计算");
    EXPECT_EQ(amount->txtLabel->text(), "投保额度");
    EXPECT_EQ(amount->editField->tag(), 302);
    // The field now belongs to base_insuremoney, which is still empty. The 5 typed before stays in
    // insurecount, so each mode keeps its own figure.
    EXPECT_EQ(amount->editField->text(), "");
    EXPECT_EQ(form->dictArray[0]["insurecount"], "5");
    EXPECT_EQ(form->dictArray[0]["base_insuremoney"], "");
    ASSERT_TRUE(ui::test::type(amount->editField, "500000"));
    EXPECT_EQ(form->dictArray[0]["base_insuremoney"], "500000");
    // The mode stays with the row through a reload.
    form->table->reloadData();
    // The cell is fetched again, as the reload may have put another one in its place.
    amount = textCell(0, 2);
    EXPECT_EQ(amount->txtLabel->text(), "投保额度");
    EXPECT_EQ(amount->editField->text(), "500000");

    auto premium = textCell(0, 3);
    ASSERT_TRUE(ui::test::type(premium->editField, "3000"));
    EXPECT_EQ(form->dictArray[0]["premium"], "3000");
    // The button with tag 9999 inside the premium row leads to the reward screen.
    ASSERT_TRUE(ui::test::tap(premium->contentView()->viewWithTag(9999)));
    EXPECT_STREQ(top()->className(), "QHPlanRewardViewController");
}

TEST_F(ClauseForm, UniversalLifeRowsOpenNoSheet) {
    logIn();
    open(Json::array({{{"iswanneng", 1}}}));
    EXPECT_EQ(form->table->numberOfRows(0), 5);
    // All five rows are tapped, since none of them offers a list of choices.
    for (int64_t row = 0; row < 5; ++row) {
        tapRow(0, row);
        EXPECT_EQ(ui::test::topSheet(), nullptr) << row;
    }
    auto first = textCell(0, 0);
    ASSERT_TRUE(ui::test::type(first->editField, "10000"));
    // The first universal life row writes to downpayment, a key that the other clause kinds do not
    // use here.
    EXPECT_EQ(form->dictArray[0]["downpayment"], "10000");
}

TEST_F(ClauseForm, QuickProposalHandsOverTheInputs) {
    logIn();
    open(Json::array({kFull}));
    // The test looks only at what the editor receives, so a refused proposal is enough.
    server.on("/v3PlanCustom", Reply::envelope(1, "稍后再试", nullptr));
    ASSERT_TRUE(ui::test::tapText("快速生成计划书"));
    auto editor = topAs<QHPlanPreviewEditorViewController>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->planDictArray, form->dictArray);
    EXPECT_EQ(editor->selectClauses, form->selectClauses);
    // Both clauses are named although the server returned one detail: the ids come from the
    // selection and not from the sections.
    EXPECT_EQ(editor->chainParameters["clauseid"], "3101,3102");
}

TEST_F(ClauseForm, ComparisonIsSentOnceAndOpensThePager) {
    logIn();
    // A useForType of 1 turns the form's button from making a proposal into starting a comparison.
    open(Json::array({kFull, kFull}), 1);
    // The delay of half a second keeps the request under way while the second call is made; with
    // an instant answer that call could start a comparison of its own.
    server.on("/v3PlanCustom", Reply::envelope(0, "ok", {{"companyname", "平安人寿"}, {"url", "http://127.0.0.1/cmp.html"}}).delayed(0.5));
    ASSERT_TRUE(ui::test::tapText("开始对比"));
    EXPECT_TRUE(form->isComparing());
    form->compareClick();  // a second tap while it is under way
    ASSERT_TRUE(waitFor([&] { return !form->isComparing(); }));
    ui::test::settle();
    EXPECT_EQ(server.requestsTo("/v3PlanCustom").size(), 1u);
    const auto sent = server.lastRequestTo("/v3PlanCustom");
    EXPECT_EQ(sent.param("clauseid"), "3101,3102");
    EXPECT_EQ(sent.param("companyId"), "12");
    EXPECT_EQ(sent.param("type"), "1");
    // The plan takes the name of the first chosen clause.
    EXPECT_EQ(sent.param("planname"), "平安福终身寿险");
    // A parameter that was not sent becomes the text "null", so the comparison fails with a
    // message instead of the parser throwing.
    EXPECT_EQ(Json::parse(sent.param("clauselist").value_or("null")), form->dictArray);
    auto pager = topAs<StandIn>();
    ASSERT_NE(pager, nullptr);
    EXPECT_STREQ(pager->className(), "QHPlanCompareViewController");
    // The company's name and address come from the reply, while myUrl is the value given to the
    // form when it was opened.
    EXPECT_EQ(pager->values, (Json{{"companyName", "平安人寿"}, {"companyUrl", "http://127.0.0.1/cmp.html"},
                                   {"myUrl", "http://127.0.0.1/mine.html"}}));

    // A refusal is shown, and the button works again.
    nav->popViewController(false);
    ui::test::settle();
    server.on("/v3PlanCustom", Reply::envelope(1, "对比失败", nullptr));
    ASSERT_TRUE(ui::test::tapText("开始对比"));
    // The count is 2 because the first comparison's request is still included.
    ASSERT_TRUE(waitForRequestsTo("/v3PlanCustom", 2));
    EXPECT_TRUE(shows("对比失败"));
    // The flag has to be cleared after a refusal too, or compareClick would go on ignoring taps.
    EXPECT_FALSE(form->isComparing());
}
