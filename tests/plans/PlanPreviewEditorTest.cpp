// The preview editor: the creation request and the edit record after its answer, the rows and
// what each chooser's answer changes (untouched blocks keep every key), saving, what the buttons
// say while there is no proposal, and row heights measured as the rows draw them.
#include <gtest/gtest.h>

#include "PlansFixture.h"
#include "foundation/JsonData.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "plans/PlanSupport.h"
#include "plans/QHPlanEditContentController.h"
#include "plans/QHPlanEditorCells.h"
#include "plans/QHPlanInformationDetailViewController.h"
#include "plans/QHPlanPreViewViewController.h"
#include "plans/QHPlanPreviewEditorViewController.h"

using namespace plans_test;
using Editor = QHPlanPreviewEditorViewController;

namespace {

// Drives the proposal editor against a loopback server: the creation answer builds the edit
// record, taps and delegate answers change it, and saving posts it. The PreviewEditor tests log in
// first, then call open(), which sends the creation request, and fetch cells through row().
// blocks() and created() feed both the server's answers and many expected values, so editing them
// moves both sides of those comparisons. Two tests at the end build cells directly, without a
// server, to check heights and premiums.
Json blocks() {
    return Json::parse(R"([
      {"f_id": "1", "f_name": "保障责任", "content": "身故或全残按基本保额给付;\n重大疾病按基本保额给付。", "f_img": "http://127.0.0.1/a.png", "extra": null},
      {"f_id": "2", "f_name": "产品亮点", "content": "保障终身。", "f_img": null},
      {"f_id": "3", "f_name": "理赔服务", "content": "", "f_img": "  "}])");
}

// Passing null leaves v3_content out of the answer altogether, which differs from sending an empty
// list. The id is a number here, while the edit record must hold it as a string.
Json created(const Json& content = blocks()) {
    Json data = {{"planid", 580231}, {"planname", "平安福"}, {"url", "http://127.0.0.1/p.html"}, {"insurename", "李思远"},
                 {"age", 32}, {"payterm", "20年"}, {"yearprice", "12860"},
                 {"clauselist", {{{"clausename", "平安福"}, {"payperiod", "20年"}, {"insurecount", "5"}, {"yearprice", "2200"}}}}};
    if (!content.is_null()) data["v3_content"] = content;
    return data;
}

class PreviewEditor : public PlansFixture {
protected:
    // The answer is registered before the editor is shown, because showing it sends the creation
    // request. Fields are set before show() too, since the request is built from them.
    std::shared_ptr<Editor> open(const Reply& creation, int32_t sendType = 1) {
        server.on("/v3PlanCustom", creation);
        user()->planSendType = sendType;
        editor = std::make_shared<Editor>();
        editor->planPersonDict = {{"insurename", "李思远"}, {"sex", "女"}, {"age", "32"}, {"userid", "77"}};
        editor->planDictArray = Json::array({{{"clauseid", 3101}, {"payperiod", "20年"}}});
        editor->selectClauses = Json::array({{{"productid", "3101"}, {"productname", "平安福终身寿险"}}});
        editor->chainParameters = user()->mustParameters();
        // These three keys go only into the chain's parameters. The tests later check that they
        // reach the creation request but neither the edit record nor the save.
        editor->chainParameters.update({{"type", 0}, {"companyId", 12}, {"clauseid", "3101"}});
        show(editor);
        EXPECT_TRUE(waitForRequestsTo("/v3PlanCustom", ++creations_));
        editor->table->layoutIfNeeded();
        return editor;
    }
    template <typename Cell>
    std::shared_ptr<Cell> row(int64_t section) {
        // Scrolling and laying out come first so that the cell is on screen when it is fetched.
        // The cast gives null if the section holds another kind of cell, so the section number
        // must suit Cell: with three blocks, 3 to 5 are blocks and 6 is features.
        editor->table->scrollToRow({section, 0}, ui::TableViewScrollPosition::Top, false);
        editor->table->layoutIfNeeded();
        return std::dynamic_pointer_cast<Cell>(editor->table->cellForRow({section, 0}));
    }
    std::shared_ptr<Editor> editor;
    // Number of open() calls in the current test. The server's request list keeps growing, so a
    // second open() must wait for two requests; waiting for one would be satisfied by the first
    // editor's.
    size_t creations_ = 0;
};

}  // namespace

TEST_F(PreviewEditor, CreationRequestAndTheEditRecord) {
    logIn();
    open(Reply::envelope(0, "ok", created()));
    const auto sent = server.lastRequestTo("/v3PlanCustom");
    EXPECT_EQ(sent.param("clauselist"), R"([{"clauseid":3101,"payperiod":"20年"}])");
    // The requested name is the selected clause's productname. The record checked below holds the
    // shorter planname from the answer instead, so the two must not be mixed up.
    EXPECT_EQ(sent.param("planname"), "平安福终身寿险");
    EXPECT_EQ(sent.param("sex"), "女");
    EXPECT_EQ(sent.param("companyId"), "12");
    EXPECT_EQ(sent.param("clauseid"), "3101");

    // The whole record is compared, so a stray key fails as surely as a missing one. It is the
    // user's own set plus eight keys, with the blocks packed into one JSON string under content.
    Json expected = user()->mustParameters();
    expected.update({{"planid", "580231"}, {"planname", "平安福"}, {"color_style", 0}, {"theme_img", ""},
                     {"plan_feature", ""}, {"video_url", ""}, {"video_title", "点击添加保险视频"},
                     {"content", JsonData::jsonStringForObj(blocks()).value()}});
    EXPECT_EQ(editor->dictionary, expected);
    // Three blocks: name, theme, information, the blocks, features, video.
    EXPECT_EQ(editor->table->numberOfSections(), 8);
    // Block buttons carry the block's number counted from one. Blocks start at section 3, so
    // section 5 holds block 3.
    EXPECT_EQ(row<QHPlanEditContentCell>(5)->editorBtn->tag(), 3);
    EXPECT_EQ(row<QHPlanEditInformationCell>(2)->nameLabel->text(), "李思远女士投保信息");
    EXPECT_EQ(row<QHPlanEditInformationCell>(2)->ageLabel->text(), "被保险人年龄: 32周岁");
    EXPECT_EQ(row<QHPlanEditInformationCell>(2)->yearpriceLabel->text(), "年缴保费:        12860元");
    EXPECT_EQ(row<QHPlanEditLabelCell>(1)->editorLabel->text(), "主题背景:宁静蓝");
    // Only block 1 has a picture address and offers to change it. Block 2's null and block 3's two
    // spaces both count as no picture, so those rows offer to insert one.
    EXPECT_EQ(row<QHPlanEditContentCell>(3)->pictureBtn->currentTitle(), "修改图片");
    EXPECT_EQ(row<QHPlanEditContentCell>(4)->pictureBtn->currentTitle(), "插入图片");
    EXPECT_EQ(row<QHPlanEditContentCell>(5)->pictureBtn->currentTitle(), "插入图片");
    EXPECT_TRUE(shows("条款对比"));
}

TEST_F(PreviewEditor, WithoutBlocksFiveSectionsAndOnlyGenerateOutsideSharing) {
    logIn();
    // With no blocks in the answer only the five fixed sections remain and content becomes the
    // text of an empty list. Send type 3 drops the comparison button, and the remaining button
    // takes the screen width less 20.
    open(Reply::envelope(0, "ok", created(nullptr)), 3);
    EXPECT_EQ(editor->table->numberOfSections(), 5);
    EXPECT_EQ(editor->dictionary["content"], "[]");
    EXPECT_EQ(editor->contrastButton, nullptr);
    EXPECT_DOUBLE_EQ(editor->expressButton->frame().width, ui::Screen::size().width - 20);
}

TEST_F(PreviewEditor, ChooserAnswersChangeOnlyTheirKeys) {
    logIn();
    open(Reply::envelope(0, "ok", created()));
    // Block 2's text, then its picture removed; blocks 1 and 3 keep every key, nulls too.
    editor->contentEditorBtnClick(2);
    auto text = topAs<QHPlanEditContentController>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->myTitle, "产品亮点");
    text->textView->setText("终身保障,灵活加保。");
    ASSERT_TRUE(ui::test::tap(text->navBarRightBtn));
    EXPECT_EQ(top(), editor);
    editor->contentPictureBtnBtnClick(2);
    auto picture = topAs<StandIn>();
    ASSERT_NE(picture, nullptr);
    // The block's picture is null in the record, yet the chooser receives an empty string.
    EXPECT_EQ(picture->values, (Json{{"planid", "580231"}, {"picUrl", ""}, {"picType", 1}}));
    picture->picture.lock()->planPicChooseViewControllerPicUrl("");
    nav->popViewController(false);  // the chooser pops itself after answering
    Json expected = blocks();
    expected[1]["content"] = "终身保障,灵活加保。";
    // A removed picture is stored as an empty string, not as the null the block started with.
    expected[1]["f_img"] = "";
    // Parsing the stored text first makes this a comparison of values, so key order and spacing in
    // the string do not matter.
    EXPECT_EQ(Json::parse(editor->dictionary["content"].get<std::string>()), expected);

    // The theme chooser gets the record's values and gives back a number and an address.
    ASSERT_TRUE(ui::test::tap(row<QHPlanEditLabelCell>(1)->editorBtn));
    auto theme = topAs<StandIn>();
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->values, (Json{{"planid", "580231"}, {"selectColorNum", 0}, {"selectPicUrl", ""}}));
    theme->theme.lock()->planEditThemeBgViewControllerUpdataSelectColorNum(2, "http://127.0.0.1/bg.jpg");
    nav->popViewController(false);
    EXPECT_EQ(row<QHPlanEditLabelCell>(1)->editorLabel->text(), "主题背景:幸福黄");

    editor->videoUrladdBtnClick();
    auto video = topAs<StandIn>();
    ASSERT_NE(video, nullptr);
    video->video.lock()->planVideoChooseViewControllerVideoUrl("http://127.0.0.1/v.mp4", "重疾险讲解");
    nav->popViewController(false);

    // Features: saved empty, the row shrinks to 45.
    editor->featureEditorBtnClick();
    text = topAs<QHPlanEditContentController>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->myTitle, "计划书特点");
    text->textView->setText("");
    ASSERT_TRUE(ui::test::tap(text->navBarRightBtn));
    ui::test::settle();
    // Section 6 follows the three blocks. The height is read after settling, once the editor has
    // taken the empty text back.
    EXPECT_DOUBLE_EQ(editor->table->rectForRow({6, 0}).height, 45);

    server.on("/v3PlanUpdate", Reply::envelope(0, "保存成功", {{"planid", "580231"}}));
    ASSERT_TRUE(ui::test::tapText("生成计划书"));
    ASSERT_TRUE(waitForRequestsTo("/v3PlanUpdate", 1));
    const auto saved = server.lastRequestTo("/v3PlanUpdate");
    // The chosen number 2 travels as text, as request parameters are compared as strings here.
    EXPECT_EQ(saved.param("color_style"), "2");
    EXPECT_EQ(saved.param("theme_img"), "http://127.0.0.1/bg.jpg");
    EXPECT_EQ(saved.param("video_url"), "http://127.0.0.1/v.mp4");
    EXPECT_EQ(saved.param("video_title"), "重疾险讲解");
    EXPECT_EQ(saved.param("plan_feature"), "");
    EXPECT_EQ(saved.param("planid"), "580231");
    // nullopt means the parameter was not sent at all, unlike plan_feature above, which is sent
    // with an empty value.
    EXPECT_EQ(saved.param("clauseid"), std::nullopt);  // the chain's keys stay in the chain
    EXPECT_EQ(saved.param("companyId"), std::nullopt);
    auto preview = topAs<QHPlanPreViewViewController>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->url, "http://127.0.0.1/p.html");
    // The numeric id shows that the preview is handed the creation answer: both the edit record
    // and the save answer carry the id as a string.
    EXPECT_EQ(preview->dict["planid"], 580231);
}

TEST_F(PreviewEditor, NameRowEditsOnlyAfterItsButton) {
    logIn();
    open(Reply::envelope(0, "ok", created()));
    auto name = row<QHPlanTextFieldCell>(0);
    EXPECT_EQ(name->editorTextField->text(), "平安福");
    // Typing is refused until the row's button switches the field to editing; the same button then
    // reads as a confirmation and stores the name.
    EXPECT_FALSE(ui::test::type(name->editorTextField, "x"));
    ASSERT_TRUE(ui::test::tap(name->editorBtn));
    EXPECT_EQ(name->editorBtn->currentTitle(), "确定");
    EXPECT_TRUE(name->editorTextField->isEditing());
    // Three spaces count as no name: the message appears, the record keeps the old name and the
    // row shows it again.
    name->editorTextField->setText("   ");
    ASSERT_TRUE(ui::test::tap(name->editorBtn));
    EXPECT_TRUE(shows("请为您的计划书起一个名称"));
    ui::test::advance(2);
    EXPECT_EQ(row<QHPlanTextFieldCell>(0)->editorTextField->text(), "平安福");
    // The row is fetched anew for each step, so the taps reach the cell shown now and not one kept
    // from before.
    ASSERT_TRUE(ui::test::tap(row<QHPlanTextFieldCell>(0)->editorBtn));
    row<QHPlanTextFieldCell>(0)->editorTextField->setText("李思远的保障方案");
    ASSERT_TRUE(ui::test::tap(row<QHPlanTextFieldCell>(0)->editorBtn));
    EXPECT_EQ(editor->dictionary["planname"], "李思远的保障方案");
}

TEST_F(PreviewEditor, WithoutAProposalTheButtonsSayWhyAndSendNothing) {
    struct Case {
        const char* name;
        Reply creation;
        const char* shownOnArrival;  // nullptr: nothing
        const char* said;            // what each bottom button says
    };
    // A refusal repeats the server's own message on each button. An answer without planid is not
    // an error on arrival, so nothing shows until a button is tapped.
    const Case cases[] = {
        {"refused", Reply::envelope(1, "条款信息不完整", nullptr), "条款信息不完整", "条款信息不完整"},
        {"answered without an id", Reply::envelope(0, "ok", {{"planname", "平安福"}}), nullptr, "计划书生成失败，请返回重试"},
        {"still under way", Reply::envelope(0, "ok", created()).delayed(1), nullptr, "计划书正在生成，请稍候"},
    };
    logIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.creation);
        if (c.shownOnArrival) {
            EXPECT_TRUE(shows(c.shownOnArrival));
        }
        EXPECT_FALSE(editor->hasProposal());
        // Moving the clock on lets the arrival message fade. Otherwise the check before each tap
        // would fail, and the text seen afterwards would not prove that the button said it.
        ui::test::advance(2.5);
        for (const char* button : {"生成计划书", "条款对比"}) {
            SCOPED_TRACE(button);
            EXPECT_FALSE(shows(c.said));
            ASSERT_TRUE(ui::test::tapText(button));
            EXPECT_TRUE(shows(c.said));
            ui::test::advance(2.5);
        }
        EXPECT_EQ(server.requestsTo("/v3PlanUpdate").size(), 0u);
        // The stack still holds only the editor, so neither button opened another screen.
        EXPECT_EQ(nav->viewControllers().size(), 1u);
    }
}

TEST_F(PreviewEditor, SaveIsSentOnceAndARefusalShown) {
    logIn();
    open(Reply::envelope(0, "ok", created()));
    server.on("/v3PlanUpdate", Reply::envelope(1, "保存失败", nullptr).delayed(0.3));
    ASSERT_TRUE(ui::test::tapText("生成计划书"));
    EXPECT_TRUE(editor->isSaving());
    // The delayed answer keeps the first save open, and this direct second call must be dropped:
    // the count below stays at one.
    editor->expressBtnClick();
    ASSERT_TRUE(waitFor([&] { return !editor->isSaving(); }));
    EXPECT_EQ(server.requestsTo("/v3PlanUpdate").size(), 1u);
    EXPECT_TRUE(shows("保存失败"));
    EXPECT_EQ(top(), editor);
    ui::test::advance(2);

    // The comparison list gets the proposal and the same insured person.
    ASSERT_TRUE(ui::test::tapText("条款对比"));
    auto compare = topAs<StandIn>();
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(compare->values["planid"], "580231");
    EXPECT_EQ(compare->values["myUrl"], "http://127.0.0.1/p.html");
    EXPECT_EQ(compare->values["planPersonDict"], editor->planPersonDict);
}

TEST(EditorRows, MeasuredHeightsAreTheDrawnHeights) {
    const double width = ui::Screen::size().width;
    // The samples cover empty text, a single line, 300 characters without a break, and text with
    // its own line breaks.
    const std::string texts[] = {"", "一行", std::string(300, 'x'),
                                 "身故或全残保险金:按基本保额给付;\n重大疾病保险金:确诊100种重大疾病之一,按基本保额给付;\n轻症疾病保险金。"};
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        QHPlanEditContentCell content;
        const Json block = {{"f_name", "块"}, {"content", text}};
        content.updateData(block);
        const double labelHeight = content.contentLabel->frame().height;
        EXPECT_DOUBLE_EQ(labelHeight, content.contentLabel->sizeThatFits({width - 20, 0}).height);
        // The table asks the static function for a height before a cell is drawn, so it must match
        // the real layout: the label's bottom edge plus 10. A mismatch would clip the text or
        // leave a gap.
        EXPECT_DOUBLE_EQ(QHPlanEditContentCell::cellForHeight(block), content.contentLabel->frame().maxY() + 10);
        if (!text.empty()) {
            EXPECT_DOUBLE_EQ(content.contentLabel->lineSpacing(), 3);
        }

        QHPlanEditFeatureCell feature;
        feature.updataData(text);
        if (text.empty()) {
            EXPECT_DOUBLE_EQ(QHPlanEditFeatureCell::cellForHeight(text), 45);
            EXPECT_TRUE(feature.featureLabel->isHidden());
            EXPECT_TRUE(feature.line->isHidden());
        } else {
            EXPECT_DOUBLE_EQ(QHPlanEditFeatureCell::cellForHeight(text), feature.featureLabel->frame().maxY() + 10);
            EXPECT_DOUBLE_EQ(feature.featureLabel->frame().height, feature.featureLabel->sizeThatFits({width - 20, 0}).height);
        }

        QHPlanInfomationDetailCell detail;
        const Json record = {{"clausename", text}};
        detail.updataData(record);
        EXPECT_DOUBLE_EQ(QHPlanInfomationDetailCell::cellForHeight(record), detail.yearpriceLabel->frame().maxY() + 20);
    }
    // Equality alone would also hold if text never wrapped, so this checks that three lines really
    // come out taller than one.
    EXPECT_GT(QHPlanEditContentCell::cellForHeight({{"content", texts[3]}}), QHPlanEditContentCell::cellForHeight({{"content", "一行"}}));
    QHPlanEditFeatureCell blank;
    EXPECT_DOUBLE_EQ(QHPlanEditFeatureCell::cellForHeight("   "), 45);
    QHPlanEditVideoUrlCell video;
    video.updataData("  ");
    EXPECT_EQ(video.videoLabel->text(), "点击添加保险视频");
}

TEST(InformationDetail, YearPremiumIsCheckedInSixtyFourBits) {
    // premium is count times price: 2 × 1500 gives 3000, and 100000 × 100000 gives 10000000000,
    // beyond 32 bits. A missing price or a non-numeric count gives 0, while a product too large
    // for 64 bits gives nullopt.
    struct Case {
        Json record;
        std::optional<int64_t> premium;
    } cases[] = {
        {{{"insurecount", "2"}, {"yearprice", "1500"}}, 3000},
        {{{"insurecount", 2}}, 0},
        {{{"insurecount", "100000"}, {"yearprice", "100000"}}, 10000000000},
        {{{"insurecount", "9223372036854775807"}, {"yearprice", "2"}}, std::nullopt},
        {{{"insurecount", "abc"}, {"yearprice", "12"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.dump());
        EXPECT_EQ(QHPlanInfomationDetailCell::yearPremium(c.record), c.premium);
    }
    QHPlanInfomationDetailCell cell;
    cell.updataData({{"insurecount", "9223372036854775807"}, {"yearprice", "2"}});
    // An overflowing premium leaves the amount blank after the caption; no wrapped or zero figure
    // appears.
    EXPECT_EQ(cell.yearpriceLabel->text(), "年缴保费      ");
}

TEST_F(PreviewEditor, InformationDetailListsTheClausesWithTheSourceNote) {
    logIn();
    open(Reply::envelope(0, "ok", created()));
    ASSERT_TRUE(ui::test::tap(row<QHPlanEditInformationCell>(2)->detailBtn));
    auto detail = topAs<QHPlanInformationDetailViewController>();
    ASSERT_NE(detail, nullptr);
    detail->table->layoutIfNeeded();
    EXPECT_EQ(detail->table->numberOfSections(), 1);
    // The amount is worked out from the clause, 5 × 2200 = 11000, and is not the proposal's own
    // yearprice of 12860.
    EXPECT_TRUE(shows("年缴保费      11000"));
    EXPECT_TRUE(shows("数据来源于客户挑选条款数据"));
    EXPECT_DOUBLE_EQ(detail->table->rectForHeader(0).height, 10);
}
