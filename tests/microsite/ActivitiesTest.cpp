// Activities: the row texts, "addarray" with today's date in the device's zone, the title's and the
// description's limits (after a long template text too), the editor's checks and switch. (Deletes: ManagedListDeletesTest.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "microsite/MicrositeFixture.h"
#include "microsite/QHActivityChooseTemplateViewController.h"
#include "microsite/QHActivityManageViewController.h"
#include "foundation/QHTextFiledCell.h"
#include "foundation/QHTextViewCell.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TextField.h"
#include "platform/ui/test/Lists.h"

using tallyo::test::MicrositeFixture;
using tallyo::test::Reply;

namespace {

// id and forever are Json, so that a case can pass the flag as the number 1 or as the text "1".
Json activity(const Json& id, const std::string& start, const std::string& end, const Json& forever,
              const std::string& city = "杭州市") {
    return {{"h_id", id},    {"h_title", "答谢会"}, {"h_content", "现场抽奖"}, {"h_start_date", start},
            {"h_end_date", end}, {"forever", forever}, {"prn", "浙江省"},   {"city", city}};
}

// Runs the activity screens on a virtual clock, so tests can set today's date and step past
// notices instead of waiting for them. A test that depends on the zone calls useZone() before it
// opens the editor.
class Activities : public MicrositeFixture {
protected:
    void SetUp() override {
        MicrositeFixture::SetUp();
        core::RunLoop::main().useVirtualClock();
    }
    void TearDown() override {
        if (oldZone_) setenv("TZ", oldZone_->c_str(), 1);
        else unsetenv("TZ");
        MicrositeFixture::TearDown();
    }
    void useZone(const char* zone) {
        // The old value is copied into a string first, because setenv may invalidate the pointer
        // that getenv returned.
        if (const char* old = std::getenv("TZ")) oldZone_ = old;
        setenv("TZ", zone, 1);
    }
    std::shared_ptr<QHEditActivityViewController> openEditor() {
        // The plain controller lies under the editor, so the editor is pushed as it would be from
        // another page.
        show(std::make_shared<ui::ViewController>());
        auto editor = std::make_shared<QHEditActivityViewController>();
        nav->pushViewController(editor, false);
        ui::test::settle();
        return editor;
    }

private:
    std::optional<std::string> oldZone_;
};

}  // namespace

// A plain TEST is enough: textsFor is static and works from the record alone, without a server or
// a view.
TEST(ActivityRow, Texts) {
    struct Case {
        const char* what;
        Json record;
        std::string open, finish, address;
    } cases[] = {
        {"long-term, whatever its dates", activity(1, "2016-05-12", "2016-06-01", 1), "", "长期", "浙江省.杭州市"},
        {"long-term as text", activity(1, "2016-05-12", "2016-06-01", "1"), "", "长期", "浙江省.杭州市"},
        {"same day", activity(1, "2016-05-12", "2016-05-12", 0), "05月12日开启", "当天", "浙江省.杭州市"},
        {"a range", activity(1, "2016-05-12", "2016-06-01", 0), "05月12日开启", "06月01日结束", "浙江省.杭州市"},
        {"short dates show nothing", activity(1, "2016-5", "2016-6-1", 0), "", "", "浙江省.杭州市"},
        {"no city", activity(1, "2016-05-12", "2016-05-12", 0, ""), "05月12日开启", "当天", "浙江省"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto texts = QHActivityManageCell::textsFor(c.record);
        EXPECT_EQ(texts.open, c.open);
        EXPECT_EQ(texts.finish, c.finish);
        EXPECT_EQ(texts.address, c.address);
    }
}

TEST_F(Activities, TheTitleTakesTenAndTheDescription255AndALongTemplateTextCanShrinkButNotGrow) {
    auto editor = openEditor();
    auto titleCell = std::dynamic_pointer_cast<QHTextFiledCell>(editor->tableView->cellForRow({0, 0}));
    auto descriptionCell = std::dynamic_pointer_cast<QHTextViewCell>(editor->tableView->cellForRow({2, 0}));
    // Both casts give null if the row order or the cell types change, so the test stops here
    // before dereferencing them.
    ASSERT_TRUE(titleCell && descriptionCell);
    auto& title = *titleCell->editField;
    auto& description = *descriptionCell->textView;
    const std::string most(255, 'a');
    // current is put in directly, even beyond the limit, as a template would do it. range is then
    // selected and typed replaces it; an empty typed stands for the delete key.
    struct Case {
        const char* what;
        bool inDescription;
        std::string current;
        ui::TextRange range;
        std::string typed;
        std::string expected;
        const char* told;  // the notice, if any
    } cases[] = {
        {"tenth character", false, "一二三四五六七八九", {9, 0}, "十", "一二三四五六七八九十", nullptr},
        {"eleventh", false, "一二三四五六七八九十", {10, 0}, "一", "一二三四五六七八九十", "最多只能输入10个字符"},
        {"deleting from a long template title", false, "一二三四五六七八九十一二", {11, 1}, "",
         "一二三四五六七八九十一", nullptr},
        {"replacing within a long title keeps its length", false, "一二三四五六七八九十一二", {0, 1}, "甲",
         "甲二三四五六七八九十一二", nullptr},
        {"lengthening a long title is refused", false, "一二三四五六七八九十一二", {0, 1}, "甲乙",
         "一二三四五六七八九十一二", "最多只能输入10个字符"},
        {"a paste past the limit is refused whole", false, "一二三", {3, 0}, "四五六七八九十一",
         "一二三", "最多只能输入10个字符"},
        {"over a selection too", false, "一二三", {0, 3}, "甲乙丙丁戊己庚辛壬癸子丑", "一二三",
         "最多只能输入10个字符"},
        {"a paste over a selection within the limit", false, "一二三", {0, 3}, "甲乙丙丁戊己庚辛壬癸",
         "甲乙丙丁戊己庚辛壬癸", nullptr},
        {"the 255th character of the description", true, most.substr(1), {254, 0}, "a", most, nullptr},
        {"its 256th", true, most, {255, 0}, "b", most, "最多只能输入255个字符"},
        {"a paste past it is refused whole", true, "abc", {3, 0}, most, "abc", "最多只能输入255个字符"},
        {"over a selection too", true, "abc", {0, 1}, most, "abc", "最多只能输入255个字符"},
        {"deleting always passes", true, most + "b", {255, 1}, "", most, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.inDescription) {
            // The text is set before editing starts and the selection after it, so the edit acts
            // on exactly the range of the case.
            description.setText(c.current);
            ASSERT_TRUE(description.becomeFirstResponder());
            description.setSelectedRange(c.range);
            c.typed.empty() ? description.deleteBackward() : description.insertText(c.typed);
            EXPECT_EQ(description.text(), c.expected);
        } else {
            title.setText(c.current);
            ASSERT_TRUE(title.becomeFirstResponder());
            title.setSelectedRange(c.range);
            c.typed.empty() ? title.deleteBackward() : title.insertText(c.typed);
            EXPECT_EQ(title.text(), c.expected);
        }
        const auto notices = ui::ProgressHUD::allForView(editor->view()->window());
        // Exactly one notice for a refusal and none for an accepted edit; a leftover from an
        // earlier case would spoil this count.
        ASSERT_EQ(notices.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(notices.back()->detailsLabelText(), c.told);
        }
        // Hidden without animation, so the next case starts with no notice in the window.
        ui::ProgressHUD::hideAllForView(editor->view()->window(), false);
        title.resignFirstResponder();
        // Ending the editing is what hands the description over to dic, so it must come before the
        // check below.
        description.resignFirstResponder();
        // The title is taken as it changes, the description as its editing ends.
        if (c.inDescription || c.expected != c.current) {
            EXPECT_EQ(editor->dic[c.inDescription ? "h_content" : "h_title"], c.expected) << "what is sent is what shows";
        }
    }
}

TEST_F(Activities, AddArrayCarriesTodayInTheDeviceZone) {
    // Shanghai is eight hours ahead of UTC, so the clock below reads 00:30 there. A date taken in
    // UTC would be wrong in day, month and year. Zone and clock are both set before the editor
    // opens.
    useZone("Asia/Shanghai");
    // 2026-12-31 16:30 UTC is already 2027-01-01 in Shanghai.
    core::RunLoop::main().useVirtualClock(1798734600.0);
    auto editor = openEditor();
    editor->dic["h_title"] = "新年答谢会";
    editor->dic["h_content"] = "抽奖\n讲座";
    const Json sent = Json::parse(editor->addArray());
    ASSERT_TRUE(sent.is_array());
    ASSERT_EQ(sent.size(), 1u);
    // The whole record is compared, so an unexpected key fails as well. Both dates default to
    // today, and the line break in the description survives the round trip.
    EXPECT_EQ(sent[0], (Json{{"h_title", "新年答谢会"},
                             {"h_content", "抽奖\n讲座"},
                             {"h_start_date", "2027-01-01"},
                             {"h_end_date", "2027-01-01"},
                             {"forever", 0}}))
        << "no area picked: no prn, no city";

    // Long-term hides the dates but keeps them in what is sent.
    editor->switchAction(true);
    // The dates section shrinks from three rows to one while the switch is on.
    EXPECT_EQ(editor->tableView->numberOfRows(1), 1);
    EXPECT_EQ(Json::parse(editor->addArray())[0]["forever"], 1);
    EXPECT_EQ(Json::parse(editor->addArray())[0]["h_start_date"], "2027-01-01");
    editor->switchAction(false);
    EXPECT_EQ(editor->tableView->numberOfRows(1), 3);

    // The date sheet opens at the present moment and an end before the start is kept.
    editor->openDateSheet(2);
    // The clock is virtual, so the two times can be compared exactly.
    EXPECT_DOUBLE_EQ(editor->dataView->datePicker->date(), core::now());
    // The start is still 2027-01-01, so this end lies a month before it and is stored all the
    // same.
    editor->dataPickerViewSelectDate("2026-12-01");
    EXPECT_EQ(editor->dic["h_end_date"], "2026-12-01");
}

TEST_F(Activities, TemplateTitleCanStillBeShortenedAndChecksRunInOrder) {
    auto editor = openEditor();
    // The route is ready from the start, so a submission that slipped past the checks would reach
    // the server and show in the request count below.
    server.on("/get_activity?action=add", Reply::envelope(0, "保存成功", nullptr));
    // Title and description are both missing at this point; the title is asked for first.
    editor->subminClick();
    EXPECT_TRUE(ui::test::findByText("请输入活动名称"));
    ui::test::advance(2);
    // Calls the method by which the chooser hands over a template. This title has 14 characters,
    // four above the typing limit, and is taken whole.
    editor->QHActivityChooseTemplateViewController({{"h_title", "年度客户答谢会暨保险知识讲座"}, {"h_content", "现场\t抽奖"}});
    ui::test::settle();
    auto title = std::dynamic_pointer_cast<ui::TextField>(ui::test::findByText("年度客户答谢会暨保险知识讲座"));
    ASSERT_TRUE(title);
    EXPECT_FALSE(ui::test::type(title, "啊")) << "a longer title still refuses growth";
    // Two deletions leave 12 characters, still above ten, and each is allowed because the text
    // gets shorter.
    EXPECT_TRUE(ui::test::deleteBackward(title, 2)) << "but can be shortened";
    EXPECT_EQ(editor->dic["h_title"], "年度客户答谢会暨保险知识");
    EXPECT_EQ(editor->dic["h_content"], "现场\t抽奖") << "the template's own text";

    // A description of spaces alone counts as missing.
    editor->dic["h_content"] = "   ";
    editor->subminClick();
    EXPECT_TRUE(ui::test::findByText("请输入活动描述"));
    ui::test::advance(2);
    // Neither refused submission reached the server.
    EXPECT_EQ(server.requestCount(), 0u);
    editor->dic["h_content"] = "现场抽奖";
    editor->subminClick();
    ASSERT_TRUE(waitForRequests("/get_activity", 1));
    EXPECT_EQ(server.lastRequestTo("/get_activity").param("action"), "add");
    // The title goes out with its 12 characters: the limit of ten applies to typing, and
    // submitting does not enforce it again.
    EXPECT_EQ(Json::parse(*server.lastRequestTo("/get_activity").param("addarray"))[0]["h_title"], "年度客户答谢会暨保险知识");
}

// The template chooser: page 1 of the templates as rows (the text shown without its tabs, a long
// one taller), a pull-down that loads page 1 again in place of the rows, a refused one that keeps
// them and says why, and a tap that hands the template to the editor and goes back to it.
TEST_F(Activities, TheTemplateChooserLoadsPullsAndHandsATemplateToTheEditor) {
    std::string lecture;
    // Six characters forty times make 240, enough to wrap over several lines for the height
    // comparison.
    for (int i = 0; i < 40; ++i) lecture += "保险知识讲座";
    const Json first = Json::array({{{"h_title", "答谢会"}, {"h_content", "现场\t抽奖"}},
                                    {{"h_title", "讲座"}, {"h_content", lecture}}});
    const Json again = Json::array({{{"h_title", "茶话会"}, {"h_content", "新春\t茶话"}}});
    // The steps build on one another: the refused one expects the titles of the first load, and
    // the last one must replace them.
    struct Step {
        const char* what;
        Reply answer;
        std::vector<std::string> titles;
        const char* failure;
    } steps[] = {
        {"the first load", Reply::envelope(0, "ok", first), {"答谢会", "讲座"}, nullptr},
        {"a pull-down refused: the rows stay", Reply::envelope(1, "暂无模版", nullptr), {"答谢会", "讲座"}, "暂无模版"},
        {"a pull-down: page 1 again, in place of the rows", Reply::envelope(0, "ok", again), {"茶话会"}, nullptr},
    };
    auto editor = openEditor();
    auto chooser = std::make_shared<QHActivityChooseTemplateViewController>();
    // Set before the chooser is shown, so a tap on a row has an editor to hand the template to.
    chooser->delegate = editor;
    const auto titles = [&] {
        std::vector<std::string> out;
        for (const auto& record : chooser->templateArray) out.push_back(record.value("h_title", ""));
        return out;
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const auto& s = steps[i];
        SCOPED_TRACE(s.what);
        // The answer is changed before the load is triggered, since pushing the chooser or pulling
        // the table sends the request.
        server.on("/get_activity?action=template", s.answer);
        if (i == 0) {
            nav->pushViewController(chooser, false);
            ui::test::settle();
            EXPECT_EQ(chooser->titleString(), "模版选择");
        } else {
            ASSERT_TRUE(ui::test::pullToRefresh(*chooser->tableView));
        }
        // The log is not cleared between steps, so step i must bring it to i + 1 requests.
        ASSERT_TRUE(waitFor([&] { return server.requestsTo("/get_activity").size() == i + 1; }));
        // After a refusal the titles stay as they were, so waiting for them would succeed at once;
        // the message is the sign that the answer was handled.
        ASSERT_TRUE(waitFor([&] { return s.failure ? ui::test::findByText(s.failure) != nullptr : titles() == s.titles; }));
        ui::test::settle();
        const auto sent = server.lastRequestTo("/get_activity");
        EXPECT_EQ(sent.param("action"), "template");
        EXPECT_EQ(sent.param("page"), "1");
        EXPECT_EQ(titles(), s.titles);
        // The table must agree with templateArray, from which titles() reads.
        EXPECT_EQ(chooser->tableView->numberOfRows(0), int64_t(s.titles.size()));
        // The header has to stop after a refusal too, or the next pull could not start afresh.
        EXPECT_FALSE(chooser->tableView->refreshHeader()->isRefreshing());
        // Lets the failure notice run out before the next step.
        if (s.failure) ui::test::advance(2.5);
        // The cell and height checks below use the records of the first load, so they run for that
        // step only.
        if (i > 0) continue;
        chooser->tableView->layoutIfNeeded();
        auto row = std::dynamic_pointer_cast<QHActivityTemplateCell>(chooser->tableView->cellForRow({0, 0}));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->titleLabel->text(), "答谢会");
        EXPECT_EQ(QHActivityTemplateCell::contentText(first[0]), "职位描述 现场抽奖") << "the tabs are not shown";
        EXPECT_LT(chooser->heightForRow(*chooser->tableView, {0, 0}), chooser->heightForRow(*chooser->tableView, {0, 1}))
            << "a long text makes a tall row";
    }
    // The table now holds the single record of the last step, so that is the template the editor
    // must receive.
    ASSERT_TRUE(ui::test::tapRow(*chooser->tableView, {0, 0}));
    ui::test::settle();
    EXPECT_EQ(nav->topViewController(), editor);
    EXPECT_EQ(editor->dic["h_title"], "茶话会");
    EXPECT_EQ(editor->dic["h_content"], "新春\t茶话") << "the template's own text, tabs included";
}
