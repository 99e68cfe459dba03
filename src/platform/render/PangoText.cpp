#include "platform/render/PangoText.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/render/IconGlyphs.h"

namespace render::pango {

namespace {

bool contains(const std::string& haystack, const char* needle) {
    std::string lower = haystack;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find(needle) != std::string::npos;
}

bool startsWith(const std::string& text, const char* prefix) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.rfind(prefix, 0) == 0;
}

// CJK glyphs always come from Noto Sans CJK SC, whatever Latin face a screen names, so Chinese
// text never falls back to a Japanese or Korean variant of the same glyphs.
constexpr const char* kCJK = "Noto Sans CJK SC";

}  // namespace

FaceChoice chooseFace(const std::string& name) {
    FaceChoice face;
    if (startsWith(name, "iconfont")) {
        face.family = kCJK;
        face.iconfont = true;
        return face;
    }
    if (startsWith(name, "arial") || startsWith(name, "helvetica")) {
        face.family = std::string("Liberation Sans,") + kCJK;
    } else if (startsWith(name, "courier") || startsWith(name, "menlo")) {
        face.family = std::string("Liberation Mono,") + kCJK;
    } else if (startsWith(name, "times") || startsWith(name, "georgia")) {
        face.family = std::string("Liberation Serif,") + kCJK;
    } else {
        // The system font, "FZLanTingHeiS-R-GB", PingFang and any name we do not know.
        face.family = kCJK;
    }
    if (contains(name, "bold") || contains(name, "heavy") || contains(name, "black") || contains(name, "semibold")) {
        face.weight = PANGO_WEIGHT_BOLD;
    } else if (contains(name, "medium")) {
        face.weight = PANGO_WEIGHT_MEDIUM;
    } else if (contains(name, "light") || contains(name, "thin")) {
        face.weight = PANGO_WEIGHT_LIGHT;
    }
    if (contains(name, "italic") || contains(name, "oblique")) face.style = PANGO_STYLE_ITALIC;
    return face;
}

PangoFontDescription* describe(const ui::Font& font) {
    FaceChoice face = chooseFace(font.name);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, face.family.c_str());
    pango_font_description_set_weight(description, face.weight);
    pango_font_description_set_style(description, face.style);
    double size = font.size > 0 && font.size < 10000 ? font.size : 17;
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    return description;
}

void configureContext(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 72);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_context_set_language(context, pango_language_from_string("zh-cn"));
    icons::installRenderer(context);
}

namespace {

std::mutex& measureMutex() {
    static std::mutex mutex;
    return mutex;
}

PangoContext* sharedContext() {
    static PangoContext* context = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* made = pango_font_map_create_context(map);
        g_object_unref(map);
        configureContext(made);
        return made;
    }();
    return context;
}

}  // namespace

LayoutPtr measuringLayout() { return LayoutPtr(pango_layout_new(sharedContext())); }

std::string sanitize(const std::string& text) {
    std::string clean;
    clean.reserve(text.size());
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* bad = nullptr;
        g_utf8_validate(p, end - p, &bad);
        const char* stop = bad ? bad : end;
        for (const char* q = p; q < stop; ++q)
            if (*q != '\0') clean.push_back(*q);
        if (!bad) break;
        if (*bad != '\0') clean += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8
        p = bad + 1;
    }
    return clean;
}

void setUp(PangoLayout* layout, const std::string& text, const ui::Font& font, const TextOptions& options,
           PangoEllipsizeMode ellipsize) {
    std::string clean = sanitize(text);
    pango_layout_set_text(layout, clean.c_str(), static_cast<int>(clean.size()));
    PangoFontDescription* description = describe(font);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);

    pango_layout_set_wrap(layout, options.charWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    bool limited = options.maxWidth > 0 && options.maxWidth < 1e7;
    pango_layout_set_width(layout, limited ? static_cast<int>(options.maxWidth * PANGO_SCALE) : -1);
    pango_layout_set_spacing(layout, static_cast<int>(std::max(0.0, options.lineSpacing) * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, ellipsize);
    if (ellipsize != PANGO_ELLIPSIZE_NONE && options.numberOfLines > 0)
        pango_layout_set_height(layout, -options.numberOfLines);

    PangoAttrList* list = pango_attr_list_new();
    if (options.kern != 0) pango_attr_list_insert(list, pango_attr_letter_spacing_new(static_cast<int>(options.kern * PANGO_SCALE)));
    if (chooseFace(font.name).iconfont) icons::addShapes(list, clean, font.size > 0 ? font.size : 17);
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
}

void addAttribute(PangoLayout* layout, PangoAttribute* attribute) {
    PangoAttrList* list = pango_layout_get_attributes(layout);
    if (!list) {
        list = pango_attr_list_new();
        pango_layout_set_attributes(layout, list);
        pango_attr_list_unref(list);
        list = pango_layout_get_attributes(layout);
    }
    pango_attr_list_change(list, attribute);
    pango_layout_context_changed(layout);
}

TextSize layoutSize(PangoLayout* layout, int numberOfLines) {
    TextSize size;
    int count = pango_layout_get_line_count(layout);
    int take = numberOfLines > 0 ? std::min(numberOfLines, count) : count;
    if (take <= 0) return size;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int top = 0, bottom = 0, widest = 0;
    for (int i = 0; i < take; ++i) {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        if (i == 0) top = logical.y;
        bottom = logical.y + logical.height;
        widest = std::max(widest, logical.width);
        if (!pango_layout_iter_next_line(iter)) break;
    }
    pango_layout_iter_free(iter);
    size.width = static_cast<double>(widest) / PANGO_SCALE;
    size.height = static_cast<double>(bottom - top) / PANGO_SCALE;
    return size;
}

}  // namespace render::pango

namespace render {

TextSize measureText(const std::string& text, const ui::Font& font, const TextOptions& options) {
    if (text.empty()) return {};
    std::lock_guard lock(pango::measureMutex());
    pango::LayoutPtr layout = pango::measuringLayout();
    pango::setUp(layout.get(), text, font, options);
    TextSize size = pango::layoutSize(layout.get(), options.numberOfLines);
    if (options.maxWidth > 0) size.width = std::min(size.width, options.maxWidth);
    return size;
}

double lineHeight(const ui::Font& font) {
    std::lock_guard lock(pango::measureMutex());
    pango::LayoutPtr layout = pango::measuringLayout();
    pango::setUp(layout.get(), "Ag", font, {});
    return pango::layoutSize(layout.get(), 1).height;
}

}  // namespace render
