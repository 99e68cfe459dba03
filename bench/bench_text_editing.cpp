// A large paste into a text view and into a one-line field, then the input's first frame, and one
// character typed into such a text, then its frame, against one Pango layout of the same text
// (the floor): editing and drawing a text should cost about one layout of it, however long it is.
// A text view lays out a long text a slice a pass of the run loop: a paste counts the passes
// that lay out the rest and the frame after them, and a key is typed once the text is laid out
// whole.
// Then a text view's cost against its own at other lengths and kinds of text: a paste of 128 K
// units with no break opportunity (a base64 blob, tabs, Arabic with no space) against 128 K of
// prose, and of the blob and of one emoji chain against 16 K of the same, and a key
// typed at the end of 128 K of prose, of unbroken text and of 2,000 short lines against a key at
// the end of 1 K of the same: the cost grows in step with the text, not with its square. And a key
// typed into a field beside one holding 128 K against one beside an empty field: a field's text
// is laid out once, not on every frame of the form. And the shapes Pango lays out in one long
// line or in many tiny paragraphs: a key after four pastes of 128 K line breaks against one after
// 1 K of them, and a key at their start and in their middle against the same key in 1 K of them;
// a key in 128 K of one emoji chain (a single grapheme), of tabs, and in the middle of 128 K of
// Arabic with no space and of 128 K of prose, against a key at the end of 1 K of prose; and the
// memory a text view holds for 128 K line breaks against what it holds for 128 K of prose. And a
// row of server text set into a field being edited, its one line holding thousands of tabs,
// against the same row with a space for each tab. And a paste of 16 MB as a person makes it: the
// process's resident memory once it is pasted into a text view and deleted again (the deletion's
// layout and the trim after it run), and its anonymous memory after the same in a one-line field
// too, against the same before, and the longest slice the main thread runs while a person types
// and scrolls in that text view after the paste (a key or a wheel move with its frame, or a pass
// of the run loop). And, in the desktop window on an X server (one of its own when none is named),
// the longest wait from a key to the frame that shows it while other programs read or flood the
// selection the app serves (100,000 requests at once among them), while another program owns the
// clipboard offering a million targets and nobody pastes, or while the app reads an older
// program's 16 MB of COMPOUND_TEXT (of Chinese lines, or of extended segments), at most 100 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "OwnDisplay.h"
#include "RatioReporter.h"
#include "platform/core/RunLoop.h"
#include "platform/desktop/Clipboard.h"
#include "platform/desktop/Window.h"
#include "platform/render/Snapshot.h"
#include "platform/render/TextLayout.h"
#include "platform/render/TextLayoutSlices.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

// After the app's headers: X's own names (None, KeyPress…) are macros.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

namespace {

constexpr double kScale = 2;
constexpr size_t kBytes = 100 * 1024;

// Prose as agents paste it: Chinese with figures and some Latin, a paragraph break now and then.
std::string prose(bool paragraphs) {
    const std::string sentence = "本计划书适用于重大疾病保险，年缴保费 12,000.00 元，保障期限至 70 周岁 (plan A-2026)。";
    std::string text;
    for (int n = 1; text.size() < kBytes; ++n) {
        text += sentence;
        if (paragraphs && n % 6 == 0) text += "\n";
    }
    return text;
}

// One letter under a pile of combining accents: one character a hundred kilobytes long, of
// which an input keeps the letter and its first 30 accents.
std::string combiningMarks(size_t bytes = kBytes) {
    std::string text = "a";
    while (text.size() < bytes) text += "\xCC\x81";
    return text;
}

struct Sample {
    const char* name;
    std::string text;
    bool multiline;     // a text view, else a one-line field
    std::string kept;   // what the input keeps of the text, when not all of it
    const std::string& shown() const { return kept.empty() ? text : kept; }
};

const std::vector<Sample>& samples() {
    static const std::vector<Sample> all = {
        {"textView", prose(true), true},
        {"field", prose(false), false},
        {"fieldCombiningMarks", combiningMarks(), false, combiningMarks(1 + 30 * 2)},
    };
    return all;
}

// `units` UTF-16 units of one kind of text.
std::string sized(const std::string& kind, size_t units) {
    std::string text;
    size_t counted = 0;
    auto add = [&](const std::string& piece) {
        for (size_t i = 0; i < piece.size() && counted < units;) {
            const auto c = static_cast<unsigned char>(piece[i]);
            const size_t bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            text.append(piece, i, bytes);
            counted += bytes == 4 ? 2 : 1;
            i += bytes;
        }
    };
    if (kind == "unbroken") {
        // A base64 blob: letters, digits, + and /, with no break opportunity anywhere.
        while (counted < units) add("QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAxMjM0NTY3ODkrLw");
    } else if (kind == "lines") {
        // Short lines of 65 units with their breaks, as a list typed line by line.
        const std::string line = "第12条 保单 P-2026-000123，客户张三，电话 13800000000，年缴保费 12,000.00 元";
        while (counted < units) {
            const size_t before = counted;
            add(line);
            while (counted < units && counted - before < 64) add(".");
            add("\n");
        }
    } else if (kind == "breaks") {
        while (counted < units) add("\n");
    } else if (kind == "emojiChain") {
        // One grapheme: emoji joined by zero-width joiners.
        add("\xF0\x9F\x91\xA9");
        while (counted < units) add("\xE2\x80\x8D\xF0\x9F\x91\xA9");
    } else if (kind == "tabs") {
        while (counted < units) add("\t");
    } else if (kind == "arabic") {
        // Arabic letters with no space: no break opportunity anywhere.
        while (counted < units) add("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7\xD8\xA8\xD9\x83\xD9\x85");
    } else {
        const std::string sentence = "本计划书适用于重大疾病保险，年缴保费 12,000.00 元，保障期限至 70 周岁 (plan A-2026)。";
        for (int n = 1; counted < units; ++n) {
            add(sentence);
            if (n % 6 == 0) add("\n");
        }
    }
    return text;
}

// The text views at sizes: what each ratio compares.
struct Sized {
    const char* name;
    std::string text;
};
const std::vector<Sized>& sizedTexts() {
    static const std::vector<Sized> all = {
        {"prose128K", sized("prose", 131072)},     {"unbroken128K", sized("unbroken", 131072)},
        {"lines128K", sized("lines", 2000 * 65)},  {"unbroken16K", sized("unbroken", 16384)},
        {"prose1K", sized("prose", 1024)},         {"unbroken1K", sized("unbroken", 1024)},
        {"lines1K", sized("lines", 1024)},         {"breaks4x128K", sized("breaks", 4 * 131072)},
        {"breaks1K", sized("breaks", 1024)},       {"emojiChain128K", sized("emojiChain", 131072)},
        {"emojiChain16K", sized("emojiChain", 16384)},
        {"tabs128K", sized("tabs", 131072)},       {"arabic128K", sized("arabic", 131072)},
    };
    return all;
}

// The inputs as a screen has them: a text view of a form's width, a field in a row.
constexpr double kViewWidth = 355, kViewHeight = 200, kFieldWidth = 300, kFieldHeight = 40;
const ui::Font kViewFont = ui::Font::system(12);   // the text view's own font
const ui::Font kFieldFont = ui::Font::system(17);  // the field's own font

// The floor: what the input keeps of the text set on a new Pango layout as the input lays it
// out (its font, the width its lines wrap at, or one paragraph for a field), on a context set
// up once.
void OneLayout(benchmark::State& state, const Sample& sample) {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 72);
    pango_context_set_round_glyph_positions(context, FALSE);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC");
    pango_font_description_set_absolute_size(font, (sample.multiline ? kViewFont : kFieldFont).size * PANGO_SCALE);
    const double wrap = kViewWidth - 2 * ui::TextView::kLineFragmentPadding;
    for (auto _ : state) {
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (sample.multiline) {
            pango_layout_set_width(layout, int(wrap * PANGO_SCALE));
        } else {
            pango_layout_set_single_paragraph_mode(layout, TRUE);
        }
        pango_layout_set_text(layout, sample.shown().c_str(), int(sample.shown().size()));
        int width = 0, height = 0;
        pango_layout_get_size(layout, &width, &height);
        benchmark::DoNotOptimize(height);
        g_object_unref(layout);
    }
    pango_font_description_free(font);
    g_object_unref(context);
}

// A window holding the sample's input, being edited.
struct Editing {
    std::shared_ptr<ui::Window> window = ui::make<ui::Window>();
    ui::ViewPtr input;

    explicit Editing(const Sample& sample) {
        window->makeKeyAndVisible();
        if (sample.multiline) {
            auto view = ui::make<ui::TextView>(ui::Rect{10, 100, kViewWidth, kViewHeight});
            view->setFont(kViewFont);
            input = view;
        } else {
            auto field = ui::make<ui::TextField>(ui::Rect{10, 100, kFieldWidth, kFieldHeight});
            field->setFont(kFieldFont);
            input = field;
        }
        window->addSubview(input);
        input->becomeFirstResponder();
    }
    ~Editing() {
        input->resignFirstResponder();
        input->removeFromSuperview();
    }
    const std::string& text() const {
        if (auto* view = dynamic_cast<ui::TextView*>(input.get())) return view->text();
        return static_cast<ui::TextField*>(input.get())->text();
    }
    void setText(const std::string& text) {
        if (auto* view = dynamic_cast<ui::TextView*>(input.get())) return view->setText(text);
        static_cast<ui::TextField*>(input.get())->setText(text);
    }
    void frame() {
        render::ImagePtr image = render::snapshot(*window, kScale);
        benchmark::DoNotOptimize(image);
    }
    // A text view lays out a long text a slice a pass: the passes that lay out the rest, until
    // its layout reaches the text's end, and the frame that shows it.
    void layOutWhole() {
        auto* view = dynamic_cast<ui::TextView*>(input.get());
        if (!view || view->editingLayout()->complete()) return;
        while (!view->editingLayout()->complete()) core::RunLoop::main().runOnce(0);
        frame();
    }
};

// Ctrl+V with the sample on the clipboard into an empty input, then the window's next frame.
void PasteAndDraw(benchmark::State& state, const Sample& sample) {
    Editing editing(sample);
    ui::Clipboard::shared().setText(sample.text);
    for (auto _ : state) {
        state.PauseTiming();
        editing.setText("");
        editing.frame();
        // What the text's deletion left to do (the heap given back) is not the paste's. Every
        // paste starts from a heap given back, whether the text deleted was long enough for the
        // input to trim it or not: pages given back cost the next paste their faults alike.
        core::RunLoop::main().drain();
        malloc_trim(0);
        state.ResumeTiming();
        editing.window->sendKey({ui::Key::V, false, true});
        editing.frame();
        editing.layOutWhole();
    }
    if (editing.text() != sample.shown()) state.SkipWithError("the paste did not bring what the input keeps");
    ui::Clipboard::shared().clear();
}

// One character typed at the end of the sample's text, then the window's next frame (between
// keys, Backspace takes the character out again).
void TypeAndDraw(benchmark::State& state, const Sample& sample) {
    Editing editing(sample);
    editing.setText(sample.shown());
    editing.layOutWhole();
    auto* view = dynamic_cast<ui::TextView*>(editing.input.get());
    auto* field = dynamic_cast<ui::TextField*>(editing.input.get());
    for (auto _ : state) {
        state.PauseTiming();
        if (editing.text() != sample.shown()) view ? view->deleteBackward() : field->deleteBackward();
        editing.frame();
        state.ResumeTiming();
        view ? view->insertText("字") : field->insertText("字");
        editing.frame();
    }
    if (editing.text() != sample.shown() + "字") state.SkipWithError("the character did not go in");
}

// One character typed into a short field while another field of the form, not being edited,
// holds `beside`, then the window's frame: the other field's text is not laid out again.
void TypeBesideField(benchmark::State& state, const std::string& beside) {
    Editing editing(Sample{"field", "", false});
    auto other = ui::make<ui::TextField>(ui::Rect{10, 200, kFieldWidth, kFieldHeight});
    other->setFont(kFieldFont);
    other->setText(beside);
    editing.window->addSubview(other);
    auto* field = static_cast<ui::TextField*>(editing.input.get());
    for (auto _ : state) {
        state.PauseTiming();
        editing.setText("保单");
        editing.frame();
        state.ResumeTiming();
        field->insertText("字");
        editing.frame();
    }
    other->removeFromSuperview();
}

// One character typed at `where` of the text's length (its start at 0, its middle at 0.5), then
// the window's frame.
void TypeAt(benchmark::State& state, const Sized& sized, double where) {
    Editing editing(Sample{sized.name, sized.text, true});
    auto* view = static_cast<ui::TextView*>(editing.input.get());
    const auto at = static_cast<size_t>(static_cast<double>(ui::utf16Length(sized.text)) * where);
    editing.setText(sized.text);
    editing.layOutWhole();
    for (auto _ : state) {
        state.PauseTiming();
        if (editing.text() != sized.text) {
            view->setSelectedRange({at + 1, 0});
            view->deleteBackward();
        }
        view->setSelectedRange({at, 0});
        editing.frame();
        state.ResumeTiming();
        view->insertText("字");
        editing.frame();
    }
    if (ui::utf16Length(editing.text()) != ui::utf16Length(sized.text) + 1) state.SkipWithError("the character did not go in");
}

// Server text set on a field being edited, then the window's frame: its one line laid out and
// drawn. What a field shows of a table row: short fields between tabs, or the same with a space
// for each tab.
std::string serverRow(bool tabs) {
    const std::string gap = tabs ? "\t" : " ";
    std::string text;
    while (g_utf8_strlen(text.c_str(), -1) < 7645) text += "12" + gap + gap + gap + "保" + gap + gap + "A";
    return text;
}

void SetIntoField(benchmark::State& state, const std::string& text) {
    Editing editing(Sample{"field", "", false});
    for (auto _ : state) {
        state.PauseTiming();
        editing.setText("");
        editing.frame();
        state.ResumeTiming();
        editing.setText(text);
        editing.frame();
    }
    if (editing.text() != text) state.SkipWithError("the text did not go in");
}

// Bytes the heap holds.
size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// What a text view holding `text` keeps on the heap, drawn once: the heap in use with it
// against the same view empty.
double heldByTextView(const std::string& text) {
    Editing editing(Sample{"held", "", true});
    editing.frame();
    const size_t before = heapInUse();
    editing.setText(text);
    editing.frame();
    editing.layOutWhole();
    const size_t after = heapInUse();
    return after > before ? double(after - before) : 0;
}

// The process's resident memory as the system counts it, all of it (VmRSS) or its anonymous
// part (RssAnon: its heaps): what it holds, not only what is in use.
double residentBytes(const std::string& field = "VmRSS:") {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) * 1024;
    return 0;
}
double anonymousBytes() { return residentBytes("RssAnon:"); }

// 16 MB of prose on the clipboard, pasted as a person pastes it (Ctrl+V), each input then
// emptied (Ctrl+A, Backspace): the process's memory after that against before it, once a short
// paste of the same text showed its letters. And the main thread's slices after the paste into
// the text view, as a person types and scrolls on: each key or wheel move with its frame, and
// each pass of the run loop between them (what was left to do, timers), the longest of them; the
// paste's own slice (the key and its frame) beside it.
struct LargePaste {
    double heapBefore = 0, heapAfter = 0, residentBefore = 0, residentAfter = 0, pasteSeconds = 0, longestSliceSeconds = 0;
    int slices = 0;
};
LargePaste largePaste() {
    // The main thread's own time: on a shared machine other work only adds to the time a clock
    // on the wall counts.
    auto threadSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    };
    const std::string large = [] {
        std::string text;
        const std::string& prose = samples().front().text;
        while (text.size() < 16 * 1000 * 1000) text += prose;
        return text;
    }();
    LargePaste found;
    Editing view(Sample{"view", "", true});
    Editing field(Sample{"field", "", false});
    auto empty = [](Editing& editing) {
        editing.window->sendKey({ui::Key::A, false, true});
        editing.window->sendKey({ui::Key::Backspace, false, false});
        editing.frame();
    };
    // The copy is made before the paste (mostly by another program): the paste is the key and
    // its frame.
    auto paste = [&](Editing& editing, const std::string& text) {
        editing.input->becomeFirstResponder();
        ui::Clipboard::shared().setText(text);
        const double pasted = threadSeconds();
        editing.window->sendKey({ui::Key::V, false, true});
        editing.frame();
        return threadSeconds() - pasted;
    };
    for (Editing* editing : {&view, &field}) {
        paste(*editing, samples().front().text.substr(0, 3000));
        empty(*editing);
    }
    // The notice a cut paste shows, once before: the process's first notice loads what every
    // notice draws with (its font, its faces), which an app has done long before a paste, and
    // which is no part of what a paste costs.
    ui::ProgressHUD::showNotice(view.window, ui::kInsertionCutNotice);
    view.frame();
    ui::ProgressHUD::hideAllForView(view.window, false);
    core::RunLoop::main().drain();
    found.heapBefore = anonymousBytes();
    found.residentBefore = residentBytes();

    found.pasteSeconds = paste(view, large);
    auto slice = [&](const std::function<void()>& work) {
        const double began = threadSeconds();
        work();
        found.longestSliceSeconds = std::max(found.longestSliceSeconds, threadSeconds() - began);
        ++found.slices;
    };
    // What the run loop does between two events, a pass at a time: a key that came meanwhile
    // waits for the pass.
    auto passes = [&] {
        for (int pass = 0; pass < 4; ++pass) slice([] { core::RunLoop::main().runOnce(0); });
    };
    // Keys as a person types them for a while: characters at the end and in the middle, a
    // backspace, moves of the caret, the wheel, each with the frame it shows.
    auto* textView = static_cast<ui::TextView*>(view.input.get());
    const size_t length = ui::utf16Length(view.text());
    const ui::Point over{10 + kViewWidth / 2, 100 + kViewHeight / 2};
    for (int key = 0; key < 150; ++key) {
        passes();
        if (key % 50 == 0)
            slice([&] { textView->setSelectedRange({key == 50 ? length / 2 : key == 100 ? 0 : length, 0}); });
        slice([&] {
            switch (key % 6) {
            case 3: view.window->sendKey({ui::Key::Backspace, false, false}); break;
            case 4: view.window->sendKey({ui::Key::Down, false, false}); break;
            case 5: view.window->sendWheel(over, {0, (key % 12 < 6 ? -3 : 3) * ui::kWheelStep}); break;
            default: textView->insertText("字"); break;
            }
            view.frame();
        });
    }
    passes();
    empty(view);
    // Once the deletion's layout and the trim after it have run.
    core::RunLoop::main().drain();
    found.residentAfter = residentBytes();
    paste(field, large);
    empty(field);
    ui::Clipboard::shared().clear();
    core::RunLoop::main().drain();
    found.heapAfter = anonymousBytes();
    return found;
}

// A text of both directions, 1 MB and 16 MB, set into a text view being edited: the longest slice
// the main thread runs while a person sends the caret to the text's end before it is laid out
// (Control+End), then moves it on from there (keys that wait for the slices to reach their lines),
// selects to the end from the start and deletes a character: each key with its frame, and each
// pass of the run loop between them.
struct CaretMoves {
    double longestSeconds = 0;
    // The caret stood where the keys sent it once the slices were done (looked at for the
    // shorter text only: the longer one's layout takes minutes).
    bool landed = true;
};
CaretMoves caretMoves(size_t bytes, bool landing) {
    auto threadSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    };
    const std::string line = "مرحبا بالعالم שלום עולם 本计划书适用于重大疾病保险，年缴保费 12,000.00 元 (plan A-2026)。\n";
    std::string text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes) text += line;
    const size_t length = ui::utf16Length(text);
    CaretMoves found;
    Editing view(Sample{"view", "", true});
    view.setText(text);
    view.input->becomeFirstResponder();
    view.frame();
    auto* textView = static_cast<ui::TextView*>(view.input.get());
    auto slice = [&](const std::function<void()>& work) {
        const double began = threadSeconds();
        work();
        found.longestSeconds = std::max(found.longestSeconds, threadSeconds() - began);
    };
    auto passes = [&] {
        for (int pass = 0; pass < 4; ++pass) slice([] { core::RunLoop::main().runOnce(0); });
    };
    // (Key, Shift, Control.)
    const std::tuple<ui::Key, bool, bool> keys[] = {
        {ui::Key::Home, false, true}, {ui::Key::End, false, true},  {ui::Key::End, false, false},
        {ui::Key::Left, false, false}, {ui::Key::Up, false, false}, {ui::Key::Down, false, false},
        {ui::Key::Home, false, true}, {ui::Key::End, true, true},   {ui::Key::Right, false, false},
        {ui::Key::End, false, true},  {ui::Key::Delete, false, false},
    };
    for (const auto& [key, shift, control] : keys) {
        passes();
        slice([&] {
            view.window->sendKey({key, shift, control});
            view.frame();
        });
    }
    if (!landing) return found;
    // The last keys land once the slices reach the end.
    while (!textView->editingLayout()->complete()) core::RunLoop::main().runOnce(0);
    for (int pass = 0; pass < 100; ++pass) core::RunLoop::main().runOnce(0);
    found.landed = textView->selectedRange() == ui::TextRange{length, 0} && textView->text() == text;
    return found;
}

// 16 MB of prose set into a text view being edited, laid out whole and selected whole, then
// let go as a person lets it go (Delete) and the deletion undone (Control+Z): the longest slice
// the main thread runs after each, its own time (as the rows above: other work on the machine
// only adds to a clock on the wall; the wall's clock is shown beside it, where a wait for a lock
// the freeing holds would show), while the person goes on: after the deletion, typing until the
// heap gave its pages back (at most 30 s); after the undo (of the typing, then of the deletion),
// the caret sent to the end (Control+End) and on from there. Each key with its frame, and the
// passes of the run loop between them; the deletion's and the undo's own keys among them. And how
// long after the undo's key the Up and Left after Control+End land, on the wall's clock, where
// they land on the text laid out whole (before the text is laid out again). And the frame after
// the text laid out whole is selected whole (Control+A) against the one after the caret goes to
// its start (Control+Home), nothing selected: the least of five each.
struct LetGo {
    double longestAfterDelete = 0, longestAfterUndo = 0, wallAfterDelete = 0, wallAfterUndo = 0, heapLaidOut = 0,
           heapAfter = 0, upLeftLanded = 0, selectedFrame = 0, plainFrame = 0;
    bool trimmed = false, upLeftRight = false, upLeftBeforeLaidOut = false;
};
LetGo letGo() {
    auto wallSeconds = [] { return static_cast<double>(g_get_monotonic_time()) / 1e6; };
    auto threadSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    };
    std::string text;
    const std::string& prose = samples().front().text;
    while (text.size() < 16 * 1000 * 1000) text += prose;
    LetGo found;
    Editing view(Sample{"view", "", true});
    view.setText(text);
    view.input->becomeFirstResponder();
    view.frame();
    view.layOutWhole();
    auto* textView = static_cast<ui::TextView*>(view.input.get());
    // Where Control+End, Up and Left land on the text laid out whole.
    size_t upLeft = 0;
    {
        const auto whole = textView->editingLayout();
        const size_t length = whole->length();
        upLeft = whole->previousPosition(whole->indexOnLine(length, -1, whole->caretRect(length).x));
    }
    found.plainFrame = found.selectedFrame = 1e9;
    for (int frame = 0; frame < 5; ++frame) {
        for (const bool all : {false, true}) {
            view.window->sendKey({all ? ui::Key::A : ui::Key::Home, false, true});
            const double began = threadSeconds();
            view.frame();
            double& least = all ? found.selectedFrame : found.plainFrame;
            least = std::min(least, threadSeconds() - began);
        }
    }
    core::RunLoop::main().drain();
    found.heapLaidOut = anonymousBytes();
    double* longest = &found.longestAfterDelete;
    double* wall = &found.wallAfterDelete;
    auto slice = [&](const std::function<void()>& work) {
        const double began = threadSeconds(), wallBegan = wallSeconds();
        work();
        *longest = std::max(*longest, threadSeconds() - began);
        *wall = std::max(*wall, wallSeconds() - wallBegan);
    };
    auto passes = [&] {
        for (int pass = 0; pass < 4; ++pass) slice([] { core::RunLoop::main().runOnce(0); });
    };
    auto key = [&](ui::Key key, bool shift, bool control) {
        passes();
        slice([&] {
            view.window->sendKey({key, shift, control});
            view.frame();
        });
    };
    key(ui::Key::Delete, false, false);
    // What the text's layout held is given back once it is freed and the heap trimmed.
    const double deleted = wallSeconds();
    for (int typed = 0; wallSeconds() - deleted < 30; ++typed) {
        passes();
        slice([&] {
            textView->insertText("字");
            view.frame();
        });
        if (typed % 50 == 49 && anonymousBytes() < found.heapLaidOut / 4) {
            found.trimmed = true;
            break;
        }
    }
    found.heapAfter = anonymousBytes();
    longest = &found.longestAfterUndo;
    wall = &found.wallAfterUndo;
    // The typing in a row is one change, the deletion the one before it.
    key(ui::Key::Z, false, true);
    const double undone = wallSeconds();
    key(ui::Key::Z, false, true);
    for (const auto& [k, shift, control] : std::initializer_list<std::tuple<ui::Key, bool, bool>>{
             {ui::Key::End, false, true}, {ui::Key::Up, false, false}, {ui::Key::Left, false, false}})
        key(k, shift, control);
    // Up and Left land (at most 60 s).
    while (textView->selectedRange() != ui::TextRange{upLeft, 0} && wallSeconds() - undone < 60) passes();
    found.upLeftLanded = wallSeconds() - undone;
    found.upLeftRight = textView->selectedRange() == ui::TextRange{upLeft, 0} && textView->text() == text;
    found.upLeftBeforeLaidOut = !textView->editingLayout()->complete();
    for (const auto& [k, shift, control] : std::initializer_list<std::tuple<ui::Key, bool, bool>>{
             {ui::Key::Home, false, true}, {ui::Key::End, false, true}, {ui::Key::PageUp, false, false}})
        key(k, shift, control);
    // The text comes back once its copies are made (off the main thread): the passes until then
    // count too.
    for (const double began = wallSeconds(); textView->text() != text && wallSeconds() - began < 30;) passes();
    if (textView->text() != text) std::printf("the undo did not give the text back, WRONG\n");
    passes();
    return found;
}

// --- Keys in the window while other programs load its selection server.

// The longest wait from a key, sent through the X server as a person's, to the window's frame that
// shows it, while other programs, each in a process of its own, read or flood the selection the
// app serves: eight readers taking a 16 MB copy as COMPOUND_TEXT, ten seconds of requests for a
// 250 KB copy, ten seconds of MULTIPLEs of eight pairs of it, 100,000 requests at once for a 1 KB
// copy, and another program that takes the clipboard offering 1,000,000 targets (50,000 distinct)
// while nobody pastes, for eight seconds; and with no other program (the floor). Keys come from a thread of their own, one each 20 ms, so a held main loop does not
// hold them back; each key's wait ends at the first frame painted once the text view holds it.
// Beside it, how late a thread of this program that only sleeps, a millisecond at a time, woke
// meanwhile: a key may wait that long for the machine (its other work, or the host it runs on),
// whatever the app does. The X server's own holds are not in it.
struct KeyWaits {
    double longest = 0;  // seconds
    size_t sent = 0;
    size_t landed = 0;
    double machineHeld = 0;  // seconds
};

KeyWaits keysWhile(desktop::Window& shown, ui::TextView& view, const std::vector<std::vector<std::string>>& programs,
                   double aloneSeconds, const std::function<bool()>& until = {}) {
    auto* gtkWindow = static_cast<GtkWidget*>(shown.nativeWindow());
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(gtkWindow));
    view.setText("");
    KeyWaits waits;
    std::mutex mutex;
    std::vector<gint64> sentAt;
    std::atomic<bool> stop{false};
    // The programs start before the keys (starting a process holds this one a while). Each ends
    // its part once it says so (a reader once it read the copy or was refused, a flood after its
    // time) or ends.
    struct Running {
        GPid pid;
        int out;
        std::string said;
        bool done = false;
    };
    std::vector<Running> running;
    for (const auto& words : programs) {
        std::vector<char*> argv;
        std::vector<std::string> copy = words;
        for (auto& word : copy) argv.push_back(word.data());
        argv.push_back(nullptr);
        GPid pid = 0;
        int out = -1;
        if (g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                                     nullptr, &out, nullptr, nullptr)) {
            fcntl(out, F_SETFL, fcntl(out, F_GETFL) | O_NONBLOCK);
            running.push_back({pid, out, {}});
        }
    }
    std::thread keys([&] {
        Display* dpy = XOpenDisplay(nullptr);
        if (!dpy) return;
        for (size_t i = 0; !stop; ++i) {
            const KeyCode code = XKeysymToKeycode(dpy, XK_a + i % 26);
            {
                std::lock_guard lock(mutex);
                sentAt.push_back(g_get_monotonic_time());
            }
            XTestFakeKeyEvent(dpy, code, True, CurrentTime);
            XTestFakeKeyEvent(dpy, code, False, CurrentTime);
            XFlush(dpy);
            g_usleep(20 * 1000);
        }
        XCloseDisplay(dpy);
    });
    std::atomic<gint64> heldUs{0};
    std::thread sleeper([&] {
        while (!stop) {
            const gint64 before = g_get_monotonic_time();
            g_usleep(1000);
            heldUs = std::max<gint64>(heldUs, g_get_monotonic_time() - before - 1000);
        }
    });
    size_t measured = 0;
    struct Painted {
        ui::TextView* view;
        std::mutex* mutex;
        std::vector<gint64>* sentAt;
        size_t* measured;
        double* longest;
    } painted{&view, &mutex, &sentAt, &measured, &waits.longest};
    GdkFrameClock* clock = gdk_surface_get_frame_clock(surface);
    const gulong handler = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
        auto* p = static_cast<Painted*>(data);
        const gint64 now = g_get_monotonic_time();
        const size_t shown = p->view->text().size();
        std::lock_guard lock(*p->mutex);
        for (; *p->measured < shown && *p->measured < p->sentAt->size(); ++*p->measured)
            *p->longest = std::max(*p->longest, double(now - (*p->sentAt)[*p->measured]) / 1e6);
    }), &painted);
    const gint64 began = g_get_monotonic_time();
    auto busy = [&] {
        if (until) return !until() && g_get_monotonic_time() - began < 120 * 1000 * 1000;
        if (programs.empty()) return g_get_monotonic_time() - began < gint64(aloneSeconds * 1e6);
        bool any = false;
        for (Running& program : running) {
            char buffer[256];
            for (ssize_t n; (n = read(program.out, buffer, sizeof buffer)) > 0;) program.said.append(buffer, size_t(n));
            for (const char* end : {"read ", "failed", "flooded ", "no answer", "done"})
                if (program.said.find(end) != std::string::npos) program.done = true;
            if (waitpid(program.pid, nullptr, WNOHANG) == program.pid) {
                program.done = true;
                program.pid = 0;
            }
            any = any || !program.done;
        }
        return any && g_get_monotonic_time() - began < 120 * 1000 * 1000;
    };
    while (busy()) core::RunLoop::main().runOnce(0.01);
    for (Running& program : running) {
        if (program.pid) {
            kill(program.pid, SIGKILL);
            waitpid(program.pid, nullptr, 0);
        }
        close(program.out);
    }
    stop = true;
    keys.join();
    sleeper.join();
    waits.machineHeld = double(heldUs) / 1e6;
    // The last keys land and are drawn.
    const gint64 settle = g_get_monotonic_time() + 2 * 1000 * 1000;
    while (g_get_monotonic_time() < settle && (view.text().size() < sentAt.size() || measured < sentAt.size()))
        core::RunLoop::main().runOnce(0.01);
    g_signal_handler_disconnect(clock, handler);
    waits.sent = sentAt.size();
    waits.landed = view.text().size();
    return waits;
}

void keysUnderSelectionLoad() {
    if (!desktop::initialise()) {
        std::printf("key to frame under other programs' selection load: no display, not measured\n");
        return;
    }
    auto screen = std::make_shared<ui::Window>();
    screen->setBackgroundColor(ui::Color::white());
    screen->setRootViewController(std::make_shared<ui::ViewController>());
    screen->makeKeyAndVisible();
    auto view = ui::make<ui::TextView>(ui::Rect{10, 100, kViewWidth, kViewHeight});
    view->setFont(kViewFont);
    screen->rootViewController()->view()->addSubview(view);
    desktop::Window shown(screen);
    shown.present();
    core::RunLoop::main().runUntil([&] { return shown.isOpen(); }, 5);
    // The window is mapped and has the keyboard before the first key.
    core::RunLoop::main().runUntil([&] {
        auto* gtkWindow = static_cast<GtkWidget*>(shown.nativeWindow());
        return gtk_widget_get_mapped(gtkWindow) && gtk_native_get_surface(GTK_NATIVE(gtkWindow));
    }, 5);
    // No window manager hands out the focus under Xvfb: the window takes it.
    auto* gtkWindow = static_cast<GtkWidget*>(shown.nativeWindow());
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdkDisplay);
    XSetInputFocus(gdk_x11_display_get_xdisplay(gdkDisplay), gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(gtkWindow))),
                   RevertToPointerRoot, CurrentTime);
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    gtk_widget_grab_focus(static_cast<GtkWidget*>(shown.nativeDrawingArea()));
    core::RunLoop::main().runUntil([&] { return gtk_window_is_active(GTK_WINDOW(gtkWindow)) != FALSE; }, 5);
    view->becomeFirstResponder();
    std::string huge;
    while (huge.size() < 16 * 1024 * 1024) huge += "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAxMjM0NTY3ODkrLw\n";
    huge.resize(16 * 1024 * 1024);
    std::string quarter = prose(true);
    while (quarter.size() < 250 * 1024) quarter += prose(true);
    quarter.resize(250 * 1024);
    const std::string kilobyte = quarter.substr(0, 1024);
    struct Load {
        const char* what;
        const std::string* copy;
        std::vector<std::vector<std::string>> programs;
        double seconds = 0;  // how long the keys come, where the programs go on until killed
    };
    std::vector<std::vector<std::string>> readers(8, {TALLYO_CLIPBOARD_READER, "--target=COMPOUND_TEXT", "CLIPBOARD"});
    const Load loads[] = {
        {"no other program", &quarter, {}},
        {"8 readers of 16 MB as COMPOUND_TEXT", &huge, readers},
        {"10 s of requests for 250 KB", &quarter, {{TALLYO_CLIPBOARD_HOSTILE, "CLIPBOARD", "flood", "10", "0", "UTF8_STRING"}}},
        {"10 s of MULTIPLEs of 8 pairs of 250 KB", &quarter,
         {{TALLYO_CLIPBOARD_HOSTILE, "CLIPBOARD", "flood", "10", "8", "UTF8_STRING"}}},
        {"100,000 requests at once for 1 KB", &kilobyte,
         {{TALLYO_CLIPBOARD_HOSTILE, "CLIPBOARD", "storm", "100000", "UTF8_STRING"}}},
        {"another program takes the clipboard offering 1,000,000 targets (50,000 distinct), nobody pastes", &quarter,
         {{TALLYO_CLIPBOARD_HOSTILE, "CLIPBOARD", "huge-targets", "1000000", "x", "50000"}}, 8},
    };
    // The first keys load what drawing a letter needs, once, as an app has long before.
    keysWhile(shown, *view, {}, 1);
    // The figure is a wait a person sees, so its limit is in milliseconds; the floor, and the
    // machine's load, say how much of it the machine's own business is.
    double floor = 0;
    for (const Load& load : loads) {
        ui::Clipboard::shared().setText(*load.copy);
        const gint64 began = g_get_monotonic_time();
        const KeyWaits waits =
            load.seconds > 0
                ? keysWhile(shown, *view, load.programs, 0,
                            [&] { return g_get_monotonic_time() - began > gint64(load.seconds * 1e6); })
                : keysWhile(shown, *view, load.programs, 5);
        if (load.programs.empty()) floor = waits.longest;
        std::printf("the longest wait from a key to its frame, %s: %.0f ms (%.1f x no other program's; %zu of %zu keys "
                    "landed; at most 100%s; a sleeping thread woke up to %.0f ms late meanwhile)\n",
                    load.what, waits.longest * 1e3, floor > 0 ? waits.longest / floor : 0.0, waits.landed, waits.sent,
                    waits.longest <= 0.1 && waits.landed == waits.sent ? "" : ", OVER", waits.machineHeld * 1e3);
    }
    // And while the app reads a paste of 16 MB of COMPOUND_TEXT from an older program that sends it
    // in pieces (tallyo-clipboard-owner): the app reads it and makes it UTF-8 itself, a slice at a
    // step of its queue; of Chinese lines, and of extended segments of 6 bytes with no NUL.
    std::string compound = "\x1b$)A";
    const std::string line = "\xd5\xc5\xc8\xfd\xc0\xee\xcb\xc4 Agent \xbf\xcd\xbb\xa7\n";
    while (compound.size() + line.size() <= 16 * 1024 * 1024) compound += line;
    std::string segments = "ok";
    while (segments.size() + 6 + 2 <= 16 * 1024 * 1024) segments += "\x1b%/1\x80\x80";
    segments += "ok";
    auto pasteRow = [&](const char* what, const std::string& compound) {
    std::vector<std::string> words{TALLYO_CLIPBOARD_OWNER, "--strict", "--piece=65536", "CLIPBOARD", "COMPOUND_TEXT"};
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    GPid owner = 0;
    int in = -1, out = -1;
    const uint64_t changes = desktop::clipboardServing().ownerChanges;
    if (g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &owner,
                                 &in, &out, nullptr, nullptr)) {
        for (size_t written = 0; written < compound.size();) {
            const ssize_t n = write(in, compound.data() + written, compound.size() - written);
            if (n <= 0) break;
            written += size_t(n);
        }
        close(in);
        // It says "owned" once it took the clipboard.
        for (char c = 0; read(out, &c, 1) == 1 && c != '\n';) {
        }
        close(out);
        // The window heard of the new owner (X may give it the window id of the last one).
        Display* dpy = gdk_x11_display_get_xdisplay(gdk_display_get_default());
        const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
        core::RunLoop::main().runUntil([&] {
            const auto serving = desktop::clipboardServing();
            return serving.ownerChanges > changes && serving.clipboardOwner == XGetSelectionOwner(dpy, clipboard);
        }, 5);
        // What the read gave: it may answer after the row gave up on it.
        struct Answer {
            bool answered = false;
            size_t bytes = 0;
        };
        auto answer = std::make_shared<Answer>();
        ui::Clipboard::shared().readText([answer](ui::ClipboardText text) {
            answer->answered = true;
            answer->bytes = text.text ? text.text->size() : 0;
        });
        const KeyWaits waits = keysWhile(shown, *view, {}, 0, [&] { return answer->answered; });
        const size_t readBytes = answer->bytes;
        std::printf("the longest wait from a key to its frame, a paste of %s read meanwhile: %.0f ms "
                    "(%.1f x no other program's; %zu of %zu keys landed; %.1f MB of UTF-8 read; at most 100%s; a sleeping "
                    "thread woke up to %.0f ms late meanwhile)\n",
                    what, waits.longest * 1e3, floor > 0 ? waits.longest / floor : 0.0, waits.landed, waits.sent, readBytes / 1e6,
                    waits.longest <= 0.1 && waits.landed == waits.sent && readBytes > 0 ? "" : ", OVER", waits.machineHeld * 1e3);
        kill(owner, SIGKILL);
        waitpid(owner, nullptr, 0);
    }
    };
    pasteRow("16 MB as COMPOUND_TEXT", compound);
    pasteRow("16 MB of COMPOUND_TEXT's extended segments of 6 bytes", segments);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) std::printf("(the machine's load average meanwhile: %.1f)\n", load[0]);
    ui::Clipboard::shared().clear();
    view->resignFirstResponder();
    shown.close();
    core::RunLoop::main().runUntil([] { return false; }, 0.2);
}

void PasteIntoTextView(benchmark::State& state, const Sized& sized) {
    PasteAndDraw(state, Sample{sized.name, sized.text, true});
}

void TypeIntoTextView(benchmark::State& state, const Sized& sized) {
    TypeAndDraw(state, Sample{sized.name, sized.text, true});
}

}  // namespace

int main(int argc, char** argv) {
    // The keys' row needs an X server: without one, the program runs again on one of its own.
    runOnADisplay(argc, argv);
    // The keys come from a thread of their own, on a connection of its own.
    XInitThreads();
    // The ratios of a text view's own lengths and kinds compare the least of a few runs each:
    // on a shared machine a burst of other work would otherwise land on one side only.
    constexpr int kRepeats = 3;
    core::RunLoop::main();
    // Before the timings, while the heap holds only what the program started with.
    const LargePaste large = largePaste();
    const CaretMoves moves1M = caretMoves(1 << 20, true), moves16M = caretMoves(16 << 20, false);
    const LetGo let = letGo();
    for (const Sample& sample : samples()) {
        const std::string name = sample.name;
        benchmark::RegisterBenchmark(("OneLayout/" + name).c_str(), OneLayout, sample)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PasteAndDraw/" + name).c_str(), PasteAndDraw, sample)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("TypeAndDraw/" + name).c_str(), TypeAndDraw, sample)->Unit(benchmark::kMillisecond);
    }
    for (const Sized& sized : sizedTexts()) {
        const std::string name = sized.name;
        if (name == "prose128K" || name == "unbroken128K" || name == "unbroken16K" || name == "emojiChain128K" ||
            name == "emojiChain16K" || name == "tabs128K" || name == "arabic128K")
            benchmark::RegisterBenchmark(("PasteIntoTextView/" + name).c_str(), PasteIntoTextView, sized)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(kRepeats);
        if (name == "arabic128K" || name == "prose128K" || name == "breaks4x128K" || name == "breaks1K")
            benchmark::RegisterBenchmark(("TypeInMiddleOfTextView/" + name).c_str(), TypeAt, sized, 0.5)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(kRepeats);
        if (name == "breaks4x128K" || name == "breaks1K")
            benchmark::RegisterBenchmark(("TypeAtStartOfTextView/" + name).c_str(), TypeAt, sized, 0.0)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(kRepeats);
        if (name != "arabic128K" && name != "unbroken16K" && name != "emojiChain16K")
            benchmark::RegisterBenchmark(("TypeIntoTextView/" + name).c_str(), TypeIntoTextView, sized)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(kRepeats);
    }
    // What a field holds after a long paste: one line (line breaks became spaces).
    static const std::string longField = [] {
        std::string text = sized("prose", 131072);
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    }();
    benchmark::RegisterBenchmark("TypeBesideField/128K", TypeBesideField, longField)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TypeBesideField/empty", TypeBesideField, std::string())->Unit(benchmark::kMillisecond);
    static const std::string rowTabs = serverRow(true), rowSpaces = serverRow(false);
    benchmark::RegisterBenchmark("SetIntoField/rowTabs", SetIntoField, rowTabs)->Unit(benchmark::kMillisecond)->Repetitions(kRepeats);
    benchmark::RegisterBenchmark("SetIntoField/rowSpaces", SetIntoField, rowSpaces)->Unit(benchmark::kMillisecond)->Repetitions(kRepeats);
    std::vector<char*> args = interleavedArguments(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Sample& sample : samples()) {
        const std::string name = sample.name;
        const double floor = reporter.times["OneLayout/" + name];
        for (const char* what : {"PasteAndDraw/", "TypeAndDraw/"}) {
            const double time = reporter.times[what + name];
            if (floor > 0 && time > 0) std::printf("%s%s / OneLayout: %.2f\n", what, name.c_str(), time / floor);
        }
    }
    struct Ratio {
        const char* what;
        const char* over;
        const char* under;
        double most;
    };
    const Ratio ratios[] = {
        {"paste into a text view, 128 K unbroken / 128 K prose", "PasteIntoTextView/unbroken128K", "PasteIntoTextView/prose128K", 1.5},
        // An emoji joined to the next costs the shaper a few times what a letter of prose does,
        // whatever the length: what must hold is that the paste grows in step with the chain.
        {"paste into a text view, 128 K / 16 K of one emoji chain", "PasteIntoTextView/emojiChain128K", "PasteIntoTextView/emojiChain16K", 10},
        {"paste into a text view, 128 K tabs / 128 K prose", "PasteIntoTextView/tabs128K", "PasteIntoTextView/prose128K", 3},
        {"paste into a text view, 128 K unbroken Arabic / 128 K prose", "PasteIntoTextView/arabic128K", "PasteIntoTextView/prose128K", 3},
        {"paste into a text view, 128 K / 16 K unbroken", "PasteIntoTextView/unbroken128K", "PasteIntoTextView/unbroken16K", 10},
        {"a key typed into a text view, 128 K / 1 K prose", "TypeIntoTextView/prose128K", "TypeIntoTextView/prose1K", 5},
        {"a key typed into a text view, 128 K / 1 K unbroken", "TypeIntoTextView/unbroken128K", "TypeIntoTextView/unbroken1K", 5},
        {"a key typed into a text view, 2,000 short lines / 1 K of them", "TypeIntoTextView/lines128K", "TypeIntoTextView/lines1K", 5},
        {"a key typed into a text view, 4 x 128 K line breaks / 1 K of them", "TypeIntoTextView/breaks4x128K", "TypeIntoTextView/breaks1K", 5},
        {"a key typed into a text view, 128 K of one emoji chain / 1 K prose", "TypeIntoTextView/emojiChain128K", "TypeIntoTextView/prose1K", 5},
        {"a key typed into a text view, 128 K tabs / 1 K prose", "TypeIntoTextView/tabs128K", "TypeIntoTextView/prose1K", 5},
        {"a key typed in the middle of 128 K unbroken Arabic / at the end of 1 K prose", "TypeInMiddleOfTextView/arabic128K", "TypeIntoTextView/prose1K", 5},
        {"a key typed at the start of 4 x 128 K line breaks / of 1 K of them", "TypeAtStartOfTextView/breaks4x128K", "TypeAtStartOfTextView/breaks1K", 5},
        {"a key typed in the middle of 4 x 128 K line breaks / of 1 K of them", "TypeInMiddleOfTextView/breaks4x128K", "TypeInMiddleOfTextView/breaks1K", 5},
        {"a key typed in the middle of 128 K prose / at the end of 1 K prose", "TypeInMiddleOfTextView/prose128K", "TypeIntoTextView/prose1K", 5},
        {"a row of 7,650 characters set into a field being edited, 4,250 tabs / a space for each", "SetIntoField/rowTabs", "SetIntoField/rowSpaces", 3},
    };
    if (const double beside = reporter.times["TypeBesideField/128K"], alone = reporter.times["TypeBesideField/empty"];
        beside > 0 && alone > 0)
        std::printf("a key typed into a field beside one holding 128 K / beside an empty one: %.2f\n", beside / alone);
    for (const Ratio& ratio : ratios) {
        const double over = reporter.times[ratio.over], under = reporter.times[ratio.under];
        if (over > 0 && under > 0)
            std::printf("%s: %.2f (at most %.1f%s)\n", ratio.what, over / under, ratio.most,
                        over / under <= ratio.most ? "" : ", OVER");
    }
    // Memory, once the timings are done: the line breaks and the prose each in a view of its own,
    // the least of a few tries each (what the heap keeps from earlier frees varies from run to run).
    auto leastHeld = [](const std::string& text) {
        double least = heldByTextView(text);
        for (int tries = 1; tries < 5; ++tries) least = std::min(least, heldByTextView(text));
        return least;
    };
    const double breaksHeld = leastHeld(sized("breaks", 131072)), proseHeld = leastHeld(sized("prose", 131072));
    // Twice what the prose holds, and what malloc's headers add to each line of breaks: Pango
    // keeps two small blocks a line (the line, 80 bytes, and the link that lists it, 16), which
    // GLib takes from malloc (render/TextLayoutSlices.h). malloc adds its 8-byte header and
    // rounds up to 16, at least 32: 96 and 32 bytes, 32 more a line than the blocks themselves,
    // 131,072 x 32 B = 4.2 MB for the breaks (the prose's few lines gain little).
    const double breaksMost = proseHeld > 0 ? 2 + 131072.0 * 32 / proseHeld : 2;
    if (breaksHeld > 0 && proseHeld > 0)
        std::printf("heap a text view holds, 128 K line breaks / 128 K prose: %.2f (%.1f MB / %.1f MB; at most %.2f%s)\n",
                    breaksHeld / proseHeld, breaksHeld / 1e6, proseHeld / 1e6, breaksMost, breaksHeld / proseHeld <= breaksMost ? "" : ", OVER");
    if (large.residentBefore > 0) {
        const double ratio = large.residentAfter / large.residentBefore;
        std::printf("resident memory after pasting 16 MB into a text view in the window and deleting it / before: %.2f (%.1f MB / %.1f MB; at most 1.5%s)\n",
                    ratio, large.residentAfter / 1e6, large.residentBefore / 1e6, ratio <= 1.5 ? "" : ", OVER");
    }
    if (large.heapBefore > 0) {
        const double ratio = large.heapAfter / large.heapBefore;
        std::printf("anonymous memory (the heaps) after pasting 16 MB into a text view and a field and deleting it / before: %.2f (%.1f MB / %.1f MB; at most 1.5%s)\n",
                    ratio, large.heapAfter / 1e6, large.heapBefore / 1e6, ratio <= 1.5 ? "" : ", OVER");
    }
    std::printf("the longest main-thread slice while typing and scrolling after a 16 MB paste into a text view: %.1f ms "
                "(of %d; at most 50%s); the paste's own slice: %.0f ms (at most 50%s)\n",
                large.longestSliceSeconds * 1e3, large.slices, large.longestSliceSeconds <= 0.05 ? "" : ", OVER",
                large.pasteSeconds * 1e3, large.pasteSeconds <= 0.05 ? "" : ", OVER");
    for (const auto& [name, moves] : {std::pair{"1 MB", moves1M}, std::pair{"16 MB", moves16M}})
        std::printf("the longest main-thread slice while the caret goes to the end of %s of both directions being laid out "
                    "and on from there: %.1f ms (at most 50%s)%s\n",
                    name, moves.longestSeconds * 1e3, moves.longestSeconds <= 0.05 ? "" : ", OVER",
                    moves.landed ? "" : "; the caret did not land where it was sent, WRONG");
    std::printf("the longest main-thread slice while a laid-out 16 MB text is let go (Delete) and typing goes on: %.1f ms "
                "(at most 50%s; %.0f ms on the wall's clock); heap %.0f MB laid out, %.0f MB after%s\n",
                let.longestAfterDelete * 1e3, let.longestAfterDelete <= 0.05 ? "" : ", OVER", let.wallAfterDelete * 1e3,
                let.heapLaidOut / 1e6, let.heapAfter / 1e6, let.trimmed ? "" : " (not given back within 30 s, OVER)");
    std::printf("the longest main-thread slice while that deletion is undone (Control+Z) and the caret goes to the end and on "
                "from there: %.1f ms (at most 50%s; %.0f ms on the wall's clock)\n",
                let.longestAfterUndo * 1e3, let.longestAfterUndo <= 0.05 ? "" : ", OVER", let.wallAfterUndo * 1e3);
    std::printf("a frame of a laid-out 16 MB text selected whole / with nothing selected: %.2f (%.1f ms / %.1f ms; at most 4%s)\n",
                let.selectedFrame / let.plainFrame, let.selectedFrame * 1e3, let.plainFrame * 1e3,
                let.selectedFrame <= 4 * let.plainFrame ? "" : ", OVER");
    std::printf("Up and Left after that undo and Control+End land %.0f ms after the undo's key on the wall's clock%s%s\n",
                let.upLeftLanded * 1e3, let.upLeftRight ? "" : ", not where they land on the text laid out whole, WRONG",
                let.upLeftBeforeLaidOut ? ", before the text is laid out again" : ", once the text was laid out again whole, WRONG");
    keysUnderSelectionLoad();
    return 0;
}
