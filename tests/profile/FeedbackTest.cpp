// The feedback form (its limit, checks, module sheet and the copied service id) and the record
// list with its answers, against a loopback server.
#include "foundation/JsonData.h"
#include "foundation/QHNoDataCell.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/Pasteboard.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/test/Lists.h"
#include "profile/QHFeedBackListViewController.h"
#include "profile/QHFeedbackViewController.h"
#include "ProfileFixture.h"

using namespace profiletest;

namespace {

// The sheet shows the "value"; a send carries the "key" as o_class and the "value" as o_class_Str.
const Json kModules = Json::parse(R"([{"key":"1","value":"计划书"},{"key":"2","value":"微阅读"}])");

class Feedback : public ProfileFixture {
protected:
    // The answer to the config request is registered before the page is shown, because the page
    // asks for it on opening. A test can pass a refused config to see the form without a service
    // id. The checks are EXPECT and not ASSERT, since the function returns a value.
    std::shared_ptr<QHFeedbackViewController> open(const Reply& config = Reply::envelope(
                                                       0, "ok", Json{{"feedback_type", kModules}, {"feedback_weixin", "tallyo_kefu"}})) {
        server.on("/v6_feedback_config", config);
        auto page = std::make_shared<QHFeedbackViewController>();
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(page, false);
        ui::test::settle();
        EXPECT_TRUE(server.waitForRequests(1));
        // The wait ends when no visible spinner is left, so the config's answer has been dealt
        // with before a test touches the rows.
        EXPECT_TRUE(waitFor([&] {
            for (const auto& hud : ui::ProgressHUD::allForView(page->view()))
                if (!hud->isHidden() && hud->mode() == ui::HUDMode::Indeterminate) return false;
            return true;
        }));
        return page;
    }
    // Repeats a whole string, because one Chinese character takes several bytes in UTF-8 and
    // std::string(n, c) repeats single bytes.
    static std::string repeated(const std::string& piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += piece;
        return text;
    }
    // Counts the sends alone; the config request has a longer path and is not among them.
    size_t sends() const { return server.requestsTo("/v6_feedback").size(); }
};

}  // namespace

// 178 characters and one emoji make 178 + 2 = 180 units and are sent; 179 and the emoji make 181
// and are stopped. Blanks are refused, yet a single line break is sent.
TEST_F(Feedback, TheLimitCountsUTF16UnitsAndTheChecksStopASend) {
    // The refusal keeps the form open, so all the cases can run on one page; an accepted send
    // would close it.
    server.on("/v6_feedback", Reply::envelope(1, "busy", nullptr));
    auto page = open();
    const std::string pair = "😀";  // two UTF-16 units
    struct Case {
        const char* what;
        std::string text;
        std::string hud;  // empty: sent
    } cases[] = {
        {"180 units", repeated("字", 178) + pair, ""},
        {"181 units with a pair at the end", repeated("字", 179) + pair, "字数不能超过180个"},
        {"spaces only", "   ", "请不要吝惜您的意见～"},
        {"empty", "", "请不要吝惜您的意见～"},
        {"one line break", "\n", ""},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        page->mytextView->setText("");
        // Called by hand after setText() so that the form takes in the emptied text before the
        // next case, which may paste nothing.
        page->getTextViewText(*page->mytextView);
        if (!c.text.empty()) {
            ASSERT_TRUE(ui::test::paste(page->mytextView, c.text));
        }
        // The count follows the whole text, so it reads 181 for the text that is too long: the
        // form refuses it at the send and does not cut it while it is typed.
        EXPECT_EQ(page->countLabel->text(), QHFeedbackViewController::countText(c.text));
        page->submitBtnClick();
        if (c.hud.empty()) {
            // The extra 1 is the config request from open(). sent goes up before the sum, so the
            // first accepted case waits for 2 requests.
            ASSERT_TRUE(server.waitForRequests(1 + ++sent));
            EXPECT_EQ(server.lastRequestTo("/v6_feedback").param("o_content"), c.text);
            // The form shows its general failure text and not the server's "busy". Waiting for it
            // also ends this send before the next case begins.
            ASSERT_TRUE(waitFor([&] { return hudText(page->view()) == "请求失败,请稍后重试"; }));
        } else {
            EXPECT_EQ(hudText(page->view()), c.hud);
            EXPECT_EQ(sends(), sent);
        }
        ui::test::advance(2);
    }
    // The counter has no ceiling and goes past the limit.
    EXPECT_EQ(QHFeedbackViewController::countText(repeated("字", 182)), "182/180");
}

TEST_F(Feedback, TheModuleChoiceKeepsTheTextAndOnlyTheFormsOwnTextViewCounts) {
    server.on("/v6_feedback", Reply::envelope(0, "ok", nullptr));
    auto page = open();
    ASSERT_TRUE(ui::test::type(page->mytextView, "请增加导出功能"));
    // A text view of another screen changes: the form is untouched.
    auto foreign = std::make_shared<ui::TextView>();
    foreign->setFrame({0, 300, 200, 60});
    // The other text view has to be in the window to be typed into. Its change then reaches the
    // form like one of its own, and the form must tell the two apart.
    page->view()->addSubview(foreign);
    ASSERT_TRUE(ui::test::paste(foreign, "别的页面的文字"));
    foreign->removeFromSuperview();
    EXPECT_EQ(strValue(page->dictionary, "o_content", ""), "请增加导出功能");

    ui::test::tapRow(*page->table, {0, 0});
    ASSERT_TRUE(ui::test::answerSheet("取消"));
    // Cancelling the sheet leaves the placeholder in the dictionary, so no module counts as
    // chosen.
    EXPECT_EQ(page->dictionary["o_class_Str"], "请选择");
    ui::test::tapRow(*page->table, {0, 0});
    ASSERT_TRUE(ui::test::answerSheet("微阅读"));
    EXPECT_EQ(page->chooseLabel->text(), "微阅读");
    EXPECT_EQ(page->mytextView->text(), "请增加导出功能");
    page->submitBtnClick();
    // The first of the two requests is the config, the second is the send.
    ASSERT_TRUE(server.waitForRequests(2));
    const auto sent = server.lastRequestTo("/v6_feedback");
    EXPECT_EQ(sent.param("o_class"), "2");
    EXPECT_EQ(sent.param("o_class_Str"), "微阅读");
    ASSERT_TRUE(waitFor([&] { return hudText(page->view()) == "反馈提交成功!我们将在最短时间内给您回复!"; }));
    ui::test::advance(2.5);
    // After an accepted send the form leaves the screen by itself, once its message has been up
    // for a while.
    EXPECT_NE(top(), page);
}

TEST_F(Feedback, TheServiceIdIsCopiedOnlyOnceKnown) {
    // The pasteboard is shared by the whole process, so an earlier text could otherwise pass for a
    // copy made here.
    services::Pasteboard::general().clear();
    auto failed = open(Reply::envelope(1, "x", nullptr));
    ui::test::tapRow(*failed->table, {2, 0});
    // With the config refused there is no id to copy, and the tap must leave the pasteboard empty.
    EXPECT_FALSE(services::Pasteboard::general().string());
    ui::test::advance(3);

    auto page = open();
    ui::test::tapRow(*page->table, {2, 0});
    EXPECT_EQ(services::Pasteboard::general().string(), "tallyo_kefu");
    EXPECT_EQ(hudText(page->view()), "已复制 tallyo_kefu 到剪切版");
}

// "o_feedback" is JSON stored as text. The answer is the "con" of the first entry, even if there
// are more. Empty text, an empty array, an object, a blank or absent "con", broken JSON, null and
// a number all mean no answer.
TEST_F(Feedback, AnswersAreReadFromWhateverTheServerStored) {
    struct Case {
        Json feedback;
        std::optional<std::string> answer;
    } cases[] = {
        {R"([{"con":"已修复"}])", "已修复"},
        {R"([{"con":"第一条"},{"con":"第二条"}])", "第一条"},
        {"", std::nullopt},
        {"[]", std::nullopt},
        {"{\"con\":\"不是数组\"}", std::nullopt},
        {"[{\"con\":\"  \"}]", std::nullopt},
        {"[{\"time\":\"1\"}]", std::nullopt},
        {"not json", std::nullopt},
        {nullptr, std::nullopt},
        {42, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feedback.dump());
        EXPECT_EQ(QHFeedBackListCell::answerOf(Json{{"o_feedback", c.feedback}}), c.answer);
    }
    // Heights: neither text is 68; the answer adds its own height and 10.
    EXPECT_DOUBLE_EQ(QHFeedBackListCell::cellForHeight(Json::object()), 68);
    const Json asked{{"o_content", "内容"}};
    Json answered = asked;
    answered["o_feedback"] = R"([{"con":"回复"}])";
    // The difference must exceed 10, since the gap of 10 comes on top of the height of the
    // answer's own text.
    EXPECT_GT(QHFeedBackListCell::cellForHeight(answered), QHFeedBackListCell::cellForHeight(asked) + 10);
}

TEST_F(Feedback, RecordListPagesAndShowsTheEmptyRowWithoutItsLink) {
    Json page1 = Json::array();
    for (int i = 0; i < 10; ++i) page1.push_back(Json{{"o_content", "反馈" + std::to_string(i)}, {"o_feedback", ""}});
    // Page 1 gets ten records and any other page is refused, so the first load succeeds and the
    // next one fails.
    server.on("/v6_myfeedback", [&](const tallyo::test::ReceivedRequest& request) {
        if (request.param("page") == "1") return Reply::envelope(0, "ok", page1);
        return Reply::envelope(1, "出错了", nullptr);
    });
    auto list = std::make_shared<QHFeedBackListViewController>();
    show(list);
    ASSERT_TRUE(waitFor([&] { return list->items().size() == 10; }));
    list->loadMoreTableData();
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(waitFor([&] { return hudText(list->view()) == "请求失败,请稍后重试"; }));
    // The failed page is asked for again.
    EXPECT_EQ(list->list().page(), 1);

    server.on("/v6_myfeedback", Reply::envelope(0, "ok", Json::array()));
    auto empty = std::make_shared<QHFeedBackListViewController>();
    show(empty);
    // Two requests came from the first list, so the third is the new list's own.
    ASSERT_TRUE(server.waitForRequests(3));
    ui::test::settle();
    // A list without records still has one row, the QHNoDataCell. Here its button and its second
    // label are hidden.
    auto cell = std::dynamic_pointer_cast<QHNoDataCell>(empty->table->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->yijianBtn->isHidden());
    EXPECT_TRUE(cell->txtLabel2->isHidden());
}
