// Drawing one full screen (375 x 667 points at scale 2) of labels and pictures through the view
// tree, against a bare Cairo + Pango frame that draws the same texts and pictures (the floor).
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "platform/render/Image.h"
#include "platform/render/ImageImpl.h"
#include "platform/render/Snapshot.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace {

// Holds two pairs of timings, a whole frame and one text measurement, each through the platform's
// classes and on the bare libraries. makeScreen() describes the frame once as plain data in
// points; makeTree() turns it into views, while BM_BareCairoPangoFrame draws it directly in the
// same order of fills, texts and pictures. A change to the description therefore reaches both. The
// measuring pair shares only kCellText: its width of 260 and size of 13 are written in both
// functions and must be changed together.
constexpr double kScale = 2;
constexpr double kWidth = 375, kHeight = 667;
constexpr int kRows = 9;
const ui::Color kBlue = ui::Color::rgb(0x0088fb), kDark = ui::Color::rgb(0x353535), kGrey = ui::Color::rgb(0x959595);

struct Text {
    std::string text;
    ui::Rect frame;
    double size;
    ui::Color colour;
    bool centred;
};
struct Picture {
    std::string name;
    ui::Rect frame;
};
// Both users paint the first fill blue and the others light grey, so the bar has to stay at the
// front of `fills`.
struct Screen {
    std::vector<ui::Rect> fills;  // bar, rows' separators
    std::vector<Text> texts;
    std::vector<Picture> pictures;
};

// A list screen: blue bar with back arrow and title, rows with avatar, name, detail and arrow,
// and a tab bar with four icons and titles.
Screen makeScreen() {
    Screen s;
    s.fills.push_back({0, 0, kWidth, 64});
    // The arrow's middle, 31.5 + 21 / 2 = 42, is also the middle of the title's frame, 20 + 44 /
    // 2.
    s.pictures.push_back({"navBar_back", {15, 31.5, 12, 21}});
    s.texts.push_back({"我的客户", {70, 20, kWidth - 140, 44}, 18, ui::Color::white(), true});
    for (int i = 0; i < kRows; ++i) {
        // Rows are 62 points high below the 64-point bar, so the last, i = 8, starts at 560.
        // Avatar and arrow are both centred 31 points into the row.
        double y = 64 + i * 62;
        s.pictures.push_back({"common_default_person", {15, y + 8, 46, 46}});
        s.texts.push_back({"客户 " + std::to_string(i + 1) + " 张先生", {71, y + 10, 220, 20}, 16, kDark, false});
        s.texts.push_back({"重疾险计划书 · 年缴保费 12,000.00 元 · 最近联系 3 天前", {71, y + 34, 260, 18}, 13, kGrey, false});
        s.pictures.push_back({"common_arrow_83", {kWidth - 23, y + 24.5, 8, 13}});
        // Half a point is one pixel at scale 2, and the line ends exactly at the row's lower edge.
        s.fills.push_back({15, y + 61.5, kWidth - 15, 0.5});
    }
    const char* tabs[] = {"首页", "微阅读", "咨询", "我的"};
    const char* icons[] = {"tabbar_home_ highlight", "tabbar_read", "tabbar_customer", "tabbar_mine"};
    for (int i = 0; i < 4; ++i) {
        // Each tab is 93.75 points wide. For i = 1 the icon runs from 128.125 to 153.125, centred
        // on the tab's middle at 140.625.
        double x = i * kWidth / 4;
        s.pictures.push_back({icons[i], {x + kWidth / 8 - 12.5, kHeight - 49 + 5, 25, 25}});
        s.texts.push_back({tabs[i], {x, kHeight - 49 + 32, kWidth / 4, 14}, 10, i == 0 ? kBlue : kGrey, true});
    }
    return s;
}

// Subviews are added as fills, texts, pictures, which puts later ones on top and matches the bare
// frame. The background colour is the one that frame paints first.
ui::ViewPtr makeTree(const Screen& s) {
    auto root = ui::make<ui::View>(ui::Rect{0, 0, kWidth, kHeight});
    root->setBackgroundColor(ui::Color::rgb(0xf6f6f9));
    bool first = true;
    for (const ui::Rect& r : s.fills) {
        auto fill = ui::make<ui::View>(r);
        fill->setBackgroundColor(first ? kBlue : ui::Color::rgb(0xdddddd));
        first = false;
        root->addSubview(fill);
    }
    for (const Text& t : s.texts) {
        auto label = ui::make<ui::Label>(t.frame);
        label->setText(t.text);
        label->setFont(ui::Font::named("FZLanTingHeiS-R-GB", t.size));
        label->setTextColor(t.colour);
        label->setTextAlignment(t.centred ? ui::TextAlignment::Center : ui::TextAlignment::Left);
        root->addSubview(label);
    }
    for (const Picture& p : s.pictures) {
        auto view = ui::make<ui::ImageView>(p.frame);
        view->setImage(render::Image::named(p.name));
        root->addSubview(view);
    }
    return root;
}

void BM_ViewTreeFrame(benchmark::State& state) {
    Screen screen = makeScreen();
    ui::ViewPtr root = makeTree(screen);
    // Building and laying out the tree happens before the loop, so only drawing a finished tree is
    // timed.
    root->layoutIfNeeded();
    for (auto _ : state) {
        render::ImagePtr image = render::snapshot(*root, kScale);
        benchmark::DoNotOptimize(image);
    }
}

// The floor: the same rectangles, texts and pictures straight on Cairo and Pango, with the
// pictures already decoded and one Pango layout reused.
void BM_BareCairoPangoFrame(benchmark::State& state) {
    Screen screen = makeScreen();
    std::vector<render::ImagePtr> images;
    // A picture that isn't found keeps its null place, so that images[i] still belongs to
    // screen.pictures[i] when the frames are looked up below.
    for (const Picture& p : screen.pictures) images.push_back(render::Image::named(p.name));
    for (auto _ : state) {
        // The surface is 750 x 1334 pixels and new for each frame. The scale set next lets all the
        // drawing below use points.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth * kScale), int(kHeight * kScale));
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, kScale, kScale);
        cairo_set_source_rgb(cr, 0xf6 / 255.0, 0xf6 / 255.0, 0xf9 / 255.0);
        cairo_paint(cr);
        bool first = true;
        for (const ui::Rect& r : screen.fills) {
            ui::Color c = first ? kBlue : ui::Color::rgb(0xdddddd);
            first = false;
            cairo_set_source_rgb(cr, c.r, c.g, c.b);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
            cairo_fill(cr);
        }
        // Created after cairo_scale(), because the layout's context takes over the transformation
        // that `cr` has at this moment.
        PangoLayout* layout = pango_cairo_create_layout(cr);
        for (const Text& t : screen.texts) {
            PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC");
            // An absolute size bypasses the conversion by screen resolution: size 18 is 18 units
            // here and 36 pixels after the scale.
            pango_font_description_set_absolute_size(font, t.size * PANGO_SCALE);
            pango_layout_set_font_description(layout, font);
            // The layout has copied the description, so it can be freed at once.
            pango_font_description_free(font);
            pango_layout_set_text(layout, t.text.c_str(), -1);
            // The layout is reused, so width and alignment are set anew for each text, or the
            // previous text's would remain. With a width and no height set, ellipsizing keeps the
            // text to one line.
            pango_layout_set_width(layout, int(t.frame.width * PANGO_SCALE));
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            pango_layout_set_alignment(layout, t.centred ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
            int w, h;
            pango_layout_get_size(layout, &w, &h);
            cairo_set_source_rgba(cr, t.colour.r, t.colour.g, t.colour.b, t.colour.a);
            // Centres the text vertically, with h converted from Pango units. A height of 20480 is
            // 20 points, which in the title's frame of 44 at y = 20 starts at 20 + (44 - 20) / 2 =
            // 32.
            cairo_move_to(cr, t.frame.x, t.frame.y + (t.frame.height - double(h) / PANGO_SCALE) / 2);
            pango_cairo_show_layout(cr, layout);
        }
        g_object_unref(layout);
        for (size_t i = 0; i < images.size(); ++i) {
            if (!images[i]) continue;
            const ui::Rect& r = screen.pictures[i].frame;
            cairo_surface_t* pixels = images[i]->impl().pixels().get();
            cairo_save(cr);
            cairo_translate(cr, r.x, r.y);
            // Stretches the picture to its frame. One of 92 x 92 pixels in a 46-point frame gets
            // the factor 0.5, which the outer scale of 2 turns back into one pixel for each pixel.
            // Save and restore keep this from adding up over the pictures.
            cairo_scale(cr, r.width / cairo_image_surface_get_width(pixels), r.height / cairo_image_surface_get_height(pixels));
            cairo_set_source_surface(cr, pixels, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        // Cairo asks for a flush before the pixels are read directly, so that pending drawing has
        // reached them.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_surface_destroy(surface);
    }
}

// Row heights come from measured text: one measure of a two-line cell text, against a bare
// Pango layout of the same text on a reused context (the floor).
const std::string kCellText = "重疾险计划书 · 年缴保费 12,000.00 元 · 最近联系 3 天前 · 备注: 下周回访, 带上新的产品资料";

void BM_MeasureCellText(benchmark::State& state) {
    render::TextOptions options;
    options.maxWidth = 260;
    options.numberOfLines = 0;
    const ui::Font font = ui::Font::named("FZLanTingHeiS-R-GB", 13);
    for (auto _ : state) benchmark::DoNotOptimize(render::measureText(kCellText, font, options));
}

void BM_BarePangoMeasure(benchmark::State& state) {
    // The default font map belongs to Pango and is not released here; the context and the font
    // description are this function's own and are freed after the loop.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC");
    pango_font_description_set_absolute_size(font, 13 * PANGO_SCALE);
    for (auto _ : state) {
        // A layout keeps its computed lines until it is changed, so a new one per iteration makes
        // each pass do the whole work.
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, 260 * PANGO_SCALE);
        // Breaks between words where it can, and inside a word that is too long for the line.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_text(layout, kCellText.c_str(), -1);
        int w, h;
        // Pango lays text out lazily; asking for the size is what triggers the line breaking being
        // measured.
        pango_layout_get_size(layout, &w, &h);
        benchmark::DoNotOptimize(h);
        g_object_unref(layout);
    }
    pango_font_description_free(font);
    g_object_unref(context);
}

// Benchmarks run in the order they are registered, so each floor is reported directly before the
// timing it is compared with.
BENCHMARK(BM_BarePangoMeasure)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeasureCellText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCairoPangoFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewTreeFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
