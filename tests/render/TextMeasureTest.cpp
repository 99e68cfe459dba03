#include <gtest/gtest.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/render/PangoText.h"
#include "platform/render/TextMeasure.h"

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
