// Text fields and text views: the delegate's questions, UTF-16 ranges, return keys, notices and
// the keyboard that comes with editing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

using namespace ui;

TEST(Utf16, CountsAndCutsWithoutSplittingPairs) {
    struct Case {
        std::string text;
        size_t units;
        size_t prefix3Bytes;
    } cases[] = {
        {"", 0, 0},
        {"abcd", 4, 3},
        {"张三李四", 4, 9},
        {"a😀b", 4, 5},          // the emoji is two units; cutting after 3 keeps it whole
        {"😀😀", 4, 4},          // a cut inside the second pair drops it
        {"a\xff" "b", 3, 3},     // a stray byte counts as one unit
    };
    for (auto& c : cases) {
        EXPECT_EQ(utf16Length(c.text), c.units) << c.text;
        EXPECT_EQ(prefixUtf16(c.text, 3).size(), c.prefix3Bytes) << c.text;
    }
    EXPECT_EQ(replaceRange("a😀b", {1, 2}, "x"), "axb");
    EXPECT_EQ(replaceRange("abc", {5, 2}, "x"), "abcx");  // a range past the end is cut to it
}

TEST(AttributedString, RangesOverlayAndClampToTheText) {
    AttributedString s("价格：100元");
    TextAttributes red;
    red.foregroundColor = Color::red();
    TextAttributes big;
    big.font = Font::system(20);
    s.addAttributes(red, {3, 3});
    s.addAttributes(big, {5, 100});  // cut to the text
    s.addAttributes(big, {50, 1});   // outside: nothing
    EXPECT_EQ(s.runs().size(), 2u);
    EXPECT_EQ(s.attributesAt(4).foregroundColor, Color::red());
    EXPECT_FALSE(s.attributesAt(4).font);
    EXPECT_EQ(s.attributesAt(5).font, Font::system(20));
    EXPECT_EQ(s.attributesAt(5).foregroundColor, Color::red());
    auto spans = s.spans();
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_EQ(s.string().substr(spans[1].begin, spans[1].end - spans[1].begin), "10");
    EXPECT_EQ(s.largestFont(), Font::system(20));
}

namespace {

// A delegate like the screens': limits the text to `limit` UTF-16 units and records questions.
struct LimitDelegate : TextFieldDelegate {
    size_t limit = 11;
    bool allowBegin = true;
    bool allowEnd = true;
    std::vector<std::string> log;
    bool textFieldShouldBeginEditing(TextField&) override {
        log.push_back("shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(TextField&) override { log.push_back("didBegin"); }
    bool textFieldShouldEndEditing(TextField&) override {
        log.push_back("shouldEnd");
        return allowEnd;
    }
    void textFieldDidEndEditing(TextField&) override { log.push_back("didEnd"); }
    bool shouldChangeCharacters(TextField& f, TextRange range, const std::string& replacement) override {
        log.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length));
        return utf16Length(f.text()) - range.length + utf16Length(replacement) <= limit;
    }
    bool textFieldShouldReturn(TextField& f) override {
        log.push_back("return");
        f.resignFirstResponder();
        return true;
    }
};

class TextInput : public ::testing::Test {
protected:
    void SetUp() override {
        window = make<Window>();
        window->makeKeyAndVisible();
        field = make<TextField>(Rect{10, 100, 200, 40});
        window->addSubview(field);
        delegate = std::make_shared<LimitDelegate>();
        field->delegate = delegate;
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<TextField> field;
    std::shared_ptr<LimitDelegate> delegate;
};

}  // namespace

TEST_F(TextInput, TypingAsksTheDelegateWithUtf16Ranges) {
    struct Case {
        std::string start;
        size_t limit;
        std::vector<std::string> keys;  // "<" deletes backward
        std::string expected;
    } cases[] = {
        {"", 11, {"1", "3", "8"}, "138"},
        {"1380013800", 11, {"0", "0"}, "13800138000"},  // the twelfth digit is refused
        {"", 3, {"张", "三", "😀"}, "张三"},            // the emoji needs two units
        {"", 4, {"😀", "<", "好"}, "好"},               // delete takes the whole pair
        {"ab", 10, {"<", "<", "<"}, ""},                // deleting at the start does nothing
    };
    for (auto& c : cases) {
        field->setText(c.start);
        delegate->limit = c.limit;
        ASSERT_TRUE(field->becomeFirstResponder());
        for (auto& key : c.keys) key == "<" ? field->deleteBackward() : field->insertText(key);
        EXPECT_EQ(field->text(), c.expected) << c.start << " limit " << c.limit;
        field->resignFirstResponder();
    }
    delegate->log.clear();
    field->setText("a😀");
    field->becomeFirstResponder();
    field->deleteBackward();
    field->insertText("b");
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"shouldBegin", "didBegin", "change 1,2", "change 1,0"}));
}

TEST_F(TextInput, BeginAndEndFollowTheDelegateAndMoveTheKeyboard) {
    std::vector<std::string> notices;
    auto observer = core::NotificationCenter::defaultCenter().addObserver("", [&](const core::Notification& n) {
        notices.push_back(n.name);
        if (n.name == kKeyboardWillShowNotification) {
            auto end = n.userInfo[kKeyboardFrameEndUserInfoKey];
            EXPECT_EQ(end["height"].get<double>(), Keyboard::kHeight);
            EXPECT_EQ(end["y"].get<double>(), 667 - Keyboard::kHeight);
        }
        if (n.name == kTextFieldTextDidChangeNotification) {
            EXPECT_TRUE(isNotificationFrom(n.object, field.get()));
        }
    });
    delegate->allowBegin = false;
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_FALSE(field->insertText("x"));  // not editing: no typing
    EXPECT_TRUE(notices.empty());

    delegate->allowBegin = true;
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(Keyboard::shared().isVisible());
    field->insertText("x");
    field->setText("set in code");  // no notice
    delegate->allowEnd = false;
    EXPECT_FALSE(window->endEditing(false));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(window->endEditing(true));  // forced
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_EQ(notices, (std::vector<std::string>{
                           kTextFieldTextDidBeginEditingNotification, kKeyboardWillChangeFrameNotification,
                           kKeyboardWillShowNotification, kKeyboardDidShowNotification,
                           kKeyboardDidChangeFrameNotification, kTextFieldTextDidChangeNotification,
                           kTextFieldTextDidEndEditingNotification, kKeyboardWillChangeFrameNotification,
                           kKeyboardWillHideNotification, kKeyboardDidHideNotification,
                           kKeyboardDidChangeFrameNotification}));
}

TEST_F(TextInput, MovingBetweenFieldsKeepsTheKeyboardUp) {
    auto second = make<TextField>(Rect{10, 200, 200, 40});
    window->addSubview(second);
    int shows = 0, hides = 0;
    auto o1 = core::NotificationCenter::defaultCenter().addObserver(kKeyboardWillShowNotification,
                                                                    [&](const core::Notification&) { ++shows; });
    auto o2 = core::NotificationCenter::defaultCenter().addObserver(kKeyboardWillHideNotification,
                                                                    [&](const core::Notification&) { ++hides; });
    field->becomeFirstResponder();
    second->becomeFirstResponder();
    EXPECT_TRUE(second->isEditing());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(hides, 0);
    // Removing the editing field from the window ends editing and drops the keyboard.
    second->removeFromSuperview();
    EXPECT_FALSE(second->isEditing());
    EXPECT_EQ(hides, 1);
}

TEST_F(TextInput, ReturnClearAndTapBehaveLikeTheKeys) {
    int endOnExit = 0, changed = 0;
    field->addTarget([&](Control&) { ++endOnExit; }, EditingDidEndOnExit);
    field->addTarget([&](Control&) { ++changed; }, EditingChanged);
    window->tap({50, 120});  // tapping the field starts editing
    ASSERT_TRUE(field->isEditing());
    field->insertText("abc");
    field->clearButtonMode = TextFieldViewMode::WhileEditing;
    EXPECT_TRUE(field->pressClear());
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(field->pressClear());  // nothing to clear: no button
    EXPECT_TRUE(field->pressReturn());
    EXPECT_EQ(endOnExit, 1);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(delegate->log.back(), "didEnd");

    field->setSecureTextEntry(true);
    field->setText("pw😀");
    EXPECT_EQ(field->displayText(), "\u2022\u2022\u2022\u2022");
}

TEST_F(TextInput, TextViewReturnTypesALineBreakThroughTheDelegate) {
    struct Refuse : TextViewDelegate {
        std::vector<std::string> replacements;
        int changes = 0;
        bool shouldChangeText(TextView& v, TextRange, const std::string& text) override {
            replacements.push_back(text);
            if (text == "\n") {
                v.resignFirstResponder();
                return false;
            }
            return true;
        }
        void textViewDidChange(TextView&) override { ++changes; }
    };
    auto view = make<TextView>(Rect{0, 300, 300, 100});
    window->addSubview(view);
    auto d = std::make_shared<Refuse>();
    view->delegate = d;
    window->tap({10, 310});
    ASSERT_TRUE(view->isEditing());
    view->insertText("第一行");
    view->pressReturn();
    EXPECT_EQ(view->text(), "第一行");
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(d->replacements, (std::vector<std::string>{"第一行", "\n"}));
    EXPECT_EQ(d->changes, 1);

    view->setEditable(false);
    EXPECT_FALSE(view->becomeFirstResponder());
}
