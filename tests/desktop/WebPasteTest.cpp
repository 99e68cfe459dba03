// A web page's paste through the real window, as a person makes it, of what another program
// copied or selected: the app reads the selection itself (the engine, which reads through GDK,
// would find nothing there), and the page gets the text in its paste event and its field.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/DesktopWindowTest.h"
#include "platform/core/JsonText.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"
#include "platform/desktop/Window.h"
#include "platform/ui/Button.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/MenuBubble.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextInput.h"
#include "platform/webview/WebView.h"
#include "support/InParts.h"
#include "support/LoopbackServer.h"
#include "support/Waits.h"
#include "support/XInput.h"

// After the app's headers: X's own names (None, Window…) are macros and types.
#include <gdk/x11/gdkx.h>

namespace {

using tallyo::test::kPageWait;

// Each document records the paste events its own scripts hear: the types and text of their
// clipboardData. A page told to (window.cancels) cancels them.
constexpr const char* kRecorder =
    "<script>window.pastes = []; document.addEventListener('paste', function (e) {"
    " var d = e.clipboardData; pastes.push({types: d ? Array.from(d.types) : [], text: d ? d.getData('text/plain') : null});"
    " if (window.cancels) e.preventDefault(); });"
    " window.inputs = 0; document.addEventListener('input', function () { ++inputs; });"
    " window.keyups = 0; addEventListener('keyup', function () { ++keyups; });"
    " window.releases = 0; addEventListener('mouseup', function () { ++releases; });</script>";

std::string mainPage() {
    return std::string("<!DOCTYPE html><meta charset='utf-8'><style>body { margin: 0 }"
                       " .f { display: block; box-sizing: border-box; width: 340px; height: 44px; margin: 8px;"
                       " font: 18px sans-serif; border: 1px solid #888; padding: 4px }</style>"
                       "<input id='input' class='f'>"
                       "<p id='plain' class='f' style='border: 0; height: 30px'>页面上的文字 plain text</p>"
                       "<textarea id='textarea' class='f' style='height: 66px'></textarea>"
                       "<div id='editable' class='f' contenteditable style='height: 66px'></div>"
                       "<iframe id='frame' class='f' style='height: 72px; border: 0; padding: 0' src='frame'></iframe>"
                       "<div id='host' class='f' style='border: 0; padding: 0'></div>"
                       "<input id='number' type='number' class='f'>"
                       "<div id='closed' class='f' style='border: 0; padding: 0'></div>") +
           kRecorder +
           "<script>var inner = \"<input id='inner' style='box-sizing: border-box; width: 340px; height: 44px;"
           " font: 18px sans-serif'>\";"
           " document.getElementById('host').attachShadow({mode: 'open'}).innerHTML = inner;"
           // The page keeps its closed root to itself; the case reaches it through the page.
           " var closedHost = document.getElementById('closed');"
           " closedHost.closedRoot = closedHost.attachShadow({mode: 'closed'});"
           " closedHost.closedRoot.innerHTML = inner;</script>";
}

std::string framePage() {
    return std::string("<!DOCTYPE html><meta charset='utf-8'><body style='margin: 0'>"
                       "<input id='input' style='box-sizing: border-box; width: 340px; height: 44px; "
                       "font: 18px sans-serif'><p id='plain' style='margin: 0; font: 18px sans-serif'>广告 an ad</p>") +
           kRecorder;
}

// Where a field of the page is, as scripts of the page's own world find it, and whose records
// hear its paste.
struct Place {
    const char* name;
    const char* field;     // the element
    const char* document;  // the window whose scripts record its pastes
    const char* frame;     // the frame element it lies in, or null
    bool plain = false;    // text no one edits, which takes no focus
};
const Place kInput{"an input", "document.getElementById('input')", "window", nullptr};
const Place kTextarea{"a text area", "document.getElementById('textarea')", "window", nullptr};
const Place kEditable{"an editable element", "document.getElementById('editable')", "window", nullptr};
const Place kFramed{"an input in a frame", "document.getElementById('frame').contentDocument.getElementById('input')",
                    "document.getElementById('frame').contentWindow", "document.getElementById('frame')"};
const Place kShadow{"an input in a shadow root", "document.getElementById('host').shadowRoot.getElementById('inner')",
                    "window", nullptr};
const Place kClosed{"an input in a closed shadow root", "document.getElementById('closed').closedRoot.getElementById('inner')",
                    "window", nullptr};
const Place kNumber{"a number field", "document.getElementById('number')", "window", nullptr};
const Place kPlain{"the page's plain text", "document.getElementById('plain')", "window", nullptr, true};
const Place kFramedPlain{"a frame's plain text", "document.getElementById('frame').contentDocument.getElementById('plain')",
                         "document.getElementById('frame').contentWindow", "document.getElementById('frame')", true};

enum class Gesture { ControlV, ShiftInsert, MenuPaste, MiddlePress };

class WebPaste : public tallyo::test::DesktopWindowTest {
protected:
    void SetUp() override {
        DesktopWindowTest::SetUp();
        if (!ready()) return;
        // A notice stays until the case looks at it.
        core::RunLoop::main().useVirtualClock();
        server.on("/page", tallyo::test::Reply::text(mainPage(), "text/html; charset=utf-8"));
        server.on("/frame", tallyo::test::Reply::text(framePage(), "text/html; charset=utf-8"));
        if (!ui::WebView().isAvailable()) GTEST_SKIP() << "no web engine";
    }
    void TearDown() override {
        if (web) release();
        ui::ProgressHUD::hideAllForView(screen, false);
        DesktopWindowTest::TearDown();
    }

    // A web view in the window with the page loaded, its own scripts on or off.
    void load(bool pageScripts = true) {
        web = std::make_shared<ui::WebView>(ui::Rect{0, 64, 375, 560});
        root->addSubview(web);
        window->placeWebViews();  // as the window's next drawing would
        web->setPageScriptsEnabled(pageScripts);
        web->loadURL(server.url("page"));
        ASSERT_TRUE(core::RunLoop::main().runUntil(
            [&] { return !web->isLoading() && web->url() == server.url("page"); }, kPageWait));
        // The frame's document too.
        ASSERT_TRUE(core::RunLoop::main().runUntil(
            [&] { return run("document.getElementById('frame').contentDocument.readyState") == Json("complete"); },
            kPageWait));
    }

    // Lets go of the web view, and tells whether its engine's view then goes: nothing of a
    // paste (a reply the page waits for, the engine's own work) may keep it.
    bool release() {
        auto* engine = G_OBJECT(web->nativeWidget());
        bool finalized = false;
        g_object_weak_ref(engine, noteFinalized, &finalized);
        web->removeFromSuperview();
        window->placeWebViews();  // as the window's next drawing would
        web.reset();
        const bool gone = core::RunLoop::main().runUntil([&] { return finalized; }, kPageWait);
        if (!gone) g_object_weak_unref(engine, noteFinalized, &finalized);
        return gone;
    }
    static void noteFinalized(gpointer finalized, GObject*) { *static_cast<bool*>(finalized) = true; }

    Json run(const std::string& script) {
        auto ran = web->evaluateScriptAndWait(script, kPageWait);
        EXPECT_TRUE(ran.ok()) << script << ": " << ran.error();
        return ran.ok() ? ran.value() : Json();
    }

    std::string textOf(const Place& place) {
        const Json text =
            run(std::string("(function (e) { return e.isContentEditable || !('value' in e) ? e.innerText : e.value; })(") +
                place.field + ")");
        return text.is_string() ? text.get<std::string>() : "(no text)";
    }

    // Whether the focus, followed through frames and shadow roots, is on the field.
    bool focused(const Place& place) {
        return run(std::string("(function () { var e = document.activeElement; while (e) {"
                               " var inner = e.shadowRoot && e.shadowRoot.activeElement ||"
                               " e.closedRoot && e.closedRoot.activeElement ||"
                               " e.contentDocument && e.contentDocument.activeElement; if (!inner) break; e = inner; }"
                               " return e === ") +
                   place.field + "; })()") == Json(true);
    }

    // The middle of the field, in the window.
    ui::Point centreOf(const Place& place) {
        const std::string frame = place.frame ? std::string(place.frame) + ".getBoundingClientRect()" : "{left: 0, top: 0}";
        const Json box = run(std::string("(function (f, r) { return [f.left + r.left + r.width / 2, f.top + r.top + r.height / 2]; })(") +
                             frame + ", " + place.field + ".getBoundingClientRect())");
        if (!box.is_array()) return {};
        const ui::Point origin = web->convertPointTo({0, 0}, nullptr);
        return {origin.x + box[0].get<double>(), origin.y + box[1].get<double>()};
    }

    // Clicks into the field and waits until it has the focus.
    // (Plain text: until its document had the click.)
    void clickInto(const Place& place) {
        const ui::Point at = centreOf(place);
        const Json releases = run(std::string(place.document) + ".releases");
        input->click(at);
        ASSERT_TRUE(core::RunLoop::main().runUntil(
            [&] { return place.plain ? run(std::string(place.document) + ".releases") != releases : focused(place); },
            kPageWait))
            << (place.plain ? "the page had no click" : "the field took no focus");
    }

    // The notices over the window.
    std::vector<std::string> notices() {
        std::vector<std::string> texts;
        for (const auto& hud : ui::ProgressHUD::allForView(screen)) texts.push_back(hud->detailsLabelText().value_or(""));
        return texts;
    }

    // The titles of the app's edit menu while it shows, else none.
    static std::vector<std::string> menuTitles() {
        std::vector<std::string> titles;
        auto& menu = ui::MenuController::shared();
        if (auto bubble = menu.menuView(); bubble && menu.isMenuVisible())
            for (const auto& button : bubble->buttons()) titles.push_back(button->currentTitle());
        return titles;
    }

    // Clicks the item titled `title` of the app's edit menu.
    void chooseFromMenu(const std::string& title) {
        auto bubble = ui::MenuController::shared().menuView();
        ASSERT_TRUE(bubble) << "no edit menu";
        for (const auto& button : bubble->buttons())
            if (button->currentTitle() == title) return input->click(button->convertPointTo(button->bounds().center(), nullptr));
        ADD_FAILURE() << "no " << title << " in the edit menu";
    }

    // The page's context menu, opened with a right click on `at`: the app's edit menu, drawn in the
    // window, and its paste item clicked.
    void pasteFromContextMenu(ui::Point at) {
        input->click(at, 3);
        ASSERT_TRUE(core::RunLoop::main().runUntil(
            [&] {
                const auto titles = menuTitles();
                return std::find(titles.begin(), titles.end(), "粘贴") != titles.end();
            },
            kPageWait))
            << "no edit menu with a paste item";
        chooseFromMenu("粘贴");
    }

    void gesture(Gesture how, ui::Point at) {
        switch (how) {
            case Gesture::ControlV: input->key(XK_v, false, true); break;
            case Gesture::ShiftInsert: input->key(XK_Insert, true, false); break;
            case Gesture::MenuPaste: pasteFromContextMenu(at); break;
            case Gesture::MiddlePress: input->click(at, 2); break;
        }
    }

    tallyo::test::LoopbackServer server;
    std::shared_ptr<ui::WebView> web;
};

class WebPasteRows : public tallyo::test::InParts<WebPaste, 3> {};

// Another program's process, stopped until this ends: an owner busy elsewhere.
class Stopped {
public:
    explicit Stopped(int pid) : pid_(pid) {
        if (pid_ > 0) kill(pid_, SIGSTOP);
    }
    ~Stopped() {
        if (pid_ > 0) kill(pid_, SIGCONT);
    }
    Stopped(const Stopped&) = delete;
    Stopped& operator=(const Stopped&) = delete;

private:
    int pid_;
};

// Another program that owns the CLIPBOARD and answers nothing (tallyo-clipboard-owner --silent):
// it tells what it is asked on its output. It ends with this object.
class SilentOwner {
public:
    SilentOwner() {
        std::vector<std::string> words{TALLYO_CLIPBOARD_OWNER, "--silent", "CLIPBOARD", "UTF8_STRING"};
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        gint in = -1;
        GError* error = nullptr;
        if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_,
                                      &in, &out_, nullptr, &error)) {
            ADD_FAILURE() << "the owner did not start: " << (error ? error->message : "");
            g_clear_error(&error);
            return;
        }
        close(in);  // it owns no bytes
        fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
        if (!core::RunLoop::main().runUntil([&] { return said("owned"); }, kPageWait)) ADD_FAILURE() << "not owned";
    }
    ~SilentOwner() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }
    SilentOwner(const SilentOwner&) = delete;
    SilentOwner& operator=(const SilentOwner&) = delete;

    // Whether it has written the line `line`; it does not wait.
    bool said(const std::string& line) {
        char buffer[256];
        for (ssize_t n; out_ >= 0 && (n = read(out_, buffer, sizeof buffer)) > 0;) output_.append(buffer, size_t(n));
        return ("\n" + output_).find("\n" + line + "\n") != std::string::npos;
    }
    // Whether it was asked for anything but its list of targets (the text itself).
    bool askedForText() {
        said("");
        for (size_t start = 0, end; (end = output_.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = output_.substr(start, end - start);
            if (line.rfind("asked ", 0) == 0 && line != "asked TARGETS") return true;
        }
        return false;
    }

private:
    GPid pid_ = 0;
    int out_ = -1;
    std::string output_;
};

TEST_P(WebPasteRows, APagesPasteOfAnotherProgramsTextGoesThroughTheAppsReadIntoEveryEditablePlace) {
    if (!ready()) return;
    const std::string copied = "别处复制的文字 copied";
    const std::string selected = "别处选中的文字 selected";
    // Quotes, backslashes, line and paragraph separators, a closing script tag and CJK: a value,
    // never script source.
    const std::string awkward = "\"双\" 'single' \\ back\\\\slash \u2028 line\u2029para </script><script>x()</script> ${x} `t`\n第二行";
    // A letter of two units across what one insertion takes: cut before it.
    const std::string longest(ui::kMaxInsertedUnits - 1, 'a');
    const std::string tooLong = longest + "😀tail";
    const std::string ownCopy = "本应用复制的文字";
    // Lines as another program writes them, and as a browser's paste gives them to a text area.
    const std::string crlf = "第一行 <b>&amp;</b>\r\n第二行\r\n\r\n第四行";
    const std::string lines = "第一行 <b>&amp;</b>\n第二行\n\n第四行";
    // 300 KB of 3,840 lines, within what one insertion takes.
    std::string many;
    for (int i = 0; i < 3840; ++i) many += "第" + std::to_string(i) + "行：一段表单里粘贴的说明文字，共计二十多个字 OK。\n";
    struct Row {
        std::string name;
        Gesture how;
        const Place& place;
        std::string text;  // what the selection the gesture reads holds
        std::string expected;
        bool seen = true;  // the page's paste event held the text
        const char* notice = nullptr;
        enum Source { Other, Refusing, Own } source = Other;
        bool cancels = false;
        bool pageScriptsOff = false;
        // What happens while the app reads the selection.
        enum Meanwhile { Nothing, FocusLeaves, ViewGoes, EngineEnds } meanwhile = Nothing;
        // Where the gesture lands when not in the place; the person then pastes with Control+V into
        // the place, and that paste's text alone comes, read once.
        const Place* at = nullptr;
        // The text the page's paste event holds, when not what the field shows.
        std::optional<std::string> heard;
        // Control+Z takes the paste back whole, Control+Shift+Z and Control+Y make it again.
        bool undoes = false;
        // So do the edit menu's 撤销 and 重做, in place of the keys.
        bool undoesByMenu = false;
        // The selection's owner holds the keyboard (a terminal where the person selected the
        // text) while the person presses into the window.
        bool focusElsewhere = false;
        // The field's maxlength, when it has one.
        int maxLength = -1;
        // The field's type, when the row sets one.
        std::string type;
    };
    std::vector<Row> rows;
    const struct {
        const char* name;
        Gesture how;
    } gestures[] = {{"Control+V", Gesture::ControlV},
                    {"Shift+Insert", Gesture::ShiftInsert},
                    {"the context menu's paste", Gesture::MenuPaste},
                    {"a middle press (the primary selection)", Gesture::MiddlePress}};
    for (const auto& g : gestures)
        for (const Place* place : {&kInput, &kTextarea, &kEditable}) {
            const std::string text = g.how == Gesture::MiddlePress ? selected : copied;
            rows.push_back({std::string(g.name) + " into " + place->name, g.how, *place, text, text});
        }
    rows.push_back({"Control+V into an input in a frame", Gesture::ControlV, kFramed, copied, copied});
    rows.push_back({"Control+V into an input in a shadow root", Gesture::ControlV, kShadow, copied, copied});
    rows.push_back({"Control+V into an input in a closed shadow root", Gesture::ControlV, kClosed, copied, copied});
    rows.push_back({"a middle press into an input in a closed shadow root", Gesture::MiddlePress, kClosed, selected, selected});
    rows.push_back({"Control+V into a number field", Gesture::ControlV, kNumber, "2026", "2026"});
    rows.push_back({"a middle press into a number field", Gesture::MiddlePress, kNumber, "375", "375"});
    rows.push_back({"the context menu's paste into a number field", Gesture::MenuPaste, kNumber, "667", "667"});
    for (const Place* place : {&kInput, &kNumber}) {
        const std::string text = place == &kNumber ? "1280" : selected;
        Row elsewhere{std::string("a middle press into ") + place->name + " while another program holds the keyboard",
                      Gesture::MiddlePress, *place, text, text};
        elsewhere.focusElsewhere = true;
        rows.push_back(elsewhere);
    }
    {
        // As a browser gives a paste with no editable place: in the paste event alone.
        Row plain{"Control+V on the page's plain text hands the page the clipboard in its paste event", Gesture::ControlV,
                  kPlain, copied, "页面上的文字 plain text"};
        plain.heard = copied;
        rows.push_back(plain);
        Row framed{"Control+V on a frame's plain text hands the frame the clipboard in its paste event",
                   Gesture::ControlV, kFramedPlain, copied, "广告 an ad"};
        framed.heard = copied;
        rows.push_back(framed);
    }
    for (const Place* where : {&kPlain, &kFramedPlain}) {
        Row middle{std::string("a middle press on ") + where->name + " reads nothing and the page hears nothing of it",
                   Gesture::MiddlePress, kInput, selected, copied};
        middle.at = where;
        rows.push_back(middle);
    }
    {
        Row cancelled{"a page that cancels the paste keeps its field as it was", Gesture::ControlV, kEditable, copied, ""};
        cancelled.cancels = true;
        rows.push_back(cancelled);
    }
    rows.push_back({"an awkward text lands as it is", Gesture::ControlV, kTextarea, awkward, awkward});
    // Lines land at once, heard in the paste event as they were read, and are one undo step.
    const struct {
        const char* name;
        Gesture how;
        const Place& place;
        std::string text;
        std::string expected;
    } lineRows[] = {
        {"lines land in a text area at once, CRLF as LF", Gesture::ControlV, kTextarea, crlf, lines},
        {"lines land in an editable element at once", Gesture::ControlV, kEditable, lines, lines},
        {"lines pasted into an input land as one line", Gesture::MiddlePress, kInput, crlf, "第一行 <b>&amp;</b> 第二行  第四行"},
        {"300 KB of 3,840 lines land in a text area at once", Gesture::ControlV, kTextarea, many, many},
    };
    for (const auto& line : lineRows) {
        Row row{line.name, line.how, line.place, line.text, line.expected};
        row.heard = line.text;
        row.undoes = true;
        rows.push_back(row);
    }
    for (const Place* place : {&kTextarea, &kEditable}) {
        Row row{std::string("lines pasted into ") + place->name + " are taken back and made again by the edit menu",
                Gesture::ControlV, *place, crlf, lines};
        row.heard = crlf;
        row.undoes = row.undoesByMenu = true;
        rows.push_back(row);
    }
    {
        Row refusing{"an owner that refuses its text: nothing, and a notice", Gesture::ControlV, kEditable, copied, "",
                     false, ui::kPasteFailedNotice, Row::Refusing};
        rows.push_back(refusing);
    }
    {
        // A field's maxlength cuts what lands as the engine cuts its own paste: at that many UTF-16
        // units, never inside a surrogate pair; the page's paste event still holds the whole text.
        // The undo comes while the notice shows: a notice over the page takes none of its keys.
        const struct {
            const char* name;
            Gesture how;
            const Place& place;
            std::string text;
            int maxLength;
            std::string expected;
            bool undoes;
            const char* type = nullptr;  // the field's type, when the row sets it
        } limitRows[] = {
            {"lines past a text area's maxlength are cut there, with a notice", Gesture::ControlV, kTextarea, crlf, 9,
             "第一行 <b>&a", true},
            {"a text past an input's maxlength is cut there, with a notice", Gesture::ControlV, kInput, "四个字符😀尾", 5,
             "四个字符", false},
            {"lines pasted into an input past its maxlength are cut as one line", Gesture::MiddlePress, kInput, crlf, 13,
             "第一行 <b>&amp;<", false},
            {"a text area whose maxlength leaves no room takes nothing, with a notice", Gesture::ControlV, kTextarea, lines,
             0, "", false},
            // The engine cuts these itself, where the page's selection is out of sight.
            {"a text past an email field's maxlength is cut there, with a notice", Gesture::ControlV, kInput,
             "name@example.com", 8, "name@exa", false, "email"},
            {"a text past the maxlength of a field in a closed shadow root is cut there, with a notice", Gesture::ControlV,
             kClosed, "四个字符😀尾", 5, "四个字符", false},
            {"a text that fits an email field's maxlength lands whole, with no notice", Gesture::ControlV, kInput,
             "a@b.cn", 6, "a@b.cn", false, "email"},
        };
        for (const auto& limit : limitRows) {
            const bool cut = core::utf16Length(limit.text) > size_t(limit.maxLength);
            Row row{limit.name, limit.how, limit.place, limit.text, limit.expected, true,
                    cut ? ui::kInsertionCutNotice : nullptr};
            row.heard = limit.text;
            row.maxLength = limit.maxLength;
            row.undoes = limit.undoes;
            if (limit.type) row.type = limit.type;
            rows.push_back(row);
        }
    }
    rows.push_back({"an empty clipboard pastes nothing and says nothing", Gesture::ControlV, kEditable, "", "", false});
    rows.push_back({"a text past what one insertion takes is cut at a whole character, with a notice",
                    Gesture::ControlV, kTextarea, tooLong, longest, true, ui::kInsertionCutNotice});
    {
        Row gone{"a text that comes once the field lost the focus lands nowhere, with a notice", Gesture::ControlV,
                 kTextarea, copied, "", false, ui::kPasteFailedNotice};
        gone.meanwhile = Row::FocusLeaves;
        rows.push_back(gone);
    }
    {
        Row released{"a web view let go while its paste's text is on its way", Gesture::ControlV, kEditable, copied, "",
                     false};
        released.meanwhile = Row::ViewGoes;
        rows.push_back(released);
        Row ended{"the engine ended while a paste's text is on its way", Gesture::ControlV, kEditable, copied, "", false};
        ended.meanwhile = Row::EngineEnds;
        rows.push_back(ended);
        Row number{"a web view let go while a number field's paste is on its way", Gesture::ControlV, kNumber, "1", "",
                   false};
        number.meanwhile = Row::ViewGoes;
        rows.push_back(number);
    }
    {
        Row own{"the app's own copy", Gesture::ControlV, kEditable, ownCopy, ownCopy};
        own.source = Row::Own;
        rows.push_back(own);
    }
    {
        Row off{"a page whose own scripts are off", Gesture::ControlV, kEditable, copied, copied, false};
        off.pageScriptsOff = true;
        rows.push_back(off);
    }

    for (size_t i = 0; i < rows.size(); ++i) {
        if (!inPart(i)) continue;
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        load(!row.pageScriptsOff);
        if (HasFatalFailure()) return;
        if (row.cancels) run("window.cancels = true");
        if (row.maxLength >= 0) run(std::string(row.place.field) + ".maxLength = " + std::to_string(row.maxLength));
        if (!row.type.empty()) run(std::string(row.place.field) + ".type = " + core::dumpJson(Json(row.type)));
        // The selection the gesture reads holds the text; the other one something else, which
        // must not come.
        const bool primary = row.how == Gesture::MiddlePress;
        const std::string read = primary ? "PRIMARY" : "CLIPBOARD";
        const std::string other = primary ? "CLIPBOARD" : "PRIMARY";
        input->setSelection(other, primary ? copied : selected);
        if (row.source == Row::Own)
            ui::Clipboard::shared().setText(row.text);
        else
            input->setSelection(read, row.text, {"UTF8_STRING", "text/plain;charset=utf-8"}, row.source != Row::Refusing,
                                row.focusElsewhere ? std::vector<std::string>{"--focus"} : std::vector<std::string>{});
        if (HasFatalFailure()) return;
        auto* shown = GTK_WINDOW(window->nativeWindow());
        if (row.focusElsewhere) {
            ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return !gtk_window_is_active(shown); }, kPageWait))
                << "the window kept the keyboard";
        }
        clickInto(row.place);
        if (HasFatalFailure()) return;
        const uint64_t reads = ui::Clipboard::shared().answeredReads();
        const ui::Point at = centreOf(row.at ? *row.at : row.place);
        if (row.meanwhile != Row::Nothing) {
            // The owner answers only once the field lost the focus, the web view or the engine
            // went: the page heard the paste's key go up, so the paste asked for the text before.
            Stopped busy(input->selectionOwnerProcess(read));
            gesture(row.how, at);
            ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return run("window.keyups >= 1") == Json(true); },
                                                       kPageWait));
            if (row.meanwhile == Row::FocusLeaves) {
                run("document.activeElement.blur()");
                ASSERT_FALSE(focused(row.place));
            } else {
                if (row.meanwhile == Row::EngineEnds) ui::WebView::endEngine();
                EXPECT_TRUE(release()) << "the web view stayed";
                if (row.meanwhile == Row::EngineEnds) {
                    EXPECT_TRUE(core::RunLoop::main().runUntil([] { return !ui::WebView::engineEnding(); }, kPageWait))
                        << "the engine stayed";
                }
            }
        } else if (row.at) {
            // The press landed elsewhere, and its page had it; then the person's own paste.
            const std::string releases = std::string(row.at->document) + ".releases";
            const Json before = run(releases);
            gesture(row.how, at);
            ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return run(releases) != before; }, kPageWait));
            clickInto(row.place);
            if (HasFatalFailure()) return;
            input->key(XK_v, false, true);
        } else {
            gesture(row.how, at);
        }
        if (HasFatalFailure()) return;
        // The read answered, and the page had what came of it.
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return ui::Clipboard::shared().answeredReads() > reads; },
                                                   kPageWait))
            << "the app read no selection";
        if (!web) {
            // Gone: its text lands nowhere, and nothing is said of it.
            EXPECT_EQ(notices(), std::vector<std::string>{});
            continue;
        }
        const std::string heard = row.heard.value_or(row.expected.empty() ? row.text : row.expected);
        const std::string pastes = std::string(row.place.document) + ".pastes";
        if (!row.expected.empty()) {
            const Json units(core::utf16Length(row.expected));
            EXPECT_TRUE(core::RunLoop::main().runUntil(
                [&] { return run(std::string("(function (e) { return (e.isContentEditable || !('value' in e) ? e.innerText : e.value).length; })(") +
                                 row.place.field + ")") == units; },
                kPageWait));
        }
        if (row.seen && !row.pageScriptsOff) {
            EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return run(pastes + ".length") == Json(1); }, kPageWait));
        }
        if (row.notice) {
            EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return !notices().empty(); }, kPageWait)) << "no notice";
        }
        // What the page posted after the text landed has reached the app.
        run("0");
        const std::string text = textOf(row.place);
        EXPECT_TRUE(text == row.expected) << "the field holds " << text.size() << " bytes: " << text.substr(0, 80);
        EXPECT_EQ(notices(), row.notice ? std::vector<std::string>{row.notice} : std::vector<std::string>{});
        // One read: a middle press beside the place asked for none.
        if (row.at) {
            EXPECT_EQ(ui::Clipboard::shared().answeredReads(), reads + 1);
        }
        if (!row.pageScriptsOff) {
            const Json heardEvents = run(pastes);
            const Json expected = row.seen ? Json::array({{{"types", {"text/plain"}}, {"text", heard}}}) : Json::array();
            EXPECT_EQ(heardEvents.size(), expected.size()) << "the page heard " << core::dumpJson(heardEvents).substr(0, 200);
            if (heardEvents.size() == expected.size() && row.seen) {
                EXPECT_EQ(heardEvents[0]["types"], expected[0]["types"]);
                EXPECT_TRUE(heardEvents[0]["text"] == expected[0]["text"])
                    << "the paste event held " << core::dumpJson(heardEvents[0]["text"]).substr(0, 80);
            }
            // What landed came in one replace, which the page heard as one input.
            const bool landed = !row.expected.empty() && !row.place.plain;
            EXPECT_EQ(run(std::string(row.place.document) + ".inputs"), Json(landed ? 1 : 0));
        }
        if (row.undoes) {
            const std::string before = "";
            auto holds = [&](const std::string& wanted) {
                return core::RunLoop::main().runUntil([&] { return textOf(row.place) == wanted; }, kPageWait);
            };
            if (row.undoesByMenu) {
                // The menu offers each only when it would act, and it acts on the paste.
                for (const auto& [title, after] : {std::pair<std::string, std::string>{"撤销", before}, {"重做", row.expected}}) {
                    input->click(centreOf(row.place), 3);
                    EXPECT_TRUE(core::RunLoop::main().runUntil(
                        [&] {
                            const auto titles = menuTitles();
                            return std::find(titles.begin(), titles.end(), title) != titles.end();
                        },
                        kPageWait))
                        << "the menu offers " << ::testing::PrintToString(menuTitles());
                    chooseFromMenu(title);
                    EXPECT_TRUE(holds(after)) << title << " left " << textOf(row.place).substr(0, 80);
                }
            } else {
                input->key(XK_z, false, true);
                EXPECT_TRUE(holds(before)) << "Control+Z left " << textOf(row.place).substr(0, 80);
                input->key(XK_z, true, true);
                EXPECT_TRUE(holds(row.expected)) << "Control+Shift+Z left " << textOf(row.place).substr(0, 80);
                input->key(XK_z, false, true);
                EXPECT_TRUE(holds(before));
                input->key(XK_y, false, true);
                EXPECT_TRUE(holds(row.expected)) << "Control+Y left " << textOf(row.place).substr(0, 80);
            }
        }
        if (row.focusElsewhere) {
            // The press took no keyboard: the window has it back for the rows after.
            EXPECT_FALSE(gtk_window_is_active(shown));
            ASSERT_TRUE(input->takeFocus());
        }
        ui::ProgressHUD::hideAllForView(screen, false);
        EXPECT_TRUE(release()) << "the web view stayed";
    }
}

// A paste where the engine would have read the selection itself (a number field, plain text) is the
// app's read too: an owner that never answers is asked for its list of targets alone, never by the
// engine for its text, and the paste fails at the read's deadline with a word; the page hears
// nothing of it.
TEST_F(WebPaste, APasteFromAnOwnerThatNeverAnswersFailsAtTheAppsDeadlineWithAWord) {
    if (!ready()) return;
    for (const Place* place : {&kNumber, &kPlain}) {
        SCOPED_TRACE(place->name);
        load();
        if (HasFatalFailure()) return;
        SilentOwner owner;
        clickInto(*place);
        if (HasFatalFailure()) return;
        input->key(XK_v, false, true);
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return owner.said("asked TARGETS"); }, kPageWait))
            << "the app read nothing";
        EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return !notices().empty(); }, kPageWait)) << "no word";
        EXPECT_EQ(notices(), std::vector<std::string>{ui::kPasteFailedNotice});
        EXPECT_FALSE(owner.askedForText());
        EXPECT_EQ(run("pastes.length"), Json(0));
        ui::ProgressHUD::hideAllForView(screen, false);
        EXPECT_TRUE(release()) << "the web view stayed";
    }
}

// A person's undo and redo in a page's fields take back and make again what was typed there.
TEST_F(WebPaste, ControlZUndoesAndControlShiftZOrControlYRedoesTypingInAPagesFields) {
    if (!ready()) return;
    load();
    if (HasFatalFailure()) return;
    for (const Place* place : {&kInput, &kTextarea, &kEditable, &kFramed, &kClosed}) {
        SCOPED_TRACE(place->name);
        clickInto(*place);
        if (HasFatalFailure()) return;
        input->typeText("typed");
        auto holds = [&](const std::string& wanted) {
            return core::RunLoop::main().runUntil([&] { return textOf(*place) == wanted; }, kPageWait);
        };
        ASSERT_TRUE(holds("typed"));
        input->key(XK_z, false, true);
        EXPECT_TRUE(holds("")) << "Control+Z left " << textOf(*place);
        input->key(XK_z, true, true);
        EXPECT_TRUE(holds("typed")) << "Control+Shift+Z left " << textOf(*place);
        input->key(XK_z, false, true);
        EXPECT_TRUE(holds(""));
        input->key(XK_y, false, true);
        EXPECT_TRUE(holds("typed")) << "Control+Y left " << textOf(*place);
    }
}

// A right click in a page's field opens the app's edit menu there, never the engine's own: its
// items as in the app's fields (撤销 and 重做 when the page has an edit to take back or make again),
// each acting on the field.
TEST_F(WebPaste, ARightClickInAPagesFieldOpensTheAppsEditMenu) {
    if (!ready()) return;
    for (const Place* place : {&kInput, &kTextarea, &kEditable}) {
        SCOPED_TRACE(place->name);
        load();
        if (HasFatalFailure()) return;
        auto* view = static_cast<GtkWidget*>(web->nativeWidget());
        auto engineMenu = [&] {
            for (GtkWidget* child = gtk_widget_get_first_child(view); child; child = gtk_widget_get_next_sibling(child))
                if (GTK_IS_POPOVER(child) && gtk_widget_get_mapped(child)) return true;
            return false;
        };
        clickInto(*place);
        if (HasFatalFailure()) return;
        input->typeText("typed");
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return textOf(*place) == "typed"; }, kPageWait));
        struct Step {
            std::vector<std::string> titles;
            const char* choose;
            std::string after;
        } steps[] = {
            {{"粘贴", "全选", "撤销"}, "撤销", ""},
            {{"粘贴", "全选", "重做"}, "重做", "typed"},
        };
        for (const Step& step : steps) {
            input->click(centreOf(*place), 3);
            EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return menuTitles() == step.titles; }, kPageWait))
                << "the menu offers " << ::testing::PrintToString(menuTitles());
            EXPECT_FALSE(engineMenu()) << "the engine's own menu showed";
            chooseFromMenu(step.choose);
            EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return textOf(*place) == step.after; }, kPageWait))
                << step.choose << " left " << textOf(*place);
            EXPECT_FALSE(ui::MenuController::shared().isMenuVisible());
        }
        EXPECT_TRUE(release()) << "the web view stayed";
    }
}

INSTANTIATE_TEST_SUITE_P(WebPaste, WebPasteRows, ::testing::Range(0, WebPasteRows::kParts), tallyo::test::partName);

}  // namespace

