// Editing text in the window as a person does: real pointer and key events through the X server
// (XTest) to fields of a screen, and the desktop's clipboard between them.
#include <gtest/gtest.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>
#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "customers/QHAddCustomerInfoViewController.h"
#include "customers/QHCustomerTagView.h"
#include "foundation/QHTextFiledCell.h"
#include "foundation/QHTextViewCell.h"
#include "microsite/QHAddStrengthViewController.h"
#include "microsite/QHCreateFengcaiViewController.h"
#include "microsite/QHEditActivityViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/desktop/Clipboard.h"
#include "platform/desktop/Window.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/MenuBubble.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Popup.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "desktop/DesktopWindowTest.h"
#include "microsite/MicrositeFixture.h"
#include "support/InParts.h"
#include "support/LongText.h"
#include "support/XInput.h"

// After the app's headers: X's own names (None, Window…) are macros and types.
#include <gdk/x11/gdkx.h>

namespace {

// Whether the window heard of the selection's owner now (another program's, say), having heard
// of a change since `changes` (X may give a new owner the window id of one that ended).
bool heardOwnerOf(const char* selection, uint64_t changes) {
    Display* dpy = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    const ::Window owner = XGetSelectionOwner(dpy, XInternAtom(dpy, selection, False));
    const auto serving = desktop::clipboardServing();
    return owner != 0 && serving.ownerChanges > changes &&
           owner == (std::string(selection) == "PRIMARY" ? serving.primaryOwner : serving.clipboardOwner);
}

// Counts the questions a field's delegate is asked, and refuses every change when told to.
class Limit : public ui::TextFieldDelegate {
public:
    bool refuses = false;
    int questions = 0;
    bool shouldChangeCharacters(ui::TextField&, ui::TextRange, const std::string&) override {
        ++questions;
        return !refuses;
    }
};

// The FNV-1a hash of `bytes` (64 bits, in hex), as tallyo-clipboard-reader writes it.
std::string fnv1a(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// Another program, in a process of its own, that says what it did on its standard output and
// takes lines on its standard input; it ends with this object.
class OtherProgram {
public:
    explicit OtherProgram(std::vector<std::string> words) {
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        GError* error = nullptr;
        if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                                      &pid_, &in_, &out_, nullptr, &error)) {
            ADD_FAILURE() << words.front() << " did not start: " << (error ? error->message : "");
            g_clear_error(&error);
            return;
        }
        fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
    }
    ~OtherProgram() {
        end(SIGTERM);
        if (out_ >= 0) close(out_);
        if (in_ >= 0) close(in_);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // The next line it writes, once it wrote it (the run loop runs meanwhile, so the window
    // serves the selection); "" when it wrote none.
    std::string line() {
        auto ended = [&] {
            char buffer[256];
            for (ssize_t n; (n = read(out_, buffer, sizeof buffer)) > 0;) said_.append(buffer, size_t(n));
            return said_.find('\n') != std::string::npos;
        };
        if (out_ < 0 || !core::RunLoop::main().runUntil(ended, 60)) {
            ADD_FAILURE() << "the other program said nothing";
            return "";
        }
        std::string first = said_.substr(0, said_.find('\n'));
        said_.erase(0, first.size() + 1);
        return first;
    }

    // Whether it has written a line that line() has not taken yet; it does not wait.
    bool said() {
        char buffer[256];
        for (ssize_t n; out_ >= 0 && (n = read(out_, buffer, sizeof buffer)) > 0;) said_.append(buffer, size_t(n));
        return said_.find('\n') != std::string::npos;
    }

    // Gives it a line.
    void tell(const std::string& line) {
        const std::string text = line + "\n";
        void (*before)(int) = signal(SIGPIPE, SIG_IGN);  // it may have ended
        if (in_ < 0 || write(in_, text.data(), text.size()) != ssize_t(text.size())) ADD_FAILURE() << "not told";
        signal(SIGPIPE, before);
    }

protected:
    void end(int signal) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    GPid pid_ = 0;
    int in_ = -1;
    int out_ = -1;
    std::string said_;
};

// Another program reading a selection (tallyo-clipboard-reader, see ClipboardReader.cpp), with
// its options (--stop-after-first…).
class SelectionReader : public OtherProgram {
public:
    SelectionReader(const std::string& selection, std::vector<std::string> options = {})
        : OtherProgram(command(selection, std::move(options))) {
        const std::string made = line();
        if (made.rfind("window ", 0) == 0) window_ = std::stoul(made.substr(7), nullptr, 16);
    }

    // The id of the window it reads into.
    unsigned long window() const { return window_; }

    // Kills it, as a reader dies mid-way, and returns once the X server has ended its connection
    // (its window is gone), so the next program to connect takes its client slot.
    void kill(tallyo::test::XInput& input) {
        end(SIGKILL);
        if (!core::RunLoop::main().runUntil([&] { return !input.hasTopWindow(window_); }, 60))
            ADD_FAILURE() << "the killed reader's window stayed";
    }

private:
    static std::vector<std::string> command(const std::string& selection, std::vector<std::string> options) {
        options.insert(options.begin(), TALLYO_CLIPBOARD_READER);
        options.push_back(selection);
        return options;
    }

    unsigned long window_ = 0;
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
    // A read always answers, at the latest once it has heard nothing for ten seconds; a read of
    // megabytes on a loaded machine may take longer than that in all, so the wait is longer.
    bool waitFor(const std::function<bool()>& done) {
        return core::RunLoop::main().runUntil(done, 60);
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

// The long tables of pastes and reads run in parts.
class TextEditingInputRows : public tallyo::test::InParts<TextEditingInput, 3> {};

// A real form in the window: the micro-site's activity editor, whose list ends editing when a
// drag begins to move it.
class FormEditingInput : public tallyo::test::MicrositeFixture {
protected:
    void SetUp() override {
        if (!desktop::initialise()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
        MicrositeFixture::SetUp();
        core::RunLoop::main().useVirtualClock();
        show(std::make_shared<ui::ViewController>());
        tallyo::test::presentWithInput(window, shown, input);
    }
    void TearDown() override {
        if (window) window->endEditing(true);
        input.reset();
        shown.reset();
        MicrositeFixture::TearDown();
    }

    // Pushes `screen` and lets it come in.
    template <class Screen>
    std::shared_ptr<Screen> push() {
        auto screen = std::make_shared<Screen>();
        nav->pushViewController(screen, false);
        ui::test::settle();
        return screen;
    }
    // Takes the pushed screen away with whatever it showed.
    void pop() {
        window->endEditing(true);
        ui::AlertView::removeAll();
        if (auto top = nav->topViewController()) ui::Popup::dismiss(*top, ui::PopupAnimation::Fade);
        core::RunLoop::main().advance(2);  // a HUD's time
        nav->popViewController(false);
        ui::test::settle();
    }
    // The window point of the middle of a row.
    static ui::Point rowPoint(ui::TableView& table, const ui::IndexPath& path) {
        return table.convertPointTo(table.rectForRow(path).center(), nullptr);
    }
    static ui::Point middleOf(const ui::View& view) { return view.convertPointTo(view.bounds().center(), nullptr); }
    // The activity form's title field and description.
    static ui::TextField& titleField(QHEditActivityViewController& editor) {
        return *std::dynamic_pointer_cast<QHTextFiledCell>(editor.tableView->cellForRow({0, 0}))->editField;
    }
    static ui::TextView& description(QHEditActivityViewController& editor) {
        return *std::dynamic_pointer_cast<QHTextViewCell>(editor.tableView->cellForRow({2, 0}))->textView;
    }
    // A click near the left end of a field, in its text.
    void clickInto(const ui::View& field) {
        const ui::Rect frame = field.convertRectTo(field.bounds(), nullptr);
        input->click({frame.x + 20, frame.y + std::min(frame.height / 2, 20.0)});
        input->sync();
    }

    std::unique_ptr<desktop::Window> shown;
    std::unique_ptr<tallyo::test::XInput> input;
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

TEST_F(TextEditingInput, KeysMoveTheCaretSelectAndDeleteAndWhatIsSelectedIsThePrimarySelection) {
    name->setText("abcdefgh");
    ASSERT_NO_FATAL_FAILURE(clickBefore(*name, 3));

    struct Step {
        unsigned keysym;
        bool shift;
        bool control;
        std::string text;
        ui::TextRange selection;
        std::optional<std::string> primary;  // what another program reads of PRIMARY
    } steps[] = {
        {XK_Right, true, false, "abcdefgh", {3, 1}, "d"},
        {XK_Right, true, false, "abcdefgh", {3, 2}, "de"},
        {XK_Left, false, false, "abcdefgh", {3, 0}, "de"},   // an arrow ends the selection at its start
        {XK_Delete, false, false, "abcefgh", {3, 0}, "de"},
        {XK_End, true, false, "abcefgh", {3, 4}, "efgh"},
        {XK_Delete, false, false, "abc", {3, 0}, "efgh"},
        {XK_Home, false, false, "abc", {0, 0}, "efgh"},
        {XK_a, false, true, "abc", {0, 3}, "abc"},
    };
    for (const auto& s : steps) {
        input->key(s.keysym, s.shift, s.control);
        input->sync();
        EXPECT_EQ(name->text(), s.text) << s.keysym;
        EXPECT_EQ(name->selectedRange(), s.selection) << s.keysym;
        EXPECT_EQ(input->readSelection("PRIMARY"), s.primary) << s.keysym;
    }
    // A password's selection stays in its field.
    phone->setSecureTextEntry(true);
    phone->setText("secret");
    input->click({300, 200});
    input->key(XK_a, false, true);
    input->sync();
    EXPECT_EQ(phone->selectedRange(), (ui::TextRange{0, 6}));
    EXPECT_EQ(input->readSelection("PRIMARY"), "abc");
}

TEST_F(TextEditingInput, ADragSelectsTheTextItCrosses) {
    name->setText("drag over me");
    ASSERT_TRUE(name->becomeFirstResponder());
    const ui::Point start = caretAt(*name, 5);
    const ui::Point end = caretAt(*name, 9);
    input->drag(start, end);
    input->sync();
    EXPECT_EQ(name->selectedRange(), (ui::TextRange{5, 4}));
    EXPECT_EQ(input->readSelection("PRIMARY"), "over");

    // A middle click in another field gives it the keyboard, as a click does, and pastes the
    // selection where it clicked.
    phone->setText("138");
    ASSERT_TRUE(phone->becomeFirstResponder());
    const ui::Point at = caretAt(*phone, 1);
    phone->resignFirstResponder();
    const uint64_t pastes = ui::Clipboard::shared().answeredReads();
    input->click(at, 2);
    ASSERT_TRUE(waitFor([&] { return ui::Clipboard::shared().answeredReads() > pastes; }));
    EXPECT_TRUE(phone->isEditing());
    EXPECT_EQ(phone->text(), "1over38");
    EXPECT_EQ(phone->selectedRange(), (ui::TextRange{5, 0}));
    EXPECT_EQ(name->text(), "drag over me");
}

TEST_F(TextEditingInput, ALongPasteIntoATextViewShowsItsEndAndClicksAndKeysStillFindTheirLine) {
    // The longest paste an input takes, with no break opportunity (a key, a base64 blob), through
    // the desktop's clipboard: the text view holds all of it, shows its end, and a click, the
    // arrows and typing work on its lines as on a short text's.
    auto view = std::make_shared<ui::TextView>(ui::Rect{20, 260, 300, 200});
    view->setFont(ui::Font::system(14));
    root->addSubview(view);
    std::string blob = tallyo::test::repeated(tallyo::test::kBase64, ui::kMaxInsertedUnits);
    blob.resize(ui::kMaxInsertedUnits);
    ui::Clipboard::shared().setText(blob);
    input->click({100, 300});
    input->sync();
    ASSERT_TRUE(view->isEditing());
    input->key(XK_v, false, true);
    ASSERT_TRUE(waitFor([&] { return view->text().size() == blob.size(); })) << view->text().size();
    EXPECT_EQ(view->text(), blob);
    EXPECT_EQ(view->selectedRange(), (ui::TextRange{blob.size(), 0}));
    // The text is laid out a slice a pass; the view goes to its end once that is laid out.
    ASSERT_TRUE(waitFor([&] { return view->editingLayout()->complete(); }));
    const ui::Rect end = view->caretRect();
    EXPECT_GT(view->bounds().y, 0) << "scrolled to the end";
    EXPECT_GE(end.y, view->bounds().y);
    EXPECT_LE(end.maxY(), view->bounds().maxY());

    // A click three lines up puts the caret on that line; Down takes it to the next line.
    const double line = end.height;
    input->click(view->convertPointTo({150, end.y - 3 * line + line / 2}, nullptr));
    input->sync();
    const ui::Rect clicked = view->caretRect();
    EXPECT_NEAR(clicked.y, end.y - 3 * line, 0.5);
    const size_t at = view->selectedRange().location;
    EXPECT_LT(at, blob.size());
    input->key(XK_Down);
    input->sync();
    EXPECT_NEAR(view->caretRect().y, clicked.y + line, 0.5);
    input->key(XK_Up);
    input->sync();
    EXPECT_EQ(view->selectedRange().location, at);
    // What is typed goes in there, whole.
    input->typeText("x");
    input->sync();
    EXPECT_EQ(view->text(), blob.substr(0, at) + "x" + blob.substr(at));
    EXPECT_EQ(view->selectedRange(), (ui::TextRange{at + 1, 0}));
    view->resignFirstResponder();
    ui::Clipboard::shared().clear();
}

TEST_F(TextEditingInput, PageUpAndPageDownMoveTheCaretAndTheTextViewByAPageAndShiftSelects) {
    // A page is the view's height: the view scrolls by it and the caret goes with it, in its
    // column, as far as the text goes.
    auto view = std::make_shared<ui::TextView>(ui::Rect{20, 260, 300, 200});
    view->setFont(ui::Font::system(14));
    root->addSubview(view);
    std::string text;
    for (int line = 0; line < 100; ++line) text += "line " + std::to_string(line + 10) + "\n";  // 8 bytes a line
    const size_t length = text.size();
    view->setText(text);
    input->click(view->convertPointTo({30, 5}, nullptr));
    input->sync();
    ASSERT_TRUE(view->isEditing());
    input->key(XK_Home, false, true);
    input->sync();
    ASSERT_EQ(view->selectedRange(), (ui::TextRange{0, 0}));
    // The lines a page goes over, from the middle of the caret's line.
    const double line = view->editingLayout()->caretRect(0).height;
    ASSERT_GT(line, 0);
    const size_t page = static_cast<size_t>((line / 2 + 200) / line);
    auto at = [](size_t n) { return 8 * n; };  // the start of line n
    struct Step {
        const char* what;
        unsigned keysym;
        bool shift, control;
        ui::TextRange selection;
        std::optional<double> scrolled;  // where the view's content stands after it
    } steps[] = {
        {"Page Down: a page on, the view with it", XK_Page_Down, false, false, {at(page), 0}, 200},
        {"Shift+Page Down selects a page on", XK_Page_Down, true, false, {at(page), at(2 * page) - at(page)}, 400},
        {"Shift+Page Up takes the selection back", XK_Page_Up, true, false, {at(page), 0}, 200},
        {"the keypad's Page Up, to the first page", XK_KP_Page_Up, false, false, {0, 0}, 0},
        {"Page Up on the first page: the text's start", XK_Page_Up, false, false, {0, 0}, 0},
        {"Shift+Page Down from the start", XK_Page_Down, true, false, {0, at(page)}, 200},
        {"Control+End, then Page Down: the text's end", XK_End, false, true, {length, 0}, std::nullopt},
        {"Page Down on the last page stays at the end", XK_Page_Down, false, false, {length, 0}, std::nullopt},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        input->key(s.keysym, s.shift, s.control);
        if (s.control) input->key(XK_Page_Down);
        input->sync();
        EXPECT_EQ(view->selectedRange(), s.selection)
            << view->selectedRange().location << "+" << view->selectedRange().length;
        // (Within a line: the caret's whole line shows.)
        if (s.scrolled) {
            EXPECT_NEAR(view->bounds().y, *s.scrolled, line);
        }
        // The caret shows.
        const ui::Rect caret = view->caretRect();
        EXPECT_GE(caret.y, view->bounds().y);
        EXPECT_LE(caret.maxY(), view->bounds().maxY());
    }
    EXPECT_EQ(view->text(), text);
    view->resignFirstResponder();
}

TEST_F(TextEditingInput, AKeyThatTakesTheCaretPastTheLinesLaidOutLandsWhereItWasSentOnceTheSlicesReachIt) {
    // A long text of both directions, laid out a slice a pass: a key that takes the caret past
    // the lines laid out so far leaves the rest to the slices, and the caret lands where the key
    // sent it, shown, once they pass it; the keys and the typing after it wait and land after it.
    auto view = std::make_shared<ui::TextView>(ui::Rect{20, 260, 300, 200});
    root->addSubview(view);
    const std::string line = "مرحبا שלום abc 123\n";
    const std::string text = tallyo::test::repeated(line, 256 << 10);
    const size_t length = ui::utf16Length(text);
    const size_t lastLine = length - ui::utf16Length(line);
    auto keys = [&](std::vector<std::pair<unsigned, std::pair<bool, bool>>> presses, std::string typed = "") {
        return [&, presses, typed] {
            for (const auto& [keysym, modifiers] : presses) input->key(keysym, modifiers.first, modifiers.second);
            if (!typed.empty()) input->typeText(typed);
        };
    };
    const std::pair<bool, bool> control{false, true}, shiftControl{true, true}, none{false, false};
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string text;
        ui::TextRange selection;
    } cases[] = {
        {"Control+End", keys({{XK_End, control}}), text, {length, 0}},
        {"Control+Shift+End selects to the end", keys({{XK_End, shiftControl}}), text, {0, length}},
        {"Control+End, Up, Home: the start of the last line", keys({{XK_End, control}, {XK_Up, none}, {XK_Home, none}}), text,
         {lastLine, 0}},
        {"Control+End, Left, then typing", keys({{XK_End, control}, {XK_Left, none}}, "x"),
         text.substr(0, text.size() - 1) + "x\n", {length, 0}},
        {"Control+End, Left, Backspace", keys({{XK_End, control}, {XK_Left, none}, {XK_BackSpace, none}}),
         text.substr(0, text.size() - 2) + "\n", {length - 2, 0}},
        {"Control+End, Control+Home: back at the start", keys({{XK_End, control}, {XK_Home, control}}), text, {0, 0}},
        {"Control+End, Page Up, Page Down: the end again", keys({{XK_End, control}, {XK_Page_Up, none}, {XK_Page_Down, none}}),
         text, {length, 0}},
        // The whole text deleted and the deletion undone: the caret's move after it costs what
        // its landing needs, as after a paste.
        {"Control+A, Delete, Control+Z, Control+End", keys({{XK_a, control}, {XK_Delete, none}, {XK_z, control}, {XK_End, control}}),
         text, {length, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view->setText(text);
        ASSERT_TRUE(view->becomeFirstResponder());
        input->key(XK_Home, false, true);
        input->sync();
        ASSERT_EQ(view->selectedRange(), (ui::TextRange{0, 0}));
        c.act();
        input->sync();
        ASSERT_TRUE(waitFor([&] { return view->editingLayout()->complete() && view->selectedRange() == c.selection; }))
            << view->selectedRange().location << "+" << view->selectedRange().length;
        EXPECT_TRUE(view->text() == c.text) << "the text differs";
        // Shown: the view scrolled to the caret.
        const ui::Rect caret = view->caretRect();
        EXPECT_GT(caret.height, 0);
        EXPECT_GE(caret.y, view->bounds().y);
        EXPECT_LE(caret.maxY(), view->bounds().maxY());
        view->resignFirstResponder();
    }
}

TEST_P(TextEditingInputRows, AnotherProgramReadsACopyOrSelectionOfAnySizeAndTheWindowKeepsTakingKeys) {
    // What is copied or selected here is read by another program (a paste elsewhere, a clipboard
    // manager), in a process of its own: past a quarter megabyte it goes in pieces, at the
    // reader's pace. After each read, and while a reader that stopped mid-way holds its piece,
    // the window takes the next key at once. A transfer to a reader that stopped ends after a few
    // seconds, and one to a reader that died at once: the next reader, which X gives the dead
    // one's client slot and so its window id (and which asks into the same property, as xclip
    // does), reads the copy of now whole, and the app holds no copy but the ones it serves.
    // Readers of the older types get the copy as ISO-8859-1 (STRING) or with its Chinese
    // (COMPOUND_TEXT). Another program that turns the protocol against the app (in a process of
    // its own: tallyo-clipboard-hostile, see ClipboardHostile.cpp) neither ends it nor holds its
    // window: a retyped stamp or a request naming the app's own window, a flood of MULTIPLE pairs
    // or of requests, deletions of its making that would move a transfer on. The window takes the
    // next key, the next copy is made and read whole, and what the flood held is freed.
    auto view = std::make_shared<ui::TextView>(ui::Rect{20, 260, 300, 200});
    root->addSubview(view);
    const std::string page = tallyo::test::repeated(tallyo::test::kSentence + "\n", 300 * 1024);
    std::string huge = tallyo::test::repeated(tallyo::test::kBase64, 16 * 1024 * 1024);
    huge.resize(16 * 1024 * 1024);
    auto sized = [](const std::string& unit, size_t size) {
        std::string text = tallyo::test::repeated(unit, size);
        text.resize(size);
        return text;
    };
    const std::string three = sized(tallyo::test::kBase64, 3 * 1024 * 1024);
    const std::string eight = sized(tallyo::test::kSentence, 8 * 1024 * 1024);
    const std::string zs(2 * 1024 * 1024, 'z');
    const std::string megabyte = sized(tallyo::test::kBase64, 1024 * 1024);
    const std::string chinese = tallyo::test::repeated("保险代理人 Agent 客户\n", 20);
    const std::string manyChinese = tallyo::test::repeated("保险代理人客户张三\n", 600 * 1024);
    const std::string mixed = "Müller café 张三\n";
    struct Case {
        const char* name;
        const char* selection;
        enum { CopiedInView, SelectedInView, CopiedByTheApp, SelectedByTheApp } how;
        const std::string& text;
        enum { ReadsWhole, Stops, DiesMidWay, WaitsWhileFaked, Paced } first = ReadsWhole;  // the first reader
        int deaths = 1;                     // how many readers die mid-way, one after the other
        const std::string* copiedAfter = nullptr;  // copied (or selected) again after each death, or the rest
        std::vector<std::string> asks = {};        // the reader's options (--target=…)
        std::string read = {};                     // what it reads, where that is not the text
        std::vector<std::string> hostile = {};     // what another program does first
        const char* says = "done";                 // what it says once the app handled it
    } cases[] = {
        {"300 KB copied in a text view", "CLIPBOARD", Case::CopiedInView, page},
        {"300 KB selected in a text view", "PRIMARY", Case::SelectedInView, page},
        {"16 MB copied", "CLIPBOARD", Case::CopiedByTheApp, huge},
        {"16 MB selected", "PRIMARY", Case::SelectedByTheApp, huge},
        {"a reader of the clipboard that stops after its first piece", "CLIPBOARD", Case::CopiedInView, page,
         Case::Stops},
        {"a reader of the primary selection that stops after its first piece", "PRIMARY", Case::SelectedInView, page,
         Case::Stops},
        {"a reader that dies mid-way: the next in its slot reads the copy whole", "CLIPBOARD", Case::CopiedByTheApp,
         three, Case::DiesMidWay},
        {"a new copy between: the next reads the new copy whole", "CLIPBOARD", Case::CopiedByTheApp, three,
         Case::DiesMidWay, 1, &zs},
        {"of the primary selection", "PRIMARY", Case::SelectedByTheApp, eight, Case::DiesMidWay, 1, &zs},
        {"copies that readers died reading are freed", "CLIPBOARD", Case::CopiedByTheApp, eight, Case::DiesMidWay, 3,
         &eight},
        {"a reader of COMPOUND_TEXT gets the Chinese", "CLIPBOARD", Case::CopiedByTheApp, chinese, Case::ReadsWhole, 1,
         &zs, {"--target=COMPOUND_TEXT"}},
        {"in pieces", "PRIMARY", Case::SelectedByTheApp, manyChinese, Case::ReadsWhole, 1, &zs,
         {"--target=COMPOUND_TEXT"}},
        {"a reader of STRING gets ISO-8859-1, a question mark for the rest", "CLIPBOARD", Case::CopiedByTheApp, mixed,
         Case::ReadsWhole, 1, &zs, {"--target=STRING"}, "M\xfcller caf\xe9 ??\n"},
        {"another program retypes the app's stamp: the next copy is made", "CLIPBOARD", Case::CopiedByTheApp, three,
         Case::ReadsWhole, 1, &zs, {}, {}, {"poison-stamp"}},
        {"or asks the app to write into its own window: refused, and the next copy is made", "CLIPBOARD",
         Case::CopiedByTheApp, three, Case::ReadsWhole, 1, &zs, {}, {}, {"self-request"}},
        {"a MULTIPLE of 30 STRING pairs of 16 MB: a few transfers", "CLIPBOARD", Case::CopiedByTheApp, huge,
         Case::ReadsWhole, 1, &zs, {}, {}, {"multiple", "30", "STRING"}, "answered"},
        {"of 300 pairs of 1 MB: refused", "CLIPBOARD", Case::CopiedByTheApp, megabyte, Case::ReadsWhole, 1, &zs, {},
         {}, {"multiple", "300", "STRING"}, "refused"},
        {"of a million pairs: refused", "PRIMARY", Case::SelectedByTheApp, huge, Case::ReadsWhole, 1, &zs, {}, {},
         {"multiple", "1000000", "STRING"}, "refused"},
        {"100,000 requests at once: each answered or refused in the queue's turns", "CLIPBOARD",
         Case::CopiedByTheApp, chinese, Case::ReadsWhole, 1, &zs, {}, {}, {"storm", "100000", "UTF8_STRING"}},
        {"another program takes the clipboard offering a million targets, 50,000 distinct, and nobody pastes: none "
         "is read",
         "CLIPBOARD", Case::CopiedByTheApp, three, Case::ReadsWhole, 1, &zs, {}, {},
         {"huge-targets", "1000000", "x", "50000"}, "owned"},
        {"or the primary selection", "PRIMARY", Case::SelectedByTheApp, three, Case::ReadsWhole, 1, &zs, {}, {},
         {"huge-targets", "1000000", "x", "50000"}, "owned"},
        {"40 STRING requests of 16 MB at once: two transfers", "CLIPBOARD", Case::CopiedByTheApp, huge,
         Case::ReadsWhole, 1, &zs, {}, {}, {"burst", "40", "STRING"}, "answered 2"},
        {"of COMPOUND_TEXT", "CLIPBOARD", Case::CopiedByTheApp, manyChinese, Case::ReadsWhole, 1, &zs, {}, {},
         {"burst", "40", "COMPOUND_TEXT"}, "answered 2"},
        {"one program asking from eight windows at once: two transfers, its share as one reader", "CLIPBOARD",
         Case::CopiedByTheApp, huge, Case::ReadsWhole, 1, &zs, {}, {}, {"windows", "8", "STRING"}, "answered 2"},
        {"deletions another program sends move no transfer on: the reader gets the whole text", "CLIPBOARD",
         Case::CopiedByTheApp, three, Case::WaitsWhileFaked},
        {"eight slow readers hold every place: another program's reader gets one from the oldest", "CLIPBOARD",
         Case::CopiedByTheApp, three, Case::Paced},
        {"clears another program sends, naming no atom or the selection, take nothing from the app", "CLIPBOARD",
         Case::CopiedByTheApp, three, Case::ReadsWhole, 1, &zs, {}, {}, {"forged-clear"}},
        {"of the primary selection", "PRIMARY", Case::SelectedByTheApp, three, Case::ReadsWhole, 1, &zs, {}, {},
         {"forged-clear"}},
        {"another program destroys the app's selection window: the next copy is made on a new one", "CLIPBOARD",
         Case::CopiedByTheApp, three, Case::ReadsWhole, 1, &zs, {}, {}, {"destroy-owner"}},
        {"or asks the app to write into its main window's title: refused", "CLIPBOARD", Case::CopiedByTheApp, three,
         Case::ReadsWhole, 1, &zs, {}, {}, {"request-into", "focus"}, "untouched"},
    };
    auto serve = [&](const Case& c, const std::string& text) {
        if (c.how == Case::CopiedInView || c.how == Case::SelectedInView) {
            view->setText(text);
            input->click(view->convertPointTo(view->bounds().center(), nullptr));
            input->key(XK_a, false, true);
            if (c.how == Case::CopiedInView) input->key(XK_c, false, true);
            input->sync();
            ASSERT_EQ(view->selectedRange().length, ui::utf16Length(text));
        } else if (c.how == Case::CopiedByTheApp) {
            ui::Clipboard::shared().setText(text);  // as a copy menu copies
        } else {
            ui::Clipboard::shared().setPrimaryText(text);
        }
    };
    // What the app holds for serving: the copies of the clipboard and the primary selection, a
    // copy both hold counted once.
    auto served = [] {
        const auto copied = ui::Clipboard::shared().text();
        const auto selected = ui::Clipboard::shared().primaryText();
        return (copied ? copied->size() : 0) + (selected && selected != copied ? selected->size() : 0);
    };
    std::string typed;
    for (size_t row = 0; row < std::size(cases); ++row) {
        if (!inPart(row)) continue;
        const Case& c = cases[row];
        SCOPED_TRACE(c.name);
        serve(c, c.text);
        input->click(name->convertPointTo(name->bounds().center(), nullptr));
        input->sync();
        ASSERT_TRUE(name->isEditing());
        auto takesAKey = [&] {
            typed += "k";
            input->key(XK_k);
            input->sync();
            EXPECT_EQ(name->text(), typed);
        };
        const std::string* now = &c.text;
        auto readsWhole = [&](const std::string& text, const std::vector<std::string>& asks, const std::string& read) {
            SelectionReader reader(c.selection, asks);
            const std::string& bytes = read.empty() ? text : read;
            EXPECT_EQ(reader.line(), "read " + std::to_string(bytes.size()) + " " + fnv1a(bytes));
        };
        if (!c.hostile.empty()) {
            std::vector<std::string> words{TALLYO_CLIPBOARD_HOSTILE, c.selection};
            words.insert(words.end(), c.hostile.begin(), c.hostile.end());
            const uint64_t changes = desktop::clipboardServing().ownerChanges;
            OtherProgram hostile(words);
            EXPECT_EQ(hostile.line(), c.says);
            // One that took the selection: the window heard of it, and GDK read none of its list
            // (it would name each atom with a round trip of its own, holding the window).
            const bool took = c.hostile.front() == "huge-targets";
            if (took) {
                EXPECT_TRUE(waitFor([&] { return heardOwnerOf(c.selection, changes); }));
            }
            takesAKey();
            if (took) {
                GdkDisplay* display = gdk_display_get_default();
                GdkClipboard* board = std::string(c.selection) == "PRIMARY" ? gdk_display_get_primary_clipboard(display)
                                                                           : gdk_display_get_clipboard(display);
                EXPECT_FALSE(gdk_content_formats_contain_mime_type(gdk_clipboard_get_formats(board),
                                                                   "application/x-tallyo-hostile"));
            }
            // The app still serves what it did, but where another program destroyed its window or
            // took the selection.
            const auto serving = desktop::clipboardServing();
            if (c.hostile.front() != "destroy-owner" && !took) {
                EXPECT_TRUE(c.how == Case::CopiedByTheApp ? serving.clipboard : serving.primary);
            }
            // While it lives: the few transfers the app keeps for all readers at most.
            EXPECT_LE(desktop::clipboardServing().transfers, 8u);
            now = c.copiedAfter;
            serve(c, *now);
            readsWhole(*now, {}, {});
            takesAKey();
        } else if (c.first == Case::WaitsWhileFaked) {
            SelectionReader waiting(c.selection, {"--wait-after-first"});
            EXPECT_EQ(waiting.line().substr(0, 8), "waiting ");
            char window[32];
            std::snprintf(window, sizeof window, "%lx", waiting.window());
            OtherProgram hostile({TALLYO_CLIPBOARD_HOSTILE, c.selection, "fake-deletes", window, "TALLYO_READ", "100"});
            EXPECT_EQ(hostile.line(), "done");
            waiting.tell("go");
            EXPECT_EQ(waiting.line(), "read " + std::to_string(c.text.size()) + " " + fnv1a(c.text));
            takesAKey();
        } else if (c.first == Case::Paced) {
            // Each takes a piece just inside the wait for a reader; they hold all eight places,
            // and a ninth reader is refused until the oldest has held its place long enough.
            std::vector<std::unique_ptr<SelectionReader>> slow;
            for (int i = 0; i < 8; ++i) {
                slow.push_back(std::make_unique<SelectionReader>(c.selection, std::vector<std::string>{"--pace=4"}));
                EXPECT_EQ(slow.back()->line().substr(0, 6), "paced ");
            }
            EXPECT_EQ(desktop::clipboardServing().transfers, 8u);
            SelectionReader late(c.selection, {"--until-given"});
            EXPECT_EQ(late.line(), "read " + std::to_string(c.text.size()) + " " + fnv1a(c.text));
            takesAKey();
        } else if (c.first == Case::Stops) {
            SelectionReader stopped(c.selection, {"--stop-after-first"});
            EXPECT_EQ(stopped.line().substr(0, 8), "stopped ");
            takesAKey();
            // Another reader meanwhile reads it whole.
            SelectionReader reader(c.selection);
            EXPECT_EQ(reader.line(), "read " + std::to_string(c.text.size()) + " " + fnv1a(c.text));
            takesAKey();
            // The stopped reader's transfer ends while it lives on.
            EXPECT_TRUE(waitFor([] { return desktop::clipboardServing().transfers == 0; }));
        } else if (c.first == Case::DiesMidWay) {
            unsigned long slot = 0;
            for (int death = 0; death < c.deaths; ++death) {
                SelectionReader dying(c.selection, {"--stop-after-first"});
                EXPECT_EQ(dying.line().substr(0, 8), "stopped ");
                EXPECT_TRUE(slot == 0 || dying.window() == slot) << "X gave the reader another window id";
                slot = dying.window();
                dying.kill(*input);
                if (c.copiedAfter) {
                    now = c.copiedAfter;
                    serve(c, *now);
                }
            }
            takesAKey();
            SelectionReader reader(c.selection);
            EXPECT_EQ(reader.window(), slot) << "X gave the next reader another window id";
            EXPECT_EQ(reader.line(), "read " + std::to_string(now->size()) + " " + fnv1a(*now));
            takesAKey();
        } else {
            readsWhole(c.text, c.asks, c.read);
            takesAKey();
            if (c.copiedAfter) {
                // What the older types made of it goes with it.
                now = c.copiedAfter;
                serve(c, *now);
                readsWhole(*now, {}, {});
            }
        }
        EXPECT_TRUE(waitFor([] { return desktop::clipboardServing().transfers == 0; }));
        EXPECT_EQ(desktop::clipboardServing().bytes, served());
    }
    name->resignFirstResponder();
    view->removeFromSuperview();
}

TEST_P(TextEditingInputRows, KeysLandInOrderWhileOtherProgramsReadALongCopyOrFloodTheSelection) {
    // Other programs' requests and reads are answered a slice of the main loop's turn at a time,
    // below input and drawing: while eight readers take a 16 MB copy as COMPOUND_TEXT (made a piece
    // at a time as they take it), and while another program asks for a copy over and over for ten
    // seconds (one request at a time, or a MULTIPLE of eight pairs), the keys typed into a text view
    // all land, in order, and each reader gets the copy whole or is refused.
    auto view = std::make_shared<ui::TextView>(ui::Rect{20, 260, 300, 200});
    root->addSubview(view);
    input->click(view->convertPointTo(view->bounds().center(), nullptr));
    input->sync();
    ASSERT_TRUE(view->isEditing());
    std::string typed;
    // A few keys at once, then, once the window handled them and gave other programs a few
    // answers more (a person pauses between keys), the next few, until `busy` ends.
    auto typeWhile = [&](const std::function<bool()>& busy) {
        while (busy()) {
            std::string keys;
            for (int i = 0; i < 5; ++i) keys += char('a' + (typed.size() + keys.size()) % 26);
            typed += keys;
            input->typeText(keys);
            input->sync();
            const uint64_t answers = desktop::clipboardServing().answers;
            ASSERT_TRUE(waitFor([&] { return desktop::clipboardServing().answers >= answers + 8 || !busy(); }));
        }
        EXPECT_EQ(view->text(), typed);
    };
    std::string huge = tallyo::test::repeated(tallyo::test::kBase64, 16 * 1024 * 1024);
    huge.resize(16 * 1024 * 1024);
    std::string quarter = tallyo::test::repeated(tallyo::test::kSentence + "\n", 250 * 1024);
    quarter.resize(250 * 1024);
    struct Case {
        const char* name;
        const std::string& copy;
        const char* pairs;  // of each flood request (0: a plain request); none: eight readers instead
    } cases[] = {
        {"eight readers of 16 MB as COMPOUND_TEXT", huge, nullptr},
        {"ten seconds of requests for 250 KB", quarter, "0"},
        {"ten seconds of MULTIPLEs of eight pairs of 250 KB", quarter, "8"},
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        if (!inPart(row)) continue;
        const Case& c = cases[row];
        SCOPED_TRACE(c.name);
        ui::Clipboard::shared().setText(c.copy);
        if (!c.pairs) {
            std::vector<std::unique_ptr<SelectionReader>> readers;
            for (int i = 0; i < 8; ++i)
                readers.push_back(
                    std::make_unique<SelectionReader>("CLIPBOARD", std::vector<std::string>{"--target=COMPOUND_TEXT"}));
            typeWhile([&] {
                return std::any_of(readers.begin(), readers.end(), [](const auto& reader) { return !reader->said(); });
            });
            for (auto& reader : readers) {
                const std::string line = reader->line();
                EXPECT_TRUE(line == "read " + std::to_string(c.copy.size()) + " " + fnv1a(c.copy) || line == "failed")
                    << line;
            }
        } else {
            OtherProgram flood({TALLYO_CLIPBOARD_HOSTILE, "CLIPBOARD", "flood", "10", c.pairs, "UTF8_STRING"});
            typeWhile([&] { return !flood.said(); });
            EXPECT_EQ(flood.line().substr(0, 8), "flooded ");
        }
        EXPECT_TRUE(waitFor([] { return desktop::clipboardServing().transfers == 0; }));
    }
    view->resignFirstResponder();
    view->removeFromSuperview();
    ui::Clipboard::shared().clear();
}

TEST_F(TextEditingInput, AClipboardManagerThatEndsTheSelectionServersConnectionLeavesTheAppCopyingAndPasting) {
    // A clipboard manager that kills a stuck owner has X end the connection the app serves and
    // reads the selections on (XKillClient on its window, from another program in a process of its
    // own). The app lives on and what it served is lost; a server on a new connection takes the
    // old one's place: the window takes the next key, the next copy is read whole by another
    // program, and another program's copy and selection paste.
    ui::Clipboard::shared().setText("张三 13800138000");
    const auto before = desktop::clipboardServing();
    ASSERT_NE(before.connections, 0u);
    ASSERT_TRUE(before.clipboard);
    input->click(name->convertPointTo(name->bounds().center(), nullptr));
    input->sync();
    ASSERT_TRUE(name->isEditing());
    OtherProgram manager({TALLYO_CLIPBOARD_HOSTILE, "CLIPBOARD", "kill-owner"});
    EXPECT_EQ(manager.line(), "done");
    ASSERT_TRUE(waitFor([&] { return desktop::clipboardServing().connections == before.connections + 1; }));
    EXPECT_FALSE(desktop::clipboardServing().clipboard);
    input->key(XK_k);
    input->sync();
    EXPECT_EQ(name->text(), "k");
    // Past what one property holds: it goes in pieces.
    const std::string copy = tallyo::test::repeated("保险代理人 Agent 客户\n", 300 * 1024);
    ui::Clipboard::shared().setText(copy);
    SelectionReader reader("CLIPBOARD");
    EXPECT_EQ(reader.line(), "read " + std::to_string(copy.size()) + " " + fnv1a(copy));
    for (const char* selection : {"CLIPBOARD", "PRIMARY"}) {
        SCOPED_TRACE(selection);
        const bool primary = std::string(selection) == "PRIMARY";
        input->setSelection(selection, primary ? "李四" : "0013");
        phone->setText("138");
        input->click({300, 200});
        input->sync();
        ASSERT_TRUE(phone->isEditing());
        const uint64_t pastes = ui::Clipboard::shared().answeredReads();
        if (primary)
            input->click({300, 200}, 2);
        else
            input->key(XK_v, false, true);
        ASSERT_TRUE(waitFor([&] { return ui::Clipboard::shared().answeredReads() > pastes; }));
        EXPECT_EQ(phone->text(), primary ? "138李四" : "1380013");
        phone->resignFirstResponder();
    }
    EXPECT_TRUE(ui::ProgressHUD::allForView(screen).empty());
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

TEST_F(TextEditingInput, ControlZUndoesTheChangesOfEditingAndControlShiftZOrControlYRedoesThemThroughTheDelegate) {
    // Typing in a row is one change, up to a space; a paste, a cut and a run of backspaces are one
    // each. Each undo and redo is a change the delegate is asked about, as typing is.
    auto view = std::make_shared<ui::TextView>(ui::Rect{20, 260, 300, 200});
    root->addSubview(view);
    auto undo = [&] { input->key(XK_z, false, true); };
    auto redoZ = [&] { input->key(XK_Z, true, true); };
    // A text longer than any change the history once kept (a megabyte).
    const std::string large = tallyo::test::repeated(tallyo::test::kSentence + "\n", 16 << 20);
    auto redoY = [&] { input->key(XK_y, false, true); };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string name, phone, view;
        bool pastes = false;  // waits for the clipboard's answer
    } steps[] = {
        {"typing", [&] { input->click({60, 120}); input->typeText("hello world"); }, "hello world", "", ""},
        {"undo: the last word", undo, "hello ", "", ""},
        {"undo: the first", undo, "", "", ""},
        {"undo: nothing more", undo, "", "", ""},
        {"redo with Control+Shift+Z", redoZ, "hello ", "", ""},
        {"redo with Control+Y", redoY, "hello world", "", ""},
        {"three backspaces", [&] { input->key(XK_BackSpace); input->key(XK_BackSpace); input->key(XK_BackSpace); },
         "hello wo", "", ""},
        {"undo: all three", undo, "hello world", "", ""},
        {"select all and cut", [&] { input->key(XK_a, false, true); input->key(XK_x, false, true); }, "", "", ""},
        {"undo the cut", undo, "hello world", "", ""},
        {"typing after an undo leaves nothing to redo", [&] { input->typeText("!"); redoY(); }, "hello world!", "", ""},
        {"a paste in the phone field", [&] {
             input->key(XK_Tab);
             input->key(XK_v, false, true);
         }, "hello world!", "hello world", "", true},  // the clipboard holds what was cut
        {"undo the paste", undo, "hello world!", "", ""},
        {"a delegate that refuses: undo changes nothing", [&] {
             input->typeText("138");
             input->sync();
             limit->refuses = true;
             undo();
         }, "hello world!", "138", ""},
        {"line breaks in a text view", [&] {
             limit->refuses = false;
             input->click({100, 300});
             input->typeText("one\ntwo");
             undo();
         }, "hello world!", "138", "one\n"},
        {"text set in code leaves nothing to undo", [&] {
             input->sync();
             view->setText("set");
             undo();
         }, "hello world!", "138", "set"},
        {"16 MB selected and deleted", [&] {
             view->setText(large);
             input->key(XK_a, false, true);
             input->key(XK_Delete);
         }, "hello world!", "138", ""},
        {"undo: the 16 MB, exactly", undo, "hello world!", "138", large},
        {"redo: deleted again", redoY, "hello world!", "138", ""},
        {"a password keeps nothing to undo", [&] {
             phone->setSecureTextEntry(true);
             input->click({300, 200});
             input->typeText("9");
             undo();
         }, "hello world!", "1389", ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const uint64_t reads = ui::Clipboard::shared().answeredReads();
        step.act();
        input->sync();
        if (step.pastes) {
            ASSERT_TRUE(waitFor([&] { return ui::Clipboard::shared().answeredReads() > reads; }));
        }
        // An undo putting back a large text lands once its copies are made off the main thread.
        (void)waitFor([&] { return view->text() == step.view; });
        EXPECT_EQ(name->text(), step.name);
        EXPECT_EQ(phone->text(), step.phone);
        EXPECT_EQ(view->text(), step.view);
    }
    EXPECT_GT(limit->questions, 0);
    ui::Clipboard::shared().clear();
}

TEST_F(TextEditingInput, ARightClickOrALongPressShowsTheEditMenuWithWhatAppliesAndItsItemsEditAsTheKeysDo) {
    auto& menu = ui::MenuController::shared();
    // What the person does to open the menu at a window point.
    auto rightClick = [&](ui::Point at) { input->click(at, 3); };
    auto longPress = [&](ui::Point at) {
        input->moveTo(at);
        input->press();
        ASSERT_TRUE(waitFor([&] { return menu.isMenuVisible(); })) << "the menu shows while the button is held";
        input->release();
    };
    struct Case {
        const char* what;
        std::function<void(ui::Point)> open;
        std::function<void()> before;  // the field's text and selection, the clipboard
        std::vector<std::string> items;
        const char* choose;  // the item then clicked, or null
        std::string text;       // the field's text after it
        const char* clipboard;  // what another program then reads of CLIPBOARD (null: not read)
    };
    auto editing = [&](const char* text, ui::TextRange selection) {
        return [&, text, selection] {
            name->setText(text);
            ASSERT_TRUE(name->becomeFirstResponder());
            name->setSelectedRange(selection);
        };
    };
    auto withClipboard = [&](std::function<void()> first, const std::string& copied) {
        return [&, first, copied] {
            input->setClipboard(copied);
            first();
        };
    };
    const Case cases[] = {
        {"an empty field, text on the clipboard", rightClick, withClipboard([&] { name->setText(""); }, "粘贴板"),
         {"粘贴"}, "粘贴", "粘贴板", "粘贴板"},
        {"held: the field takes the keyboard", longPress, withClipboard([&] { name->setText(""); }, "粘贴板"),
         {"粘贴"}, "粘贴", "粘贴板", "粘贴板"},
        {"a caret in text, an empty clipboard", rightClick, withClipboard(editing("abc def", {3, 0}), ""),
         {"全选"}, "全选", "abc def", nullptr},
        {"held in text: the press puts the caret there", longPress, withClipboard(editing("abc def", {0, 3}), "x"),
         {"粘贴", "全选"}, "粘贴", "abc defx", "x"},
        {"a selection: paste over it", rightClick, withClipboard(editing("abc def", {0, 3}), "xyz"),
         {"剪切", "拷贝", "粘贴", "全选"}, "粘贴", "xyz def", "xyz"},
        {"a password's selection stays in it", rightClick,
         withClipboard([&] {
             editing("secret", {0, 6})();
             name->setSecureTextEntry(true);
         }, "x"),
         {"粘贴", "全选"}, nullptr, "secret", "x"},
        {"an empty field and an empty clipboard: no menu", rightClick,
         withClipboard([&] {
             name->setSecureTextEntry(false);
             name->setText("");
         }, ""),
         {}, nullptr, "", nullptr},
        // The clipboard as the case before left it: empty, then the cut text the app holds.
        {"a selection: cut", rightClick, editing("abc def", {4, 3}), {"剪切", "拷贝", "全选"}, "剪切", "abc ", "def"},
        {"a selection: copy", rightClick, editing("abc def", {0, 3}), {"剪切", "拷贝", "粘贴", "全选"}, "拷贝",
         "abc def", "abc"},
        // The history's items, as Control+Z and Control+Shift+Z (the clipboard holds what was
        // copied before).
        {"typed: undo", rightClick,
         [&] {
             editing("", {0, 0})();
             input->typeText("abcdefg");
             input->sync();
         },
         {"粘贴", "全选", "撤销"}, "撤销", "", nullptr},
        {"typed and undone: redo", rightClick,
         [&] {
             editing("", {0, 0})();
             input->typeText("abcdefg");
             input->key(XK_z, false, true);
             input->sync();
         },
         {"粘贴", "重做"}, "重做", "abcdefg", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screen->endEditing(true);
        c.before();
        const ui::Point at = name->convertPointTo({150, 20}, nullptr);
        const uint64_t reads = ui::Clipboard::shared().answeredReads();
        c.open(at);
        input->sync();
        // "粘贴" joins once the clipboard answered.
        ASSERT_TRUE(waitFor([&] { return ui::Clipboard::shared().answeredReads() > reads; }));
        input->sync();
        EXPECT_TRUE(name->isEditing());
        std::vector<std::string> shown;
        if (auto bubble = menu.menuView(); bubble && menu.isMenuVisible())
            for (const auto& button : bubble->buttons()) shown.push_back(button->currentTitle());
        EXPECT_EQ(shown, c.items);
        if (c.choose) {
            auto bubble = menu.menuView();
            ASSERT_TRUE(bubble);
            const uint64_t pastes = ui::Clipboard::shared().answeredReads();
            for (const auto& button : bubble->buttons())
                if (button->currentTitle() == c.choose)
                    input->click(button->convertPointTo(button->bounds().center(), nullptr));
            input->sync();
            if (std::string(c.choose) == "粘贴") {
                ASSERT_TRUE(waitFor([&] { return ui::Clipboard::shared().answeredReads() > pastes; }));
            }
            EXPECT_FALSE(menu.isMenuVisible());
        }
        if (std::string(c.choose ? c.choose : "") == "全选") {
            EXPECT_EQ(name->selectedRange(), (ui::TextRange{0, 7}));
        }
        EXPECT_EQ(name->text(), c.text);
        if (c.clipboard) {
            EXPECT_EQ(input->readSelection("CLIPBOARD"), c.clipboard);
        }
        menu.setMenuVisible(false);
    }
}

TEST_F(TextEditingInput, ReturnWithTheEditMenuUpOnlyClosesTheMenu) {
    // A menu row is pressed by a click or its own keys: Return, which is none, closes the menu and
    // reaches nothing behind it (the person looked at the menu, not at the field or its prompt).
    auto& menu = ui::MenuController::shared();
    struct Case {
        const char* what;
        bool prompt;  // the field of a prompt of 取消 and 确定; else a text view in the screen
        unsigned keysym;
    } cases[] = {
        {"a prompt's field: 确定 is not pressed", true, XK_Return},
        {"a prompt's field, the keypad's Enter", true, XK_KP_Enter},
        {"a text view: no line break", false, XK_Return},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screen->endEditing(true);
        int64_t pressed = -1;
        std::shared_ptr<ui::AlertView> alert;
        std::shared_ptr<ui::TextView> view;
        ui::View* edited = nullptr;
        if (c.prompt) {
            alert = std::make_shared<ui::AlertView>("标题", "内容", std::weak_ptr<ui::AlertViewDelegate>(), "取消",
                                                    std::vector<std::string>{"确定"});
            alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
            alert->onClick = [&](ui::AlertView&, int64_t index) { pressed = index; };
            alert->show();
            input->sync();
            auto field = alert->textFieldAtIndex(0);
            ASSERT_TRUE(field && field->isEditing());
            edited = field.get();
        } else {
            view = std::make_shared<ui::TextView>(ui::Rect{20, 260, 300, 200});
            view->setFont(ui::Font::system(14));
            root->addSubview(view);
            input->click(view->convertPointTo({100, 20}, nullptr));
            input->sync();
            ASSERT_TRUE(view->isEditing());
            edited = view.get();
        }
        auto text = [&] { return c.prompt ? alert->textFieldAtIndex(0)->text() : view->text(); };
        input->setClipboard("");
        input->typeText("12345");
        input->sync();
        ASSERT_EQ(text(), "12345");
        const uint64_t reads = ui::Clipboard::shared().answeredReads();
        input->click(edited->convertPointTo({40, 15}, nullptr), 3);
        ASSERT_TRUE(waitFor([&] { return ui::Clipboard::shared().answeredReads() > reads; }));
        input->sync();
        ASSERT_TRUE(menu.isMenuVisible());
        input->key(c.keysym);
        input->sync();
        EXPECT_FALSE(menu.isMenuVisible());
        EXPECT_EQ(pressed, -1) << "no button pressed";
        EXPECT_EQ(text(), "12345");
        if (c.prompt) {
            EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u) << "the prompt stays up";
            EXPECT_TRUE(alert->textFieldAtIndex(0)->isEditing());
            // The next Return, the menu gone, is the prompt's own: it sends what was typed.
            input->key(c.keysym);
            input->sync();
            EXPECT_EQ(pressed, 1) << "确定";
        } else {
            EXPECT_TRUE(view->isEditing());
            view->resignFirstResponder();
            view->removeFromSuperview();
        }
        menu.setMenuVisible(false);
        ui::AlertView::removeAll();
    }
}

TEST_P(TextEditingInputRows, PastesAndTypingKeepWhatTheFieldTakesAndSayWhatTheyRefuseOrCutOrCouldNotRead) {
    using namespace std::string_literals;
    // A notice stays until the case looks at it, however long a long text takes to lay out.
    core::RunLoop::main().useVirtualClock();
    // Another program's copy: the desktop's clipboard, set by a process of its own.
    const std::string longest(ui::kMaxInsertedUnits, '8');
    // About 1 MB: past a quarter of the X server's largest request, so it comes in pieces (INCR).
    auto megabyte = [](size_t size) {
        std::string text = tallyo::test::repeated(tallyo::test::kBase64, size);
        text.resize(size);
        return text;
    };
    auto accents = [](int count) {
        std::string marks;
        for (int i = 0; i < count; ++i) marks += "\u0301";
        return marks;
    };
    // An older program's COMPOUND_TEXT of 2 MB whose lines lean on the charsets an earlier line
    // designated (GB 2312 or ISO-8859-1's upper half, each in GR until another takes its place),
    // and the text it is, each line break a space in a one-line field, cut at the most one
    // insertion brings: the app reads it a slice at a time, and the slices must read as the whole.
    std::string olderText, olderRead;
    bool chinese = false;  // in GR now: GB 2312, or ISO-8859-1's upper half as a text begins
    for (int line = 0; olderText.size() < 2 * 1024 * 1024; ++line) {
        static const std::pair<const char*, const char*> kChinese[] = {
            {"\xc0\xee\xcb\xc4 \xbf\xcd\xbb\xa7\n", "李四 客户 "},
            {"\xbf\xcd\xbb\xa7\n", "客户 "},
            {"Agent \xd5\xc5\xc8\xfd\n", "Agent 张三 "},
        };
        static const std::pair<const char*, const char*> kLatin[] = {
            {"\xe9t\xe9 \xa9\n", "été © "},
            {"M\xfcller\n", "Müller "},
            {"\xe9\n", "é "},
        };
        const int turn = (line * 5 + line / 7) % 7;
        if (turn == 0 || turn == 4) {
            chinese = turn == 0;
            olderText += chinese ? "\x1b$)A\xd5\xc5\xc8\xfd\n" : "\x1b-AM\xfcller caf\xe9\n";
            olderRead += chinese ? "张三 " : "Müller café ";
        } else {
            const auto& [bytes, text] = (chinese ? kChinese : kLatin)[turn % 3];
            olderText += bytes;
            olderRead += text;
        }
    }
    // What a field keeps of a long paste: its first 131,072 UTF-16 units, at a whole character
    // (each a letter of its own here).
    auto firstUnits = [](std::string text) {
        size_t units = 0, end = 0;
        while (end < text.size()) {
            const auto lead = static_cast<unsigned char>(text[end]);
            const size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            if (units + (size == 4 ? 2 : 1) > ui::kMaxInsertedUnits) break;
            units += size == 4 ? 2 : 1;
            end += size;
        }
        text.resize(end);
        return text;
    };
    olderRead = firstUnits(olderRead);
    // And one line of 400 KB, as Xlib writes one: Chinese in a two-byte charset in GL, ISO-8859-1's
    // upper half in GR, and what no charset holds (an emoji) as UTF-8 in another coding; it is cut
    // between whole characters, the designations and the coding in force leading each slice.
    std::string olderLine, olderLineRead;
    while (olderLine.size() < 400 * 1024) {
        olderLine += "\x1b(B Agent \x1b-A\xfc \x1b%G\xf0\x9f\x98\x80\x1b%@\x1b$(AUEH}";
        olderLineRead += " Agent ü 😀张三";
    }
    olderLineRead = firstUnits(olderLineRead);
    // And 72 KB of it (in pieces) that ends inside a character of a two-byte charset: Xlib leaves
    // the half out, and the slice after the last whole character is the text's end.
    std::string olderHalf, olderHalfRead;
    for (int i = 0; i < 6000; ++i) {
        olderHalf += "\x1b$(AUEH}\x1b(B ";
        olderHalfRead += "张三 ";
    }
    olderHalf += "\x1b$(AU";
    // And 16 MB of extended segments that hold nothing, between two words: Xlib reads each segment
    // as a character it cannot convert, and leaves it out.
    std::string segments = "ok";
    while (segments.size() + 6 + 2 <= 16 * 1024 * 1024) segments += "\x1b%/1\x80\x80";
    segments += "ok";
    // And 16 MB of extended segments of length zero alone: each holds nothing, the last too,
    // which ends the text (Xlib alone would read that one as the letters of its escape).
    std::string emptySegments;
    while (emptySegments.size() + 6 <= 16 * 1024 * 1024) emptySegments += "\x1b%/1\x80\x80";
    struct Case {
        const char* name;
        ui::KeyboardType keyboard;
        std::string before;
        std::string text;  // on the clipboard (the primary selection for a middle click), or typed
        enum { Paste, PasteOverAll, ShiftInsert, MiddleClick, Typed } how;
        std::string expected;
        int questions;
        size_t limit = 11;              // the field's own
        const char* notice = nullptr;  // the text shown over the form
        std::vector<std::string> targets = {"UTF8_STRING", "text/plain;charset=utf-8"};  // as offered
        bool refuses = false;  // the field's delegate refuses every change
        bool answers = true;   // the clipboard's owner gives its bytes
        std::vector<std::string> owner = {};  // how the owner sends them (see ClipboardOwner.cpp)
        std::vector<unsigned> meanwhile = {};  // keys typed at once after the paste's, before it lands
        bool fromGtk = false;  // a GTK 4 program's text view copied the text instead
        std::vector<std::string> hostile = {};  // or another program that owns it so (see ClipboardHostile.cpp)
    } cases[] = {
        {"Ctrl+V", ui::KeyboardType::Default, "138", "0013", Case::Paste, "1380013", 1},
        {"Shift+Insert", ui::KeyboardType::Default, "138", "0013", Case::ShiftInsert, "1380013", 1},
        {"too long for the field: cut at its limit, with a word", ui::KeyboardType::Default, "138", "123456789",
         Case::Paste, "13812345678", 1, 11, ui::kInsertionCutNotice},
        {"typed past it: the same word", ui::KeyboardType::Default, "1381234567", "89", Case::Typed, "13812345678", 2,
         11, ui::kInsertionCutNotice},
        {"a paste over the selection too", ui::KeyboardType::Default, "138", "123456789012345", Case::PasteOverAll,
         "12345678901", 1, 11, ui::kInsertionCutNotice},
        {"a delegate that refuses gives its own answer", ui::KeyboardType::Default, "138", "0013", Case::Paste, "138",
         1, 11, nullptr, {"UTF8_STRING"}, true},
        {"a line break is a space, controls go", ui::KeyboardType::Default, "", "李\r\n四\x1b\u202e\u200b\t5",
         Case::Paste, "李 四 5", 1},
        {"text after a NUL comes too", ui::KeyboardType::Default, "", "李\0四5"s, Case::Paste, "李四5", 1},
        {"bytes that are not UTF-8 are ISO-8859-1, not dropped", ui::KeyboardType::Default, "", "ok\xff\xfe\xc0\xafZ",
         Case::Paste, "okÿþÀ¯Z", 1},
        {"invisible format characters go from a one-line field", ui::KeyboardType::Default, "",
         "a\u00adb\u2062c\U000E0041\u3164d", Case::Paste, "abcd", 1},
        {"a letter keeps 30 marks", ui::KeyboardType::Default, "", "e" + accents(40), Case::Paste, "e" + accents(30),
         1, 100},
        {"a paste past the most one brings is cut and says so", ui::KeyboardType::Default, "", longest + "9",
         Case::Paste, longest, 1, SIZE_MAX, ui::kInsertionCutNotice},
        {"a letter with more marks than the most keeps its first 30 and says it was cut", ui::KeyboardType::Default,
         "", "a" + accents(int(ui::kMaxInsertedUnits)), Case::Paste, "a" + accents(30), 1, 100, ui::kInsertionCutNotice},
        {"a field's own limit cuts the longest paste too", ui::KeyboardType::Default, "", longest + "9", Case::Paste,
         "88888888888", 1, 11, ui::kInsertionCutNotice},
        {"about 1 MB arrives in pieces and is cut", ui::KeyboardType::Default, "", megabyte(1'048'577), Case::Paste,
         megabyte(ui::kMaxInsertedUnits), 1, SIZE_MAX, ui::kInsertionCutNotice},
        {"again", ui::KeyboardType::Default, "", megabyte(1'051'081), Case::Paste, megabyte(ui::kMaxInsertedUnits), 1,
         SIZE_MAX, ui::kInsertionCutNotice},
        {"in more pieces", ui::KeyboardType::Default, "", megabyte(3'000'000), Case::Paste,
         megabyte(ui::kMaxInsertedUnits), 1, SIZE_MAX, ui::kInsertionCutNotice},
        {"just under one piece", ui::KeyboardType::Default, "", megabyte(1'048'575), Case::Paste,
         megabyte(ui::kMaxInsertedUnits), 1, SIZE_MAX, ui::kInsertionCutNotice},
        {"a clipboard whose owner does not give its text says so", ui::KeyboardType::Default, "138", "0013",
         Case::Paste, "138", 0, 11, ui::kPasteFailedNotice, {"UTF8_STRING"}, false, false},
        {"a number pad drops a paste's spaces", ui::KeyboardType::NumberPad, "", "138 0013 8000\n", Case::Paste,
         "13800138000", 1},
        {"and refuses a sign or a word whole, with a word", ui::KeyboardType::NumberPad, "1", "+86 138 0013 8000",
         Case::Paste, "1", 0, 11, ui::kPadRefusalNotice},
        {"as a label", ui::KeyboardType::NumberPad, "", "QQ: 1234 5678", Case::Paste, "", 0, 11, ui::kPadRefusalNotice},
        {"a phone pad drops hyphens and parentheses too", ui::KeyboardType::PhonePad, "", "(138) 0013-8000",
         Case::Paste, "13800138000", 1},
        {"and takes full-width digits and plus", ui::KeyboardType::PhonePad, "", "＋８６　１３８", Case::Paste, "+86138",
         1},
        {"and the digit keys alone", ui::KeyboardType::NumberPad, "", "12ab3", Case::Typed, "123", 3, 11,
         ui::kPadRefusalNotice},
        {"a phone pad + * # too", ui::KeyboardType::PhonePad, "", "+86a*#", Case::Typed, "+86*#", 5, 11,
         ui::kPadRefusalNotice},
        {"the numbers-and-punctuation keyboard folds full-width digits", ui::KeyboardType::NumbersAndPunctuation, "",
         "１２３.５", Case::Paste, "123.5", 1},
        {"ISO-8859-1 offered as X's STRING alone", ui::KeyboardType::Default, "", "M\xfcller", Case::Paste, "Müller",
         1, 11, nullptr, {"STRING"}},
        {"or as text without a charset", ui::KeyboardType::Default, "", "M\xfcller \xa9", Case::Paste, "Müller ©", 1,
         11, nullptr, {"text/plain"}},
        {"or as UTF-8, as xclip answers every type with its bytes", ui::KeyboardType::Default, "", "M\xfcller caf\xe9",
         Case::Paste, "Müller café", 1, 11, nullptr, {"UTF8_STRING"}},
        {"UTF-8 offered as text without a charset is UTF-8", ui::KeyboardType::Default, "", "Müller", Case::Paste,
         "Müller", 1, 11, nullptr, {"text/plain"}},
        {"UTF-8 is read as UTF-8 where it is offered too", ui::KeyboardType::Default, "", "Müller", Case::Paste,
         "Müller", 1, 11, nullptr, {"text/plain", "UTF8_STRING"}},
        {"UTF-8 with a bad byte is UTF-8, the bad byte one U+FFFD", ui::KeyboardType::Default, "", "张三\xff李四",
         Case::Paste, "张三\uFFFD李四", 1, SIZE_MAX},
        {"a cut sequence and a stray continuation byte are one U+FFFD each", ui::KeyboardType::Default, "",
         "李\xe4\xbd四\x80五", Case::Paste, "李\uFFFD四\uFFFD五", 1, SIZE_MAX},
        {"a long Chinese text keeps its characters around a bad byte", ui::KeyboardType::Default, "",
         tallyo::test::repeated("保险代理人", 12000) + "\xc0" + tallyo::test::repeated("客户", 10000), Case::Paste,
         tallyo::test::repeated("保险代理人", 12000) + "\uFFFD" + tallyo::test::repeated("客户", 10000), 1, SIZE_MAX},
        {"a paste of only invisible characters says so", ui::KeyboardType::Default, "138", "\u200b\u2060\u00ad\u202e",
         Case::Paste, "138", 0, 11, ui::kInvisiblePasteNotice},
        {"a text in pieces of 4 KB comes whole", ui::KeyboardType::Default, "", megabyte(120'000), Case::Paste,
         megabyte(120'000), 1, SIZE_MAX, nullptr, {"UTF8_STRING"}, false, true, {"--piece=4096"}},
        {"of 16 KB", ui::KeyboardType::Default, "", megabyte(1'048'576), Case::Paste, megabyte(ui::kMaxInsertedUnits),
         1, SIZE_MAX, ui::kInsertionCutNotice, {"UTF8_STRING"}, false, true, {"--piece=16384"}},
        {"of 64 KB, past the most a paste reads", ui::KeyboardType::Default, "", megabyte(16 * 1024 * 1024 + 1),
         Case::Paste, megabyte(ui::kMaxInsertedUnits), 1, SIZE_MAX, ui::kInsertionCutNotice, {"UTF8_STRING"}, false,
         true, {"--piece=65536"}},
        {"an owner that dies after three pieces: the paste failed, and says so", ui::KeyboardType::Default, "138",
         megabyte(1'048'576), Case::Paste, "138", 0, SIZE_MAX, ui::kPasteFailedNotice, {"UTF8_STRING"}, false, true,
         {"--piece=65536", "--die-after=3"}},
        {"an owner whose text X refuses in one piece gives none: the paste failed, and says so",
         ui::KeyboardType::Default, "138", megabyte(16 * 1024 * 1024 + 1), Case::Paste, "138", 0, SIZE_MAX,
         ui::kPasteFailedNotice, {"UTF8_STRING"}, false, true, {"--one-piece"}},
        {"an owner that gives an empty text pastes nothing, without a word", ui::KeyboardType::Default, "138", "",
         Case::Paste, "138", 0, SIZE_MAX, nullptr, {"UTF8_STRING"}},
        {"an owner that gives nothing, then names an atom that does not exist when asked again: the paste failed",
         ui::KeyboardType::Default, "138", "0013", Case::Paste, "138", 0, SIZE_MAX, ui::kPasteFailedNotice,
         {"UTF8_STRING"}, false, true, {"--then=bad-atom"}},
        {"or starts a text in pieces and sends none", ui::KeyboardType::Default, "138", "0013", Case::Paste, "138", 0,
         SIZE_MAX, ui::kPasteFailedNotice, {"UTF8_STRING"}, false, true, {"--then=incr"}},
        {"or puts its text in another property than the one asked", ui::KeyboardType::Default, "138", "0013",
         Case::Paste, "138", 0, SIZE_MAX, ui::kPasteFailedNotice, {"UTF8_STRING"}, false, true,
         {"--then=other-property"}},
        {"an older program that offers TEXT alone and labels it TEXT: the paste failed, and says so",
         ui::KeyboardType::Default, "138", "0013", Case::Paste, "138", 0, SIZE_MAX, ui::kPasteFailedNotice, {"TEXT"},
         false, true, {"--strict"}},
        {"an older program that sends STRING in pieces: the paste takes them", ui::KeyboardType::Default, "",
         "M\xfcller caf\xe9 ok", Case::Paste, "Müller café ok", 1, SIZE_MAX, nullptr, {"STRING"}, false, true,
         {"--strict", "--piece=4"}},
        {"1 MB of it", ui::KeyboardType::Default, "", megabyte(1'048'576), Case::Paste, megabyte(ui::kMaxInsertedUnits),
         1, SIZE_MAX, ui::kInsertionCutNotice, {"STRING"}, false, true, {"--strict", "--piece=65536"}},
        {"or COMPOUND_TEXT, its Chinese too", ui::KeyboardType::Default, "", "\x1b$)A\xd5\xc5\xc8\xfd Agent",
         Case::Paste, "张三 Agent", 1, SIZE_MAX, nullptr, {"COMPOUND_TEXT"}, false, true, {"--strict", "--piece=4"}},
        {"2 MB of it, its lines leaning on charsets earlier lines designated: read in slices as in the whole",
         ui::KeyboardType::Default, "", olderText, Case::Paste, olderRead, 1, SIZE_MAX, ui::kInsertionCutNotice,
         {"COMPOUND_TEXT"}, false, true, {"--strict", "--piece=65536"}},
        {"one line of 400 KB of it, read in slices cut inside the line", ui::KeyboardType::Default, "", olderLine,
         Case::Paste, olderLineRead, 1, SIZE_MAX, ui::kInsertionCutNotice, {"COMPOUND_TEXT"}, false, true,
         {"--strict", "--piece=65536"}},
        {"72 KB of it ending inside a character: read to its end, the half left out", ui::KeyboardType::Default, "",
         olderHalf, Case::Paste, olderHalfRead, 1, SIZE_MAX, nullptr, {"COMPOUND_TEXT"}, false, true,
         {"--strict", "--piece=65536"}},
        {"16 MB of it in extended segments of 6 bytes with no NUL: each slice costs the bytes it scans",
         ui::KeyboardType::Default, "", segments, Case::Paste, "okok", 1, SIZE_MAX, nullptr, {"COMPOUND_TEXT"}, false,
         true, {"--strict", "--piece=65536"}},
        {"16 MB of it in extended segments of length zero alone: an empty text, pasted as nothing, without a word",
         ui::KeyboardType::Default, "138", emptySegments, Case::Paste, "138", 0, SIZE_MAX, nullptr, {"COMPOUND_TEXT"},
         false, true, {"--strict", "--piece=65536"}},
        {"one ending an item, before a NUL: nothing either", ui::KeyboardType::Default, "", "ok\x1b%/1\x80\x80\0ok"s,
         Case::Paste, "okok", 1, SIZE_MAX, nullptr, {"COMPOUND_TEXT"}, false, true, {"--strict", "--piece=4"}},
        {"an older program that dies mid-way through its COMPOUND_TEXT: the paste failed, and says so",
         ui::KeyboardType::Default, "138", olderText, Case::Paste, "138", 0, SIZE_MAX, ui::kPasteFailedNotice,
         {"COMPOUND_TEXT"}, false, true, {"--strict", "--piece=65536", "--die-after=3"}},
        {"an owner that sends a byte just inside the wait for each: the paste as a whole has a deadline, then fails",
         ui::KeyboardType::Default, "138", "0013", Case::Paste, "138", 0, SIZE_MAX, ui::kPasteFailedNotice,
         {"UTF8_STRING"}, false, true, {"--piece=1", "--pace=2900"}},
        {"an owner whose list of targets is a million atoms long: the paste failed, and says so",
         ui::KeyboardType::Default, "138", "0013", Case::Paste, "138", 0, SIZE_MAX, ui::kPasteFailedNotice, {}, false,
         true, {}, {}, false, {"huge-targets", "1000000"}},
        {"a key typed while a paste is on its way goes in, and the paste lands at the caret after it",
         ui::KeyboardType::Default, "138", megabyte(120'000), Case::Paste, "138x" + megabyte(120'000), 2, SIZE_MAX,
         nullptr, {"UTF8_STRING"}, false, true, {"--piece=4096"}, {XK_x}},
        {"a caret moved meanwhile takes the paste where it went", ui::KeyboardType::Default, "138", megabyte(120'000),
         Case::Paste, megabyte(120'000) + "138", 1, SIZE_MAX, nullptr, {"UTF8_STRING"}, false, true, {"--piece=4096"},
         {XK_Home}},
        {"a GTK program's copy pastes", ui::KeyboardType::Default, "", "张三 Müller", Case::Paste, "张三 Müller", 1,
         SIZE_MAX, nullptr, {}, false, true, {}, {}, true},
        {"1 MB of it too", ui::KeyboardType::Default, "", megabyte(1'048'576), Case::Paste,
         megabyte(ui::kMaxInsertedUnits), 1, SIZE_MAX, ui::kInsertionCutNotice, {}, false, true, {}, {}, true},
        {"a middle click pastes the primary selection", ui::KeyboardType::Default, "138", "0013", Case::MiddleClick,
         "1380013", 1},
        {"in ISO-8859-1 too", ui::KeyboardType::Default, "", "M\xfcller", Case::MiddleClick, "Müller", 1, 11, nullptr,
         {"STRING"}},
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        if (!inPart(row)) continue;
        const Case& c = cases[row];
        SCOPED_TRACE(c.name);
        phone->keyboardType = c.keyboard;
        phone->setText(c.before);
        phone->maxLength = c.limit == SIZE_MAX ? 0 : c.limit;
        limit->refuses = c.refuses;
        std::unique_ptr<OtherProgram> owner;
        if (!c.hostile.empty()) {
            std::vector<std::string> words{TALLYO_CLIPBOARD_HOSTILE, "CLIPBOARD"};
            words.insert(words.end(), c.hostile.begin(), c.hostile.end());
            words.push_back(c.text);
            const uint64_t changes = desktop::clipboardServing().ownerChanges;
            owner = std::make_unique<OtherProgram>(words);
            ASSERT_EQ(owner->line(), "owned");
            // The window heard of the new owner; it reads what it offers only when asked to paste.
            ASSERT_TRUE(waitFor([&] { return heardOwnerOf("CLIPBOARD", changes); }));
        } else if (c.fromGtk)
            input->setClipboardFromGtk(c.text);
        else if (c.how != Case::Typed)
            input->setSelection(c.how == Case::MiddleClick ? "PRIMARY" : "CLIPBOARD", c.text, c.targets, c.answers,
                                c.owner);
        input->click({300, 200});
        input->sync();
        ASSERT_TRUE(phone->isEditing());
        if (c.how == Case::PasteOverAll) {
            input->key(XK_a, false, true);
            input->sync();
        }
        limit->questions = 0;
        if (c.how == Case::Typed) {
            input->typeText(c.text);
            input->sync();
        } else {
            const uint64_t pastes = ui::Clipboard::shared().answeredReads();
            if (c.how == Case::MiddleClick) {
                input->click({300, 200}, 2);
            } else {
                const bool shiftInsert = c.how == Case::ShiftInsert;
                input->key(shiftInsert ? XK_Insert : XK_v, shiftInsert, !shiftInsert);
            }
            // Sent with the paste's key, these reach the window before any answer of the
            // owner's can: the paste is still on its way when they land.
            for (const unsigned key : c.meanwhile) input->key(key);
            ASSERT_TRUE(waitFor([&] { return ui::Clipboard::shared().answeredReads() > pastes; }));
        }
        EXPECT_TRUE(phone->text() == c.expected) << phone->text().size() << " bytes: " << phone->text().substr(0, 40);
        EXPECT_EQ(limit->questions, c.questions);
        const auto notices = ui::ProgressHUD::allForView(screen);
        EXPECT_EQ(notices.size(), c.notice ? 1u : 0u);
        if (c.notice && !notices.empty()) {
            EXPECT_EQ(notices.back()->detailsLabelText(), c.notice);
            // The notice lies over the form's middle: a click there still reaches the field.
            const ui::Point middle = notices.back()->box()->convertPointTo(notices.back()->box()->bounds().center(), nullptr);
            auto under = std::make_shared<ui::TextField>(ui::Rect{middle.x - 50, middle.y - 20, 100, 40});
            root->addSubview(under);
            input->click(middle);
            input->sync();
            EXPECT_TRUE(under->isEditing()) << "the click passed the notice";
            under->resignFirstResponder();
            under->removeFromSuperview();
        }
        ui::ProgressHUD::hideAllForView(screen, false);
        phone->resignFirstResponder();
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, TextEditingInputRows, ::testing::Range(0, TextEditingInputRows::kParts),
                         tallyo::test::partName);

TEST_F(FormEditingInput, AFormFieldRefusesWholeWhatWouldPassItsLimitAndSaysSoOverASelectionToo) {
    // Another program's copy, pasted over all of a form's field with Ctrl+A, Ctrl+V, and typed
    // at the end of a full one.
    std::string han;
    for (int i = 0; i < 300; ++i) han += "优";
    struct Case {
        const char* name;
        std::function<ui::View&()> open;  // pushes the screen; its field
        size_t limit;
    } cases[] = {
        {"公司优势", [&]() -> ui::View& { return *push<QHAddStrengthViewController>()->contentTV; }, 255},
        {"风采", [&]() -> ui::View& { return *push<QHCreateFengcaiViewController>()->editTV; }, 25},
        {"活动名称", [&]() -> ui::View& { return titleField(*push<QHEditActivityViewController>()); }, 10},
        {"活动描述", [&]() -> ui::View& { return description(*push<QHEditActivityViewController>()); }, 255},
    };
    auto textOf = [](ui::View& field) {
        if (auto* view = dynamic_cast<ui::TextView*>(&field)) return view->text();
        return dynamic_cast<ui::TextField&>(field).text();
    };
    // The notice shown over the window, taken away.
    auto told = [&] {
        const auto notices = ui::ProgressHUD::allForView(window);
        const std::string notice = notices.size() == 1 ? notices.back()->detailsLabelText().value_or("") : "";
        ui::ProgressHUD::hideAllForView(window, false);
        return notice;
    };
    auto pasteOverAll = [&](const std::string& text) {
        input->setClipboard(text);
        input->key(XK_a, false, true);
        const uint64_t pastes = ui::Clipboard::shared().answeredReads();
        input->key(XK_v, false, true);
        ASSERT_TRUE(waitFor([&] { return ui::Clipboard::shared().answeredReads() > pastes; }));
        input->sync();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string notice = "最多只能输入" + std::to_string(c.limit) + "个字符";
        ui::View& field = c.open();
        clickInto(field);
        input->typeText("abc");
        input->sync();
        ASSERT_EQ(textOf(field), "abc");
        // A letter of two units across the limit refuses the whole paste.
        pasteOverAll(han.substr(0, (c.limit - 1) * 3) + "😀");
        EXPECT_EQ(textOf(field), "abc");
        EXPECT_EQ(told(), notice);
        pasteOverAll(han.substr(0, (c.limit - 1) * 3));
        EXPECT_EQ(textOf(field), han.substr(0, (c.limit - 1) * 3));
        EXPECT_EQ(told(), "");
        input->typeText("d");
        input->sync();
        EXPECT_EQ(textOf(field), han.substr(0, (c.limit - 1) * 3) + "d");
        EXPECT_EQ(told(), "");
        input->typeText("e");
        input->sync();
        EXPECT_EQ(textOf(field), han.substr(0, (c.limit - 1) * 3) + "d");
        EXPECT_EQ(told(), notice) << "typing past the limit says so";
        pop();
    }
}

TEST_F(FormEditingInput, TheEditMenuOfAFieldAtTheTopOfAScreenLeavesTheBarsBackArrowUncovered) {
    // A right click in a form's first field: the menu shows off the screen's bar (below the
    // field where above it would cover the back arrow), pointing at the field.
    struct Case {
        const char* name;
        std::function<ui::View&()> open;  // pushes the screen; its field
    } cases[] = {
        {"公司优势", [&]() -> ui::View& { return *push<QHAddStrengthViewController>()->contentTV; }},
        {"风采", [&]() -> ui::View& { return *push<QHCreateFengcaiViewController>()->editTV; }},
        {"活动名称", [&]() -> ui::View& { return titleField(*push<QHEditActivityViewController>()); }},
    };
    auto& menu = ui::MenuController::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::View& field = c.open();
        const ui::Rect shownField = field.convertRectTo(field.bounds(), nullptr);
        // Some text, so the menu holds 全选.
        clickInto(field);
        input->typeText("abc");
        input->click({shownField.x + 20, shownField.y + std::min(shownField.height / 2, 15.0)}, 3);
        input->sync();
        ASSERT_TRUE(menu.isMenuVisible());
        auto bubble = menu.menuView();
        ASSERT_TRUE(bubble);
        const ui::Rect shown = bubble->convertRectTo(bubble->bounds(), nullptr);
        auto& bar = nav->navigationBar();
        EXPECT_FALSE(shown.intersects(bar.convertRectTo(bar.bounds(), nullptr)))
            << "the menu at " << shown.y << " covers the bar, the field at " << shownField.y;
        if (bubble->arrow() == ui::MenuBubble::Arrow::Up) {
            EXPECT_GE(shown.minY(), shownField.minY());
        }
        menu.setMenuVisible(false);
        pop();
    }
}

TEST_F(FormEditingInput, ADragOnAnEditedInputMovesTheFormWhenItGoesUpAndSelectsWhenItGoesSideways) {
    struct Case {
        const char* name;
        bool description;  // the text view, else the title field
        bool edited;
        std::string text;  // typed after the click, or set when longer than the view shows
        bool upward;       // 150 points up, else 100 to the right
        bool formMoves;
    } cases[] = {
        {"a field not edited: the form moves", false, false, "", true, true},
        {"an edited field: the form moves and editing ends", false, true, "thanks to all", true, true},
        {"a sideways drag in it selects", false, true, "thanks to all", false, false},
        {"an edited text view that shows all its text: the form moves", true, true, "one line", true, true},
        {"a sideways drag in it selects", true, true, "one line", false, false},
        {"one with more text than it shows keeps the drag and selects", true, true,
         std::string(40, 'w') + " " + std::string(40, 'w') + " " + std::string(40, 'w') + " " + std::string(40, 'w'),
         true, false},
    };
    // How far the same drag, from the same place, moves the form with nothing edited: a drag that
    // begins on an edited input hands the whole of it to the form.
    auto uneditedMove = [&](double offset, ui::Point start) {
        auto editor = std::make_shared<QHEditActivityViewController>();
        nav->pushViewController(editor, false);
        ui::test::settle();
        editor->tableView->setContentOffset({0, offset}, false);
        const double before = editor->tableView->contentOffset().y;
        input->drag(start, {start.x, start.y - 150});
        input->sync();
        const double moved = editor->tableView->contentOffset().y - before;
        nav->popViewController(false);
        ui::test::settle();
        return moved;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = std::make_shared<QHEditActivityViewController>();
        nav->pushViewController(editor, false);
        ui::test::settle();
        ui::View* target = nullptr;
        if (c.description) {
            auto cell = std::dynamic_pointer_cast<QHTextViewCell>(editor->tableView->cellForRow({2, 0}));
            ASSERT_TRUE(cell);
            target = cell->textView.get();
        } else {
            auto cell = std::dynamic_pointer_cast<QHTextFiledCell>(editor->tableView->cellForRow({0, 0}));
            ASSERT_TRUE(cell);
            target = cell->editField.get();
        }
        // Near the input's top left, where it shows now.
        auto startIn = [](const ui::View& view) {
            const ui::Rect frame = view.convertRectTo(view.bounds(), nullptr);
            return ui::Point{frame.x + 20, frame.y + std::min(frame.height / 2, 20.0)};
        };
        if (c.edited) {
            input->click(startIn(*target));
            input->sync();
            ASSERT_EQ(window->firstResponder(), target);
            if (c.text.size() > 40) {
                static_cast<ui::TextView*>(target)->setText(c.text);
            } else {
                input->typeText(c.text);
                input->sync();
            }
            ui::test::settle();  // the form scrolls an edited row into sight
        }
        const double before = editor->tableView->contentOffset().y;
        const ui::Point start = startIn(*target);
        input->drag(start, c.upward ? ui::Point{start.x, start.y - 150} : ui::Point{start.x + 100, start.y});
        input->sync();
        const double moved = editor->tableView->contentOffset().y - before;
        if (c.formMoves) {
            EXPECT_GT(moved, 50);  // the bounce at the top holds 150 points back to 89
            EXPECT_EQ(window->firstResponder(), nullptr);
        } else {
            EXPECT_EQ(moved, 0);
            EXPECT_EQ(window->firstResponder(), target);
            auto* editing = dynamic_cast<ui::TextField*>(target);
            const ui::TextRange selection = editing ? editing->selectedRange()
                                                    : static_cast<ui::TextView*>(target)->selectedRange();
            EXPECT_GT(selection.length, 0u);
        }
        window->endEditing(true);
        nav->popViewController(false);
        ui::test::settle();
        if (c.formMoves && c.edited) {
            EXPECT_NEAR(moved, uneditedMove(before, start), 1) << "the edited drag moves the form as far as an unedited one";
        }
    }
}

TEST_F(FormEditingInput, ASidewaysDragAcrossARowOrAButtonOfAFormOpensNothingWhereAClickDoes) {
    struct Case {
        const char* name;
        bool customerForm;  // else the activity form
        ui::IndexPath row;  // dragged across; section -1: the activity form's 确认 button
    } cases[] = {
        {"客户来源", true, {0, 3}},
        {"是否签约", true, {2, 1}},
        {"客户类型", true, {2, 2}},
        {"the 确认 button at the end of the activity form's list", false, {-1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::ViewControllerPtr form;
        ui::Point at;
        if (c.customerForm) {
            auto customer = push<QHAddCustomerInfoViewController>();
            form = customer;
            at = rowPoint(*customer->table, c.row);
        } else {
            auto editor = push<QHEditActivityViewController>();
            form = editor;
            auto footer = editor->tableView->tableFooterView();
            ASSERT_TRUE(footer && !footer->subviews().empty());
            at = middleOf(*footer->subviews().front());
        }
        // A chooser, a question or the form's refusal.
        auto opened = [&] {
            return !ui::AlertView::visibleAlerts().empty() || ui::Popup::current(*form) != nullptr ||
                   !hudText(form->view()).empty();
        };
        input->drag({at.x - 75, at.y}, {at.x + 75, at.y});
        input->sync();
        ui::test::settle();
        EXPECT_FALSE(opened()) << "a drag 150 points across it is no tap";
        input->click(at);
        input->sync();
        ui::test::settle();
        EXPECT_TRUE(opened()) << "a click opens it";
        pop();
    }
}

TEST_F(FormEditingInput, OnceADateRowOpensTheSheetTheKeysTurnAndAnswerItAndTypingReachesNoField) {
    struct Case {
        const char* name;
        int downs;          // Down presses once the sheet is up
        std::string typed;  // typed then
        unsigned answer;    // the key pressed last, 0 for none
        bool sheetUp;
        bool dateTaken;     // the start date is the one turned to, else still today's
        bool editAbove = false;  // 活动名称 above the sheet is clicked into before the key
    } cases[] = {
        {"Down turns the wheel, not 活动名称's caret", 1, "", 0, true, false},
        {"typing reaches no field", 0, "xyz", 0, true, false},
        {"Escape is 取消: the sheet goes, the date stays", 1, "", XK_Escape, false, false},
        {"Return is 确定: the date turned to is taken", 1, "", XK_Return, false, true},
        {"with 活动名称 editing above the sheet, Escape is still 取消, and the field keeps the keys", 1, "",
         XK_Escape, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = push<QHEditActivityViewController>();
        ui::TextField& title = titleField(*editor);
        clickInto(title);
        ASSERT_EQ(window->firstResponder(), &title);
        input->typeText("trip");
        input->click(rowPoint(*editor->tableView, {1, 1}));  // 开始时间
        input->sync();
        ui::test::settle();
        ASSERT_TRUE(editor->dataView->isUp());
        EXPECT_EQ(window->firstResponder(), nullptr) << "the sheet ended the editing";
        const std::string today = editor->dic.value("h_start_date", "");
        for (int i = 0; i < c.downs; ++i) input->key(XK_Down);
        input->typeText(c.typed);
        input->sync();
        const std::string turned = editor->dataView->selectedDateText();
        if (c.downs > 0) {
            EXPECT_NE(turned, today) << "the wheel turned";
        }
        if (c.editAbove) {
            clickInto(titleField(*editor));
            ASSERT_TRUE(editor->dataView->isUp());
        }
        if (c.answer) input->key(c.answer);
        input->sync();
        ui::test::settle();
        // The form may have drawn its rows again meanwhile: the title row's field as it is now.
        EXPECT_EQ(titleField(*editor).text(), "trip");
        EXPECT_EQ(editor->dic.value("h_title", ""), "trip");
        EXPECT_EQ(editor->dataView->isUp(), c.sheetUp);
        EXPECT_EQ(editor->dic.value("h_start_date", ""), c.dateTaken ? turned : today);
        EXPECT_EQ(window->firstResponder(), c.editAbove ? &titleField(*editor) : nullptr);
        pop();
    }
}

TEST_F(FormEditingInput, TabGoesOnlyToTheInputsOfTheDialogInFrontThatNothingCovers) {
    enum Where { ActivityForm, UnderDateSheet, TagPopup };
    struct Case {
        const char* name;
        Where where;
        bool staysPut;  // Tab keeps the input it left, else the activity's description takes it
    } cases[] = {
        {"on the activity form Tab goes from 活动名称 to 活动描述", ActivityForm, false},
        {"with the date sheet up, 活动描述 half under it is passed over", UnderDateSheet, true},
        {"in the customer tag popup Tab stays in its field, not 姓名 under the dimming", TagPopup, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::View* from = nullptr;
        ui::View* next = nullptr;
        if (c.where == TagPopup) {
            auto customer = push<QHAddCustomerInfoViewController>();
            input->click(rowPoint(*customer->table, {2, 3}));  // 兴趣爱好
            input->sync();
            ui::test::settle();
            ASSERT_EQ(ui::Popup::current(*customer), customer->tagView);
            from = next = customer->tagView->editTF.get();
        } else {
            auto editor = push<QHEditActivityViewController>();
            if (c.where == UnderDateSheet) {
                input->click(rowPoint(*editor->tableView, {1, 1}));  // 开始时间
                input->sync();
                ui::test::settle();
                ASSERT_TRUE(editor->dataView->isUp());
            }
            from = &titleField(*editor);
            next = c.staysPut ? from : &description(*editor);
        }
        clickInto(*from);
        ASSERT_EQ(window->firstResponder(), from);
        input->key(XK_Tab);
        input->typeText("ab");
        input->sync();
        EXPECT_EQ(window->firstResponder(), next);
        const auto* field = dynamic_cast<ui::TextField*>(next);
        EXPECT_EQ(field ? field->text() : static_cast<ui::TextView*>(next)->text(), "ab");
        pop();
    }
}
