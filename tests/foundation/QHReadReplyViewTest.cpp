// The reply box shown as a popup over a real screen: its limits, alerts, counter, keyboard
// moves and what its delegate hears.
#include <gtest/gtest.h>

#include "foundation/QHReadReplyView.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popup.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/test/Driver.h"

using namespace ui;

namespace {

class Recorder : public QHReadReplyViewDelegate {
public:
    void didFinishReadReplyAction(bool isSend, const std::string& content) override {
        results.emplace_back(isSend, content);
    }
    std::vector<std::pair<bool, std::string>> results;
};

std::string repeat(const std::string& unit, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += unit;
    return s;
}

class QHReadReplyViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        screen = std::make_shared<ViewController>();
        window = test::showInWindow(screen);
    }
    void TearDown() override { test::screenshotIfFailed(HasFailure(), "reply_view"); }

    std::shared_ptr<QHReadReplyView> show(int64_t maxCount) {
        auto box = QHReadReplyView::make({0, 0, Screen::size().width, 160}, maxCount);
        box->delegate = recorder;
        Popup::present(*screen, box, PopupAnimation::Fade, false);
        test::settle();
        return box;
    }

    // Starts editing as the owning page does when it shows the box.
    void edit(const std::shared_ptr<QHReadReplyView>& box) {
        ASSERT_TRUE(box->editView()->becomeFirstResponder());
        test::settle();
    }

    std::string counter(const std::shared_ptr<QHReadReplyView>& box) { return box->countLabel()->text(); }

    ViewControllerPtr screen;
    std::shared_ptr<Window> window;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

}  // namespace

TEST_F(QHReadReplyViewTest, SendChecksTheText) {
    struct Case {
        int64_t maxCount;
        std::string pasted;  // nothing pasted: the prompt stays
        std::string alert;   // empty: sent
    };
    const Case cases[] = {
        {40, "", "内容不能为空"},
        {40, "   ", "内容不能为空"},
        {40, QHReadReplyView::kPlaceholder, "内容不能为空"},
        {40, "\n\n", ""},
        {40, " 好 ", ""},
        {40, repeat("评", 41), "最多输入40个字"},
        {40, repeat("评", 40), ""},
        {150, repeat("a", 151), "最多输入150个字"},
        {150, repeat("😀", 75), ""},  // 150 units
        {150, repeat("😀", 76), "最多输入150个字"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxCount << " '" << c.pasted << "'");
        recorder->results.clear();
        auto box = show(c.maxCount);
        if (!c.pasted.empty()) {
            edit(box);
            ASSERT_TRUE(test::paste(box->editView(), c.pasted));
        }
        ASSERT_TRUE(test::tap(box->sendButton()));
        test::settle();
        if (c.alert.empty()) {
            EXPECT_EQ(test::topAlert(), nullptr);
            ASSERT_EQ(recorder->results.size(), 1u);
            EXPECT_TRUE(recorder->results[0].first);
            EXPECT_EQ(recorder->results[0].second, c.pasted);
            EXPECT_EQ(box->editView()->text(), QHReadReplyView::kPlaceholder);
        } else {
            auto alert = test::topAlert();
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->title(), "提示");
            EXPECT_EQ(alert->message(), c.alert);
            EXPECT_TRUE(recorder->results.empty());
            EXPECT_TRUE(test::answerAlert("确定"));
            // The text stays for editing.
            EXPECT_EQ(box->editView()->text(), c.pasted.empty() ? QHReadReplyView::kPlaceholder : c.pasted);
        }
        Popup::dismiss(*screen, PopupAnimation::Fade);
        test::settle();
    }
}

TEST_F(QHReadReplyViewTest, AnInsertionAtTheCaretPast255IsRefusedWholeAndAChangeOverASelectionGoesIn) {
    struct Case {
        std::string before;
        TextRange selection;
        std::string pasted;
        std::string after;
        const char* notice = "最多输入40个字";  // what shows over the window, if anything
    };
    const std::string a250 = repeat("a", 250);
    const Case cases[] = {
        // At the caret, what would pass 255 stays out whole, and the box names its one limit.
        {"", {0, 0}, repeat("字", 300), ""},
        {a250, {250, 0}, "0123456789", a250},
        {repeat("a", 254), {254, 0}, "😀x", repeat("a", 254)},
        {repeat("a", 255), {255, 0}, "x", repeat("a", 255)},
        // Over a selection nothing holds it: the text may pass 255, and nothing of it is lost.
        {a250, {0, 10}, repeat("b", 20), repeat("b", 20) + repeat("a", 240), nullptr},
        {repeat("a", 255), {254, 1}, "😀x", repeat("a", 254) + "😀x", nullptr},
        // What fits goes in without a word; shortening is always fine.
        {repeat("a", 253), {253, 0}, "😀", repeat("a", 253) + "😀", nullptr},
        {a250, {250, 0}, "01234", a250 + "01234", nullptr},
        {repeat("a", 255), {0, 200}, "", repeat("a", 55), nullptr},
    };
    auto box = show(40);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before.size() << " + '" << c.pasted.substr(0, 12) << "'");
        edit(box);
        box->editView()->setText(c.before);
        box->getTextViewText();
        box->editView()->setSelectedRange(c.selection);
        if (c.pasted.empty())
            box->editView()->deleteBackward();
        else
            test::paste(box->editView(), c.pasted);
        EXPECT_EQ(box->editView()->text(), c.after);
        EXPECT_EQ(counter(box), std::to_string(core::utf16Length(c.after)) + "/40");
        const auto notices = ProgressHUD::allForView(box->window());
        EXPECT_EQ(notices.size(), c.notice ? 1u : 0u);
        for (const auto& notice : notices) EXPECT_EQ(notice->detailsLabelText(), c.notice);
        ProgressHUD::hideAllForView(box->window(), false);
    }
}

TEST_F(QHReadReplyViewTest, CounterFollowsOnlyItsOwnText) {
    auto other = make<TextView>(Rect{0, 0, 300, 40});
    screen->view()->addSubview(other);
    auto box = show(40);
    EXPECT_EQ(counter(box), "0/40");
    edit(box);
    EXPECT_EQ(box->editView()->text(), "");
    ASSERT_TRUE(test::type(box->editView(), " 你好 "));
    EXPECT_EQ(counter(box), "4/40");

    // Another text view of the app typing does not move this counter.
    box->editView()->resignFirstResponder();
    ASSERT_TRUE(other->becomeFirstResponder());
    ASSERT_TRUE(other->insertText("一二三四五六七"));
    EXPECT_EQ(counter(box), "4/40");

    // While the page is away the counter is not told; back again, it is.
    box->removeKeyBordObserveNotification();
    edit(box);
    ASSERT_TRUE(test::type(box->editView(), "a "));
    EXPECT_EQ(counter(box), "4/40");  // the trimmed count each change works out itself
    box->addKeyBordObserveNotification();
    ASSERT_TRUE(test::type(box->editView(), "b"));
    EXPECT_EQ(counter(box), "7/40");
}

TEST_F(QHReadReplyViewTest, RisesWhileTypingAndRestsInTheMiddle) {
    auto box = show(40);
    const double h = 160, screenH = Screen::size().height;
    edit(box);
    EXPECT_EQ(box->frame().y, screenH - 252 - h);
    EXPECT_EQ(counter(box), "0/40");

    // The return key takes the keyboard down and its line feed stays in the text.
    ASSERT_TRUE(test::type(box->editView(), "好"));
    ASSERT_TRUE(test::pressReturn(box->editView()));
    test::settle();
    EXPECT_FALSE(box->editView()->isFirstResponder());
    EXPECT_EQ(box->editView()->text(), "好\n");
    EXPECT_EQ(box->frame().y, (screenH - h) / 2);

    // On an empty text too: the line feed, not the prompt with a line feed before it.
    edit(box);
    box->editView()->setText("");
    ASSERT_TRUE(test::pressReturn(box->editView()));
    test::settle();
    EXPECT_EQ(box->editView()->text(), "\n");
    EXPECT_FALSE(box->editView()->isFirstResponder());

    // Leaving with nothing typed brings the prompt back.
    edit(box);
    box->editView()->setText("");
    box->editView()->resignFirstResponder();
    EXPECT_EQ(box->editView()->text(), QHReadReplyView::kPlaceholder);
}

TEST_F(QHReadReplyViewTest, CancelKeepsTheTextSendClearsIt) {
    auto box = show(150);
    edit(box);
    ASSERT_TRUE(test::type(box->editView(), "草稿"));
    ASSERT_TRUE(test::tap(box->cancelButton()));
    test::settle();
    EXPECT_EQ(recorder->results, (std::vector<std::pair<bool, std::string>>{{false, ""}}));
    EXPECT_EQ(box->editView()->text(), "草稿");
    EXPECT_FALSE(box->editView()->isFirstResponder());

    edit(box);
    EXPECT_EQ(box->editView()->text(), "草稿");  // typed text is no prompt: it stays
    ASSERT_TRUE(test::type(box->editView(), "完"));
    test::screenshot("reply_view_typing");
    ASSERT_TRUE(test::tap(box->sendButton()));
    test::settle();
    ASSERT_EQ(recorder->results.size(), 2u);
    EXPECT_EQ(recorder->results[1], (std::pair<bool, std::string>{true, "草稿完"}));
    EXPECT_EQ(box->editView()->text(), QHReadReplyView::kPlaceholder);

    // A box whose delegate is gone still closes its keyboard without calling anyone.
    recorder.reset();
    edit(box);
    ASSERT_TRUE(test::tap(box->cancelButton()));
    EXPECT_FALSE(box->editView()->isFirstResponder());
}
