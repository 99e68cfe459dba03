// The written-in placeholder of text views and its limit in UTF-16 units.
#include <gtest/gtest.h>

#include "foundation/WrittenPlaceholder.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextView.h"
#include "platform/ui/test/Driver.h"

// Checks the rule on live text views: first its limit, then the placeholder that it writes into
// the view as ordinary text. In the first test edits reach the rule through the view's delegate,
// and a refusal puts a notice on the window. The second test sets no delegate and calls the rule's
// methods in the order of an editing session.
TEST(WrittenPlaceholder, ItsLimitRefusesAChangeThatWouldPassItWholeAndSaysSo) {
    // A form's text view, its delegate forwarding to the rule as the forms do.
    struct Form : ui::TextViewDelegate {
        WrittenPlaceholder rule{"请输入(最多5个字)", 5, ui::Color::black()};
        void textViewDidBeginEditing(ui::TextView& view) override { rule.didBeginEditing(view); }
        bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& text) override {
            return rule.shouldChangeText(view, range, text);
        }
    };
    auto form = std::make_shared<Form>();
    auto window = ui::test::showInWindow(std::make_shared<ui::ViewController>());
    auto view = std::make_shared<ui::TextView>(ui::Rect{0, 0, 200, 60});
    window->rootViewController()->view()->addSubview(view);
    view->delegate = form;
    // A range is start and length, and the length after the change decides: current minus replaced
    // plus typed. Four units pasted over two of five give 5 - 2 + 4 = 7, which is refused. A text
    // already over the limit may still get shorter: 7 - 2 + 1 = 6 passes although it exceeds 5,
    // while 7 - 1 + 2 = 8 does not.
    struct Case {
        const char* what;
        std::string current;
        ui::TextRange range;
        std::string typed;
        std::string expected;
        bool told;  // "最多只能输入5个字符"
    } cases[] = {
        {"to the limit", "一二三四", {4, 0}, "五", "一二三四五", false},
        {"one past", "一二三四五", {5, 0}, "六", "一二三四五", true},
        {"a paste past the limit is refused whole", "一二", {2, 0}, "三四五六", "一二", true},
        {"a pair counts two", "一二三四", {4, 0}, "😀", "一二三四", true},
        {"deleting always passes", "一二三四五六七", {6, 1}, "", "一二三四五六", false},
        {"replacing a selection within the limit passes", "一二三四五", {0, 2}, "甲乙", "甲乙三四五", false},
        {"a paste over a selection that would pass it is refused whole", "一二三四五", {0, 2}, "甲乙丙丁", "一二三四五",
         true},
        {"typing in the middle counts the whole", "一二三四", {1, 0}, "甲", "一甲二三四", false},
        {"a text set longer may shrink", "一二三四五六七", {0, 2}, "甲", "甲三四五六七", false},
        {"but not grow", "一二三四五六七", {0, 1}, "甲乙", "一二三四五六七", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(view->becomeFirstResponder());
        // Setting the text from code bypasses the limit, which is how the seven-character cases
        // get in. It comes before the selection, whose range refers to this text.
        view->setText(c.current);
        view->setSelectedRange(c.range);
        // An empty typed text stands for the delete key, which removes the selected range.
        c.typed.empty() ? view->deleteBackward() : view->insertText(c.typed);
        EXPECT_EQ(view->text(), c.expected);
        const auto notices = ui::ProgressHUD::allForView(window);
        ASSERT_EQ(notices.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(notices.back()->detailsLabelText(), "最多只能输入5个字符");
        }
        // Hidden without animation, so the next case counts its notices from zero.
        ui::ProgressHUD::hideAllForView(window, false);
        // The form forwards no end of editing, so no placeholder is written back between cases.
        view->resignFirstResponder();
    }
    // Without a limit, anything goes in.
    form->rule = WrittenPlaceholder("", 0, ui::Color::black());
    ASSERT_TRUE(view->becomeFirstResponder());
    view->setText(std::string(300, 'a'));
    view->setSelectedRange({300, 0});
    EXPECT_TRUE(view->insertText("a"));
    EXPECT_EQ(view->text(), std::string(301, 'a'));
}

TEST(WrittenPlaceholder, ShownWhileEmptyAndNeverSaved) {
    const WrittenPlaceholder rule("请输入(最多5个字)", 5, ui::Color::black());
    auto view = std::make_shared<ui::TextView>(ui::Rect{0, 0, 200, 60});
    auto window = ui::test::showInWindow(std::make_shared<ui::ViewController>());
    window->rootViewController()->view()->addSubview(view);
    rule.show(*view);
    EXPECT_EQ(view->text(), "请输入(最多5个字)");
    EXPECT_TRUE(rule.isBlank(*view));
    // The placeholder really is the view's text, so a form has to read through the rule, or it
    // would save the prompt.
    EXPECT_EQ(rule.text(*view), "");

    rule.didBeginEditing(*view);
    EXPECT_EQ(view->text(), "");
    EXPECT_EQ(view->textColor(), ui::Color::black());
    view->setText("   ");
    EXPECT_TRUE(rule.isBlank(*view));
    rule.didEndEditing(*view);
    EXPECT_EQ(view->text(), "   ") << "spaces are kept, though they save nothing";
    view->setText("");
    rule.didEndEditing(*view);
    EXPECT_EQ(view->text(), "请输入(最多5个字)");

    rule.show(*view, "你好");
    EXPECT_FALSE(rule.isBlank(*view));
    EXPECT_EQ(rule.text(*view), "你好");
    rule.didBeginEditing(*view);
    EXPECT_EQ(view->text(), "你好") << "a real text is not cleared";
    // The result would be 3 units, well within 5, so it is the line break itself that is refused.
    EXPECT_FALSE(rule.shouldChangeText(*view, {2, 0}, "\n")) << "Return puts no line break in";
    EXPECT_TRUE(rule.shouldChangeText(*view, {2, 0}, "世界"));
}
