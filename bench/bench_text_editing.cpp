// A large paste into a text view and into a one-line field, then the input's first frame, and one
// character typed into such a text, then its frame, against one Pango layout of the same text
// (the floor): editing and drawing a text should cost about one layout of it, however long it is.
#include <benchmark/benchmark.h>

#include <pango/pangocairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "platform/core/RunLoop.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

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
};

// Ctrl+V with the sample on the clipboard into an empty input, then the window's next frame.
void PasteAndDraw(benchmark::State& state, const Sample& sample) {
    Editing editing(sample);
    ui::Clipboard::shared().setText(sample.text);
    for (auto _ : state) {
        state.PauseTiming();
        editing.setText("");
        editing.frame();
        state.ResumeTiming();
        editing.window->sendKey({ui::Key::V, false, true});
        editing.frame();
    }
    if (editing.text() != sample.shown()) state.SkipWithError("the paste did not bring what the input keeps");
    ui::Clipboard::shared().clear();
}

// One character typed at the end of the sample's text, then the window's next frame.
void TypeAndDraw(benchmark::State& state, const Sample& sample) {
    Editing editing(sample);
    for (auto _ : state) {
        state.PauseTiming();
        editing.setText(sample.shown());
        editing.frame();
        state.ResumeTiming();
        if (auto* view = dynamic_cast<ui::TextView*>(editing.input.get())) {
            view->insertText("字");
        } else {
            static_cast<ui::TextField*>(editing.input.get())->insertText("字");
        }
        editing.frame();
    }
    if (editing.text() != sample.shown() + "字") state.SkipWithError("the character did not go in");
}

}  // namespace

int main(int argc, char** argv) {
    core::RunLoop::main();
    for (const Sample& sample : samples()) {
        const std::string name = sample.name;
        benchmark::RegisterBenchmark(("OneLayout/" + name).c_str(), OneLayout, sample)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PasteAndDraw/" + name).c_str(), PasteAndDraw, sample)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("TypeAndDraw/" + name).c_str(), TypeAndDraw, sample)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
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
    return 0;
}
