// Text fields and text views: the delegate's questions, UTF-16 ranges, return keys, notices and
// the keyboard that comes with editing; the desktop's editing keys, clicks, drags, the clipboard
// and Tab between inputs.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/render/Snapshot.h"
#include "platform/render/TextLayout.h"
#include "platform/render/Canvas.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "support/LongText.h"
#include "support/Waits.h"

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

// An index kept through changes of a long text answers as counting the text anew does, over
// characters of one to four bytes, malformed bytes (runs of continuation bytes longer than a
// character too) and changes that cut characters apart.
TEST(Utf16, AnIndexKeptThroughChangesAnswersAsCountingAnew) {
    const std::string mixed = tallyo::test::kSentence + "😀a\xff\xe4\xb8" + "bc\n";
    std::string text = tallyo::test::repeated(mixed, 5 * Utf16Index::kSpan);
    Utf16Index index;
    auto agrees = [&](const char* step) {
        const size_t length = utf16Length(text);
        ASSERT_EQ(index.length(text), length) << step;
        std::vector<size_t> asked{0, 1, length / 3, length / 2, length - 1, length, length + 1};
        for (size_t at = 0; at < length; at += 997) asked.push_back(at);
        for (size_t units : asked) ASSERT_EQ(index.offset(text, units), utf8Offset(text, units)) << step << " at " << units;
    };
    agrees("counted first");
    struct Change {
        const char* step;
        size_t begin;  // bytes, as a share of the text's size in thousandths
        size_t end;
        std::string inserted;
    } changes[] = {
        {"a key typed near the end", 990, 990, "字"},
        {"a key typed at the start", 0, 0, "a"},
        {"a deletion across several spans", 200, 600, ""},
        {"a long insertion", 500, 500, tallyo::test::repeated("😀é字z", 3 * Utf16Index::kSpan)},
        {"a run of continuation bytes longer than a span", 300, 301, std::string(Utf16Index::kSpan + 40, '\x80')},
        {"a character cut apart", 701, 703, "\xf0\x9f"},
        {"the end taken away", 900, 1000, ""},
        {"most of it taken away", 1, 999, "x"},
        {"short again, then long", 0, 1000, tallyo::test::repeated(mixed, 2 * Utf16Index::kSpan)},
    };
    for (const Change& change : changes) {
        const size_t begin = text.size() * change.begin / 1000, end = text.size() * change.end / 1000;
        text.replace(begin, end - begin, change.inserted);
        index.replaced(text, begin, end, change.inserted.size());
        agrees(change.step);
    }
    // In a text of continuation bytes only, a mark stands every span; a lead byte just before one
    // makes a character of it and the three bytes after.
    const size_t mark = Utf16Index::kSpan;
    text.assign(5 * mark, '\x80');
    index.reset();
    agrees("continuation bytes only");
    text[mark - 1] = '\xf0';
    index.replaced(text, mark - 1, mark, 1);
    agrees("a lead byte before a mark");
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

// --- Desktop editing

namespace {

KeyPress key(Key k, bool shift = false, bool control = false) { return KeyPress{k, shift, control}; }
KeyPress ctrl(Key k, bool shift = false) { return KeyPress{k, shift, true}; }
KeyPress shift(Key k) { return KeyPress{k, true, false}; }

// The window point of the caret's middle.
Point caretPoint(const View& view, const TextEditing& input) {
    Rect caret = input.caretRect();
    return view.convertPointTo(caret.center(), nullptr);
}

}  // namespace

TEST_F(TextInput, EditingKeysMoveTheCaretSelectAndDeleteByWholeCharacters) {
    struct Case {
        std::string text;                // the caret starts at its end
        std::vector<KeyPress> keys;
        std::string expected;
        TextRange selection;
        bool lastKeyUsed = true;
    } cases[] = {
        {"abc", {key(Key::Left), key(Key::Left)}, "abc", {1, 0}},
        {"abc", {key(Key::Home), key(Key::Right)}, "abc", {1, 0}},
        {"abc", {key(Key::Home), key(Key::End)}, "abc", {3, 0}},
        {"abc", {key(Key::Right)}, "abc", {3, 0}},                       // at the end it stays
        {"a😀b", {key(Key::Left), key(Key::Left)}, "a😀b", {1, 0}},       // the pair is one step
        {"e\u0301x", {key(Key::Left), key(Key::Left)}, "e\u0301x", {0, 0}},  // so is a letter with its accent
        {"abcd", {shift(Key::Left), shift(Key::Left)}, "abcd", {2, 2}},
        {"abcd", {shift(Key::Left), shift(Key::Left), shift(Key::Right)}, "abcd", {3, 1}},
        {"abcd", {key(Key::Home), shift(Key::Right), shift(Key::End)}, "abcd", {0, 4}},
        {"abcd", {key(Key::Left), shift(Key::Home)}, "abcd", {0, 3}},
        {"abcd", {shift(Key::Home), key(Key::Left)}, "abcd", {0, 0}},   // an arrow collapses a selection
        {"abcd", {shift(Key::Home), key(Key::Right)}, "abcd", {4, 0}},
        {"hello world", {ctrl(Key::Left)}, "hello world", {6, 0}},      // by words with Control
        {"hello world", {key(Key::Home), ctrl(Key::Right)}, "hello world", {5, 0}},
        {"张三😀", {ctrl(Key::A)}, "张三😀", {0, 4}},
        {"abc", {key(Key::Home), key(Key::Delete)}, "bc", {0, 0}},
        {"😀b", {key(Key::Home), key(Key::Delete)}, "b", {0, 0}},        // the whole pair
        {"e\u0301x", {key(Key::Home), key(Key::Delete)}, "x", {0, 0}},  // the whole letter
        {"abc", {key(Key::Delete)}, "abc", {3, 0}},                     // nothing after the caret
        {"abcd", {shift(Key::Left), shift(Key::Left), key(Key::Delete)}, "ab", {2, 0}},
        {"ab", {key(Key::Backspace)}, "a", {1, 0}},
        {"abc", {key(Key::Up)}, "abc", {3, 0}, false},                   // a field has one line
        {"abc", {key(Key::Space)}, "abc", {3, 0}, false},                // text comes from the input method
        {"abc", {key(Key::A)}, "abc", {3, 0}, false},
        {"abc", {key(Key::PageDown)}, "abc", {3, 0}, false},
    };
    delegate->limit = 100;
    for (const auto& c : cases) {
        field->setText(c.text);
        ASSERT_TRUE(field->becomeFirstResponder());
        bool used = false;
        for (const auto& k : c.keys) used = window->sendKey(k);
        EXPECT_EQ(used, c.lastKeyUsed) << c.text << " key " << int(c.keys.back().key);
        EXPECT_EQ(field->text(), c.expected) << c.text << " key " << int(c.keys.back().key);
        EXPECT_EQ(field->selectedRange(), c.selection) << c.text << " key " << int(c.keys.back().key);
        field->resignFirstResponder();
    }
    // Keys reach a field only while it is being edited.
    field->setText("abc");
    field->setSelectedRange({3, 0});
    EXPECT_FALSE(field->keyPressed(key(Key::Home)));
    EXPECT_EQ(field->selectedRange(), (TextRange{3, 0}));
}

TEST_F(TextInput, CopyCutAndPasteGoThroughTheClipboardAndTheDelegateAsOneChange) {
    struct Case {
        const char* name;
        std::string text;
        bool secure;
        size_t limit;
        std::optional<std::string> clipboard;   // before the keys
        std::vector<KeyPress> keys;
        std::string expected;
        std::optional<std::string> clipboardAfter;
        std::vector<std::string> questions;     // what the delegate was asked
        int changes;
    } cases[] = {
        {"copy", "13800138000", false, 11, std::nullopt, {ctrl(Key::A), ctrl(Key::C)}, "13800138000", "13800138000", {}, 0},
        {"copy with nothing selected", "138", false, 11, "old", {ctrl(Key::C)}, "138", "old", {}, 0},
        {"cut", "张三李四", false, 11, std::nullopt, {shift(Key::Left), shift(Key::Left), ctrl(Key::X)}, "张三", "李四",
         {"change 2,2"}, 1},
        {"cut refused keeps both", "13800138000", false, 5, "old", {shift(Key::Left), shift(Key::Left), ctrl(Key::X)},
         "13800138000", "old", {"change 9,2"}, 0},
        {"a password copies nothing", "secret", true, 11, "old", {ctrl(Key::A), ctrl(Key::C)}, "secret", "old", {}, 0},
        {"a password cuts nothing", "secret", true, 11, "old", {ctrl(Key::A), ctrl(Key::X)}, "secret", "old", {}, 0},
        {"paste at the caret", "138", false, 11, "0013", {ctrl(Key::V)}, "1380013", "0013", {"change 3,0"}, 1},
        {"paste over the selection", "hello world", false, 20, "there", {ctrl(Key::Left, true), ctrl(Key::V)},
         "hello there", "there", {"change 6,5"}, 1},
        {"Shift+Insert pastes", "a", false, 11, "bc", {shift(Key::Insert)}, "abc", "bc", {"change 1,0"}, 1},
        {"a longer paste is refused whole", "138", false, 11, "123456789", {ctrl(Key::V)}, "138", "123456789",
         {"change 3,0"}, 0},
        {"a paste of pairs", "", false, 4, "😀😀", {ctrl(Key::V)}, "😀😀", "😀😀", {"change 0,0"}, 1},
        {"an empty clipboard pastes nothing", "abc", false, 11, std::nullopt, {ctrl(Key::V)}, "abc", std::nullopt, {}, 0},
        {"a password takes a paste", "pw", true, 11, "123", {ctrl(Key::V)}, "pw123", "123", {"change 2,0"}, 1},
        {"undo a paste", "138", false, 11, "0013", {ctrl(Key::V), ctrl(Key::Z)}, "138", "0013",
         {"change 3,0", "change 3,4"}, 2},
        {"undo a cut, then redo it with Control+Y", "张三李四", false, 11, std::nullopt,
         {shift(Key::Left), shift(Key::Left), ctrl(Key::X), ctrl(Key::Z), ctrl(Key::Y)}, "张三", "李四",
         {"change 2,2", "change 2,0", "change 2,2"}, 3},
        {"redo with Control+Shift+Z", "ab", false, 11, "cd", {ctrl(Key::V), ctrl(Key::Z), ctrl(Key::Z, true)}, "abcd",
         "cd", {"change 2,0", "change 2,2", "change 2,0"}, 3},
        {"nothing to undo", "abc", false, 11, std::nullopt, {ctrl(Key::Z), ctrl(Key::Y)}, "abc", std::nullopt, {}, 0},
    };
    for (const auto& c : cases) {
        field->setSecureTextEntry(c.secure);
        field->setText(c.text);
        delegate->limit = c.limit;
        Clipboard::shared().clear();
        if (c.clipboard) Clipboard::shared().setText(*c.clipboard);
        ASSERT_TRUE(field->becomeFirstResponder());
        int changes = 0;
        auto observer = core::NotificationCenter::defaultCenter().addObserver(
            kTextFieldTextDidChangeNotification, [&](const core::Notification&) { ++changes; });
        delegate->log.clear();
        for (const auto& k : c.keys) EXPECT_TRUE(window->sendKey(k)) << c.name;
        EXPECT_EQ(field->text(), c.expected) << c.name;
        EXPECT_EQ(Clipboard::shared().text(), c.clipboardAfter) << c.name;
        EXPECT_EQ(delegate->log, c.questions) << c.name;
        EXPECT_EQ(changes, c.changes) << c.name;
        field->resignFirstResponder();
    }
}

TEST_F(TextInput, APasteArrivingAfterKeysLandsAtTheCaretOrSaysWhyItCannot) {
    // The desktop's clipboard answers later; hold its answers.
    std::vector<Clipboard::Reply> pending;
    Clipboard::shared().setSystem([](const std::string&) {}, [&](Clipboard::Reply reply) { pending.push_back(std::move(reply)); });
    struct Uninstall {
        ~Uninstall() { Clipboard::shared().setSystem({}, {}); }
    } uninstall;
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        std::string expected;
        const char* notice = nullptr;  // the text shown over the window
    } cases[] = {
        {"nothing happened", [] {}, "abcXY"},
        {"typed meanwhile: the paste goes after it", [&] { field->insertText("c"); }, "abccXY"},
        {"caret moved: the paste goes there", [&] { window->sendKey(key(Key::Home)); }, "XYabc"},
        {"selected meanwhile: the paste replaces it", [&] { window->sendKey(shift(Key::Left)); }, "abXY"},
        {"left and came back: it cannot land, and says so",
         [&] { field->resignFirstResponder(); field->becomeFirstResponder(); }, "abc", kPasteFailedNotice},
        {"left the window: nowhere to land or to say it", [&] { field->removeFromSuperview(); }, "abc"},
    };
    for (const auto& c : cases) {
        window->addSubview(field);
        field->setText("abc");
        ASSERT_TRUE(field->becomeFirstResponder());
        window->sendKey(ctrl(Key::V));
        ASSERT_EQ(pending.size(), 1u);
        c.meanwhile();
        pending.front()({std::make_shared<const std::string>("XY")});
        pending.clear();
        EXPECT_EQ(field->text(), c.expected) << c.name;
        const auto huds = ProgressHUD::allForView(window);
        EXPECT_EQ(huds.size(), c.notice ? 1u : 0u) << c.name;
        if (c.notice && !huds.empty()) {
            EXPECT_EQ(huds.back()->detailsLabelText(), c.notice) << c.name;
        }
        ProgressHUD::hideAllForView(window, false);
        field->resignFirstResponder();
    }
}

TEST_F(TextInput, AnInputKeepsWhatItsKindTakesOfKeysAndPastesAndAsksAboutThatAlone) {
    // Records what it is asked to insert, for a field and a text view alike, and takes up to
    // 1,000 units as the forms' limits do (so a paste of the most one brings is asked about and
    // not laid out).
    struct Asked : TextFieldDelegate, TextViewDelegate {
        std::vector<std::string> replacements;
        bool shouldChangeCharacters(TextField&, TextRange, const std::string& text) override { return ask(text); }
        bool shouldChangeText(TextView&, TextRange, const std::string& text) override { return ask(text); }
        size_t limit = 1000;
        bool ask(const std::string& text) {
            replacements.push_back(text);
            return utf16Length(text) <= limit;
        }
    };
    using namespace std::string_literals;
    const std::string most(kMaxInsertedUnits - 1, 'a');
    auto accents = [](int count) {
        std::string marks;
        for (int i = 0; i < count; ++i) marks += "\u0301";
        return marks;
    };
    std::string words;  // the most one brings, of words
    while (words.size() < kMaxInsertedUnits) words += "word ";
    words.resize(kMaxInsertedUnits);
    using S = std::vector<std::string>;
    struct Case {
        const char* name;
        bool multiline;
        KeyboardType keyboard;
        std::string before;
        S keys;                         // typed one after another, as the input method commits them
        std::optional<std::string> pasted;  // then pasted over the selection
        bool selectAll;                 // the paste replaces everything
        std::string expected;
        S asked;
        size_t limit = 1000;            // the most the delegate takes
        const char* notice = nullptr;  // the text shown over the window
        size_t own = 0;                 // the input's own limit (maxLength)
    } cases[] = {
        {"a line break pasted into a one-line field is a space", false, KeyboardType::Default, "", {}, "李\n四", false,
         "李 四", {"李 四"}},
        {"CR LF is one space, a tab a space", false, KeyboardType::Default, "", {}, "a\r\nb\tc\rd", false, "a b c d",
         {"a b c d"}},
        {"line and paragraph separators and NEL too", false, KeyboardType::Default, "", {}, "a\u2028b\u2029c\u0085d",
         false, "a b c d", {"a b c d"}},
        {"C0, DEL and C1 controls are dropped", false, KeyboardType::Default, "", {},
         std::string("1\x1b[2J3\x07\x7f\u009b4\x00" "5", 13), false, "1[2J345", {"1[2J345"}},
        {"bidirectional overrides, isolates, marks and zero-width spaces too", false, KeyboardType::Default, "", {},
         "\ufeffab\u202ecd\u200be\u2066f\u2069\u200eg\u2060h", false, "abcdefgh", {"abcdefgh"}},
        {"joiners and marks that change how text shows stay", false, KeyboardType::Default, "", {},
         "👨\u200d👩 e\u0301 \u0645\u200c\u0634", false, "👨\u200d👩 e\u0301 \u0645\u200c\u0634",
         {"👨\u200d👩 e\u0301 \u0645\u200c\u0634"}},
        {"a one-line field drops what else draws nothing", false, KeyboardType::Default, "", {},
         "a\u00adb\u2061c\u206ad\ufff9e\ufffb\u3164f\u115fg\uffa0h\u034fi\U000E0041j\u180ek", false, "abcdefghijk",
         {"abcdefghijk"}},
        {"but a variation selector after what it varies, once", false, KeyboardType::Default, "", {},
         "\u2764\ufe0f\ufe0f 1\ufe0f\u20e3 \ufe0f", false, "\u2764\ufe0f 1\ufe0f\u20e3 ", {"\u2764\ufe0f 1\ufe0f\u20e3 "}},
        {"and a subdivision flag's tags", false, KeyboardType::Default, "", {},
         "🏴\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F 🏴\U000E0067\U000E0062 a\U000E0067\U000E007F",
         false, "🏴\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F 🏴 a",
         {"🏴\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F 🏴 a"}},
        {"malformed bytes are dropped", false, KeyboardType::Default, "", {}, "a\xff\xfe" "b\xc3(\xe4\xbd"s, false,
         "ab(", {"ab("}},
        {"a letter keeps 30 marks in a row", false, KeyboardType::Default, "", {}, "e" + accents(40) + "f" + accents(30),
         false, "e" + accents(30) + "f" + accents(30), {"e" + accents(30) + "f" + accents(30)}},
        {"an accented letter's own mark counts", true, KeyboardType::Default, "", {}, "\u00e9" + accents(31), false,
         "\u00e9" + accents(29), {"\u00e9" + accents(29)}},
        {"marks typed after 30 go nowhere", false, KeyboardType::Default, "e" + accents(29), {"\u0301", "\u0301"},
         std::nullopt, false, "e" + accents(30), {"\u0301"}},
        {"marks pasted after marks count with them", true, KeyboardType::Default, "e" + accents(20), {}, accents(20),
         false, "e" + accents(30), {accents(10)}},
        {"a paste of controls alone changes nothing, asks nothing and says why", false, KeyboardType::Default, "ab",
         {}, "\x1b\u202e", true, "ab", {}, 1000, kInvisiblePasteNotice},
        {"nor does one of invisible format characters, in a text view or on a pad", true, KeyboardType::NumberPad,
         "1", {}, "\u200b\u2060\u00ad", false, "1", {}, 1000, kInvisiblePasteNotice},
        {"nor one of a pad's separators alone, which it drops", false, KeyboardType::NumberPad, "1", {}, " \u00a0",
         false, "1", {}, 1000, kInvisiblePasteNotice},
        {"typed controls are dropped as pasted ones are", false, KeyboardType::Default, "", {"a", "\x1b", "\t", "b"},
         std::nullopt, false, "a b", {"a", " ", "b"}},
        {"a text view keeps line breaks and tabs, as line feeds", true, KeyboardType::Default, "", {},
         "a\r\nb\rc\td\u2028e", false, "a\nb\nc\td\ne", {"a\nb\nc\td\ne"}},
        {"and drops the other controls", true, KeyboardType::Default, "", {}, "a\x1b\u202eb\u200b\x7f", false, "ab",
         {"ab"}},
        {"and what else draws nothing, as a one-line field does", true, KeyboardType::Default, "", {},
         "hello\U000E0073\U000E0065\U000E0063\U000E0072\U000E0065\U000E0074 \u00adw\u2062o\u206ar\u034fl\u180ed\u2064\n"
         "\u2764\ufe0f\ufe0f\t🏴\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F \u200d",
         false, "hello world\n\u2764\ufe0f\t🏴\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F \u200d",
         {"hello world\n\u2764\ufe0f\t🏴\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F \u200d"}},
        {"a number pad takes the digits typed, and says what it refuses", false, KeyboardType::NumberPad, "",
         {"1", "2", "x", "y", "3", "+"}, std::nullopt, false, "123", {"1", "2", "3"}, 1000, kPadRefusalNotice},
        {"and the digits of a paste, its spaces dropped", false, KeyboardType::NumberPad, "", {},
         "138 0013\u00a08000\n", false, "13800138000", {"13800138000"}},
        {"a paste with anything else is refused whole, with a word", false, KeyboardType::NumberPad, "138", {},
         "138-0013", true, "138", {}, 1000, kPadRefusalNotice},
        {"a sign is not a separator", false, KeyboardType::NumberPad, "", {}, "-500", false, "", {}, 1000,
         kPadRefusalNotice},
        {"nor a word", false, KeyboardType::NumberPad, "", {}, "5万", false, "", {}, 1000, kPadRefusalNotice},
        {"nor a plus", false, KeyboardType::NumberPad, "", {}, "+86 138 0013 8000", false, "", {}, 1000,
         kPadRefusalNotice},
        {"nor a label", false, KeyboardType::NumberPad, "", {}, "QQ: 1234 5678", false, "", {}, 1000,
         kPadRefusalNotice},
        {"a phone pad takes + * # too, without hyphens, dots and brackets", false, KeyboardType::PhonePad, "", {"+"},
         "86 (10) 8765-43.21 *1#", false, "+861087654321*1#", {"+", "861087654321*1#"}},
        {"and refuses an extension", false, KeyboardType::PhonePad, "", {}, "010-8765 4321 ext. 12", false, "", {},
         1000, kPadRefusalNotice},
        {"a decimal pad takes the point", false, KeyboardType::DecimalPad, "", {}, "1 234.5", false, "1234.5", {"1234.5"}},
        {"and refuses a unit", false, KeyboardType::DecimalPad, "", {}, "3.5元", false, "", {}, 1000,
         kPadRefusalNotice},
        {"full-width digits are a pad's, typed or pasted", false, KeyboardType::NumberPad, "1", {"２"}, "３４", false,
         "1234", {"2", "34"}},
        {"as full-width + * # are a phone pad's", false, KeyboardType::PhonePad, "", {"＋"}, "８６＊＃", false, "+86*#",
         {"+", "86*#"}},
        {"a number pad in a text view too", true, KeyboardType::NumberPad, "", {}, "1\n2", false, "12", {"12"}},
        {"the numbers-and-punctuation keyboard folds full width too, and keeps the rest", false,
         KeyboardType::NumbersAndPunctuation, "", {"１２３", "．５"}, "＋１ 万", false, "123.5+1 万",
         {"123", ".5", "+1 万"}},
        {"a paste of the most one brings is asked about whole", false, KeyboardType::Default, "", {}, most + "b", false,
         "", {most + "b"}},
        {"one over it is cut before the character past the most", false, KeyboardType::Default, "", {}, most + "bc",
         false, "", {most + "b"}},
        {"never inside a pair", false, KeyboardType::Default, "", {}, most + "😀", false, "", {most}},
        {"never before a character's marks", true, KeyboardType::Default, "", {}, most + "e\u0301\u0301", false, "",
         {most}},
        {"controls a paste drops count toward the most", false, KeyboardType::Default, "", {}, most + "\x1b" "bc", false,
         "", {most}},
        {"a cut paste the input takes says it was cut", false, KeyboardType::Default, "", {}, words + "more", false,
         words, {words}, SIZE_MAX, kInsertionCutNotice},
        {"a letter with more marks than the most keeps its first 30, and says it was cut", false,
         KeyboardType::Default, "", {}, "a" + accents(2'500'000), false, "a" + accents(30), {"a" + accents(30)},
         1000, kInsertionCutNotice},
        {"an input's own limit cuts a paste at the last whole letter that fits, and says so", false,
         KeyboardType::Default, "一二", {}, "三四😀五", false, "一二三四", {"三四"}, 1000, kInsertionCutNotice, 5},
        {"never before a letter's marks", true, KeyboardType::Default, "", {}, "abé́", false, "ab", {"ab"},
         1000, kInsertionCutNotice, 3},
        {"a paste over a selection is held to it too", true, KeyboardType::Default, "一二三", {}, "甲乙丙丁戊己", true,
         "甲乙丙丁戊", {"甲乙丙丁戊"}, 1000, kInsertionCutNotice, 5},
        {"what a one-line input drops does not count", false, KeyboardType::Default, "", {}, "a​b​c​d",
         false, "abcd", {"abcd"}, 1000, nullptr, 4},
        {"nor a pad's separators", false, KeyboardType::NumberPad, "", {}, "138 0013 8000 1", false, "13800138000",
         {"13800138000"}, 1000, kInsertionCutNotice, 11},
        {"a key past it says so, and its delegate still hears of it", false, KeyboardType::Default, "", {"一二三", "四"},
         std::nullopt, false, "一二三", {"一二三", "四"}, 1000, kInsertionCutNotice, 3},
        {"a text set longer than its limit may shrink but not grow", true, KeyboardType::Default, "一二三四五六七",
         {"八"}, "甲乙", true, "甲乙", {"八", "甲乙"}, 1000, kInsertionCutNotice, 5},
        // A one-line field with no limit of its own holds what one line lays out: pastes of the
        // most one brings stop at it, cut with a word, where a text view takes them on.
        {"a one-line field with no limit of its own stops at the most one line holds", false, KeyboardType::Default,
         std::string(kMaxOneLineUnits - 2, 'a'), {}, "一二😀", false, std::string(kMaxOneLineUnits - 2, 'a') + "一二",
         {"一二"}, SIZE_MAX, kInsertionCutNotice},
        {"and a key past it goes nowhere", false, KeyboardType::Default, std::string(kMaxOneLineUnits, 'a'), {"b"},
         std::nullopt, false, std::string(kMaxOneLineUnits, 'a'), {"b"}, SIZE_MAX, kInsertionCutNotice},
        {"a text view takes the same paste whole", true, KeyboardType::Default, std::string(kMaxOneLineUnits - 2, 'a'),
         {}, "一二😀", false, std::string(kMaxOneLineUnits - 2, 'a') + "一二😀", {"一二😀"}, SIZE_MAX},
    };
    auto view = make<TextView>(Rect{0, 300, 300, 100});
    window->addSubview(view);
    auto asked = std::make_shared<Asked>();
    field->delegate = asked;
    view->delegate = asked;
    for (const auto& c : cases) {
        field->keyboardType = view->keyboardType = c.keyboard;
        field->maxLength = view->maxLength = c.own;
        TextEditing& input = c.multiline ? static_cast<TextEditing&>(*view) : *field;
        View& inputView = c.multiline ? static_cast<View&>(*view) : *field;
        c.multiline ? view->setText(c.before) : field->setText(c.before);
        ASSERT_TRUE(inputView.becomeFirstResponder()) << c.name;
        asked->replacements.clear();
        asked->limit = c.limit;
        for (const auto& k : c.keys) c.multiline ? view->insertText(k) : field->insertText(k);
        if (c.pasted) {
            Clipboard::shared().setText(*c.pasted);
            if (c.selectAll) input.selectAll();
            window->sendKey(ctrl(Key::V));
        }
        const std::string& text = c.multiline ? view->text() : field->text();
        EXPECT_TRUE(text == c.expected) << c.name << ": " << (text.size() < 100 ? text : std::to_string(text.size()) + " bytes");
        EXPECT_TRUE(asked->replacements == c.asked) << c.name;
        const auto huds = ProgressHUD::allForView(window);
        EXPECT_EQ(huds.size(), c.notice ? 1u : 0u) << c.name;
        for (const auto& hud : huds) {
            EXPECT_EQ(hud->detailsLabelText(), c.notice) << c.name;
            const ViewPtr under = window->hitTest(hud->box()->convertPointTo(hud->box()->bounds().center(), nullptr));
            EXPECT_TRUE(!under || !under->isDescendantOf(hud.get())) << c.name << ": clicks pass to the form";
        }
        ProgressHUD::hideAllForView(window, false);
        inputView.resignFirstResponder();
    }
    field->keyboardType = KeyboardType::Default;
    field->maxLength = 0;
    view->removeFromSuperview();
}

TEST_F(TextInput, AClickPlacesTheCaretBetweenWholeCharactersAndADragSelects) {
    field->setFont(Font::system(17));
    struct Case {
        std::string text;
        double x;         // window x of the click, inside the field's text
        size_t character; // UTF-16 units each character takes
    } cases[] = {
        {"abcdefgh", 12, 1}, {"abcdefgh", 40, 1}, {"abcdefgh", 150, 1}, {"😀😀😀", 25, 2},
        {"😀😀😀", 40, 2},     {"e\u0301e\u0301e\u0301", 19, 2},        {"张三李四", 30, 1},
    };
    for (const auto& c : cases) {
        field->setText(c.text);
        window->tap({c.x, 120});
        ASSERT_TRUE(field->isEditing()) << c.text;
        TextRange at = field->selectedRange();
        EXPECT_EQ(at.length, 0u);
        EXPECT_EQ(at.location % c.character, 0u) << c.text << " at " << at.location;  // between whole characters
        // The caret lands on the boundary nearest the click: neither neighbour is nearer.
        const double caretX = caretPoint(*field, *field).x;
        if (at.location > 0) {
            window->sendKey(key(Key::Left));
            EXPECT_LE(std::abs(caretX - c.x), std::abs(caretPoint(*field, *field).x - c.x) + 0.01) << c.text;
            window->sendKey(key(Key::Right));
        }
        if (at.location < utf16Length(c.text)) {
            window->sendKey(key(Key::Right));
            EXPECT_LE(std::abs(caretX - c.x), std::abs(caretPoint(*field, *field).x - c.x) + 0.01) << c.text;
        }
        field->resignFirstResponder();
    }
    // A click while editing moves the caret; a drag from there selects, even in a list that
    // a drag would otherwise scroll.
    auto list = make<ScrollView>(Rect{0, 300, 375, 200});
    list->setContentSize({375, 1000});
    window->addSubview(list);
    auto inList = make<TextField>(Rect{10, 20, 300, 40});
    list->addSubview(inList);
    inList->setText("drag over this text");
    window->tap({20, 340});
    ASSERT_TRUE(inList->isEditing());
    window->sendTouch(TouchPhase::Began, {12, 340});
    EXPECT_EQ(inList->selectedRange(), (TextRange{0, 0}));
    for (double y = 340; y <= 400; y += 10) window->sendTouch(TouchPhase::Moved, {300, y});
    window->sendTouch(TouchPhase::Ended, {300, 400});
    EXPECT_EQ(inList->selectedRange(), (TextRange{0, utf16Length(inList->text())}));
    EXPECT_EQ(list->contentOffset().y, 0);
    inList->resignFirstResponder();
}

TEST_F(TextInput, ALongTextScrollsInItsFieldToKeepTheCaretInSight) {
    field->setText(std::string(80, 'w'));
    ASSERT_TRUE(field->becomeFirstResponder());
    for (auto k : {Key::End, Key::Home, Key::End}) {
        window->sendKey(key(k));
        double caret = field->caretRect().midX();
        EXPECT_GE(caret, field->textRect().x) << int(k);
        EXPECT_LE(caret, field->textRect().maxX()) << int(k);
    }
    // A click in the end half lands near the end of the text, as shown.
    window->tap({190, 120});
    EXPECT_GT(field->selectedRange().location, 60u);
}

TEST_F(TextInput, ATextViewMovesByItsLinesAndKeepsTheCaretInView) {
    auto view = make<TextView>(Rect{0, 300, 200, 80});
    view->setFont(Font::named("Courier", 14));  // one width for every letter: columns line up
    window->addSubview(view);
    view->setText("first\nsecond\nthird");
    ASSERT_TRUE(view->becomeFirstResponder());
    struct Step {
        KeyPress press;
        TextRange selection;
    } steps[] = {
        {key(Key::Up), {11, 0}},           // the same column a line up
        {key(Key::Up), {5, 0}},            // "first" is no longer: its end
        {key(Key::Down), {11, 0}},         // back to the column it started from
        {key(Key::Down), {18, 0}},
        {key(Key::Down), {18, 0}},         // below the last line: the end
        {key(Key::Home), {13, 0}},         // the line's start
        {key(Key::End), {18, 0}},
        {shift(Key::Up), {11, 7}},
        {ctrl(Key::Home), {0, 0}},
        {key(Key::Up), {0, 0}},
        {ctrl(Key::End, true), {0, 18}},
    };
    for (const auto& s : steps) {
        EXPECT_TRUE(window->sendKey(s.press));
        EXPECT_EQ(view->selectedRange(), s.selection) << int(s.press.key);
    }
    // A wrapped line ends before the space it breaks at, on that line.
    view->setText("aaaa bbbb cccc dddd eeee ffff gggg");
    window->sendKey(ctrl(Key::Home));
    double firstLine = view->caretRect().y;
    window->sendKey(key(Key::End));
    EXPECT_EQ(view->caretRect().y, firstLine);
    EXPECT_GT(view->selectedRange().location, 0u);
    // Made narrower, the view wraps its text again, and the caret is found on the new lines.
    window->sendKey(ctrl(Key::End));
    const double wideEnd = view->caretRect().y;
    view->setFrame({0, 300, 100, 80});
    EXPECT_GT(view->caretRect().y, wideEnd);
    view->setFrame({0, 300, 200, 80});
    EXPECT_EQ(view->caretRect().y, wideEnd);

    // A long text: the caret stays in view whichever way it goes.
    std::string lines;
    for (int i = 0; i < 30; ++i) lines += "line " + std::to_string(i) + "\n";
    view->setText(lines);
    window->sendKey(ctrl(Key::End));
    EXPECT_GT(view->bounds().y, 0);
    for (auto k : {Key::Up, Key::Up, Key::Down}) {
        window->sendKey(key(k));
        Rect caret = view->caretRect();
        EXPECT_GE(caret.y, view->bounds().y) << int(k);
        EXPECT_LE(caret.maxY(), view->bounds().maxY()) << int(k);
    }
    window->sendKey(ctrl(Key::Home));
    EXPECT_EQ(view->bounds().y, 0);
    // The wheel scrolls it too, within its content.
    EXPECT_TRUE(window->sendWheel({100, 340}, WheelMove{0, 40}));
    EXPECT_EQ(view->bounds().y, 40);
    EXPECT_TRUE(window->sendWheel({100, 340}, WheelMove{0, -400}));
    EXPECT_EQ(view->bounds().y, 0);
    EXPECT_FALSE(window->sendWheel({100, 340}, WheelMove{0, -40}));  // at the top it travels on
    // A click on a line puts the caret on it.
    window->sendKey(ctrl(Key::End));
    window->sendKey(ctrl(Key::Home));
    Rect third = view->caretRect();
    window->tap(view->convertPointTo({60, third.y + 2 * third.height + third.height / 2}, nullptr));
    EXPECT_EQ(view->caretRect().y, third.y + 2 * third.height);
    view->resignFirstResponder();
}

TEST_F(TextInput, ATextViewsCaretAndSelectionGoOverEveryLineOfALongTextAsOfAShortOne) {
    // A long text is laid out in pieces and its long runs with no break opportunity apart from
    // the rest; the keys, a click, the selection and scrolling to the caret meet none of that.
    using tallyo::test::repeated;
    const std::string& base64 = tallyo::test::kBase64;
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"a run with no break opportunity", repeated(base64, 3000)},
        {"paragraphs", repeated("policy 2026 for Zhang San, premium 12,000.00\nholder and insured\n\n", 3000)},
        {"a run between words", "the key is " + repeated(base64, 2200) + " and no more, " + repeated("word ", 600)},
    };
    auto view = make<TextView>(Rect{0, 300, 200, 80});
    view->setFont(Font::named("Courier", 14));
    window->addSubview(view);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setText(c.text);
        ASSERT_TRUE(view->becomeFirstResponder());
        window->sendKey(ctrl(Key::Home));
        const double lineHeight = view->caretRect().height;
        auto inView = [&] {
            const Rect caret = view->caretRect();
            return caret.y >= view->bounds().y && caret.maxY() <= view->bounds().maxY();
        };
        // Down from a line's start reaches the next line's start, one line lower, in view; Left
        // from there is the end of the line above, and Right comes back.
        std::vector<size_t> starts{0};
        for (;;) {
            const size_t before = view->selectedRange().location;
            const double y = view->caretRect().y;
            window->sendKey(key(Key::Down));
            const size_t at = view->selectedRange().location;
            if (at == before || view->caretRect().y == y) break;
            ASSERT_EQ(view->editingLayout()->lineStart(at), at) << "line " << starts.size();
            ASSERT_EQ(view->caretRect().y, y + lineHeight) << "line " << starts.size();
            ASSERT_TRUE(inView()) << "line " << starts.size();
            window->sendKey(key(Key::Left));
            ASSERT_EQ(view->selectedRange().location, at - 1);
            ASSERT_EQ(view->caretRect().y, y) << "line " << starts.size();
            window->sendKey(key(Key::Right));
            ASSERT_EQ(view->selectedRange().location, at);
            starts.push_back(at);
        }
        ASSERT_GT(starts.size(), 100u) << "long enough to be laid out in pieces";
        EXPECT_EQ(view->selectedRange().location, utf16Length(c.text)) << "the last line's Down goes to the end";
        // End stays on the line; Up goes back line by line to the first.
        window->sendKey(ctrl(Key::Home));
        for (size_t n = 1; n < starts.size(); ++n) window->sendKey(key(Key::Down));
        for (size_t n = starts.size() - 1; n > 0; --n) {
            ASSERT_EQ(view->selectedRange().location, starts[n]);
            const double y = view->caretRect().y;
            window->sendKey(key(Key::End));
            ASSERT_EQ(view->caretRect().y, y) << "line " << n;
            ASSERT_LE(view->selectedRange().location, n + 1 < starts.size() ? starts[n + 1] : utf16Length(c.text));
            window->sendKey(key(Key::Home));
            window->sendKey(key(Key::Up));
            ASSERT_TRUE(inView()) << "line " << n;
        }
        EXPECT_EQ(view->selectedRange().location, 0u);
        // A selection down over lines covers each of them; a click puts the caret on its line.
        window->sendKey(ctrl(Key::Home));
        for (int n = 0; n < 60; ++n) window->sendKey(shift(Key::Down));
        EXPECT_EQ(view->selectedRange(), (TextRange{0, starts[60]}));
        const auto rects = view->editingLayout()->selectionRects(view->selectedRange());
        std::set<double> lines;
        for (const Rect& r : rects) lines.insert(r.y);
        EXPECT_EQ(lines.size(), 60u);
        window->sendKey(key(Key::Right));
        const Rect third = view->caretRect();
        window->tap(view->convertPointTo({60, third.y - 2 * lineHeight + lineHeight / 2}, nullptr));
        EXPECT_EQ(view->caretRect().y, third.y - 2 * lineHeight);
        EXPECT_GT(view->selectedRange().location, starts[57]);
        EXPECT_LT(view->selectedRange().location, starts[59]);
        view->resignFirstResponder();
    }
    view->removeFromSuperview();
}

TEST_F(TextInput, ALongPasteIsLaidOutASliceAPassAndTheViewGoesToItsEndOnceThatIsLaidOut) {
    // The longest paste a text view takes: the paste lays out its first lines only and leaves
    // the view where it was (the end of those lines is not where the caret is); the passes of
    // the loop lay out the rest, and then the view shows the caret. A key typed meanwhile goes
    // in at the caret; what is laid out at last is the text as one layout made afresh.
    using tallyo::test::repeated;
    struct Case {
        const char* name;
        std::string text;
        bool typeMeanwhile;
    } cases[] = {
        {"paragraphs", repeated("policy 2026 for Zhang San, premium 12,000.00\nholder and insured\n\n", kMaxInsertedUnits), false},
        {"a run with no break opportunity, a key typed meanwhile", repeated(tallyo::test::kBase64, kMaxInsertedUnits), true},
    };
    auto view = make<TextView>(Rect{0, 300, 200, 80});
    window->addSubview(view);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text.substr(0, kMaxInsertedUnits);
        Clipboard::shared().setText(text);
        view->setText("");
        ASSERT_TRUE(view->becomeFirstResponder());
        ASSERT_TRUE(window->sendKey(ctrl(Key::V)));
        ASSERT_EQ(view->text(), text);
        EXPECT_FALSE(view->editingLayout()->complete()) << "laid out whole in the paste";
        EXPECT_EQ(view->bounds().y, 0) << "gone to where the lines laid out so far end";
        EXPECT_EQ(view->caretRect(), Rect{}) << "a caret drawn where the lines laid out so far end";
        if (c.typeMeanwhile) {
            ASSERT_TRUE(view->insertText("字"));
            text += "字";
        }
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return view->editingLayout()->complete(); }));
        EXPECT_EQ(view->text(), text);
        EXPECT_EQ(view->selectedRange(), (TextRange{utf16Length(text), 0}));
        const Rect caret = view->caretRect();
        EXPECT_GT(view->bounds().y, 0);
        EXPECT_GE(caret.y, view->bounds().y);
        EXPECT_LE(caret.maxY(), view->bounds().maxY());
        const render::TextLayout anew(view->editingLayoutSource());
        EXPECT_EQ(view->editingLayout()->size(), anew.size());
        EXPECT_EQ(view->editingLayout()->length(), anew.length());
        EXPECT_EQ(caret.y, anew.caretRect(utf16Length(text)).y + view->editingTextOrigin(anew).y);
        view->resignFirstResponder();
    }
    // A text view not being edited is drawn from the same layout: a long text set in code is
    // laid out alike, to its end.
    view->setText(cases[0].text.substr(0, kMaxInsertedUnits));
    EXPECT_FALSE(view->editingLayout()->complete());
    EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return view->editingLayout()->complete(); }));
    Clipboard::shared().clear();
    view->removeFromSuperview();
}

TEST_F(TextInput, AClickADragOrAMoveIntoALongTextStillBeingLaidOutLaysItOutOnlyUpToWhereItLands) {
    // A text view holding the longest paste, of paragraphs running both ways, laid out so far
    // only in its first slice. A click, a drag or a key that moves the caret past the lines laid
    // out so far lays out only up to where it lands (and a slice at most past it), and lands
    // where it lands in the same text laid out whole. A move far past them (from the text's
    // end) lands there at once by the lines around it, the text before them still to be laid
    // out, and the caret shows there once they are.
    using tallyo::test::repeated;
    const std::string text = repeated("policy 2026 \u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 for Zhang San, "
                                      "\u05E9\u05DC\u05D5\u05DD premium 12,000.00\n\u0633\u0644\u0627\u0645 "
                                      "\u0639\u0644\u064A\u0643\u0645 plan A-2026\n",
                                      kMaxInsertedUnits)
                                 .substr(0, kMaxInsertedUnits);
    auto sliced = make<TextView>(Rect{0, 300, 200, 80});
    auto whole = make<TextView>(Rect{0, 400, 200, 80});
    for (const auto& view : {sliced, whole}) {
        view->setFont(Font::system(14));
        window->addSubview(view);
    }
    auto scrolledBy = [](TextView& view, double y) {
        Rect bounds = view.bounds();
        bounds.y = y;
        view.setBounds(bounds);
    };
    double below = 0;  // twice as far down as the first slice's lines go
    struct Case {
        const char* name;
        // Where the caret is before the move, in the first slice laid out.
        std::function<size_t(const render::TextLayout&)> from;
        std::function<void(TextView&)> move;
        bool far = false;
    };
    auto lastLine = [](const render::TextLayout& first) { return first.lineStart(first.length() - 1); };
    const Case cases[] = {
        {"Down", lastLine, [&](TextView&) { window->sendKey(key(Key::Down)); }},
        {"Shift+Down", lastLine, [&](TextView&) { window->sendKey(shift(Key::Down)); }},
        {"End", lastLine, [&](TextView&) { window->sendKey(key(Key::End)); }},
        {"Right", [](const render::TextLayout& first) { return first.length() - 1; }, [&](TextView&) { window->sendKey(key(Key::Right)); }},
        {"Ctrl+Right", [](const render::TextLayout& first) { return first.length() - 2; }, [&](TextView&) { window->sendKey(ctrl(Key::Right)); }},
        {"Delete", [](const render::TextLayout& first) { return first.length(); }, [&](TextView&) { window->sendKey(key(Key::Delete)); }},
        {"Page Down", lastLine, [&](TextView&) { window->sendKey(key(Key::PageDown)); }},
        {"Shift+Page Down", lastLine, [&](TextView&) { window->sendKey(shift(Key::PageDown)); }},
        // The text deleted whole and the deletion undone: laid out again as a paste is, a slice
        // at a time, so a move after it lays out only up to where it lands.
        {"Control+A, Delete, Control+Z, Control+Home, Down", lastLine,
         [&](TextView&) {
             for (const KeyPress& press : {ctrl(Key::A), key(Key::Delete), ctrl(Key::Z), ctrl(Key::Home), key(Key::Down)})
                 window->sendKey(press);
         }},
        {"Control+End, Up, Left", lastLine,
         [&](TextView&) {
             for (const KeyPress& press : {ctrl(Key::End), key(Key::Up), key(Key::Left)}) window->sendKey(press);
         },
         true},
        {"Control+End, up three lines, Home, Shift+Right, Shift+Down", lastLine,
         [&](TextView&) {
             for (const KeyPress& press : {ctrl(Key::End), key(Key::Up), key(Key::Up), key(Key::Up), key(Key::Home),
                                           shift(Key::Right), shift(Key::Down)})
                 window->sendKey(press);
         },
         true},
        {"Control+End, Page Up, End, Control+Left", lastLine,
         [&](TextView&) {
             for (const KeyPress& press : {ctrl(Key::End), key(Key::PageUp), key(Key::End), ctrl(Key::Left)}) window->sendKey(press);
         },
         true},
        {"a click", [](const render::TextLayout&) { return size_t(0); },
         [&](TextView& view) {
             scrolledBy(view, below);
             window->tap(view.convertPointTo({60, below + 40}, nullptr));
         }},
        {"a drag", [](const render::TextLayout&) { return size_t(0); },
         [&](TextView& view) {
             window->sendTouch(TouchPhase::Began, view.convertPointTo({60, 5}, nullptr));
             scrolledBy(view, below);
             window->sendTouch(TouchPhase::Moved, view.convertPointTo({60, below + 40}, nullptr));
             window->sendTouch(TouchPhase::Ended, view.convertPointTo({60, below + 40}, nullptr));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t from = 0;
        // Where the move left the view laid out a slice at a time: its selection, caret and text.
        TextRange selection;
        Rect caret;
        std::string changed;
        for (const auto& view : {sliced, whole}) {
            // (Emptied and laid out so first: the layout of the same text is kept.)
            view->setText("");
            view->editingLayout();
            view->setText(text);
            if (view == sliced) {
                const auto first = sliced->editingLayout();
                ASSERT_FALSE(first->complete());
                from = c.from(*first);
                below = 2 * first->size().height;
            } else {
                ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return whole->editingLayout()->complete(); }));
            }
            ASSERT_TRUE(view->becomeFirstResponder());
            scrolledBy(*view, 0);
            view->setSelectedRange({from, 0});
            c.move(*view);
            if (view == sliced && c.far) {
                EXPECT_FALSE(sliced->editingLayout()->complete()) << "laid out whole";
                EXPECT_EQ(sliced->caretRect(), Rect{}) << "a caret drawn where the lines laid out so far end";
                selection = sliced->selectedRange();
                changed = sliced->text();
                ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return sliced->editingLayout()->complete(); }));
                EXPECT_EQ(sliced->selectedRange(), selection) << "moved by the slices";
                caret = sliced->caretRect();
            } else if (view == sliced) {
                const auto laid = sliced->editingLayout();
                EXPECT_FALSE(laid->complete()) << "laid out whole";
                EXPECT_GT(laid->length(), sliced->selectedRange().end()) << "not laid out to where the caret is";
                EXPECT_LT(laid->length(), sliced->selectedRange().end() + 2 * kLayoutSliceWork) << "laid out past where the caret is";
                selection = sliced->selectedRange();
                caret = sliced->caretRect();
                EXPECT_NE(caret, Rect{});
                changed = sliced->text();
            }
        }
        EXPECT_EQ(selection, whole->selectedRange());
        EXPECT_EQ(caret, whole->caretRect());
        EXPECT_TRUE(changed == whole->text()) << "the texts differ";
        whole->resignFirstResponder();
    }
    whole->removeFromSuperview();
    sliced->removeFromSuperview();
}

TEST_F(TextInput, ATextViewsSelectionShowsOnTheLinesInSightAsTheWholeSelectionHighlightsThem) {
    // A text view scrolled into a long text, its selection running on past what shows, above,
    // below or both, or ending in sight: the view draws, pixel for pixel, the highlight of the
    // whole selection under its text (the lines in sight alone are highlighted: a long text
    // selected whole has millions of lines).
    using tallyo::test::repeated;
    const std::string prose = repeated("policy 2026 for Zhang San, premium 12,000.00 holder and insured\n", 256 << 10);
    const std::string bidi = repeated("policy 2026 \u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 for Zhang San, \u05E9\u05DC\u05D5\u05DD "
                                      "premium\n\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 plan A-2026\n",
                                      256 << 10);
    auto view = make<TextView>(Rect{0, 300, 200, 80});
    view->setBackgroundColor(Color::white());
    window->addSubview(view);
    struct Case {
        const char* name;
        const std::string& text;
        // The selection, given the text's length and a position in the middle of what shows.
        std::function<TextRange(size_t length, size_t shown)> selection;
    } cases[] = {
        {"the whole text", prose, [](size_t length, size_t) { return TextRange{0, length}; }},
        {"from a line above what shows to one below it", prose, [](size_t, size_t shown) { return TextRange{shown - 300, 600}; }},
        {"from what shows to the end", prose, [](size_t length, size_t shown) { return TextRange{shown, length - shown}; }},
        {"from the start to what shows", prose, [](size_t, size_t shown) { return TextRange{0, shown}; }},
        {"the whole text, paragraphs running both ways", bidi, [](size_t length, size_t) { return TextRange{0, length}; }},
        {"from above to below, paragraphs running both ways", bidi, [](size_t, size_t shown) { return TextRange{shown - 290, 577}; }},
        {"from what shows to the end, paragraphs running both ways", bidi,
         [](size_t length, size_t shown) { return TextRange{shown, length - shown}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setText(c.text);
        ASSERT_TRUE(view->becomeFirstResponder());
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return view->editingLayout()->complete(); }));
        const auto layout = view->editingLayout();
        Rect bounds = view->bounds();
        bounds.y = std::floor(layout->size().height / 2);
        view->setBounds(bounds);
        const Point origin = view->editingTextOrigin(*layout);
        const size_t shown = layout->indexAt({60, bounds.y + 40 - origin.y});
        const TextRange selection = c.selection(layout->length(), shown);
        view->setSelectedRange(selection);
        const render::ImagePtr drawn = render::snapshot(*view, 2);
        const render::ImagePtr whole = render::Image::drawn({bounds.width, bounds.height}, 2, [&](render::Canvas& canvas) {
            canvas.fill(Color::white());
            for (const Rect& r : layout->selectionRects(selection))
                canvas.fillRect(r.offsetBy(origin.x, origin.y - bounds.y), view->tintColor().withAlpha(0.25));
            layout->draw(canvas, {origin.x, origin.y - bounds.y}, view->textColor());
        });
        int differing = 0, highlighted = 0;
        for (int y = 0; y < drawn->pixelHeight(); ++y)
            for (int x = 0; x < drawn->pixelWidth(); ++x) {
                differing += drawn->pixel(x, y) != whole->pixel(x, y);
                highlighted += drawn->pixel(x, y).b > drawn->pixel(x, y).r + 20;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(highlighted, 0) << "no highlight drawn";
        view->resignFirstResponder();
    }
    view->removeFromSuperview();
}

TEST_F(TextInput, AnUndoPuttingBackAMegabyteTextLandsWholeAndTheKeysAfterItLandInOrder) {
    // More than a megabyte deleted whole and the deletion undone: the text comes back byte for
    // byte, and what the person does right after it (moves, typing, a redo and another undo)
    // lands in the order it came, where it would on the text given back laid out whole, and
    // before that text is laid out again whole: a move near its end lands by the lines there.
    using tallyo::test::repeated;
    const std::string text = repeated("policy 2026 for Zhang San, premium 12,000.00\nholder and insured\n\n", (1 << 20) + 4096);
    const size_t length = utf16Length(text);  // (the text is ASCII: a unit is a byte)
    auto view = make<TextView>(Rect{0, 300, 200, 80});
    window->addSubview(view);
    view->setText(text);
    // Where the moves land in the text laid out whole: up from the end in its column, a page up.
    const render::TextLayout whole(view->editingLayoutSource());
    const Rect end = whole.caretRect(length);
    const size_t up1 = whole.indexOnLine(length, -1, end.x), up2 = whole.indexOnLine(up1, -1, end.x),
                 up3 = whole.indexOnLine(up2, -1, end.x);
    const size_t pageUp = whole.indexAt({end.x, end.y + end.height / 2 - view->bounds().height});
    auto typedAt = [&](size_t at) { return text.substr(0, at) + "字" + text.substr(at); };
    struct Case {
        const char* name;
        std::vector<KeyPress> after;  // the keys after Control+A, Delete, Control+Z
        const char* typed;            // typed once those keys are sent ("" for none)
        std::string expected;
        TextRange selection;
    } cases[] = {
        {"sent to the end, then typed at", {ctrl(Key::End)}, "字", text + "字", {length + 1, 0}},
        {"redone and undone again, then moved from the start",
         {ctrl(Key::Z, true), ctrl(Key::Z), ctrl(Key::Home), key(Key::Right), key(Key::Right)}, "", text, {2, 0}},
        {"sent to the end, then a character back", {ctrl(Key::End), key(Key::Left)}, "", text, {length - 1, 0}},
        {"sent to the end, then a word back", {ctrl(Key::End), ctrl(Key::Left)}, "", text, {whole.previousWordStart(length), 0}},
        {"sent to the end, then up two lines and typed at", {ctrl(Key::End), key(Key::Up), key(Key::Up)}, "字", typedAt(up2),
         {up2 + 1, 0}},
        {"sent to the end, then selected up a line", {ctrl(Key::End), shift(Key::Up)}, "", text, {up1, length - up1}},
        {"sent to the end, up three lines, down one and a character on",
         {ctrl(Key::End), key(Key::Up), key(Key::Up), key(Key::Up), key(Key::Down), key(Key::Right)}, "", text,
         {whole.nextPosition(whole.indexOnLine(up3, 1, end.x)), 0}},
        {"sent to the end, up two lines and to that line's end", {ctrl(Key::End), key(Key::Up), key(Key::Up), key(Key::End)},
         "", text, {whole.lineEnd(up2), 0}},
        {"sent to the end, up two lines and to that line's start", {ctrl(Key::End), key(Key::Up), key(Key::Up), key(Key::Home)},
         "", text, {whole.lineStart(up2), 0}},
        {"sent to the end, then a page up", {ctrl(Key::End), key(Key::PageUp)}, "", text, {pageUp, 0}},
        {"sent to the end, up a line, a character back and the one after it deleted",
         {ctrl(Key::End), key(Key::Up), key(Key::Left), key(Key::Delete)}, "",
         text.substr(0, whole.previousPosition(up1)) + text.substr(up1), {whole.previousPosition(up1), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setText(text);
        ASSERT_TRUE(view->becomeFirstResponder());
        for (const KeyPress& press : {ctrl(Key::A), key(Key::Delete), ctrl(Key::Z)}) ASSERT_TRUE(window->sendKey(press));
        for (const KeyPress& press : c.after) ASSERT_TRUE(window->sendKey(press));
        if (*c.typed) ASSERT_TRUE(window->sendText(c.typed));
        EXPECT_TRUE(core::RunLoop::main().runUntil(
            [&] { return view->text().size() == c.expected.size() && view->selectedRange() == c.selection; },
            tallyo::test::kPageWait));
        EXPECT_FALSE(view->editingLayout()->complete()) << "landed only once the text was laid out whole again";
        EXPECT_TRUE(view->text() == c.expected) << "the texts differ";
        EXPECT_EQ(view->selectedRange(), c.selection);
        view->resignFirstResponder();
    }
    view->removeFromSuperview();
}

TEST_F(TextInput, TabMovesThroughTheScreensInputsInReadingOrder) {
    struct Refuse : TextFieldDelegate {
        bool textFieldShouldBeginEditing(TextField&) override { return false; }
    };
    auto screen = make<View>(window->bounds());
    window->addSubview(screen);
    std::vector<std::pair<std::string, ViewPtr>> named;
    auto addField = [&](const std::string& name, Rect frame) {
        auto f = make<TextField>(frame);
        f->setAccessibilityIdentifier(name);
        screen->addSubview(f);
        named.push_back({name, f});
        return f;
    };
    auto phone = addField("phone", {10, 200, 200, 40});
    addField("name", {10, 100, 200, 40});
    addField("code", {220, 202, 100, 36});              // beside the phone, a little lower
    addField("hidden", {10, 150, 200, 40})->setHidden(true);
    addField("disabled", {10, 250, 200, 40})->setEnabled(false);
    auto refusing = addField("refusing", {10, 300, 200, 40});
    auto refuse = std::make_shared<Refuse>();
    refusing->delegate = refuse;
    auto box = make<View>(Rect{0, 340, 375, 200});
    screen->addSubview(box);
    auto note = make<TextView>(Rect{10, 10, 300, 80});   // in a container, lowest on the screen
    note->setAccessibilityIdentifier("note");
    box->addSubview(note);
    auto readOnly = make<TextView>(Rect{10, 100, 300, 80});
    readOnly->setEditable(false);
    box->addSubview(readOnly);
    // An input of another layer over the window is not in the screen's order.
    auto other = make<TextField>(Rect{10, 600, 200, 40});
    window->addSubview(other);

    auto focused = [&] {
        View* responder = window->firstResponder();
        return responder ? responder->accessibilityIdentifier() : std::string("none");
    };
    ASSERT_TRUE(phone->becomeFirstResponder());
    std::vector<std::string> forward, backward;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(window->sendKey(key(Key::Tab)));
        forward.push_back(focused());
    }
    for (int i = 0; i < 4; ++i) {
        window->sendKey(shift(Key::Tab));
        backward.push_back(focused());
    }
    EXPECT_EQ(forward, (std::vector<std::string>{"code", "note", "name", "phone"}));
    EXPECT_EQ(backward, (std::vector<std::string>{"name", "note", "code", "phone"}));
    // What is typed after Tab lands in the next field.
    window->sendKey(key(Key::Tab));
    static_cast<TextField&>(*window->firstResponder()).insertText("123");
    EXPECT_EQ(phone->text(), "");
    EXPECT_EQ(static_cast<TextField&>(*named[2].second).text(), "123");
    window->endEditing(true);
}
