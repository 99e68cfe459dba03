// The written-in placeholder of text views and the length rule in UTF-16 units.
#include <gtest/gtest.h>

#include "foundation/WrittenPlaceholder.h"
#include "platform/ui/TextView.h"
#include "platform/ui/test/Driver.h"

TEST(WrittenPlaceholder, LengthRuleInUtf16Units) {
    struct Case {
        const char* what;
        std::string current;
        ui::TextRange range;
        std::string typed;
        bool passes;
    } cases[] = {
        {"to the limit", "一二三四", {4, 0}, "五", true},
        {"one past", "一二三四五", {5, 0}, "六", false},
        {"a paste past the limit is refused whole", "一二", {2, 0}, "三四五六", false},
        {"a pair counts two", "一二三四", {4, 0}, "😀", false},
        {"deleting always passes", "一二三四五六七", {6, 1}, "", true},
        {"replacing a selection passes", "一二三四五", {0, 2}, "甲乙丙丁", true},
        {"typing in the middle counts the whole", "一二三四", {1, 0}, "甲", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrittenPlaceholder::fits(c.current, c.range, c.typed, 5), c.passes) << c.what;
    EXPECT_TRUE(WrittenPlaceholder::fits(std::string(300, 'a'), {300, 0}, "b", 0)) << "no limit";
}

TEST(WrittenPlaceholder, ShownWhileEmptyAndNeverSaved) {
    const WrittenPlaceholder rule("请输入(最多5个字)", 5, ui::Color::black());
    auto view = std::make_shared<ui::TextView>(ui::Rect{0, 0, 200, 60});
    auto window = ui::test::showInWindow(std::make_shared<ui::ViewController>());
    window->rootViewController()->view()->addSubview(view);
    rule.show(*view);
    EXPECT_EQ(view->text(), "请输入(最多5个字)");
    EXPECT_TRUE(rule.isBlank(*view));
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
    EXPECT_FALSE(rule.shouldChangeText(*view, {2, 0}, "\n")) << "Return puts no line break in";
    EXPECT_TRUE(rule.shouldChangeText(*view, {2, 0}, "世界"));
}
