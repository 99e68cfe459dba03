/*
 * Turns a font name, a text and its styled runs into a Pango layout and reads its size back in
 * points. setUp cleans the text and sets what holds for the whole layout; applyRuns adds to the
 * attributes it finds there, so it comes second, and layoutSize last. Measuring shares one context
 * between threads under measureLock, while drawing keeps a context per thread and takes no lock
 * here. Both contexts pass through configureContext, so measured and drawn text agree. Font names
 * are resolved through a rule table loaded once, on first use.
 */
#include "platform/render/PangoText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/render/IconGlyphs.h"
#include "platform/render/Resources.h"

namespace render::pango {

namespace {

// Works byte by byte. The lambda takes unsigned char because tolower is undefined for negative
// values, which the bytes of UTF-8 Chinese names would be where char is signed.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool contains(const std::string& lowered, const char* needle) { return lowered.find(needle) != std::string::npos; }

// CJK glyphs always come from Noto Sans CJK SC, whatever Latin face a screen names, so Chinese
// text never falls back to a Japanese or Korean variant of the same glyphs.
constexpr const char* kCJK = "Noto Sans CJK SC";

// Applies to font names that start with `prefix`, compared in lower case.
struct FamilyRule {
    std::string prefix;  // lower case
    std::string family;
    bool iconfont = false;
};

// The rules are tried in order and the first match wins; `fallback` serves names that match none.
struct FontsMap {
    std::vector<FamilyRule> rules;
    std::string fallback = kCJK;
};

FontsMap builtInMap() {
    struct Rule {
        const char* prefix;
        const char* family;
        bool iconfont;
    };
    static constexpr Rule kRules[] = {{"iconfont", kCJK, true},
                                      {"arial", "Liberation Sans,Noto Sans CJK SC", false},
                                      {"helvetica", "Liberation Sans,Noto Sans CJK SC", false},
                                      {"courier", "Liberation Mono,Noto Sans CJK SC", false},
                                      {"menlo", "Liberation Mono,Noto Sans CJK SC", false},
                                      {"times", "Liberation Serif,Noto Sans CJK SC", false},
                                      {"georgia", "Liberation Serif,Noto Sans CJK SC", false},
                                      {"经典宋体", "Noto Serif CJK SC", false},
                                      {"songti", "Noto Serif CJK SC", false},
                                      {"stsong", "Noto Serif CJK SC", false}};
    FontsMap map;
    for (const auto& rule : kRules) map.rules.push_back({rule.prefix, rule.family, rule.iconfont});
    return map;
}

// resources/fonts/fonts.json when it reads well, else the same rules built in.
const FontsMap& fontsMap() {
    // Filled on the first call, under the language's own guard against two threads doing it at
    // once. Later changes to the file are not seen, and the returned reference stays valid.
    static const FontsMap map = [] {
        std::ifstream in(resourcesDir() / "fonts" / "fonts.json");
        if (!in) return builtInMap();
        // With exceptions off, malformed JSON gives a discarded value. That is not an object, so
        // field() returns null for it and the built-in rules are used.
        const nlohmann::json data = nlohmann::json::parse(in, nullptr, false);
        // The pointer it returns points into `data`, so it must not outlive this lambda.
        auto field = [](const nlohmann::json& object, const char* key) -> const nlohmann::json* {
            if (!object.is_object()) return nullptr;
            auto found = object.find(key);
            return found == object.end() ? nullptr : &*found;
        };
        const nlohmann::json* families = field(data, "families");
        if (!families || !families->is_array()) return builtInMap();
        FontsMap read;
        // An entry without a string prefix is skipped, while a missing or mistyped family or
        // iconfont just takes its default. An empty array is accepted and leaves no rules, so each
        // name then gets the fallback.
        for (const auto& entry : *families) {
            const nlohmann::json* prefix = field(entry, "prefix");
            if (!prefix || !prefix->is_string()) continue;
            FamilyRule rule;
            rule.prefix = lower(prefix->get<std::string>());
            const nlohmann::json* icon = field(entry, "iconfont");
            rule.iconfont = icon && icon->is_boolean() && icon->get<bool>();
            const nlohmann::json* family = field(entry, "family");
            rule.family = family && family->is_string() ? family->get<std::string>() : kCJK;
            read.rules.push_back(std::move(rule));
        }
        const nlohmann::json* fallback = field(data, "default");
        if (fallback && fallback->is_string()) read.fallback = fallback->get<std::string>();
        return read;
    }();
    return map;
}

}  // namespace

// Takes the family from the first matching rule and the weight and slant from words anywhere in
// the name. With the built-in rules "Arial-BoldMT" becomes "arial-boldmt", matches "arial" and
// gets Liberation Sans in bold.
FaceChoice chooseFace(const std::string& name) {
    FaceChoice face;
    const std::string key = lower(name);
    const FontsMap& map = fontsMap();
    face.family = map.fallback;  // the system font, "FZLanTingHeiS-R-GB", PingFang and unknown names
    for (const FamilyRule& rule : map.rules) {
        // rfind from position 0 can only match at the start. As the first match ends the search, a
        // longer prefix has to stand before a shorter one that begins it.
        if (key.rfind(rule.prefix, 0) != 0) continue;
        face.family = rule.family;
        face.iconfont = rule.iconfont;
        // Icon fonts leave before the weight words are read, so they keep normal weight and style.
        if (face.iconfont) return face;
        break;
    }
    // Heavier words are tested first, so a name with both "bold" and "light" comes out bold.
    if (contains(key, "bold") || contains(key, "heavy") || contains(key, "black") || contains(key, "semibold")) {
        face.weight = PANGO_WEIGHT_BOLD;
    } else if (contains(key, "medium")) {
        face.weight = PANGO_WEIGHT_MEDIUM;
    } else if (contains(key, "light") || contains(key, "thin")) {
        face.weight = PANGO_WEIGHT_LIGHT;
    }
    if (contains(key, "italic") || contains(key, "oblique")) face.style = PANGO_STYLE_ITALIC;
    return face;
}

PangoFontDescription* describe(const ui::Font& font) {
    FaceChoice face = chooseFace(font.name);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, face.family.c_str());
    pango_font_description_set_weight(description, face.weight);
    pango_font_description_set_style(description, face.style);
    // NaN, infinite, zero and negative sizes fail this test too and become 17.
    double size = font.size > 0 && font.size < 10000 ? font.size : 17;
    // An absolute size is in Pango units and is not scaled by the context's resolution: 14 becomes
    // 14 x 1024 = 14336.
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    return description;
}

void configureContext(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    // Metric hinting here and glyph position rounding below both have to be off: either one would
    // snap advances to whole pixels, and line widths would then change with the scale.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 72);
    pango_context_set_round_glyph_positions(context, FALSE);
    // The language steers Pango's choice of fallback fonts and glyph variants towards simplified
    // Chinese.
    pango_context_set_language(context, pango_language_from_string("zh-cn"));
    icons::installRenderer(context);
}

namespace {

// Lives as long as the process and is used by whichever thread holds measureLock(), so it has its
// own font map instead of Pango's default one, which belongs to a single thread.
PangoContext* sharedContext() {
    static PangoContext* context = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* made = pango_font_map_create_context(map);
        // The context keeps its own reference to the map.
        g_object_unref(map);
        configureContext(made);
        return made;
    }();
    return context;
}

}  // namespace

// Hold it from before the layout is made until after it is freed, since freeing a layout also
// touches the shared context.
std::mutex& measureLock() {
    static std::mutex mutex;
    return mutex;
}

LayoutPtr measuringLayout() { return LayoutPtr(pango_layout_new(sharedContext())); }

// The returned context is borrowed: the thread's holder owns it and releases it when the thread
// ends. Callers must not unref it or hand it to another thread.
PangoContext* drawingContext(cairo_t* cr) {
    // One context per drawing thread, brought up to date with the target before each layout.
    // Pango counts every update at a scale other than 1 as a change, which lays every layout
    // made on the context out again; so the update is made only when what it reads (the scale,
    // the target's and the context's font options) differs from the last one.
    struct Holder {
        PangoContext* context = nullptr;
        cairo_matrix_t matrix{};
        cairo_font_options_t* surfaceOptions = cairo_font_options_create();
        cairo_font_options_t* ownOptions = cairo_font_options_create();
        ~Holder() {
            if (context) g_object_unref(context);
            cairo_font_options_destroy(surfaceOptions);
            cairo_font_options_destroy(ownOptions);
        }
    };
    thread_local Holder holder;
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_font_options_t* surfaceOptions = cairo_font_options_create();
    cairo_surface_get_font_options(cairo_get_target(cr), surfaceOptions);
    cairo_font_options_t* ownOptions = cairo_font_options_create();
    cairo_get_font_options(cr, ownOptions);
    // Only the four scale and rotation terms are compared. The shift (x0, y0) is left out, so
    // drawing the same text at another place does not lay it out again.
    const bool same = holder.context && matrix.xx == holder.matrix.xx && matrix.xy == holder.matrix.xy &&
                      matrix.yx == holder.matrix.yx && matrix.yy == holder.matrix.yy &&
                      cairo_font_options_equal(surfaceOptions, holder.surfaceOptions) &&
                      cairo_font_options_equal(ownOptions, holder.ownOptions);
    if (!holder.context) {
        holder.context = pango_cairo_create_context(cr);
        configureContext(holder.context);
    }
    if (!same) {
        pango_cairo_update_context(cr, holder.context);
        holder.matrix = matrix;
        // After the swaps the holder owns the new options and the locals the old ones, so the two
        // destroy calls below free the right pair in either case.
        std::swap(surfaceOptions, holder.surfaceOptions);
        std::swap(ownOptions, holder.ownOptions);
    }
    cairo_font_options_destroy(surfaceOptions);
    cairo_font_options_destroy(ownOptions);
    return holder.context;
}

LayoutPtr drawingLayout(cairo_t* cr) { return LayoutPtr(pango_layout_new(drawingContext(cr))); }

// Copies valid stretches as they are and restarts one byte after each stop. The bytes "a", FF, 00,
// "b" become "a", U+FFFD, "b".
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
        // g_utf8_validate also stops at a NUL, which is dropped without a mark. When the rest is
        // valid it sets `bad` to `end`, where std::string keeps its terminating NUL, so nothing is
        // added and the loop ends.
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
    // A maxWidth of zero or less, or from 1e7 up, counts as no limit; Pango's width of -1 then
    // breaks lines only where the text does.
    bool limited = options.maxWidth > 0 && options.maxWidth < 1e7;
    pango_layout_set_width(layout, limited ? static_cast<int>(options.maxWidth * PANGO_SCALE) : -1);
    pango_layout_set_spacing(layout, static_cast<int>(std::max(0.0, options.lineSpacing) * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, ellipsize);
    // A negative height is a number of lines per paragraph, not a length. Without ellipsizing the
    // layout keeps all its lines, and layoutSize does the limiting.
    if (ellipsize != PANGO_ELLIPSIZE_NONE && options.numberOfLines > 0)
        pango_layout_set_height(layout, -options.numberOfLines);

    PangoAttrList* list = pango_attr_list_new();
    if (options.kern != 0) pango_attr_list_insert(list, pango_attr_letter_spacing_new(static_cast<int>(options.kern * PANGO_SCALE)));
    // The shapes are given the cleaned text because attribute positions are byte offsets into what
    // the layout holds.
    if (chooseFace(font.name).iconfont) icons::addShapes(list, clean, font.size > 0 ? font.size : 17);
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
}

namespace {

// Byte offset in UTF-8 `text` of the UTF-16 index `units` (clamped to the end; never inside a character).
size_t byteOffset(const char* text, size_t bytes, size_t units) {
    size_t at = 0, counted = 0;
    while (at < bytes && counted < units) {
        gunichar c = g_utf8_get_char(text + at);
        // Characters above U+FFFF take two UTF-16 units. In "a", U+1F600, "b", index 3 gives byte
        // 5 (1 + 4), and so does index 2, which falls inside the pair and moves past it.
        counted += c > 0xFFFF ? 2 : 1;
        at = static_cast<size_t>(g_utf8_next_char(text + at) - text);
    }
    return std::min(at, bytes);
}

// `end` is exclusive. A new attribute covers the whole text until its range is set.
void setRange(PangoAttribute* attribute, size_t start, size_t end) {
    attribute->start_index = static_cast<guint>(start);
    attribute->end_index = static_cast<guint>(end);
}

// Scales 0..1 to Pango's 16 bits, rounding to nearest: 0.5 gives 32768 and 1 gives 65535.
guint16 channel(double value) { return static_cast<guint16>(std::clamp(value, 0.0, 1.0) * 65535 + 0.5); }

}  // namespace

// Run positions count UTF-16 units in the layout's own text, after sanitize has run. Where runs
// overlap, the later one wins for each kind of attribute it sets.
void applyRuns(PangoLayout* layout, const std::vector<TextRun>& runs) {
    if (runs.empty()) return;
    const char* text = pango_layout_get_text(layout);
    const size_t bytes = std::strlen(text);
    // Works on a copy, because the list returned belongs to the layout.
    PangoAttrList* list = pango_attr_list_copy(pango_layout_get_attributes(layout));
    if (!list) list = pango_attr_list_new();
    for (const TextRun& run : runs) {
        size_t start = byteOffset(text, bytes, run.location);
        // Capping the length keeps the sum from wrapping: a run at 5 with length SIZE_MAX would
        // otherwise end at 4 and be skipped.
        size_t end = byteOffset(text, bytes, run.location + std::min(run.length, SIZE_MAX / 2));
        if (end <= start) continue;
        if (run.font) {
            PangoFontDescription* description = describe(*run.font);
            PangoAttribute* attribute = pango_attr_font_desc_new(description);
            pango_font_description_free(description);
            setRange(attribute, start, end);
            pango_attr_list_change(list, attribute);
            if (chooseFace(run.font->name).iconfont) {
                PangoAttrList* shapes = pango_attr_list_new();
                icons::addShapes(shapes, std::string(text + start, end - start), run.font->size > 0 ? run.font->size : 17);
                // The shapes were placed from offset 0 of the substring; splicing moves them by
                // `start`, and the length 0 leaves the ranges already in the list where they are.
                pango_attr_list_splice(list, shapes, static_cast<int>(start), 0);
                pango_attr_list_unref(shapes);
            }
        }
        if (run.colour) {
            PangoAttribute* fg = pango_attr_foreground_new(channel(run.colour->r), channel(run.colour->g), channel(run.colour->b));
            setRange(fg, start, end);
            pango_attr_list_change(list, fg);
            // Pango takes alpha 0 as not set, which would draw a clear colour opaque, so the
            // lowest value passed is 1.
            PangoAttribute* alpha = pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(run.colour->a)));
            setRange(alpha, start, end);
            pango_attr_list_change(list, alpha);
        }
        auto add = [&](PangoAttribute* attribute) {
            setRange(attribute, start, end);
            pango_attr_list_change(list, attribute);
        };
        // A kern of 0 still counts, as it overrides the layout-wide kern from setUp within this
        // run.
        if (run.kern && std::isfinite(*run.kern)) add(pango_attr_letter_spacing_new(static_cast<int>(*run.kern * PANGO_SCALE)));
        if (run.underline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (run.strikethrough) add(pango_attr_strikethrough_new(TRUE));
        if (run.baselineOffset != 0 && std::isfinite(run.baselineOffset))
            add(pango_attr_rise_new(static_cast<int>(run.baselineOffset * PANGO_SCALE)));
        if (run.background && run.background->a > 0) {
            PangoAttribute* bg = pango_attr_background_new(channel(run.background->r), channel(run.background->g),
                                                           channel(run.background->b));
            setRange(bg, start, end);
            pango_attr_list_change(list, bg);
            PangoAttribute* alpha = pango_attr_background_alpha_new(std::max<guint16>(1, channel(run.background->a)));
            setRange(alpha, start, end);
            pango_attr_list_change(list, alpha);
        }
    }
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
}

// Measures from the top of the first line to the bottom of the last one taken, so spacing counts
// between lines but not after them: two lines of 20 with spacing 4 give 44. The width is that of
// the widest line taken.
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
    return measureText(text, font, options, {});
}

TextSize measureText(const std::string& text, const ui::Font& font, const TextOptions& options,
                     const std::vector<TextRun>& runs) {
    if (text.empty()) return {};
    // Declared before the layout, so that the layout is destroyed while the lock is still held.
    std::lock_guard lock(pango::measureLock());
    pango::LayoutPtr layout = pango::measuringLayout();
    // Limited lines in a limited width are cut with "…" when drawn; measure the same lines.
    bool cut = options.numberOfLines > 0 && options.maxWidth > 0;
    pango::setUp(layout.get(), text, font, options, cut ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
    pango::applyRuns(layout.get(), runs);
    TextSize size = pango::layoutSize(layout.get(), options.numberOfLines);
    // A single glyph can be wider than the limit, so the width is capped.
    if (options.maxWidth > 0) size.width = std::min(size.width, options.maxWidth);
    return size;
}

// The height of one line of Latin letters in this font; characters taken from a fallback face may
// make a real line taller.
double lineHeight(const ui::Font& font) {
    std::lock_guard lock(pango::measureLock());
    pango::LayoutPtr layout = pango::measuringLayout();
    pango::setUp(layout.get(), "Ag", font, {});
    return pango::layoutSize(layout.get(), 1).height;
}

}  // namespace render
