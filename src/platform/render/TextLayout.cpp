#include "platform/render/TextLayout.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/render/Canvas.h"
#include "platform/render/PangoText.h"

namespace render {

namespace {

double points(int64_t units) { return static_cast<double>(units) / PANGO_SCALE; }
int64_t pangoUnits(double points) { return std::llround(std::clamp(points, -1e12, 1e12) * PANGO_SCALE); }
int pangoX(double points) { return static_cast<int>(std::lround(std::clamp(points, -1e6, 1e6) * PANGO_SCALE)); }

// A piece of wrapped text holds about this many characters: Pango's wrapping costs the square of
// what a piece holds when it has no break opportunity, its making costs a little on its own.
constexpr size_t kPieceChars = 1024;
// Characters with no break opportunity between them, from a line's start, that are broken into
// lines here rather than by Pango, laid out as one line in chunks of at most kChunkChars.
constexpr size_t kUnbrokenChars = 256;
constexpr size_t kChunkChars = 1024;

// The measuring lock, taken once however deeply layouts nest their calls (a piece let go while
// a layout is made unrefs its Pango layout under the lock already held).
thread_local int measureDepth = 0;
class Measuring {
public:
    Measuring() {
        if (measureDepth++ == 0) pango::measureLock().lock();
    }
    ~Measuring() {
        if (--measureDepth == 0) pango::measureLock().unlock();
    }
    Measuring(const Measuring&) = delete;
    Measuring& operator=(const Measuring&) = delete;
};

// One character of the text as the app counts it (ui::utf8Offset's reading: a malformed byte is
// one unit): its bytes, its UTF-16 units, and whether Pango can show it as it is.
struct Char {
    size_t bytes = 1;
    size_t units = 1;
    bool shown = false;
};

Char readChar(const std::string& text, size_t i) {
    auto c = static_cast<unsigned char>(text[i]);
    size_t need = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    bool whole = need > 0 && i + need <= text.size();
    for (size_t k = 1; whole && k < need; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
    if (!whole) need = 1;
    Char read;
    read.bytes = need;
    read.units = whole && need == 4 ? 2 : 1;
    read.shown = whole && c != 0 && g_utf8_validate(text.data() + i, static_cast<gssize>(need), nullptr);
    return read;
}

// The bytes of the paragraph break at `i` ("\n", "\r", "\r\n", U+2029, as Pango splits
// paragraphs), 0 when none starts there.
size_t breakAt(const std::string& text, size_t i) {
    const char c = text[i];
    if (c == '\n') return 1;
    if (c == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    if (c == '\xE2' && text.compare(i, 3, "\xE2\x80\xA9") == 0) return 3;
    return 0;
}

// Where the paragraph holding byte `byte` starts.
size_t paragraphStart(const std::string& text, size_t byte) {
    for (size_t i = std::min(byte, text.size()); i > 0; --i) {
        if (text[i - 1] == '\n' || text[i - 1] == '\r') return i;
        if (i >= 3 && text.compare(i - 3, 3, "\xE2\x80\xA9") == 0) return i;
    }
    return 0;
}

// Whether a character may belong to a long run with no break opportunity that is broken into
// lines here: left-to-right characters that are neither spaces nor controls, outside the scripts
// that break between any two characters (CJK) and above them (emoji and the rest).
bool unbrokenCandidate(gunichar c) {
    if (c <= 0x20 || (c >= 0x7F && c <= 0xA0)) return false;
    if (c >= 0x0590 && c <= 0x08FF) return false;  // right-to-left scripts
    if (c == 0x1680 || (c >= 0x2000 && c <= 0x206F)) return false;  // spaces, separators, bidi controls
    return c < 0x2E80;
}

PangoDirection simpleDirection(PangoDirection direction) {
    return direction == PANGO_DIRECTION_RTL || direction == PANGO_DIRECTION_WEAK_RTL ? PANGO_DIRECTION_RTL
                                                                                     : PANGO_DIRECTION_LTR;
}

// A context on the measuring font map whose paragraphs run `direction` whatever they hold: a
// piece that starts inside a paragraph keeps the direction the paragraph's start gave it.
// Callers hold the measure lock.
PangoContext* directedContext(PangoDirection direction) {
    static PangoContext* contexts[2] = {nullptr, nullptr};
    PangoContext*& context = contexts[direction == PANGO_DIRECTION_RTL ? 1 : 0];
    if (!context) {
        pango::LayoutPtr probe = pango::measuringLayout();
        context = pango_font_map_create_context(pango_context_get_font_map(pango_layout_get_context(probe.get())));
        pango::configureContext(context);
        pango_context_set_base_dir(context, direction);
    }
    return context;
}

// A piece's text as laid out: what Pango cannot show (a byte that is not UTF-8, a NUL) becomes
// U+FFFD, one per UTF-16 unit the app counts for it, so positions stay the app's.
struct PieceText {
    std::string clean;
    std::vector<uint32_t> bytes;   // byte offset in `clean` of each character, and the end
    std::vector<uint32_t> units;   // UTF-16 offset from the piece's start of each character, and the end
    std::vector<uint32_t> source;  // byte offset in the source text from the piece's start, and the end

    size_t chars() const { return units.size() - 1; }
    // The character holding unit `unit` (a unit inside a pair gives the pair).
    size_t charOfUnit(size_t unit) const {
        auto at = std::upper_bound(units.begin(), units.end(), unit);
        return static_cast<size_t>(std::max<std::ptrdiff_t>(0, (at - units.begin()) - 1));
    }
    size_t charOfByte(size_t byte) const {
        auto at = std::upper_bound(bytes.begin(), bytes.end(), byte);
        return static_cast<size_t>(std::max<std::ptrdiff_t>(0, (at - bytes.begin()) - 1));
    }
    size_t charOfSource(size_t byte) const {
        auto at = std::upper_bound(source.begin(), source.end(), byte);
        return static_cast<size_t>(std::max<std::ptrdiff_t>(0, (at - source.begin()) - 1));
    }
};

void readText(const std::string& text, size_t from, size_t to, PieceText& out) {
    out.clean.reserve(to - from);
    size_t unit = 0;
    for (size_t i = from; i < to;) {
        const Char c = readChar(text, i);
        if (c.shown) {
            out.bytes.push_back(static_cast<uint32_t>(out.clean.size()));
            out.units.push_back(static_cast<uint32_t>(unit));
            out.source.push_back(static_cast<uint32_t>(i - from));
            out.clean.append(text, i, c.bytes);
        } else {
            for (size_t k = 0; k < c.units; ++k) {
                out.bytes.push_back(static_cast<uint32_t>(out.clean.size()));
                out.units.push_back(static_cast<uint32_t>(unit + k));
                out.source.push_back(static_cast<uint32_t>(i - from));
                out.clean += "\xEF\xBF\xBD";
            }
        }
        unit += c.units;
        i += c.bytes;
    }
    out.bytes.push_back(static_cast<uint32_t>(out.clean.size()));
    out.units.push_back(static_cast<uint32_t>(unit));
    out.source.push_back(static_cast<uint32_t>(to - from));
}

// One line as drawn. Pango units, from the top left of its piece.
struct Line {
    uint32_t start = 0, end = 0;        // the piece's characters on the line
    PangoLayoutLine* pango = nullptr;   // the Pango line it shows (a chunk's one line: part of it)
    int top = 0, height = 0, baseline = 0;
    int x = 0;                          // where the Pango line's x = 0 falls
    int left = 0, width = 0;            // the line's logical extent
    bool paragraphEnd = false;          // a paragraph break or the text's end follows it
    PangoDirection direction = PANGO_DIRECTION_LTR;  // its paragraph's
};

// The first letter with a direction (left to right, or right to left) from `byte`, up to the
// paragraph's end when `paragraph`, else to the text's: its direction and where it is (neutral
// and the end when there is none). A paragraph runs its first letter's way.
struct Letter {
    PangoDirection direction = PANGO_DIRECTION_NEUTRAL;
    size_t byte = 0;
};
Letter firstLetter(const std::string& text, size_t byte, bool paragraph) {
    size_t i = byte;
    for (; i < text.size() && !(paragraph && breakAt(text, i));) {
        const Char c = readChar(text, i);
        if (c.shown) {
            const UCharDirection found = u_charDirection(static_cast<UChar32>(g_utf8_get_char(text.data() + i)));
            if (found == U_LEFT_TO_RIGHT) return {PANGO_DIRECTION_LTR, i};
            if (found == U_RIGHT_TO_LEFT || found == U_RIGHT_TO_LEFT_ARABIC) return {PANGO_DIRECTION_RTL, i};
        }
        i += c.bytes;
    }
    return {PANGO_DIRECTION_NEUTRAL, i};
}

// Where laying out goes on from: the start of a line.
struct Cursor {
    size_t byte = 0, unit = 0;
    bool paragraphStart = true;
    // Inside a paragraph: the paragraph's direction; at its start: the one before it's (a
    // paragraph with no letter of either direction takes it).
    PangoDirection direction = PANGO_DIRECTION_LTR;

    bool sameStart(const Cursor& other) const {
        return paragraphStart == other.paragraphStart && direction == other.direction;
    }
};

// A Pango layout let go under the measuring lock.
struct LayoutRelease {
    void operator()(PangoLayout* layout) const {
        Measuring lock;
        g_object_unref(layout);
    }
};
using SharedLayout = std::shared_ptr<PangoLayout>;
SharedLayout share(PangoLayout* layout) { return SharedLayout(layout, LayoutRelease()); }

// A run of lines laid out together: the whole text of a field, or a part of a wrapped text that
// starts at a line's start. Immutable once made; layouts made from one another share them, and a
// copy keeping its first lines shares its Pango layout.
struct Piece {
    PieceText text;
    SharedLayout layout;
    std::vector<Line> lines;   // the lines it shows; its layout may hold more after them
    std::vector<int> xs;       // a chunk's: the x of each character boundary on its one line
    int height = 0;            // the bottom of its last line
    int left = 0, right = 0;   // the widest extent of its lines
    bool chunk = false;
    Cursor start;              // relative to the text: as laid out from
    Cursor next;               // where the following piece starts, relative to this one's start
    bool last = false;         // it ends the text

    size_t kept() const { return lines.back().end; }
    const PangoLogAttr* attrs() const {
        int count = 0;
        return pango_layout_get_log_attrs_readonly(layout.get(), &count);
    }
    // The last line whose start is at or before character `c`.
    size_t lineOf(size_t c) const {
        auto at = std::upper_bound(lines.begin(), lines.end(), c,
                                   [](size_t value, const Line& line) { return value < line.start; });
        return static_cast<size_t>(std::max<std::ptrdiff_t>(0, (at - lines.begin()) - 1));
    }
    // The line a point `y` from the piece's top is level with.
    size_t lineAtY(int64_t y) const {
        auto at = std::upper_bound(lines.begin(), lines.end(), y,
                                   [](int64_t value, const Line& line) { return value < line.top; });
        return static_cast<size_t>(std::max<std::ptrdiff_t>(0, (at - lines.begin()) - 1));
    }
    void finish() {
        height = lines.back().top + lines.back().height;
        left = lines.front().left;
        right = lines.front().left + lines.front().width;
        for (const Line& line : lines) {
            left = std::min(left, line.left);
            right = std::max(right, line.left + line.width);
        }
    }
    // Keeps the lines before `count`; the next piece starts at line `count`.
    void keepLines(size_t count) {
        const Line& first = lines[count];
        next.byte = text.source[first.start];
        next.unit = text.units[first.start];
        next.paragraphStart = lines[count - 1].paragraphEnd;
        next.direction = next.paragraphStart ? lines[count - 1].direction : first.direction;
        last = false;
        lines.resize(count);
    }
};

using PiecePtr = std::shared_ptr<Piece>;

// Lays a text out piece by piece.
class Builder {
public:
    explicit Builder(const TextLayoutSource& source)
        : source_(source), text_(source.text), wraps_(source.width > 0),
          wrapWidth_(source.width > 0 && source.width < 1e6 ? static_cast<int>(source.width * PANGO_SCALE) : 0),
          spacing_(static_cast<int>(std::max(0.0, source.lineSpacing) * PANGO_SCALE)) {
        // Lines are broken here only where no attribute changes how a line looks at its ends.
        chunkable_ = wraps_ && source.runs.empty() && source.kern == 0 &&
                     source.alignment != ui::TextAlignment::Justified && !pango::chooseFace(source.font.name).iconfont;
    }

    int spacing() const { return spacing_; }

    // The piece starting at `at` (callers hold the measure lock).
    PiecePtr make(const Cursor& at) {
        if (!wraps_) return window(at, SIZE_MAX);
        if (chunkable_)
            if (PiecePtr chunked = chunk(at)) return chunked;
        for (size_t chars = kPieceChars;; chars *= 2)
            if (PiecePtr piece = window(at, chars)) return piece;
    }

private:
    // Up to `chars` characters from `byte`: to the text's end, the last paragraph break within
    // them (the first with `oneParagraph`), or the last of them.
    struct Extent {
        size_t end = 0, breakBytes = 0;
        bool paragraphEnd = true;
    };
    Extent extent(size_t byte, size_t chars, bool oneParagraph) const {
        size_t i = byte, count = 0, lastBreak = std::string::npos, breakBytes = 0;
        while (i < text_.size() && count < chars) {
            if (const size_t b = wraps_ ? breakAt(text_, i) : 0) {
                lastBreak = i;
                breakBytes = b;
                if (oneParagraph) break;
                i += b;
                ++count;
                continue;
            }
            i += readChar(text_, i).bytes;
            ++count;
        }
        if (i >= text_.size()) return {text_.size(), 0, true};
        if (lastBreak != std::string::npos) return {lastBreak, breakBytes, true};
        return {i, 0, false};
    }

    std::vector<TextRun> runsFor(const Cursor& at, size_t units) const {
        std::vector<TextRun> runs;
        for (const TextRun& run : source_.runs) {
            const size_t end = run.location + std::min(run.length, SIZE_MAX / 4);
            if (end <= at.unit || run.location >= at.unit + units) continue;
            TextRun shifted = run;
            shifted.location = std::max(run.location, at.unit) - at.unit;
            shifted.length = std::min(end, at.unit + units) - at.unit - shifted.location;
            runs.push_back(std::move(shifted));
        }
        return runs;
    }

    // Lines as Pango broke them, up to `chars` characters from `at`: to the last paragraph break
    // within them, or all but the last line when the window ends inside a paragraph (a line the
    // window cut may break otherwise). Null when that would leave no line: a longer window then.
    PiecePtr window(const Cursor& at, size_t chars) {
        // Pango gives each paragraph its first letter's direction, and one with no letter the
        // direction of the one before. A piece starting inside a paragraph, or at one whose
        // first letter it does not reach or that has none, lays out that paragraph alone, told
        // its direction; others let Pango find each paragraph's.
        bool directed = wraps_ && !at.paragraphStart;
        PangoDirection direction = at.direction;
        Letter letter;
        if (wraps_ && at.paragraphStart) {
            letter = firstLetter(text_, at.byte, true);
            directed = letter.direction == PANGO_DIRECTION_NEUTRAL;
        }
        Extent extent = this->extent(at.byte, chars, directed);
        if (!directed && wraps_ && letter.byte >= extent.end) {
            directed = true;
            direction = letter.direction;
            extent = this->extent(at.byte, chars, true);
        }
        const size_t end = extent.end, breakBytes = extent.breakBytes;
        const bool paragraphEnd = extent.paragraphEnd;

        auto piece = std::make_shared<Piece>();
        piece->start = at;
        readText(text_, at.byte, end, piece->text);
        PangoContext* context = directed ? directedContext(direction) : nullptr;
        piece->layout = share(context ? pango_layout_new(context) : pango::measuringLayout().release());
        configure(piece->layout.get(), piece->text.clean, runsFor(at, piece->text.units.back()),
                  directed && direction == PANGO_DIRECTION_RTL, directed);

        PangoLayoutIter* iter = pango_layout_get_iter(piece->layout.get());
        do {
            PangoLayoutLine* pangoLine = pango_layout_iter_get_line_readonly(iter);
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            Line line;
            line.start = static_cast<uint32_t>(piece->text.charOfByte(static_cast<size_t>(pangoLine->start_index)));
            line.end = static_cast<uint32_t>(
                piece->text.charOfByte(static_cast<size_t>(pangoLine->start_index + pangoLine->length)));
            line.pango = pangoLine;
            line.top = logical.y;
            line.height = logical.height;
            line.baseline = pango_layout_iter_get_baseline(iter);
            line.x = line.left = logical.x;
            line.width = logical.width;
            line.direction = simpleDirection(static_cast<PangoDirection>(pangoLine->resolved_dir));
            PangoLayoutIter* after = pango_layout_iter_copy(iter);
            line.paragraphEnd = !pango_layout_iter_next_line(after) ||
                                pango_layout_line_is_paragraph_start(pango_layout_iter_get_line_readonly(after));
            pango_layout_iter_free(after);
            piece->lines.push_back(line);
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);

        if (paragraphEnd) {
            piece->next.byte = end - at.byte + breakBytes;
            piece->next.unit = piece->text.units.back() + (breakBytes == 0 ? 0 : breakBytes == 2 ? 2 : 1);
            piece->next.paragraphStart = true;
            piece->next.direction = piece->lines.back().direction;
            piece->last = end == text_.size();
        } else {
            if (piece->lines.size() < 2) return nullptr;
            piece->keepLines(piece->lines.size() - 1);
        }
        piece->finish();
        return piece;
    }

    void configure(PangoLayout* layout, const std::string& clean, const std::vector<TextRun>& runs, bool flip,
                   bool directed) const {
        TextOptions options;
        options.maxWidth = source_.width;
        options.numberOfLines = 0;
        options.lineSpacing = source_.lineSpacing;
        options.kern = source_.kern;
        pango::setUp(layout, clean, source_.font, options);
        pango::applyRuns(layout, runs);
        // A word broken between characters shows no hyphen the text does not hold.
        PangoAttrList* list = pango_attr_list_copy(pango_layout_get_attributes(layout));
        if (!list) list = pango_attr_list_new();
        pango_attr_list_insert(list, pango_attr_insert_hyphens_new(FALSE));
        pango_layout_set_attributes(layout, list);
        pango_attr_list_unref(list);
        if (!wraps_) {
            pango_layout_set_single_paragraph_mode(layout, TRUE);
            return;
        }
        if (directed) pango_layout_set_auto_dir(layout, FALSE);
        ui::TextAlignment alignment = source_.alignment;
        // Pango puts a right-to-left paragraph's lines at the other side when it finds the
        // direction itself; a directed piece does the same.
        if (flip && alignment == ui::TextAlignment::Left) alignment = ui::TextAlignment::Right;
        else if (flip && alignment == ui::TextAlignment::Right) alignment = ui::TextAlignment::Left;
        switch (alignment) {
        case ui::TextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
        case ui::TextAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
        case ui::TextAlignment::Justified: pango_layout_set_justify(layout, TRUE); break;
        default: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
        }
    }

    // The lines of a long run with no break opportunity starting at `at`, broken as Pango breaks
    // it (each line as many characters as fit, between graphemes) from one unwrapped line of at
    // most kChunkChars characters: laid out once, drawn a line's part at a time. Null when no
    // such run starts there, or it fits on one line.
    PiecePtr chunk(const Cursor& at) {
        size_t i = at.byte, count = 0;
        while (i < text_.size() && count < kChunkChars) {
            const Char c = readChar(text_, i);
            if (!c.shown || !unbrokenCandidate(g_utf8_get_char(text_.data() + i))) break;
            i += c.bytes;
            ++count;
        }
        if (count < kUnbrokenChars) return nullptr;
        const bool cut = count == kChunkChars && i < text_.size();
        PangoDirection direction = at.direction;
        if (at.paragraphStart) {
            const Letter letter = firstLetter(text_, at.byte, true);
            if (letter.direction != PANGO_DIRECTION_NEUTRAL) direction = letter.direction;
        }
        if (direction != PANGO_DIRECTION_LTR) return nullptr;
        // A space after the run shapes its last character as it is shaped in the text.
        const size_t end = i < text_.size() && text_[i] == ' ' ? i + 1 : i;

        auto piece = std::make_shared<Piece>();
        piece->start = at;
        piece->chunk = true;
        readText(text_, at.byte, end, piece->text);
        const std::string& clean = piece->text.clean;
        piece->layout = share(pango_layout_new(directedContext(PANGO_DIRECTION_LTR)));
        TextOptions options;
        options.numberOfLines = 0;
        pango::setUp(piece->layout.get(), clean, source_.font, options);
        pango_layout_set_auto_dir(piece->layout.get(), FALSE);
        pango_layout_set_single_paragraph_mode(piece->layout.get(), TRUE);
        PangoLayoutLine* line = pango_layout_get_line_readonly(piece->layout.get(), 0);
        if (!line) return nullptr;

        const size_t chars = piece->text.chars();
        const PangoLogAttr* attrs = piece->attrs();
        // The run ends at its first break opportunity.
        size_t stretch = count;
        for (size_t c = 1; c < count; ++c)
            if (attrs[c].is_line_break) {
                stretch = c;
                break;
            }
        // Each character's width as Pango measures it when it breaks lines; where clusters (what
        // is drawn as one) start; and at the end of each cluster, how much kerning with what
        // follows changed its width: a line ending there is as wide as shaped on its own.
        std::vector<int> widths(chars, 0);
        std::vector<char> clusterStart(chars + 1, 0);
        std::vector<int> endAdjust(chars + 1, 0);
        clusterStart[chars] = 1;
        int slack = 0;
        struct RunExtent {
            size_t from, to;
            int ascent, descent;
        };
        std::vector<RunExtent> runs;
        for (GSList* link = line->runs; link; link = link->next) {
            auto* run = static_cast<PangoGlyphItem*>(link->data);
            const size_t first = piece->text.charOfByte(static_cast<size_t>(run->item->offset));
            const size_t after = first + static_cast<size_t>(run->item->num_chars);
            if (after > chars || run->item->analysis.level % 2 != 0) return nullptr;
            pango_glyph_item_get_logical_widths(run, clean.c_str(), widths.data() + first);
            PangoGlyphString* glyphs = run->glyphs;
            for (int g = 0; g < glyphs->num_glyphs; ++g) {
                const int cluster = glyphs->log_clusters[g];
                if (g > 0 && glyphs->log_clusters[g - 1] == cluster) continue;
                clusterStart[piece->text.charOfByte(static_cast<size_t>(run->item->offset + cluster))] = 1;
                // The cluster's first glyph (its base) carries the kerning with the next one.
                int next = g + 1;
                while (next < glyphs->num_glyphs && glyphs->log_clusters[next] == cluster) ++next;
                const size_t boundary =
                    next < glyphs->num_glyphs
                        ? piece->text.charOfByte(static_cast<size_t>(run->item->offset + glyphs->log_clusters[next]))
                        : after;
                const PangoGlyphInfo& info = glyphs->glyphs[g];
                if (!(info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) && info.glyph != PANGO_GLYPH_EMPTY) {
                    PangoRectangle nominal;
                    pango_font_get_glyph_extents(run->item->analysis.font, info.glyph, nullptr, &nominal);
                    endAdjust[boundary] = info.geometry.width - nominal.width;
                    slack = std::max(slack, endAdjust[boundary]);
                }
            }
            PangoRectangle logical;
            pango_glyph_string_extents(glyphs, run->item->analysis.font, nullptr, &logical);
            runs.push_back({first, after, -logical.y, logical.y + logical.height});
        }
        piece->xs.assign(chars + 1, 0);
        for (size_t c = 0; c < chars; ++c) piece->xs[c + 1] = piece->xs[c] + widths[c];
        const std::vector<int>& xs = piece->xs;

        // Greedy lines, as Pango fills a line of a word it must break: the last grapheme
        // boundary where the line fits, at least one grapheme. A line counts only when what
        // overflowed it lies within the run (and, in a chunk the limit cut, not at its very end).
        const size_t limit = cut && stretch == count ? stretch - 2 : stretch;
        auto fits = [&](size_t s, size_t k) { return xs[k] - xs[s] - endAdjust[k] <= wrapWidth_; };
        int top = 0;
        for (size_t s = 0;;) {
            size_t best = 0, stop = 0;
            for (size_t k = s + 1; k <= limit; ++k) {
                if (best && xs[k] - xs[s] > wrapWidth_ + slack) {
                    stop = k;
                    break;
                }
                if (k < limit && attrs[k].is_char_break && clusterStart[k] && (!best || fits(s, k))) best = k;
            }
            if (!stop) break;
            Line visual;
            visual.start = static_cast<uint32_t>(s);
            visual.end = static_cast<uint32_t>(best);
            visual.pango = line;
            visual.width = xs[best] - xs[s] - endAdjust[best];
            switch (source_.alignment) {
            case ui::TextAlignment::Center:
                visual.left = (wrapWidth_ - visual.width) / 2;
                if (((wrapWidth_ | visual.width) & (PANGO_SCALE - 1)) == 0) visual.left = PANGO_UNITS_ROUND(visual.left);
                break;
            case ui::TextAlignment::Right: visual.left = wrapWidth_ - visual.width; break;
            default: visual.left = 0; break;
            }
            visual.x = visual.left - xs[s];
            int ascent = 0, descent = 0;
            for (const RunExtent& run : runs)
                if (run.from < best && run.to > s) {
                    ascent = std::max(ascent, run.ascent);
                    descent = std::max(descent, run.descent);
                }
            visual.top = top;
            visual.height = ascent + descent;
            visual.baseline = top + ascent;
            piece->lines.push_back(visual);
            top += visual.height + spacing_;
            s = best;
        }
        if (piece->lines.empty()) return nullptr;
        const size_t next = piece->lines.back().end;
        piece->next.byte = piece->text.source[next];
        piece->next.unit = piece->text.units[next];
        piece->next.paragraphStart = false;
        piece->next.direction = PANGO_DIRECTION_LTR;
        piece->finish();
        return piece;
    }

    const TextLayoutSource& source_;
    const std::string& text_;
    bool wraps_;
    bool chunkable_ = false;
    int wrapWidth_;
    int spacing_;
};

}  // namespace

struct TextLayout::Impl {
    TextLayoutSource source;
    // A piece as placed in this text: where it starts, its top and its first line's number.
    struct Placed {
        size_t unit = 0, byte = 0;
        int64_t top = 0;
        size_t line = 0;
        PiecePtr piece;
    };
    std::vector<Placed> pieces;
    size_t length = 0;
    size_t lines = 0;
    int64_t height = 0;
    int left = 0, right = 0;
    int spacing = 0;

    void place(const PiecePtr& piece, size_t unit, size_t byte) {
        Placed placed;
        placed.unit = unit;
        placed.byte = byte;
        if (!pieces.empty()) {
            const Placed& before = pieces.back();
            placed.top = before.top + before.piece->height + spacing;
            placed.line = before.line + before.piece->lines.size();
        }
        placed.piece = piece;
        pieces.push_back(std::move(placed));
    }

    void finish() {
        const Placed& last = pieces.back();
        length = last.unit + last.piece->text.units.back();
        lines = last.line + last.piece->lines.size();
        height = last.top + last.piece->height;
        left = pieces.front().piece->left;
        right = pieces.front().piece->right;
        for (const Placed& placed : pieces) {
            left = std::min(left, placed.piece->left);
            right = std::max(right, placed.piece->right);
        }
    }

    void build(const TextLayout::Impl* previous);

    // --- Finding things

    // The piece holding unit `unit` (a position between pieces: the later one).
    size_t pieceAt(size_t unit) const {
        auto at = std::upper_bound(pieces.begin(), pieces.end(), unit,
                                   [](size_t value, const Placed& placed) { return value < placed.unit; });
        return static_cast<size_t>(std::max<std::ptrdiff_t>(0, (at - pieces.begin()) - 1));
    }
    size_t pieceAtY(int64_t y) const {
        auto at = std::upper_bound(pieces.begin(), pieces.end(), y,
                                   [](int64_t value, const Placed& placed) { return value < placed.top; });
        return static_cast<size_t>(std::max<std::ptrdiff_t>(0, (at - pieces.begin()) - 1));
    }
    size_t pieceAtLine(size_t line) const {
        auto at = std::upper_bound(pieces.begin(), pieces.end(), line,
                                   [](size_t value, const Placed& placed) { return value < placed.line; });
        return static_cast<size_t>(std::max<std::ptrdiff_t>(0, (at - pieces.begin()) - 1));
    }
    size_t pieceAtByte(size_t byte) const {
        auto at = std::upper_bound(pieces.begin(), pieces.end(), byte,
                                   [](size_t value, const Placed& placed) { return value < placed.byte; });
        return static_cast<size_t>(std::max<std::ptrdiff_t>(0, (at - pieces.begin()) - 1));
    }

    // The character of piece `k` at unit `unit`, kept to the piece's lines (a position in the
    // paragraph break after them is their end).
    size_t charIn(size_t k, size_t unit) const {
        const Piece& piece = *pieces[k].piece;
        const size_t local = unit > pieces[k].unit ? unit - pieces[k].unit : 0;
        return std::min(piece.text.charOfUnit(local), piece.kept());
    }
    size_t unitOf(size_t k, size_t c) const { return pieces[k].unit + pieces[k].piece->text.units[c]; }

    // A place in the text's sequence of positions: each piece's characters up to the end of its
    // lines, the first of a piece that starts inside a paragraph being the one before's end.
    struct Spot {
        size_t piece = 0, c = 0;
    };
    size_t firstOf(size_t k) const { return k == 0 || pieces[k].piece->start.paragraphStart ? 0 : 1; }
    Spot spotOf(size_t unit) const {
        const size_t k = pieceAt(unit);
        Spot spot{k, charIn(k, unit)};
        if (spot.c < firstOf(k)) spot = {k - 1, pieces[k - 1].piece->kept()};
        return spot;
    }
    bool next(Spot& spot) const {
        if (spot.c < pieces[spot.piece].piece->kept()) {
            ++spot.c;
            return true;
        }
        if (spot.piece + 1 >= pieces.size()) return false;
        ++spot.piece;
        spot.c = firstOf(spot.piece);
        return true;
    }
    bool previous(Spot& spot) const {
        if (spot.c > firstOf(spot.piece)) {
            --spot.c;
            return true;
        }
        if (spot.piece == 0) return false;
        --spot.piece;
        spot.c = pieces[spot.piece].piece->kept();
        return true;
    }
    size_t unitOf(const Spot& spot) const { return unitOf(spot.piece, spot.c); }
    const PangoLogAttr& attrOf(const Spot& spot) const { return pieces[spot.piece].piece->attrs()[spot.c]; }

    // The first position after the character at `index` whose attributes `stop` accepts (the
    // end when none does), and the last one before position `from` (the start when none does).
    template <class Stop>
    size_t forwardTo(size_t index, Stop stop) const {
        Spot spot = spotOf(index);
        while (next(spot))
            if (stop(attrOf(spot))) return unitOf(spot);
        return length;
    }
    template <class Stop>
    size_t backwardFrom(Spot spot, Stop stop) const {
        while (previous(spot))
            if (stop(attrOf(spot)) || (spot.piece == 0 && spot.c == 0)) return unitOf(spot);
        return 0;
    }

    // Line `n` of piece `k`: its top and bottom as the text divides its height between lines
    // (half the spacing above and below, as Pango does).
    std::pair<int64_t, int64_t> lineRange(size_t k, size_t n) const {
        const Line& line = pieces[k].piece->lines[n];
        const size_t number = pieces[k].line + n;
        int64_t top = pieces[k].top + line.top, bottom = top + line.height;
        if (number > 0) top -= spacing - spacing / 2;
        if (number + 1 < lines) bottom += spacing / 2;
        return {top, bottom};
    }

    // `c` kept on line `n` of piece `k`: the end of a wrapped line is the next line's start,
    // where the caret would show, so it stays before the character the line breaks after (a
    // space, mostly). The end of a line that ends its paragraph is before the break.
    size_t onLine(size_t k, size_t n, size_t c) const {
        const Piece& piece = *pieces[k].piece;
        const Line& line = piece.lines[n];
        if (c < line.end) return unitOf(k, std::max<size_t>(c, line.start));
        if (line.paragraphEnd) return unitOf(k, line.end);
        const PangoLogAttr* attrs = piece.attrs();
        size_t at = line.end;
        if (at > 0) --at;
        while (at > line.start && !attrs[at].is_cursor_position) --at;
        return unitOf(k, std::max<size_t>(line.start, at));
    }

    // The position nearest `x` (box coordinates) on line `n` of piece `k`.
    size_t atX(size_t k, size_t n, int x) const {
        const Piece& piece = *pieces[k].piece;
        const Line& line = piece.lines[n];
        size_t c = line.start;
        if (piece.chunk) {
            const int at = x - line.x;
            const PangoLogAttr* attrs = piece.attrs();
            auto after = std::upper_bound(piece.xs.begin() + line.start, piece.xs.begin() + line.end, at);
            size_t holding = static_cast<size_t>(std::max<std::ptrdiff_t>(line.start, (after - piece.xs.begin()) - 1));
            if (holding >= line.end) {
                c = line.end;
            } else {
                // The grapheme holding x, and its nearer side.
                size_t from = holding, to = holding + 1;
                while (from > line.start && !attrs[from].is_cursor_position) --from;
                while (to < piece.text.chars() && !attrs[to].is_cursor_position) ++to;
                c = at * 2 >= piece.xs[from] + piece.xs[to] ? to : from;
            }
        } else {
            int index = 0, trailing = 0;
            pango_layout_line_x_to_index(line.pango, x - line.x, &index, &trailing);
            c = piece.text.charOfByte(static_cast<size_t>(std::max(0, index))) + static_cast<size_t>(std::max(0, trailing));
        }
        return onLine(k, n, std::clamp<size_t>(c, line.start, line.end));
    }
};

void TextLayout::Impl::build(const TextLayout::Impl* previous) {
    const std::string& text = source.text;
    Builder builder(source);
    spacing = builder.spacing();
    Cursor at;
    const PangoDirection first = firstLetter(text, 0, false).direction;
    at.direction = first == PANGO_DIRECTION_RTL ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR;
    // Paragraphs with no letter at the text's start take the direction of its first letter: when
    // that changed, nothing is kept.
    if (previous && firstLetter(previous->source.text, 0, false).direction != first) previous = nullptr;
    size_t editEnd = 0;       // from here on the text is the previous one's, moved by `shift`
    std::ptrdiff_t shift = 0;
    if (previous) {
        // The first byte that differs, and how much of the end is the same.
        const std::string& before = previous->source.text;
        const size_t most = std::min(before.size(), text.size());
        size_t same = 0;
        for (constexpr size_t block = 4096; same + block <= most && std::memcmp(text.data() + same, before.data() + same, block) == 0;)
            same += block;
        while (same < most && text[same] == before[same]) ++same;
        size_t tail = 0;
        while (tail < most - same && text[text.size() - 1 - tail] == before[before.size() - 1 - tail]) ++tail;
        editEnd = text.size() - tail;
        shift = static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(before.size());
        // Lines up to the one before the changed one stay as they were: the change may let a
        // word of its line join the line before, nothing earlier. Laying out starts again at
        // that line; the lines of its piece before it are kept.
        // A change of the paragraph's first letter turns the whole paragraph: then it starts
        // again at the paragraph's first line.
        size_t from = same;
        const size_t paragraph = paragraphStart(before, same);
        if (firstLetter(before, paragraph, true).direction != firstLetter(text, paragraph, true).direction)
            from = paragraph;
        size_t k = previous->pieceAtByte(from);
        const Piece& holding = *previous->pieces[k].piece;
        const size_t c = std::min(holding.text.charOfSource(from - previous->pieces[k].byte), holding.kept());
        size_t n = holding.lineOf(c);
        if (n > 0) {
            --n;
        } else if (k > 0) {
            --k;
            n = previous->pieces[k].piece->lines.size() - 1;
        }
        pieces.assign(previous->pieces.begin(), previous->pieces.begin() + static_cast<std::ptrdiff_t>(k));
        const Placed& restart = previous->pieces[k];
        at = restart.piece->start;
        at.byte = restart.byte;
        at.unit = restart.unit;
        if (n > 0) {
            auto kept = std::make_shared<Piece>(*restart.piece);
            kept->keepLines(n);
            kept->finish();
            place(kept, restart.unit, restart.byte);
            at = kept->next;
            at.byte += restart.byte;
            at.unit += restart.unit;
        }
    }
    // The previous piece starting at `byte` of this text where the text is the previous one's,
    // laid out from the same kind of start: everything from there on is the same.
    auto sameFrom = [&](size_t byte, const Cursor& cursor) -> const Placed* {
        if (!previous || byte < editEnd) return nullptr;
        const size_t old = static_cast<size_t>(static_cast<std::ptrdiff_t>(byte) - shift);
        const size_t m = previous->pieceAtByte(old);
        const Placed& found = previous->pieces[m];
        if (found.byte != old || !found.piece->start.sameStart(cursor)) return nullptr;
        return &found;
    };
    for (;;) {
        PiecePtr piece = builder.make(at);
        // Where a line of the new piece starts where a previous piece did, the rest is kept.
        const Placed* reuse = nullptr;
        for (size_t n = 1; previous && n < piece->lines.size() && !reuse; ++n) {
            const Line& line = piece->lines[n];
            Cursor lineStart;
            lineStart.paragraphStart = piece->lines[n - 1].paragraphEnd;
            lineStart.direction = lineStart.paragraphStart ? piece->lines[n - 1].direction : line.direction;
            if ((reuse = sameFrom(at.byte + piece->text.source[line.start], lineStart))) {
                piece->keepLines(n);
                piece->finish();
            }
        }
        Cursor after = piece->next;
        after.byte += at.byte;
        after.unit += at.unit;
        if (!reuse && !piece->last) reuse = sameFrom(after.byte, after);
        place(piece, at.unit, at.byte);
        if (reuse) {
            const Placed& here = pieces.back();
            const int64_t top = here.top + here.piece->height + spacing;
            const size_t line = here.line + here.piece->lines.size();
            const size_t unit = here.unit + here.piece->next.unit;
            for (auto it = previous->pieces.begin() + (reuse - previous->pieces.data()); it != previous->pieces.end(); ++it) {
                Placed moved = *it;
                moved.unit = moved.unit - reuse->unit + unit;
                moved.byte = static_cast<size_t>(static_cast<std::ptrdiff_t>(moved.byte) + shift);
                moved.top = moved.top - reuse->top + top;
                moved.line = moved.line - reuse->line + line;
                pieces.push_back(std::move(moved));
            }
            break;
        }
        if (piece->last) break;
        at = after;
    }
    finish();
}

TextLayout::TextLayout(const TextLayoutSource& source) : impl_(std::make_unique<Impl>()) {
    impl_->source = source;
    Measuring lock;
    impl_->build(nullptr);
}

TextLayout::TextLayout(const TextLayoutSource& source, const TextLayout& previous) : impl_(std::make_unique<Impl>()) {
    impl_->source = source;
    const TextLayoutSource& before = previous.source();
    const bool keeps = source.width > 0 && before.width == source.width && before.font == source.font &&
                       before.alignment == source.alignment && before.lineSpacing == source.lineSpacing &&
                       before.kern == source.kern && before.runs.empty() && source.runs.empty();
    Measuring lock;
    impl_->build(keeps ? previous.impl_.get() : nullptr);
}

TextLayout::~TextLayout() {
    Measuring lock;
    impl_.reset();
}

TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&& other) noexcept {
    if (this != &other) {
        TextLayout gone(std::move(*this));
        impl_ = std::move(other.impl_);
    }
    return *this;
}

const TextLayoutSource& TextLayout::source() const { return impl_->source; }

size_t TextLayout::length() const { return impl_->length; }

ui::Size TextLayout::size() const { return {points(impl_->right - impl_->left), points(impl_->height)}; }

size_t TextLayout::indexAt(ui::Point point) const {
    Measuring lock;
    const Impl& impl = *impl_;
    // Half the spacing above a line is its own, as Pango divides the space between lines.
    const int64_t y = pangoUnits(point.y) + (impl.spacing - impl.spacing / 2);
    const size_t k = impl.pieceAtY(y);
    const Piece& piece = *impl.pieces[k].piece;
    return impl.atX(k, piece.lineAtY(y - impl.pieces[k].top), pangoX(point.x));
}

ui::Rect TextLayout::caretRect(size_t index) const {
    Measuring lock;
    const Impl& impl = *impl_;
    const size_t unit = std::min(index, impl.length);
    const size_t k = impl.pieceAt(unit);
    const Piece& piece = *impl.pieces[k].piece;
    const size_t c = impl.charIn(k, unit);
    const int64_t top = impl.pieces[k].top;
    if (piece.chunk) {
        const Line& line = piece.lines[piece.lineOf(c)];
        return {points(line.x + piece.xs[c]), points(top + line.top), 0, points(line.height)};
    }
    PangoRectangle strong;
    pango_layout_get_cursor_pos(piece.layout.get(), static_cast<int>(piece.text.bytes[c]), &strong, nullptr);
    return {points(strong.x), points(top + strong.y), 0, points(strong.height)};
}

std::vector<ui::Rect> TextLayout::selectionRects(ui::TextRange range) const {
    std::vector<ui::Rect> rects;
    const Impl& impl = *impl_;
    const size_t from = std::min(range.location, impl.length);
    const size_t to = std::min(range.end(), impl.length);
    if (to <= from) return rects;
    Measuring lock;
    for (size_t k = impl.pieceAt(from), lastPiece = impl.pieceAt(to); k <= lastPiece; ++k) {
        const Impl::Placed& placed = impl.pieces[k];
        const Piece& piece = *placed.piece;
        const PieceText& text = piece.text;
        // The range in this piece's characters; past its end when it goes on after it.
        const size_t start = from <= placed.unit ? 0 : text.charOfUnit(from - placed.unit);
        const size_t end = to - placed.unit >= text.units.back() ? SIZE_MAX : text.charOfUnit(to - placed.unit);
        for (size_t n = piece.lineOf(std::min(start, piece.kept())); n < piece.lines.size(); ++n) {
            const Line& line = piece.lines[n];
            if (line.end < start || line.start >= end) continue;
            if (line.start > end) break;
            // Selected from this line's very end: only its line break is, when it has one.
            if (line.end == start && !line.paragraphEnd) continue;
            auto [top, bottom] = impl.lineRange(k, n);
            const double y = points(top), height = points(bottom - top);
            if (piece.chunk) {
                // A selection that goes on past this line's end covers the rest of the line's width.
                const int x0 = line.x + piece.xs[std::max<size_t>(start, line.start)];
                const int x1 = end > line.end ? std::max(line.left + line.width, static_cast<int>(std::min(impl.source.width, 1e6) * PANGO_SCALE))
                                              : line.x + piece.xs[end];
                if (x1 > x0) rects.push_back({points(x0), y, points(x1 - x0), height});
                continue;
            }
            int* ranges = nullptr;
            int count = 0;
            const int startByte = static_cast<int>(text.bytes[std::max<size_t>(start, line.start)]);
            const int endByte = end > line.end ? G_MAXINT : static_cast<int>(text.bytes[end]);
            pango_layout_line_get_x_ranges(line.pango, startByte, endByte, &ranges, &count);
            for (int i = 0; i < count; ++i) {
                const double x0 = points(ranges[2 * i]), x1 = points(ranges[2 * i + 1]);
                if (x1 > x0) rects.push_back({x0, y, x1 - x0, height});
            }
            g_free(ranges);
        }
    }
    return rects;
}

size_t TextLayout::nextPosition(size_t index) const {
    Measuring lock;
    return impl_->forwardTo(std::min(index, length()), [](const PangoLogAttr& a) { return a.is_cursor_position; });
}

size_t TextLayout::previousPosition(size_t index) const {
    Measuring lock;
    const Impl& impl = *impl_;
    index = std::min(index, impl.length);
    const Impl::Spot spot = impl.spotOf(index);
    if (impl.unitOf(spot) < index) return impl.unitOf(spot);  // from inside a pair: its start
    return impl.backwardFrom(spot, [](const PangoLogAttr& a) { return a.is_cursor_position; });
}

size_t TextLayout::nextWordEnd(size_t index) const {
    Measuring lock;
    return impl_->forwardTo(std::min(index, length()), [](const PangoLogAttr& a) { return a.is_word_end; });
}

size_t TextLayout::previousWordStart(size_t index) const {
    Measuring lock;
    const Impl& impl = *impl_;
    return impl.backwardFrom(impl.spotOf(std::min(index, impl.length)), [](const PangoLogAttr& a) { return a.is_word_start; });
}

size_t TextLayout::lineStart(size_t index) const {
    Measuring lock;
    const Impl& impl = *impl_;
    const size_t unit = std::min(index, impl.length);
    const size_t k = impl.pieceAt(unit);
    const Piece& piece = *impl.pieces[k].piece;
    return impl.unitOf(k, piece.lines[piece.lineOf(impl.charIn(k, unit))].start);
}

size_t TextLayout::lineEnd(size_t index) const {
    Measuring lock;
    const Impl& impl = *impl_;
    const size_t unit = std::min(index, impl.length);
    const size_t k = impl.pieceAt(unit);
    const Piece& piece = *impl.pieces[k].piece;
    const size_t n = piece.lineOf(impl.charIn(k, unit));
    return impl.onLine(k, n, piece.lines[n].end);
}

size_t TextLayout::indexOnLine(size_t index, int lines, double x) const {
    Measuring lock;
    const Impl& impl = *impl_;
    const size_t unit = std::min(index, impl.length);
    const size_t k = impl.pieceAt(unit);
    const size_t number = impl.pieces[k].line + impl.pieces[k].piece->lineOf(impl.charIn(k, unit));
    const auto target = static_cast<std::ptrdiff_t>(number) + lines;
    if (target < 0) return 0;
    if (static_cast<size_t>(target) >= impl.lines) return impl.length;
    const size_t m = impl.pieceAtLine(static_cast<size_t>(target));
    return impl.atX(m, static_cast<size_t>(target) - impl.pieces[m].line, pangoX(x));
}

namespace {

// The glyphs of a chunk's line that `line` shows, as they sit on it, the line's x = 0 at `x`
// and its baseline at `y`.
void showPart(cairo_t* cr, const Piece& piece, const Line& line, double x, double y) {
    const int from = static_cast<int>(piece.text.bytes[line.start]), to = static_cast<int>(piece.text.bytes[line.end]);
    for (GSList* link = line.pango->runs; link; link = link->next) {
        auto* run = static_cast<PangoGlyphItem*>(link->data);
        const int offset = run->item->offset;
        if (offset + run->item->length <= from || offset >= to) continue;
        const PangoGlyphString* glyphs = run->glyphs;
        const int* clusters = glyphs->log_clusters;
        const int g0 = static_cast<int>(std::lower_bound(clusters, clusters + glyphs->num_glyphs, from - offset) - clusters);
        const int g1 = static_cast<int>(std::lower_bound(clusters, clusters + glyphs->num_glyphs, to - offset) - clusters);
        if (g1 <= g0) continue;
        PangoGlyphString* part = pango_glyph_string_new();
        pango_glyph_string_set_size(part, g1 - g0);
        std::copy(glyphs->glyphs + g0, glyphs->glyphs + g1, part->glyphs);
        std::copy(clusters + g0, clusters + g1, part->log_clusters);
        cairo_move_to(cr, x + points(piece.xs[piece.text.charOfByte(static_cast<size_t>(offset + clusters[g0]))]), y);
        pango_cairo_show_glyph_string(cr, run->item->analysis.font, part);
        pango_glyph_string_free(part);
    }
}

}  // namespace

void TextLayout::draw(Canvas& canvas, ui::Point origin, const ui::Color& colour) const {
    const Impl& impl = *impl_;
    if (impl.length == 0) return;
    cairo_t* cr = canvas.native();
    double left = 0, top = 0, right = 0, bottom = 0;
    cairo_clip_extents(cr, &left, &top, &right, &bottom);
    // The layout the caret and clicks are found in is the one drawn: a long text is laid out
    // once, not again for drawing. Only the lines the clip reaches are drawn; a line of a chunk
    // draws its part of the chunk's one Pango line.
    Measuring lock;
    cairo_save(cr);
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
    for (size_t k = impl.pieceAtY(pangoUnits(top - origin.y)); k < impl.pieces.size(); ++k) {
        const Impl::Placed& placed = impl.pieces[k];
        if (origin.y + points(placed.top) >= bottom) break;
        const Piece& piece = *placed.piece;
        for (size_t n = piece.lineAtY(pangoUnits(top - origin.y) - placed.top); n < piece.lines.size(); ++n) {
            const Line& line = piece.lines[n];
            auto [lineTop, lineBottom] = impl.lineRange(k, n);
            if (origin.y + points(lineTop) >= bottom) break;
            if (origin.y + points(lineBottom) <= top) continue;
            const double x = origin.x + points(line.x), y = origin.y + points(placed.top + line.baseline);
            if (piece.chunk) {
                showPart(cr, piece, line, x, y);
            } else {
                cairo_move_to(cr, x, y);
                pango_cairo_show_layout_line(cr, line.pango);
            }
        }
    }
    cairo_restore(cr);
}

}  // namespace render
