// Editing text in the window as a person does: real pointer and key events through the X server
// (XTest) to fields of a screen, and the desktop's clipboard between them.
#include <gtest/gtest.h>
#include <X11/keysym.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/desktop/Window.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "desktop/DesktopWindowTest.h"

namespace {

// Takes at most `limit` UTF-16 units, as a phone number field's delegate does; counts questions.
class Limit : public ui::TextFieldDelegate {
public:
    size_t limit = 11;
    int questions = 0;
    bool shouldChangeCharacters(ui::TextField& field, ui::TextRange range, const std::string& text) override {
        ++questions;
        return ui::utf16Length(field.text()) - range.length + ui::utf16Length(text) <= limit;
    }
};

class TextEditingInput : public tallyo::test::DesktopWindowTest {
protected:
    void SetUp() override {
        DesktopWindowTest::SetUp();
        if (!ready()) return;
        name = std::make_shared<ui::TextField>(ui::Rect{20, 100, 300, 40});
        phone = std::make_shared<ui::TextField>(ui::Rect{20, 180, 300, 40});
        root->addSubview(name);
        root->addSubview(phone);
        phone->delegate = limit;
    }

    void TearDown() override {
        if (screen) screen->endEditing(true);
        input.reset();
        window.reset();
    }

    // Waits (on the run loop) until `done` holds; the desktop clipboard answers asynchronously.
    bool waitFor(const std::function<bool()>& done) {
        return core::RunLoop::main().runUntil(done, 5);
    }

    // The window point of the caret when it stands before UTF-16 index `index` of `field`.
    ui::Point caretAt(ui::TextField& field, size_t index) {
        field.setSelectedRange({index, 0});
        ui::Rect caret = field.caretRect();
        return field.convertPointTo(caret.center(), nullptr);
    }

    // A person's click in `field` (not yet edited) just before UTF-16 index `index`.
    void clickBefore(ui::TextField& field, size_t index) {
        ASSERT_TRUE(field.becomeFirstResponder());
        const ui::Point at = caretAt(field, index);
        field.resignFirstResponder();
        input->click(at);
        input->sync();
        ASSERT_TRUE(field.isEditing());
    }

    std::shared_ptr<ui::TextField> name;
    std::shared_ptr<ui::TextField> phone;
    std::shared_ptr<Limit> limit = std::make_shared<Limit>();
};

}  // namespace

TEST_F(TextEditingInput, AClickPlacesTheCaretAndTypingGoesInThere) {
    name->setText("abcdefgh");
    ASSERT_NO_FATAL_FAILURE(clickBefore(*name, 3));
    EXPECT_EQ(name->selectedRange(), (ui::TextRange{3, 0}));
    // Space types a space: text comes through the input method, not the editing keys.
    input->typeText("d e");
    input->sync();
    EXPECT_EQ(name->text(), "abcd edefgh");
}

TEST_F(TextEditingInput, KeysMoveTheCaretSelectAndDelete) {
    name->setText("abcdefgh");
    ASSERT_NO_FATAL_FAILURE(clickBefore(*name, 3));

    struct Step {
        unsigned keysym;
        bool shift;
        bool control;
        std::string text;
        ui::TextRange selection;
    } steps[] = {
        {XK_Right, true, false, "abcdefgh", {3, 1}},
        {XK_Right, true, false, "abcdefgh", {3, 2}},
        {XK_Left, false, false, "abcdefgh", {3, 0}},   // an arrow ends the selection at its start
        {XK_Delete, false, false, "abcefgh", {3, 0}},
        {XK_End, true, false, "abcefgh", {3, 4}},
        {XK_Delete, false, false, "abc", {3, 0}},
        {XK_Home, false, false, "abc", {0, 0}},
        {XK_a, false, true, "abc", {0, 3}},
    };
    for (const auto& s : steps) {
        input->key(s.keysym, s.shift, s.control);
        input->sync();
        EXPECT_EQ(name->text(), s.text) << s.keysym;
        EXPECT_EQ(name->selectedRange(), s.selection) << s.keysym;
    }
}

TEST_F(TextEditingInput, ADragSelectsTheTextItCrosses) {
    name->setText("drag over me");
    ASSERT_TRUE(name->becomeFirstResponder());
    const ui::Point start = caretAt(*name, 5);
    const ui::Point end = caretAt(*name, 9);
    input->drag(start, end);
    input->sync();
    EXPECT_EQ(name->selectedRange(), (ui::TextRange{5, 4}));
}

TEST_F(TextEditingInput, CopiedTextPastesIntoTheNextFieldThroughTabAndItsDelegate) {
    input->click({60, 120});
    input->typeText("13800138000");
    input->key(XK_a, false, true);
    input->key(XK_c, false, true);
    input->key(XK_Tab);
    input->sync();
    ASSERT_TRUE(phone->isEditing());
    input->key(XK_v, false, true);
    ASSERT_TRUE(waitFor([&] { return phone->text() == "13800138000"; })) << phone->text();
    EXPECT_EQ(limit->questions, 1);  // one insertion

    // Shift+Tab goes back; what is typed lands in the name field.
    input->key(XK_Tab, true);
    input->sync();
    EXPECT_TRUE(name->isEditing());
}

TEST_F(TextEditingInput, PastesReadTheDesktopClipboardAndADelegateRefusesALongOneWhole) {
    struct Case {
        const char* name;
        std::string before;
        std::string clipboard;
        bool shiftInsert;
        std::string expected;
    } cases[] = {
        {"Ctrl+V", "138", "0013", false, "1380013"},
        {"Shift+Insert", "138", "0013", true, "1380013"},
        {"too long for the field: refused whole", "138", "123456789", false, "138"},
    };
    for (const auto& c : cases) {
        phone->setText(c.before);
        ui::Clipboard::shared().setText(c.clipboard);
        input->click({300, 200});
        input->sync();
        ASSERT_TRUE(phone->isEditing()) << c.name;
        limit->questions = 0;
        input->key(c.shiftInsert ? XK_Insert : XK_v, c.shiftInsert, !c.shiftInsert);
        ASSERT_TRUE(waitFor([&] { return limit->questions > 0; })) << c.name;
        EXPECT_EQ(phone->text(), c.expected) << c.name;
        EXPECT_EQ(limit->questions, 1) << c.name;
        phone->resignFirstResponder();
    }
}
