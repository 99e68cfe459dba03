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

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/DesktopWindowTest.h"
#include "platform/core/JsonText.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"
#include "platform/desktop/Window.h"
#include "platform/ui/Clipboard.h"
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
    " window.keyups = 0; addEventListener('keyup', function () { ++keyups; });</script>";

std::string mainPage() {
    return std::string("<!DOCTYPE html><meta charset='utf-8'><style>body { margin: 0 }"
                       " .f { display: block; box-sizing: border-box; width: 340px; height: 44px; margin: 8px;"
                       " font: 18px sans-serif; border: 1px solid #888; padding: 4px }</style>"
                       "<input id='input' class='f'>"
                       "<textarea id='textarea' class='f' style='height: 88px'></textarea>"
                       "<div id='editable' class='f' contenteditable style='height: 88px'></div>"
                       "<iframe id='frame' class='f' style='height: 56px; border: 0; padding: 0' src='frame'></iframe>"
                       "<div id='host' class='f' style='border: 0; padding: 0'></div>"
                       "<input id='number' type='number' class='f'>") +
           kRecorder +
           "<script>document.getElementById('host').attachShadow({mode: 'open'}).innerHTML = "
           "\"<input id='inner' style='box-sizing: border-box; width: 340px; height: 44px; font: 18px sans-serif'>\";"
           "</script>";
}

std::string framePage() {
    return std::string("<!DOCTYPE html><meta charset='utf-8'><body style='margin: 0'>"
                       "<input id='input' style='box-sizing: border-box; width: 340px; height: 44px; "
                       "font: 18px sans-serif'>") +
           kRecorder;
}

// Where a field of the page is, as scripts of the page's own world find it, and whose records
// hear its paste.
struct Place {
    const char* name;
    const char* field;     // the element
    const char* document;  // the window whose scripts record its pastes
    const char* frame;     // the frame element it lies in, or null
};
const Place kInput{"an input", "document.getElementById('input')", "window", nullptr};
const Place kTextarea{"a text area", "document.getElementById('textarea')", "window", nullptr};
const Place kEditable{"an editable element", "document.getElementById('editable')", "window", nullptr};
const Place kFramed{"an input in a frame", "document.getElementById('frame').contentDocument.getElementById('input')",
                    "document.getElementById('frame').contentWindow", "document.getElementById('frame')"};
const Place kShadow{"an input in a shadow root", "document.getElementById('host').shadowRoot.getElementById('inner')",
                    "window", nullptr};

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
            run(std::string("(function (e) { return e.isContentEditable ? e.innerText : e.value; })(") + place.field + ")");
        return text.is_string() ? text.get<std::string>() : "(no text)";
    }

    // Whether the focus, followed through frames and shadow roots, is on the field.
    bool focused(const Place& place) {
        return run(std::string("(function () { var e = document.activeElement; while (e) {"
                               " var inner = e.shadowRoot && e.shadowRoot.activeElement ||"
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
    void clickInto(const Place& place) {
        const ui::Point at = centreOf(place);
        input->click(at);
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return focused(place); }, kPageWait)) << "the field took no focus";
    }

    // The notices over the window.
    std::vector<std::string> notices() {
        std::vector<std::string> texts;
        for (const auto& hud : ui::ProgressHUD::allForView(screen)) texts.push_back(hud->detailsLabelText().value_or(""));
        return texts;
    }

    // The page's context menu, opened with a right click on `at`, and its paste item clicked.
    void pasteFromContextMenu(ui::Point at) {
        input->click(at, 3);
        auto* view = static_cast<GtkWidget*>(web->nativeWidget());
        GtkWidget* item = nullptr;
        GtkWidget* menu = nullptr;
        ASSERT_TRUE(core::RunLoop::main().runUntil(
            [&] {
                menu = nullptr;
                for (GtkWidget* child = gtk_widget_get_first_child(view); child; child = gtk_widget_get_next_sibling(child))
                    if (GTK_IS_POPOVER(child) && gtk_widget_get_mapped(child)) menu = child;
                item = menu ? labelled(menu, "Paste") : nullptr;
                // Laid out, and shown on the screen.
                if (!item || gtk_widget_get_width(item) <= 0 || gtk_widget_get_height(item) <= 0) return false;
                GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(menu));
                XWindowAttributes attributes{};
                return surface && XGetWindowAttributes(gdk_x11_display_get_xdisplay(gdk_display_get_default()),
                                                       gdk_x11_surface_get_xid(surface), &attributes) &&
                       attributes.map_state == IsViewable;
            },
            kPageWait))
            << "no context menu with a paste item";
        // The item's middle on the X screen: the menu is a surface of its own.
        graphene_point_t middle{};
        const graphene_point_t centre = GRAPHENE_POINT_INIT(float(gtk_widget_get_width(item)) / 2,
                                                            float(gtk_widget_get_height(item)) / 2);
        ASSERT_TRUE(gtk_widget_compute_point(item, menu, &centre, &middle));
        double sx = 0, sy = 0;
        gtk_native_get_surface_transform(GTK_NATIVE(menu), &sx, &sy);
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(menu));
        Display* dpy = gdk_x11_display_get_xdisplay(gdk_display_get_default());
        int rx = 0, ry = 0;
        ::Window child = 0;
        XTranslateCoordinates(dpy, gdk_x11_surface_get_xid(surface), DefaultRootWindow(dpy), int(middle.x + sx),
                              int(middle.y + sy), &rx, &ry, &child);
        const ui::Point origin = input->rootPoint({0, 0});
        input->click({rx - origin.x, ry - origin.y});
    }

    // The widget under `widget` that shows `label` (its mnemonic aside), or null.
    static GtkWidget* labelled(GtkWidget* widget, const std::string& label) {
        if (GTK_IS_LABEL(widget) && label == gtk_label_get_text(GTK_LABEL(widget))) return widget;
        for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
            if (GtkWidget* found = labelled(child, label)) return found;
        return nullptr;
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
    {
        Row cancelled{"a page that cancels the paste keeps its field as it was", Gesture::ControlV, kEditable, copied, ""};
        cancelled.cancels = true;
        rows.push_back(cancelled);
    }
    rows.push_back({"an awkward text lands as it is", Gesture::ControlV, kTextarea, awkward, awkward});
    {
        Row refusing{"an owner that refuses its text: nothing, and a notice", Gesture::ControlV, kEditable, copied, "",
                     false, ui::kPasteFailedNotice, Row::Refusing};
        rows.push_back(refusing);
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
        // The selection the gesture reads holds the text; the other one something else, which
        // must not come.
        const bool primary = row.how == Gesture::MiddlePress;
        const std::string read = primary ? "PRIMARY" : "CLIPBOARD";
        const std::string other = primary ? "CLIPBOARD" : "PRIMARY";
        input->setSelection(other, primary ? copied : selected);
        if (row.source == Row::Own)
            ui::Clipboard::shared().setText(row.text);
        else
            input->setSelection(read, row.text, {"UTF8_STRING", "text/plain;charset=utf-8"}, row.source != Row::Refusing);
        if (HasFatalFailure()) return;
        clickInto(row.place);
        if (HasFatalFailure()) return;
        const uint64_t reads = ui::Clipboard::shared().answeredReads();
        const ui::Point at = centreOf(row.place);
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
                if (row.meanwhile == Row::EngineEnds)
                    EXPECT_TRUE(core::RunLoop::main().runUntil([] { return !ui::WebView::engineEnding(); }, kPageWait))
                        << "the engine stayed";
            }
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
        if (!row.expected.empty()) {
            const Json units(core::utf16Length(row.expected));
            EXPECT_TRUE(core::RunLoop::main().runUntil(
                [&] { return run(std::string("(function (e) { return (e.isContentEditable ? e.innerText : e.value).length; })(") +
                                 row.place.field + ")") == units; },
                kPageWait));
        }
        if (row.notice)
            EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return !notices().empty(); }, kPageWait)) << "no notice";
        // What the page posted after the text landed has reached the app.
        run("0");
        const std::string text = textOf(row.place);
        EXPECT_TRUE(text == row.expected) << "the field holds " << text.size() << " bytes: " << text.substr(0, 80);
        EXPECT_EQ(notices(), row.notice ? std::vector<std::string>{row.notice} : std::vector<std::string>{});
        if (!row.pageScriptsOff) {
            const Json pastes = run(std::string(row.place.document) + ".pastes");
            const Json expected = row.seen ? Json::array({{{"types", {"text/plain"}}, {"text", row.expected.empty() ? row.text : row.expected}}})
                                           : Json::array();
            EXPECT_EQ(pastes.size(), expected.size()) << "the page heard " << core::dumpJson(pastes).substr(0, 200);
            if (pastes.size() == expected.size() && row.seen) {
                EXPECT_EQ(pastes[0]["types"], expected[0]["types"]);
                EXPECT_TRUE(pastes[0]["text"] == expected[0]["text"]) << "the paste event held " << core::dumpJson(pastes[0]["text"]).substr(0, 80);
            }
        }
        ui::ProgressHUD::hideAllForView(screen, false);
        EXPECT_TRUE(release()) << "the web view stayed";
    }
}

// A paste the app leaves to the engine (a number field takes no typed text) reads the selection
// through GDK, while the page's process waits for the owner's answer: a web view let go meanwhile,
// a script of the app's still unanswered there, goes at once, and its engine with it.
TEST_F(WebPaste, AWebViewLetGoWhileItsPageWaitsOnTheEnginesOwnReadGoesAtOnce) {
    if (!ready()) return;
    load();
    if (HasFatalFailure()) return;
    const Place number{"a number field", "document.getElementById('number')", "window", nullptr};
    SilentOwner owner;
    clickInto(number);
    if (HasFatalFailure()) return;
    input->key(XK_v, false, true);
    // The engine's read asked the owner for the text, past its list of targets: the page's
    // process waits for the answer.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return owner.askedForText(); }, kPageWait))
        << "the engine read nothing";
    auto answered = std::make_shared<bool>(false);
    web->evaluateScript("1", [answered](const Json&, const std::optional<std::string>&) { *answered = true; });
    EXPECT_TRUE(release()) << "the web view stayed";
    EXPECT_FALSE(*answered);
}

INSTANTIATE_TEST_SUITE_P(WebPaste, WebPasteRows, ::testing::Range(0, WebPasteRows::kParts), tallyo::test::partName);

}  // namespace

