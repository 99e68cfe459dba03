#include <gtest/gtest.h>

#include <cairo.h>
#include <malloc.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/render/PangoText.h"
#include "platform/render/TextLayout.h"
#include "platform/render/TextMeasure.h"
#include "support/LongText.h"

using render::measureText;
using render::TextOptions;

namespace {

const ui::Font kBody = ui::Font::named("FZLanTingHeiS-R-GB", 14);
const std::string kLong = "保险计划书 Insurance plan proposal for the whole family, 每年保费 12,000.00 元";

// Draws the text with the renderer's Pango setup on a surface at `scale` and returns the box of
// the pixels that were inked, in points.
struct Ink {
    double left = 1e9, top = 1e9, right = -1, bottom = -1;
};
Ink drawnInk(const std::string& text, const ui::Font& font, const TextOptions& options, double scale) {
    int w = static_cast<int>(600 * scale), h = static_cast<int>(400 * scale);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    render::pango::configureContext(pango_layout_get_context(layout));
    render::pango::setUp(layout, text, font, options);
    cairo_set_source_rgb(cr, 0, 0, 0);
    pango_cairo_show_layout(cr, layout);
    cairo_surface_flush(surface);
    Ink ink;
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (data[y * stride + x * 4 + 3] > 0) {
                ink.left = std::min(ink.left, x / scale);
                ink.top = std::min(ink.top, y / scale);
                ink.right = std::max(ink.right, (x + 1) / scale);
                ink.bottom = std::max(ink.bottom, (y + 1) / scale);
            }
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return ink;
}

using tallyo::test::kBase64;
using tallyo::test::kSentence;
using tallyo::test::repeated;

// Where each line of `source` starts (in UTF-16 units) and where the caret stands there, when
// Pango lays the whole text out in one layout (breaking words between characters without adding
// a hyphen, as text views do; with no width, one paragraph, as fields do). `all`, when given,
// takes where the caret stands at every position, by UTF-16 unit (a pair's second unit repeats
// its first), the layout's width, and the spans (from, to) of its one line selected whole.
struct WholeLine {
    size_t start;
    PangoRectangle caret;
};
struct EveryCaret {
    std::vector<PangoRectangle> carets;
    int width = 0;
    std::vector<std::pair<double, double>> selected;
};
std::vector<WholeLine> wholeLayoutLines(const render::TextLayoutSource& source, EveryCaret* all = nullptr) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    render::pango::configureContext(pango_layout_get_context(layout));
    render::pango::setUp(layout, source.text, source.font, {.maxWidth = source.width, .numberOfLines = 0});
    PangoAttrList* attributes = pango_attr_list_copy(pango_layout_get_attributes(layout));
    pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    if (source.alignment == ui::TextAlignment::Center) pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    if (source.alignment == ui::TextAlignment::Right) pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
    if (source.width == 0) pango_layout_set_single_paragraph_mode(layout, TRUE);
    const char* text = pango_layout_get_text(layout);
    std::vector<WholeLine> lines;
    size_t units = 0;
    const char* counted = text;
    for (GSList* link = pango_layout_get_lines_readonly(layout); link; link = link->next) {
        auto* line = static_cast<PangoLayoutLine*>(link->data);
        for (; counted < text + line->start_index; counted = g_utf8_next_char(counted))
            units += g_utf8_get_char(counted) > 0xFFFF ? 2 : 1;
        WholeLine whole{units, {}};
        pango_layout_get_cursor_pos(layout, line->start_index, &whole.caret, nullptr);
        lines.push_back(whole);
    }
    if (all) {
        for (const char* at = text;; at = g_utf8_next_char(at)) {
            PangoRectangle caret;
            pango_layout_get_cursor_pos(layout, static_cast<int>(at - text), &caret, nullptr);
            all->carets.push_back(caret);
            if (!*at) break;
            if (g_utf8_get_char(at) > 0xFFFF) all->carets.push_back(caret);
        }
        pango_layout_get_size(layout, &all->width, nullptr);
        int* ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(pango_layout_get_line_readonly(layout, 0), 0, G_MAXINT, &ranges, &count);
        for (int i = 0; i < count; ++i)
            if (ranges[2 * i + 1] > ranges[2 * i]) all->selected.emplace_back(ranges[2 * i] / double(PANGO_SCALE), ranges[2 * i + 1] / double(PANGO_SCALE));
        g_free(ranges);
    }
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return lines;
}

// The line starts of a layout as the caret finds them, a line down at a time.
std::vector<size_t> lineStarts(const render::TextLayout& layout) {
    std::vector<size_t> starts{0};
    for (size_t at = 0;;) {
        const size_t next = layout.indexOnLine(at, 1, -1000);
        if (layout.caretRect(next).y <= layout.caretRect(at).y) return starts;
        starts.push_back(layout.lineStart(next));
        at = next;
    }
}

// Where `kept` (laid out from the layout before a change) differs from `anew` (the changed text
// laid out afresh): its lines, where they break, the box of each line (its width and height)
// and where the caret stands at every position (every `step`th: where the caret stands costs
// Pango the length of its line).
// Empty when nothing does.
std::string differenceFromAnew(const render::TextLayout& kept, const render::TextLayout& anew, size_t step = 1) {
    if (kept.length() != anew.length()) return "length " + std::to_string(kept.length()) + " against " + std::to_string(anew.length());
    if (kept.size().width != anew.size().width || kept.size().height != anew.size().height)
        return "size " + std::to_string(kept.size().width) + " x " + std::to_string(kept.size().height) + " against " +
               std::to_string(anew.size().width) + " x " + std::to_string(anew.size().height);
    const std::vector<size_t> starts = lineStarts(kept), fresh = lineStarts(anew);
    if (starts.size() != fresh.size())
        return std::to_string(starts.size()) + " lines against " + std::to_string(fresh.size());
    for (size_t n = 0; n < starts.size(); ++n) {
        if (starts[n] != fresh[n]) return "line " + std::to_string(n) + " starts at " + std::to_string(starts[n]) + " against " + std::to_string(fresh[n]);
        if (kept.lineEnd(starts[n]) != anew.lineEnd(fresh[n])) return "line " + std::to_string(n) + " ends elsewhere";
    }
    // Each line's box: its width and height.
    const std::vector<ui::Rect> keptBoxes = kept.selectionRects({0, kept.length()}), freshBoxes = anew.selectionRects({0, anew.length()});
    if (keptBoxes.size() != freshBoxes.size()) return "the whole text selected shows " + std::to_string(keptBoxes.size()) + " boxes against " + std::to_string(freshBoxes.size());
    for (size_t n = 0; n < keptBoxes.size(); ++n)
        if (keptBoxes[n] != freshBoxes[n])
            return "box " + std::to_string(n) + " of the whole text selected is " + std::to_string(keptBoxes[n].width) + " x " +
                   std::to_string(keptBoxes[n].height) + " at " + std::to_string(keptBoxes[n].x) + ", " + std::to_string(keptBoxes[n].y) +
                   " against " + std::to_string(freshBoxes[n].width) + " x " + std::to_string(freshBoxes[n].height) + " at " +
                   std::to_string(freshBoxes[n].x) + ", " + std::to_string(freshBoxes[n].y);
    for (size_t p = 0; p <= kept.length(); p += step) {
        const ui::Rect a = kept.caretRect(p), b = anew.caretRect(p);
        if (a.x != b.x || a.y != b.y || a.height != b.height)
            return "the caret at " + std::to_string(p) + " stands at " + std::to_string(a.x) + ", " + std::to_string(a.y) +
                   " against " + std::to_string(b.x) + ", " + std::to_string(b.y);
        if (kept.nextPosition(p) != anew.nextPosition(p)) return "the position after " + std::to_string(p) + " differs";
    }
    return {};
}

}  // namespace

TEST(TextMeasure, EmptyTextHasNoSize) {
    auto size = measureText("", kBody);
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(size.height, 0);
}

TEST(TextMeasure, DrawnInkLiesInsideTheMeasuredBoxAtEveryScale) {
    struct Case {
        std::string text;
        ui::Font font;
        TextOptions options;
    };
    const Case cases[] = {
        {"登录", kBody, {}},
        {"Hello, agent", ui::Font::named("Arial-BoldMT", 17), {}},
        {kLong, kBody, {.maxWidth = 200, .numberOfLines = 0}},
        {kLong, ui::Font::system(15), {.maxWidth = 150, .numberOfLines = 0, .lineSpacing = 6}},
        {kLong, kBody, {.maxWidth = 180, .numberOfLines = 0, .kern = 1.5, .charWrap = true}},
    };
    for (const Case& c : cases) {
        auto size = measureText(c.text, c.font, c.options);
        for (double scale : {1.0, 2.0, 3.0}) {
            SCOPED_TRACE(c.text + " @" + std::to_string(scale));
            Ink ink = drawnInk(c.text, c.font, c.options, scale);
            ASSERT_GE(ink.right, 0) << "nothing drawn";
            EXPECT_GE(ink.left, -0.01);
            EXPECT_GE(ink.top, -0.01);
            EXPECT_LE(ink.right, size.width + 1.0);
            EXPECT_LE(ink.bottom, size.height + 1.0);
            // The box is not loose either: the ink fills most of it.
            EXPECT_GT(ink.right, size.width - c.font.size);
            EXPECT_GT(ink.bottom, size.height - c.font.size * 0.6);
        }
    }
}

TEST(TextMeasure, SizeIsTheSameAtEveryScaleAndCall) {
    auto a = measureText(kLong, kBody, {.maxWidth = 200, .numberOfLines = 0});
    auto b = measureText(kLong, kBody, {.maxWidth = 200, .numberOfLines = 0});
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
}

TEST(TextMeasure, OptionsChangeTheSizeTheWayTheyShould) {
    const auto one = measureText(kLong, kBody);
    const double line = render::lineHeight(kBody);
    EXPECT_NEAR(one.height, line, 0.01) << "no width limit: one line";
    EXPECT_GT(one.width, 300);

    const auto wrapped = measureText(kLong, kBody, {.maxWidth = 120, .numberOfLines = 0});
    EXPECT_LE(wrapped.width, 120);
    EXPECT_GT(wrapped.height, 3 * line);

    const auto two = measureText(kLong, kBody, {.maxWidth = 120, .numberOfLines = 2});
    EXPECT_NEAR(two.height, 2 * line, 0.01);

    const auto spaced = measureText(kLong, kBody, {.maxWidth = 120, .numberOfLines = 2, .lineSpacing = 5});
    EXPECT_NEAR(spaced.height, two.height + 5, 0.01) << "spacing only between lines";

    const auto kerned = measureText("ABCDEFGHIJ", kBody, {.kern = 2});
    const auto plain = measureText("ABCDEFGHIJ", kBody);
    EXPECT_NEAR(kerned.width - plain.width, 20, 2.1);

    // Word wrap moves a whole word to the next line; character wrap fills the first line.
    const std::string words = "aaaa bbbbbb";
    const double cut = measureText("aaaa bbb", kBody).width + 0.5;
    const double longest = std::max(measureText("aaaa", kBody).width, measureText("bbbbbb", kBody).width);
    const auto byWord = measureText(words, kBody, {.maxWidth = cut, .numberOfLines = 0});
    const auto byChar = measureText(words, kBody, {.maxWidth = cut, .numberOfLines = 0, .charWrap = true});
    EXPECT_NEAR(byWord.height, 2 * line, 0.01);
    EXPECT_LE(byWord.width, longest + 0.5);
    EXPECT_GT(byChar.width, longest + 2);

    // One line in a limited width is the text cut to that width, not its first wrapped line.
    const auto single = measureText(words, kBody, {.maxWidth = cut});
    EXPECT_GT(single.width, longest + 2);
    EXPECT_LE(single.width, cut);
    EXPECT_NEAR(single.height, line, 0.01);

    // Explicit line breaks count as lines even without a width.
    EXPECT_NEAR(measureText("a\nb\nc", kBody, {.numberOfLines = 0}).height, 3 * line, 0.01);
    EXPECT_NEAR(measureText("a\nb\nc", kBody, {.numberOfLines = 1}).height, line, 0.01);
}

TEST(TextMeasure, FontNamesMapToInstalledFaces) {
    struct Case {
        const char* name;
        const char* family;
        PangoWeight weight;
    };
    const Case cases[] = {
        {"System", "Noto Sans CJK SC", PANGO_WEIGHT_NORMAL},
        {"System-Bold", "Noto Sans CJK SC", PANGO_WEIGHT_BOLD},
        {"FZLanTingHeiS-R-GB", "Noto Sans CJK SC", PANGO_WEIGHT_NORMAL},
        {"Arial", "Liberation Sans", PANGO_WEIGHT_NORMAL},
        {"Arial-BoldMT", "Liberation Sans", PANGO_WEIGHT_BOLD},
        {"Helvetica-Bold", "Liberation Sans", PANGO_WEIGHT_BOLD},
        {"PingFangSC-Medium", "Noto Sans CJK SC", PANGO_WEIGHT_MEDIUM},
        {"", "Noto Sans CJK SC", PANGO_WEIGHT_NORMAL},
        {"经典宋体简", "Noto Serif CJK SC", PANGO_WEIGHT_NORMAL},
        {"Avenir-Heavy", "Noto Sans CJK SC", PANGO_WEIGHT_BOLD},
        {"MicrosoftYaHei-Bold", "Noto Sans CJK SC", PANGO_WEIGHT_BOLD},
    };
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PangoFontDescription* wanted = render::pango::describe(ui::Font::named(c.name, 14));
        PangoFont* font = pango_font_map_load_font(map, context, wanted);
        ASSERT_NE(font, nullptr);
        PangoFontDescription* got = pango_font_describe(font);
        EXPECT_STREQ(pango_font_description_get_family(got), c.family);
        EXPECT_EQ(pango_font_description_get_weight(wanted), c.weight);
        EXPECT_EQ(pango_font_description_get_weight(got) >= PANGO_WEIGHT_BOLD, c.weight >= PANGO_WEIGHT_BOLD);
        pango_font_description_free(got);
        pango_font_description_free(wanted);
        g_object_unref(font);
    }
    g_object_unref(context);
}

TEST(TextMeasure, BadInputNeitherCrashesNorMeasuresNothing) {
    const std::string cases[] = {std::string("ab\xff\xfe" "cd"), std::string("a\0b", 3), "\xe4\xbd", std::string(20000, 'x')};
    for (const std::string& text : cases) {
        auto size = measureText(text, kBody, {.maxWidth = 100, .numberOfLines = 0});
        EXPECT_GT(size.width, 0);
        EXPECT_GT(size.height, 0);
    }
    EXPECT_GT(measureText("x", ui::Font::named("Arial", -3)).height, 0) << "a bad size falls back";
}

TEST(TextMeasure, IconGlyphsAreSquaresOneFontSizeWide) {
    const ui::Font icon = ui::Font::named("iconfont", 20);
    auto size = measureText("\xee\x98\x80\xee\x98\x81", icon);  // U+E600 U+E601
    EXPECT_NEAR(size.width, 40, 0.01);
    EXPECT_GE(size.height, 20);
}

TEST(TextMeasure, AWrappedTextHasTheLinesOfOneLayoutOfItWholeThoughLaidOutInPieces) {
    // Long texts are laid out in pieces, and a long run with no break opportunity is broken into
    // lines apart from Pango; every line starts, and its caret stands, where they would in one
    // Pango layout of the whole text. A text with no width is that layout's one line, however
    // many tabs it holds, and one line still where it is wider than Pango's units reach.
    struct Case {
        const char* name;
        std::string text;
        // Wider than Pango's units reach, with no width (some two million points): one line, its
        // caret going only on along it (Pango's own layout of it costs the square of its tabs).
        bool pastUnits = false;
    };
    const Case cases[] = {
        {"a run with no break opportunity", repeated(kBase64, 2500)},
        {"a run between words", "some words then " + repeated(kBase64, 1800) + " and words after it, " + repeated("lorem ipsum ", 900)},
        {"prose in paragraphs", repeated(kSentence + kSentence + "\n", 9000)},
        {"kerned pairs broken between characters", repeated("AVAWAYATVAToTaTeWaYo", 2500)},
        {"long words and hyphens", repeated(std::string(300, 'x') + " " + repeated("ab-", 240) + " ", 3000)},
        {"short lines", repeated("line of text 12345\n", 2400)},
        {"CR LF breaks and a run", repeated("line one two\r\n", 300) + repeated(kBase64, 1200) + "\r\n" + repeated("x\r", 200)},
        {"right-to-left paragraphs", repeated("שלום עולם ", 600) + "\n" + repeated(kBase64, 1200) + "\n12345\n" + repeated("مرحبا", 600)},
        {"figures before right-to-left paragraphs", "12345\n" + repeated("مرحبا ", 900) + "\n678\n" + repeated(kBase64, 1200) + "\n9"},
        {"a paragraph whose first letter comes after many figures", repeated("1234 ", 2000) + "שלום " + repeated("5678 ", 500)},
        {"emoji and a run", repeated("😀👨‍👩‍👧🇨🇳", 300) + repeated(kBase64, 1200)},
        {"words before a run of Arabic with no space", "مرحبا بكم " + repeated("مرحباباكم", 3000)},
        {"tabs, a line separator and a paragraph separator", repeated("a\tbb\tccc\t", 300) + repeated(kBase64, 600) + "\u2028" +
                                                                repeated(kBase64, 600) + "\u2029" + repeated(kBase64, 600)},
        {"a break at the end", repeated(kBase64, 1200) + "\n"},
        {"nothing", ""},
        // Server text in a label: short fields between tabs, hundreds of them on one line.
        {"fields between tabs", repeated("12\t\t保单\t", 2400)},
        {"fields between tabs, right to left", repeated("مرحبا\t\t12\t", 2400)},
        {"fields between tabs after an embedding right to left", "\u202B" + repeated("ab\t\tمرحبا\t", 2400)},
        {"64,000 letters each before a tab", repeated("a\t", 2 * 64000), true},
    };
    struct Box {
        ui::Font font;
        double width;
        ui::TextAlignment alignment;
    };
    const Box boxes[] = {
        {ui::Font::system(12), 100, ui::TextAlignment::Left},    {ui::Font::system(12), 345, ui::TextAlignment::Left},
        {ui::Font::system(12), 100, ui::TextAlignment::Center},  {ui::Font::system(12), 345, ui::TextAlignment::Right},
        {ui::Font::named("Arial", 15), 100, ui::TextAlignment::Left}, {ui::Font::named("Arial", 15), 345, ui::TextAlignment::Left},
        // Natural: each paragraph's lines at its start side.
        {ui::Font::system(12), 100, ui::TextAlignment::Natural},
        // No width: one line however long (a line break shows as a symbol).
        {ui::Font::system(12), 0, ui::TextAlignment::Left},      {ui::Font::named("Arial", 15), 0, ui::TextAlignment::Right},
    };
    for (const Case& c : cases)
        for (const Box& box : boxes) {
                SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(box.width) + " of " + box.font.name + ", aligned " +
                             std::to_string(int(box.alignment)));
                render::TextLayoutSource source;
                source.text = c.text;
                source.font = box.font;
                source.width = box.width;
                source.alignment = box.alignment;
                if (c.pastUnits && box.width != 0) continue;
                const render::TextLayout layout(source);
                if (c.pastUnits) {
                    EXPECT_EQ(layout.lineStart(layout.length()), 0u);
                    EXPECT_EQ(layout.lineEnd(0), layout.length());
                    EXPECT_EQ(layout.size().height, render::TextLayout({.text = "a\t", .font = box.font}).size().height);
                    double x = layout.caretRect(0).x;
                    for (size_t p = 0; p <= layout.length(); p = p == layout.length() ? p + 1 : std::min(p + 997, layout.length())) {
                        const ui::Rect caret = layout.caretRect(p);
                        ASSERT_EQ(caret.y, 0) << "at " << p;
                        ASSERT_GE(caret.x, x) << "at " << p;
                        x = caret.x;
                    }
                    continue;
                }
                if (box.width == 0) {
                    // One line: where the caret stands at every position (where each tab ends;
                    // runs of other fonts stand it higher or lower), its width, and what the
                    // whole text selected covers.
                    EveryCaret all;
                    ASSERT_EQ(wholeLayoutLines(source, &all).size(), 1u);
                    EXPECT_EQ(layout.lineStart(layout.length()), 0u);
                    ASSERT_EQ(all.carets.size(), layout.length() + 1);
                    // (Every position where a tab may have moved it: a caret costs Pango the line.)
                    const size_t step = c.text.find('\t') != std::string::npos ? 1 : 97;
                    for (size_t p = 0; p < all.carets.size(); p = p + 1 == all.carets.size() ? p + 1 : std::min(p + step, all.carets.size() - 1)) {
                        const ui::Rect caret = layout.caretRect(p);
                        ASSERT_NEAR(caret.x, all.carets[p].x / double(PANGO_SCALE), 0.01) << "at " << p;
                        ASSERT_NEAR(caret.y, all.carets[p].y / double(PANGO_SCALE), 0.01) << "at " << p;
                        ASSERT_NEAR(caret.height, all.carets[p].height / double(PANGO_SCALE), 0.01) << "at " << p;
                    }
                    EXPECT_NEAR(layout.size().width, all.width / double(PANGO_SCALE), 0.01);
                    const std::vector<ui::Rect> boxes = layout.selectionRects({0, layout.length()});
                    ASSERT_EQ(boxes.size(), all.selected.size());
                    for (size_t n = 0; n < boxes.size(); ++n) {
                        EXPECT_NEAR(boxes[n].x, all.selected[n].first, 0.01) << "box " << n;
                        EXPECT_NEAR(boxes[n].maxX(), all.selected[n].second, 0.01) << "box " << n;
                    }
                    continue;
                }
                const std::vector<WholeLine> whole = wholeLayoutLines(source);
                const std::vector<size_t> starts = lineStarts(layout);
                ASSERT_EQ(starts.size(), whole.size());
                for (size_t n = 0; n < whole.size(); ++n) {
                    ASSERT_EQ(starts[n], whole[n].start) << "line " << n;
                    const ui::Rect caret = layout.caretRect(starts[n]);
                    ASSERT_NEAR(caret.x, whole[n].caret.x / double(PANGO_SCALE), 0.01) << "line " << n;
                    ASSERT_NEAR(caret.y, whole[n].caret.y / double(PANGO_SCALE), 0.01) << "line " << n;
                    ASSERT_NEAR(caret.height, whole[n].caret.height / double(PANGO_SCALE), 0.01) << "line " << n;
                }
            }
    // A box a million points wide or wider wraps nothing: a line a paragraph.
    for (const double width : {1e6, 3e9}) {
        SCOPED_TRACE(width);
        render::TextLayoutSource source;
        source.text = kSentence + "\n" + repeated(kBase64, 600) + "\n\n" + repeated("\t", 300) + "x";
        source.font = ui::Font::system(12);
        source.width = width;
        const render::TextLayout layout(source);
        std::vector<size_t> whole;
        for (const WholeLine& line : wholeLayoutLines(source)) whole.push_back(line.start);
        EXPECT_EQ(whole.size(), 4u);
        EXPECT_EQ(lineStarts(layout), whole);
        EXPECT_NEAR(layout.size().width, measureText(source.text, source.font, {.numberOfLines = 0}).width, 0.01);
    }
}

TEST(TextMeasure, ALongTextsLayoutLetGoGivesItsBlocksBackToMalloc) {
    // Thousands of lines, each holding small blocks of Pango's: once the layout is let go, what it
    // held is free in malloc's heap, where a trim gives it back to the system (GLib's own slice
    // allocator would keep it).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator stands in for malloc's and keeps no mallinfo figures";
#endif
    render::TextLayoutSource source;
    source.font = ui::Font::system(12);
    source.width = 160;
    source.text = "policy\n";
    { const render::TextLayout fonts(source); }  // what the first layout loads once (faces, caches)
    source.text = std::string(20000, '\n');
    auto inUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return static_cast<double>(info.uordblks + info.hblkhd);
    };
    const double before = inUse();
    std::optional<render::TextLayout> layout(std::in_place, source);
    const double held = inUse() - before;
    layout.reset();
    const double kept = inUse() - before;
    EXPECT_GT(held, 1e6);
    EXPECT_LT(kept, held / 10) << "of " << held << " bytes";
}

TEST(TextMeasure, ATextLaidOutFromItsLayoutBeforeAChangeIsTheChangedTextLaidOutAnew) {
    // A change lays out again only the lines it reaches and keeps the others: the lines, their
    // places, the caret's stops and the size are those of the changed text laid out anew.
    auto at = [](const std::string& text, size_t fraction) {
        size_t i = text.size() * fraction / 8;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        return i;
    };
    struct Edit {
        const char* name;
        std::function<std::string(const std::string&)> change;
    };
    const Edit edits[] = {
        {"a character typed at the end", [](const std::string& t) { return t + "字"; }},
        {"a space typed at the end", [](const std::string& t) { return t + " "; }},
        {"a line break typed at the end", [](const std::string& t) { return t + "\n"; }},
        {"a character typed at the start", [](const std::string& t) { return "x" + t; }},
        {"a character typed in the middle", [&](const std::string& t) { return t.substr(0, at(t, 4)) + "Z" + t.substr(at(t, 4)); }},
        {"a space typed in the middle", [&](const std::string& t) { return t.substr(0, at(t, 3)) + " " + t.substr(at(t, 3)); }},
        {"a line break typed in the middle", [&](const std::string& t) { return t.substr(0, at(t, 5)) + "\n" + t.substr(at(t, 5)); }},
        {"a stretch cut from the middle", [&](const std::string& t) { return t.substr(0, at(t, 3)) + t.substr(at(t, 6)); }},
        {"the last character deleted", [&](const std::string& t) { return t.substr(0, at(t, 8) - (t.empty() ? 0 : 1)); }},
        {"everything deleted", [](const std::string&) { return std::string(); }},
        {"a paste into nothing", [](const std::string& t) { return t.empty() ? repeated(kBase64, 2000) : t + t; }},
        // Paragraphs with no letter before the text's first letter take its direction.
        {"a right-to-left paragraph typed at the end", [](const std::string& t) { return t + "\nمرحبا"; }},
        {"a right-to-left letter typed in the middle", [&](const std::string& t) { return t.substr(0, at(t, 5)) + "م" + t.substr(at(t, 5)); }},
    };
    const std::string texts[] = {
        repeated(kBase64, 3000),
        repeated(kSentence + kSentence + "\n", 6000),
        repeated("line of text 12345\n", 2000),
        "some words " + repeated(kBase64, 1500) + " after it " + repeated("lorem ipsum dolor ", 1500),
        repeated("12345\n", 600),
        std::string(1100, '\n'),
        // Many pieces: a short word and a long run in each paragraph.
        repeated("a " + repeated(kBase64, 300) + "\n", 28 * 347),
        repeated("1234 ", 1500) + "end",
        "policy\n" + repeated("1234 ", 1500) + "end",
        // A paragraph whose one word is its only letters: cut out, it runs the other way.
        "policy\n" + repeated("1234 ", 700) + "مرحبا" + repeated(" 1234", 700),
        "",
    };
    for (const std::string& text : texts)
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(edit.name) + " in " + text.substr(0, 20));
            render::TextLayoutSource source;
            source.text = text;
            source.font = ui::Font::system(12);
            source.width = 160;
            const render::TextLayout before(source);
            source.text = edit.change(text);
            const render::TextLayout kept(source, before);
            const render::TextLayout anew(source);
            ASSERT_EQ(kept.length(), anew.length());
            EXPECT_EQ(kept.size().width, anew.size().width);
            EXPECT_EQ(kept.size().height, anew.size().height);
            const std::vector<size_t> starts = lineStarts(kept);
            ASSERT_EQ(starts, lineStarts(anew));
            for (size_t n = 0; n < starts.size(); ++n) {
                EXPECT_EQ(kept.caretRect(starts[n]).y, anew.caretRect(starts[n]).y) << "line " << n;
                EXPECT_EQ(kept.lineEnd(starts[n]), anew.lineEnd(starts[n])) << "line " << n;
            }
            for (size_t p = 0; p < kept.length(); p += 211) {
                EXPECT_EQ(kept.caretRect(p).x, anew.caretRect(p).x) << p;
                EXPECT_EQ(kept.nextWordEnd(p), anew.nextWordEnd(p)) << p;
                EXPECT_EQ(kept.previousPosition(p), anew.previousPosition(p)) << p;
            }
        }
}

// Paragraphs of bidi controls, Arabic and Hebrew with their marks, tabs and CR LF, and the same
// with a paragraph typed at the start of one (at byte 4249): an isolate opened on a long run of
// letters, and more of the same. The file holds the text and what was typed, a line of hex each.
static std::pair<std::string, std::string> bidiControlsTyped() {
    std::ifstream file(TALLYO_SOURCE_DIR "/tests/render/texts/bidi-marks-tabs-insertion.hex");
    auto bytes = [&] {
        std::string hex, read;
        std::getline(file, hex);
        for (size_t i = 0; i + 1 < hex.size(); i += 2) read += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return read;
    };
    const std::string text = bytes(), typed = bytes();
    return {text, text.substr(0, 4249) + typed + text.substr(4249)};
}

// One grapheme of 3,001 characters, emoji joined.
static std::string longChain() { return "\U0001F469" + repeated("\u200D\U0001F469", 1500 * 7); }

// One grapheme longer than a window that ends in a joiner: no line may end after it.
static std::string longJoined() { return repeated("\U0001F468\u200D", 861 * 7); }

// The seeds of the chains of random edits below.
constexpr unsigned kEditSeeds = 13;

// Chains of random edits of mixed text, one for each seed (1 to kEditSeeds): `started` is given
// each chain's first text, `edited` the text after each edit (the seed, the edit's number, the
// byte it was made at).
void randomEditChains(const std::vector<unsigned>& seeds,
                      const std::function<void(const render::TextLayoutSource&, unsigned)>& started,
                      const std::function<void(const render::TextLayoutSource&, unsigned, int, size_t)>& edited) {
    const std::string fragments[] = {
        "保险", "计划书", "，", "。", "Insurance ", "plan ", "proposal", "https://example.com/a/b?c=d ", "(", ")", " ", "  ",
        "\n", "\n\n", "\t", "\u0301", "\U0001F600", "\U0001F468\u200D\U0001F469\u200D\U0001F467", "\U0001F1E8\U0001F1F3",
        "\u200D", "12,000.00 ", "A-2026", repeated("QUJDREVGR0hJ", 40), "مرحبا ", "é",
    };
    // Seeds past the first three also edit at paragraphs' starts, with these as well: marks,
    // joiners, controls and breaks.
    const std::string atStarts[] = {
        "\u200C", "\u0651", "\u093E", std::string("\x01"), "\u202E", "\u2066", "\uFEFF", "\r\n", "\u2029", "\n\u0301",
        "\n\u200D\u0628", "\u0628\u200D\n\u0301",
    };
    // Seeds past the seventh edit with these as well, which give paragraphs their directions
    // (marks, embeddings, overrides and isolates of direction, right-to-left words, paragraph
    // separators, a line longer than a window), and cut bytes anywhere: what is left of a
    // character is bytes that are not UTF-8.
    const std::string directions[] = {
        "\u200F", "\u200E", "\u061C", "\u202B", "\u202A", "\u202E", "\u202C", "\u2067", "\u2066", "\u2068", "\u2069",
        "\u2029", "\u2029\u2029", "\r", "\u05E9\u05DC\u05D5\u05DD ", "مرحبا", "12 ", "a", repeated("ab\u00A0", 300 * 4),
    };
    // The last two seeds pick only from these: paragraphs whose directions embeddings and overrides
    // set (around tabs and Hebrew), runs of empty paragraphs that take the direction of the one
    // before them, paragraph separators, and Arabic with its vowel marks; and it deletes runs
    // of line breaks as well.
    const std::string embedded[] = {
        "\u202A", "\u202B", "\u202D", "\u202E", "\u202C", "\t", "\t\t", "\u05E9\u05DC\u05D5\u05DD ", "\u05D0\u05D1\t",
        "plan ", "12 ", std::string(3, '\n'), std::string(24, '\n'), "\u2029", "\u2029\u2029",
        "\u0645\u064E\u0631\u0652\u062D\u064E\u0628\u064B\u0627 ", "\u0628\u064E\u062A\u064E\u062B\u064E",
    };
    std::vector<std::string> all(std::begin(fragments), std::end(fragments));
    all.insert(all.end(), std::begin(atStarts), std::end(atStarts));
    all.insert(all.end(), std::begin(directions), std::end(directions));
    const size_t withoutEmbedded = all.size();
    all.insert(all.end(), std::begin(embedded), std::end(embedded));
    // The last two seeds run longer under stress (./dev test --stress): each layout, redone from
    // the one before it, is compared with one made afresh at every position.
    const bool stress = std::getenv("TALLYO_STRESS") != nullptr;
    for (const unsigned seed : seeds) {
        std::mt19937 random(seed);
        auto pick = [&](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
        const bool starts = seed > 3;
        const bool directed = seed > 7;
        const bool mixed = seed >= kEditSeeds - 1;
        // The last seeds pick only from these, so lines longer than a window sit between them.
        const size_t first = mixed ? withoutEmbedded : seed > 9 ? withoutEmbedded - std::size(directions) : 0;
        const size_t kinds = mixed      ? std::size(embedded)
                             : directed ? withoutEmbedded - first
                             : starts   ? withoutEmbedded - std::size(directions)
                                        : std::size(fragments);
        auto kind = [&] { return all[first + pick(kinds)]; };
        // Seeds that give paragraphs directions cut bytes anywhere, but the last two, whose text
        // stays UTF-8.
        const bool cuts = directed && !mixed;
        auto piece = [&] {
            std::string text;
            for (size_t n = 1 + pick(6); n > 0; --n) text += kind();
            return text;
        };
        // A byte that starts a character (any byte, where bytes are cut anywhere).
        auto boundary = [&](const std::string& text) {
            size_t i = text.empty() ? 0 : pick(text.size() + 1);
            while (!cuts && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
            return i;
        };
        render::TextLayoutSource source;
        if (mixed) {
            // A paragraph longer than a window of embeddings, overrides, tabs and Hebrew, a run
            // of line breaks and a paragraph of Arabic between separators.
            while (source.text.size() < 2200) {
                const std::string& part = kind();
                if (part.find('\n') == std::string::npos && part.find("\u2029") == std::string::npos) source.text += part;
            }
            source.text += std::string(40, '\n') + "\u2029";
            while (source.text.size() < 2800) source.text += "\u0645\u064E\u0631\u0652\u062D\u064E\u0628\u064B\u0627 ";
            source.text += "\u2029";
        }
        while (source.text.size() < (seed == 5 ? 7000u : 3000u)) source.text += piece();
        source.font = ui::Font::system(12);
        source.width = seed == 2 || seed == 6 ? 100 : seed == 5 || seed == 9 ? 37 : seed == 10 ? 500000 : mixed ? 300 : 220;
        source.lineSpacing = seed == 3 || seed == 7 || seed == 9 ? 4 : 0;
        // (The last justified: a right-to-left paragraph's last line stands at its right.)
        source.alignment = seed == 3 || seed == 7     ? ui::TextAlignment::Center
                           : seed >= 9 && !mixed     ? ui::TextAlignment::Right
                           : seed == kEditSeeds      ? ui::TextAlignment::Justified
                                                     : ui::TextAlignment::Left;
        started(source, seed);
        for (int edit = 0, edits = mixed && stress ? 240 : 40; edit < edits; ++edit) {
            size_t at = boundary(source.text);
            std::string& text = source.text;
            // The last two seeds also delete some of the line breaks of the run at or after `at`.
            const size_t run = mixed && pick(3) == 0 ? text.find('\n', at) : std::string::npos;
            if (run != std::string::npos) {
                const size_t end = std::min(text.find_first_not_of('\n', run), text.size());
                at = run + pick(end - run);
                text.erase(at, 1 + pick(end - at));
            } else switch (pick(starts ? 4 : 3)) {
            case 0: text.insert(at, piece()); break;
            case 1: {
                size_t to = at + pick(40);
                while (!cuts && to < text.size() && (static_cast<unsigned char>(text[to]) & 0xC0) == 0x80) ++to;
                text.erase(at, std::min(to, text.size()) - at);
                break;
            }
            case 2: text.insert(at, kind()); break;
            default: {
                // At the text's start, or at the start of the paragraph after it.
                const size_t paragraph = text.find_first_of("\n\r", at);
                at = pick(2) == 0 || paragraph == std::string::npos ? 0 : paragraph + 1;
                text.insert(at, kind());
                break;
            }
            }
            edited(source, seed, edit, at);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(TextMeasure, ALayoutRedoneFromItsPiecesAfterAnEditIsTheOneMadeAfresh) {
    // Shapes whose lines depend on what comes before them in their paragraph: brackets and the
    // spaces after them, a paragraph starting with a mark, a long word, a joined emoji.
    const std::string words = repeated("aaaa words https://example.com/plan?id=2026&kind=a ", 591).substr(0, 591);
    // Arabic with no space, its lines broken between letters, a word repeated and letters in no
    // order.
    const std::string arabic = repeated("مرحباباكم", 24000);
    const size_t middle = arabic.size() / 4 * 2;
    const std::string letters = [] {
        const std::string alphabet = "بتثجحخسشصضطظعغفقكلمنهيادرو";
        std::mt19937 random(7);
        std::string text;
        while (text.size() < 24000) text += alphabet.substr(2 * (random() % (alphabet.size() / 2)), 2);
        return text;
    }();
    const std::string chain = longChain();
    const std::string joined = longJoined();
    const auto [bidi, bidiTyped] = bidiControlsTyped();
    ASSERT_EQ(bidiTyped.size(), 9321u) << "the text and what was typed, read";
    struct Case {
        const char* name;
        std::string before, after;
        double width, spacing;
        ui::TextAlignment alignment = ui::TextAlignment::Left;
    };
    const Case cases[] = {
        {"brackets, spaces and accented letters appended to words and addresses", words,
         words + repeated("(", 175) + std::string(297, ' ') + repeated("\u00e9", 147 * 2), 300, 4},
        {"a paragraph starting with a combining accent", repeated("policy text ", 1200) + "\n",
         repeated("policy text ", 1200) + "\n\u0301x more", 300, 0},
        {"a combining accent typed at a paragraph's start", repeated("policy text\n", 300),
         repeated("policy text\n", 150) + "\u0301" + repeated("policy text\n", 150), 160, 0},
        {"a long word grown past a line", repeated("ab cd ", 300) + repeated("x", 40), repeated("ab cd ", 300) + repeated("x", 90), 160, 2},
        {"a joiner typed between two emoji", repeated("\U0001F468\U0001F469 ", 400),
         repeated("\U0001F468\U0001F469 ", 200) + "\U0001F468\u200D\U0001F469 " + repeated("\U0001F468\U0001F469 ", 199), 160, 0},
        {"a character typed in the middle of a long run of Arabic", arabic, arabic.substr(0, middle) + "字" + arabic.substr(middle), 300, 0},
        {"a letter typed in the middle of a long run of Arabic", arabic, arabic.substr(0, middle) + "م" + arabic.substr(middle), 160, 2},
        {"a letter typed early in a long run of Arabic letters in no order", letters,
         letters.substr(0, 2000) + "م" + letters.substr(2000), 300, 0},
        {"a character typed after a grapheme longer than a window", chain, chain + "字", 160, 0},
        {"the character after it deleted", chain + "字", chain, 160, 0},
        {"a line break and a word typed after it", chain, chain + "\n字 policy", 160, 0},
        {"a space and words typed after it", chain, chain + " words 字", 300, 4},
        {"tabs typed after a grapheme longer than a window that ends in a joiner", joined, joined + std::string(1000, '\t'), 300, 0},
        {"the same at 37 points", joined, joined + std::string(1000, '\t'), 37, 0},
        // What starts the text is shaped with nothing before it; the same after a paragraph
        // break is shaped after it.
        {"Return typed before a text of one combining accent", "\u0301", "\n\u0301", 300, 0},
        {"a line typed before a text starting with a combining accent", "\u0301" + repeated("policy text ", 300),
         "policy\n\u0301" + repeated("policy text ", 300), 160, 0},
        {"the line before a paragraph starting with a combining accent deleted", "policy\n\u0301" + repeated("policy text ", 300),
         "\u0301" + repeated("policy text ", 300), 160, 0},
        {"Return typed before an accent on a long run", "\u0301" + repeated(kBase64, 1200), "\n\u0301" + repeated(kBase64, 1200), 37, 0},
        {"Return typed before a joiner and Arabic", "\u200D" + repeated("مرحبا ", 300), "\n\u200D" + repeated("مرحبا ", 300), 160, 0},
        {"Return typed before a non-joiner and Arabic", "\u200C" + repeated("مرحبا ", 300), "\r\n\u200C" + repeated("مرحبا ", 300), 160, 0},
        {"a paragraph separator typed before a control and a mark", std::string("\x01\u0301") + repeated("policy ", 300),
         std::string("\u2029\x01\u0301") + repeated("policy ", 300), 100, 0},
        {"Return typed before an override of a word's direction", "\u202E" + repeated("policy ", 100), "\n\u202E" + repeated("policy ", 100), 300, 0},
        {"Return typed before a sign of a Devanagari vowel", "\u093E" + repeated("\u0915\u094D\u0937 ", 300),
         "\n\u093E" + repeated("\u0915\u094D\u0937 ", 300), 37, 0},
        // A paragraph that leaves an isolate open: laid out last in a piece, and in the
        // layout before the edit first in one.
        {"a line deleted before a paragraph of an open isolate", "policy\n" + repeated("policy\n", 1008) + "(\u2066\u200D\u0645\u0631\u062D\u0628\u0627 \u200C\u200C \n" + repeated("policy\n", 350),
         repeated("policy\n", 1008) + "(\u2066\u200D\u0645\u0631\u062D\u0628\u0627 \u200C\u200C \n" + repeated("policy\n", 350), 37, 0},
        // What started the text goes on the paragraph typed before it.
        {"a word typed before a comma and a vowel sign", "\uFF0C\u093E", "plan \uFF0C\u093E", 37, 0},
        {"words typed before a flag's half and an accented letter", "\U0001F1F3\u00E9", "\u8BA1\u5212\U0001F1F3\u00E9", 37, 0},
        // A right-to-left paragraph between paragraphs that run the other way (the layout before
        // the edit ends a piece at the last one) grows a line longer than a window: laid out
        // again, it is cut into lines a window long as afresh, not held to the next piece.
        {"words typed after a right-to-left mark, a line longer than a window", "\u2029\u200F\u2029a",
         "\u2029\u200F" + repeated("ab\u00A0", 2300 * 4) + "\u2029a", 500000, 0, ui::TextAlignment::Right},
        // A byte cut from an Arabic letter mark that started the text: what is left of it is no
        // letter, and the text's first letter is the last paragraph's.
        {"the rest of the text's first letter cut", "\xD8\x9C\x0B\u2069\r\u200D\r\n\x0B" "a", "\xD8\r\u200D\r\n\x0B" "a", 300, 0},
        {"a paragraph of an isolate on a long run typed among right-to-left paragraphs with marks and tabs", bidi, bidiTyped, 120, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        render::TextLayoutSource source;
        source.text = c.before;
        source.font = ui::Font::system(12);
        source.width = c.width;
        source.lineSpacing = c.spacing;
        source.alignment = c.alignment;
        const render::TextLayout before(source);
        source.text = c.after;
        EXPECT_EQ(differenceFromAnew(render::TextLayout(source, before), render::TextLayout(source)), "");
    }
}

// Random edits of mixed text, each layout made from the one before it; a chain for each seed, in
// a test of its own.
class TextMeasureEdits : public ::testing::TestWithParam<unsigned> {};

TEST_P(TextMeasureEdits, ALayoutRedoneFromItsPiecesAfterEachEditIsTheOneMadeAfresh) {
    std::optional<render::TextLayout> layout;
    randomEditChains({GetParam()}, [&](const render::TextLayoutSource& source, unsigned) { layout.emplace(source); },
                     [&](const render::TextLayoutSource& source, unsigned seed, int edit, size_t at) {
                         render::TextLayout redone(source, *layout);
                         ASSERT_EQ(differenceFromAnew(redone, render::TextLayout(source)), "")
                             << "seed " << seed << ", edit " << edit << " at byte " << at;
                         layout.emplace(std::move(redone));
                     });
}

INSTANTIATE_TEST_SUITE_P(Seeds, TextMeasureEdits, ::testing::Range(1u, kEditSeeds + 1),
                         [](const ::testing::TestParamInfo<unsigned>& info) { return "seed" + std::to_string(info.param); });

TEST(TextMeasure, LongGraphemesTabsSpacesBreaksAndControlsInEveryOrderAreLaidOutWithinABoundAndRedoneAsAfresh) {
    // Texts of long graphemes, tabs, spaces, line breaks and controls, each kind followed by
    // every kind somewhere, in lengths and orders the seed picks: each is laid out at every width
    // within a bound of work in step with its length, and again after edits as afresh.
    const std::string joined = longJoined();
    const std::string chain = longChain();
    const std::string kinds[][4] = {
        {joined.substr(0, 7 * 520), chain.substr(0, 4 + 7 * 520), "a" + repeated("\u0301", 2 * 1040), "\u0915" + repeated("\u094D\u0915", 6 * 520)},
        {"\t", "\t\t\t", "\t ", "\t\u200D"},
        {" ", "   ", "\u3000", "\u00A0"},
        {"\n", "\r\n", "\r", "\u2029"},
        {std::string("\x01\x1b\x7f", 3), std::string(1, '\0'), "\u200B\u2028\u200E\u202E\uFEFF", "\xC2\x85\u2066\u202C\u061C"},
    };
    constexpr size_t kKinds = std::size(kinds);
    constexpr size_t kWorkPerUnit = 6;
    for (const unsigned seed : {11u, 12u, 13u}) {
        std::mt19937 random(seed);
        auto pick = [&](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
        // A walk through every ordered pair of kinds, the next kind picked at random among those
        // the current one has not been followed by yet.
        std::vector<std::vector<size_t>> unfollowed(kKinds);
        for (size_t a = 0; a < kKinds; ++a)
            for (size_t b = 0; b < kKinds; ++b)
                if (a != b) unfollowed[a].push_back(b);
        std::string text;
        size_t kind = pick(kKinds);
        for (;;) {
            const std::string& part = kinds[kind][pick(4)];
            // A grapheme once; the rest repeated to up to 300 bytes.
            for (size_t n = kind == 0 ? 1 : 1 + pick(300 / part.size()); n > 0; --n) text += part;
            if (unfollowed[kind].empty()) break;
            const size_t at = pick(unfollowed[kind].size());
            const size_t next = unfollowed[kind][at];
            unfollowed[kind].erase(unfollowed[kind].begin() + static_cast<std::ptrdiff_t>(at));
            kind = next;
        }
        for (const double width : {37.0, 120.0, 300.0}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " at " + std::to_string(width) + " points");
            render::TextLayoutSource source;
            source.text = text;
            source.font = ui::Font::system(12);
            source.width = width;
            render::TextLayout layout(source);
            EXPECT_LE(layout.work(), kWorkPerUnit * (layout.length() + 1024)) << "for " << layout.length() << " units";
            for (int edit = 0; edit < 2; ++edit) {
                std::string& changed = source.text;
                size_t at = pick(changed.size() + 1);
                while (at < changed.size() && (static_cast<unsigned char>(changed[at]) & 0xC0) == 0x80) ++at;
                const std::string& part = kinds[pick(kKinds)][pick(4)];
                changed.insert(at, part.substr(0, std::min<size_t>(part.size(), 64)));
                render::TextLayout redone(source, layout);
                const render::TextLayout anew(source);
                EXPECT_LE(anew.work(), kWorkPerUnit * (anew.length() + 1024)) << "for " << anew.length() << " units";
                ASSERT_EQ(differenceFromAnew(redone, anew, 11), "") << "edit " << edit << " at byte " << at;
                layout = std::move(redone);
            }
        }
    }
}

TEST(TextMeasure, ALayoutLaidOutASliceAtATimeAfterEachEditIsTheOneMadeAfreshOnceWhole) {
    // The same edits on a layout laid out a slice at a time: each made from the one before it
    // with a budget that stops it early (the edit past or before where that one stopped),
    // sometimes taken a slice further before the next edit; laid out to its end, it is the one
    // made afresh.
    auto budget = [](int edit) { return size_t(300) * size_t(1 + edit % 5); };
    std::optional<render::TextLayout> sliced;
    std::map<unsigned, int> stoppedEarly;
    std::vector<unsigned> seeds(kEditSeeds);
    std::iota(seeds.begin(), seeds.end(), 1u);
    randomEditChains(
        seeds,
        [&](const render::TextLayoutSource& source, unsigned seed) {
            sliced.emplace(source, budget(0));
            stoppedEarly[seed] = 0;
        },
        [&](const render::TextLayoutSource& source, unsigned seed, int edit, size_t at) {
            render::TextLayout slice(source, *sliced, budget(edit));
            // (Every line and box, and the caret at every fourth position.)
            ASSERT_EQ(differenceFromAnew(render::TextLayout::continuing(slice, 0), render::TextLayout(source), 4), "")
                << "sliced, seed " << seed << ", edit " << edit << " at byte " << at;
            stoppedEarly[seed] += slice.complete() ? 0 : 1;
            if (edit % 3 == 0) sliced.emplace(render::TextLayout::continuing(slice, budget(edit + 1)));
            else sliced.emplace(std::move(slice));
        });
    for (const auto& [seed, count] : stoppedEarly) EXPECT_GT(count, 0) << "seed " << seed << ": no budget stopped a layout";
}
