#include "platform/render/TextLayoutPieces.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace render::layout {

namespace {

// A piece of wrapped text holds about this many characters: Pango's wrapping costs the square of
// what a piece holds when it has no break opportunity, its making costs a little on its own.
constexpr size_t kPieceChars = 1024;
// Characters with no break opportunity between them, from a line's start, that are broken into
// lines here rather than by Pango, laid out as one line in chunks of at most kChunkChars.
constexpr size_t kUnbrokenChars = 256;
constexpr size_t kChunkChars = 1024;
// Characters around one that may change how it is shaped.
constexpr size_t kShapedAround = 8;
// Tabs in a row whose inside wrapped text leaves out of the mark against hyphens.
constexpr size_t kTabRun = 16;
// The most characters Pango may be handed to make one piece of wrapped text (each layout and
// each reading of break opportunities counts what it holds): past it, or when what was made
// holds none of the text, the piece is laid out again as plain unwrapped lines, which always
// holds some, and the layout goes on.
constexpr size_t kWorkPerPiece = 16 * kPieceChars;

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

// Whether a character may belong to a long run with no break opportunity that is broken into
// lines here, in a paragraph running `direction`: left to right, characters that are neither
// spaces nor controls, outside the scripts that run right to left, that break between any two
// characters (CJK) and above them (emoji and the rest); right to left, letters of the scripts
// that run so and their marks. Either way the run is all one way, as Pango lays it out.
bool unbrokenCandidate(gunichar c, PangoDirection direction) {
    if (direction == PANGO_DIRECTION_RTL) {
        const UCharDirection found = u_charDirection(static_cast<UChar32>(c));
        return found == U_RIGHT_TO_LEFT || found == U_RIGHT_TO_LEFT_ARABIC || found == U_DIR_NON_SPACING_MARK;
    }
    if (c <= 0x20 || (c >= 0x7F && c <= 0xA0)) return false;
    if (c >= 0x0590 && c <= 0x08FF) return false;  // right-to-left scripts
    if (c == 0x1680 || (c >= 0x2000 && c <= 0x206F)) return false;  // spaces, separators, bidi controls
    return c < 0x2E80;
}

// Whether the character at `i` is a mark (an accent and the like). Shaped with nothing before
// it, a mark is drawn on a dotted circle; after a paragraph break in one layout it is not, so a
// piece starts at a paragraph that starts with one only when no other break can end the piece
// before it, and is then laid out after a paragraph break (see leadBefore).
bool markAt(const std::string& text, size_t i) {
    if (i >= text.size() || !readChar(text, i).shown) return false;
    return (U_GET_GC_MASK(static_cast<UChar32>(g_utf8_get_char(text.data() + i))) & U_GC_M_MASK) != 0;
}

// Whether the letter before `i` (past marks) joins the one after it, as Arabic letters join.
bool joinsForward(const std::string& text, size_t i) {
    for (size_t steps = 0; i > 0 && steps < 64; ++steps) {
        size_t from = i - 1;
        while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80 && i - from < 4) --from;
        if (!readChar(text, from).shown) return false;
        const auto joining = static_cast<UJoiningType>(
            u_getIntPropertyValue(static_cast<UChar32>(g_utf8_get_char(text.data() + from)), UCHAR_JOINING_TYPE));
        if (joining != U_JT_TRANSPARENT) return joining == U_JT_DUAL_JOINING || joining == U_JT_JOIN_CAUSING;
        i = from;
    }
    return false;
}

// The direction a character gives a paragraph it is the first of these in, as Pango finds it:
// a letter that runs one way, or an embedding or override of that way.
PangoDirection strongDirection(gunichar c) {
    switch (u_charDirection(static_cast<UChar32>(c))) {
    case U_LEFT_TO_RIGHT:
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE: return PANGO_DIRECTION_LTR;
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE: return PANGO_DIRECTION_RTL;
    default: return PANGO_DIRECTION_NEUTRAL;
    }
}

PangoDirection simpleDirection(PangoDirection direction) {
    return direction == PANGO_DIRECTION_RTL || direction == PANGO_DIRECTION_WEAK_RTL ? PANGO_DIRECTION_RTL
                                                                                     : PANGO_DIRECTION_LTR;
}

// Where a right-to-left paragraph's lines stand, as Pango puts them when it finds the direction
// itself: lines aligned to the left (or naturally, to the start side) stand at the right, lines
// aligned to the right at the left. (A justified paragraph's last line, which is not justified,
// stands at the right too: its caller sets that side beside the justification.)
ui::TextAlignment rightToLeft(ui::TextAlignment alignment) {
    switch (alignment) {
    case ui::TextAlignment::Left:
    case ui::TextAlignment::Natural: return ui::TextAlignment::Right;
    case ui::TextAlignment::Right: return ui::TextAlignment::Left;
    default: return alignment;
    }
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

void readText(const std::string& text, size_t from, size_t to, PieceText& out, const std::string& lead = {}) {
    out.clean = lead;
    out.lead = static_cast<uint32_t>(g_utf8_strlen(lead.c_str(), static_cast<gssize>(lead.size())));
    out.clean.reserve(out.clean.size() + to - from);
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

// Lays a text out piece by piece.
class Builder {
public:
    explicit Builder(const TextLayoutSource& source, const Piece* same = nullptr)
        : source_(source), same_(same), text_(source.text), wraps_(source.width > 0),
          unwrapped_(source.width >= kUnwrappedWidth),
          wrapWidth_(source.width > 0 && !unwrapped_ ? static_cast<int>(source.width * PANGO_SCALE) : 0),
          spacing_(static_cast<int>(std::max(0.0, source.lineSpacing) * PANGO_SCALE)) {
        // Lines are broken here only where no attribute changes how a line looks at its ends.
        chunkable_ = wraps_ && !unwrapped_ && source.runs.empty() && source.kern == 0 &&
                     source.alignment != ui::TextAlignment::Justified && !pango::chooseFace(source.font.name).iconfont;
    }

    int spacing() const { return spacing_; }

    // The piece starting at `at` (callers hold the measure lock), ending where a line starts
    // `stop` bytes after it when one does and is near (0: no such end).
    PiecePtr make(const Cursor& at, size_t stop) {
        if (!wraps_) return window(at, SIZE_MAX);
        PiecePtr piece = unwrapped_ ? window(at, kPieceChars, 0, false, true) : wrapped(at, stop);
        if ((!piece->last && piece->next.byte == 0) || work_ > kWorkPerPiece) {
            // Laid out again from what the first try read as well: an edit there may change
            // whether the try goes past the bound.
            const size_t read = piece->reach;
            piece = window(at, kPieceChars, 0, false, true);
            piece->reach = std::max(piece->reach, read);
        }
        piece->work = work_;
        if (!piece->last && !piece->next.paragraphStart) {
            // The controls open where the next piece starts: those open at this one's start and
            // what it holds, or what it holds from the last paragraph it starts.
            const size_t end = at.byte + piece->next.byte;
            size_t from = end;
            while (from > at.byte && !startsParagraph(text_, from)) --from;
            piece->next.open = from > at.byte || at.paragraphStart
                                   ? openControls(text_, from, end, {}, piece->next.direction)
                                   : openControls(text_, at.byte, end, at.open, at.direction);
        }
        return piece;
    }

private:
    PiecePtr wrapped(const Cursor& at, size_t stop) {
        if (chunkable_) {
            if (PiecePtr chunked = chunk(at)) return chunked;
            if (PiecePtr before = beforeRun(at)) return before;
        }
        // A window reaching a few characters past `stop`, up to two windows' worth, when each
        // paragraph in it (and what is before the first break) is shorter than a window: then
        // the windows laid out from here afresh would each end at a paragraph break, never inside
        // a paragraph, whose lines would be laid out apart (a line longer than a window cut, a
        // neutral character at a piece's start taking the paragraph's direction).
        size_t chars = kPieceChars;
        if (stop) {
            size_t count = 0, stretch = 0;
            for (size_t i = at.byte; i < at.byte + stop && i < text_.size() && count < 2 * kPieceChars; ++count) {
                stretch = breakAt(text_, i) ? 0 : stretch + 1;
                if (stretch >= kPieceChars) break;
                i += readChar(text_, i).bytes;
            }
            if (count < 2 * kPieceChars - kShapedAround && stretch < kPieceChars) chars = std::max(chars, count + kShapedAround);
            else stop = 0;
        }
        return window(at, chars, 0, false, false, stop);
    }

    // Counts `chars` characters handed to Pango.
    void spend(size_t chars) { work_ += chars; }

    std::string lead(const Cursor& at) const { return wraps_ ? leadBefore(text_, at) : std::string(); }

    // Up to `chars` characters from `byte`: to the text's end, the last paragraph break within
    // them, or the last of them. With a `direction` (a piece laid out all one way), only up to
    // the paragraph whose first letter runs the other way. A break before a mark ends a piece
    // only when no other can.
    struct Extent {
        size_t end = 0, breakBytes = 0;
        bool paragraphEnd = true;
        size_t read = 0;  // where reading the text stopped
    };
    Extent extent(size_t byte, size_t chars, PangoDirection direction) const {
        size_t i = byte, count = 0;
        Extent last{std::string::npos, 0, true}, any{std::string::npos, 0, true};
        bool seeking = false;  // for the first letter of the paragraph after `any`
        while (i < text_.size() && count < chars) {
            if (const size_t b = wraps_ ? breakAt(text_, i) : 0) {
                any = {i, b, true};
                if (!markAt(text_, i + b)) last = any;
                seeking = direction != PANGO_DIRECTION_NEUTRAL;
                i += b;
                ++count;
                continue;
            }
            const Char c = readChar(text_, i);
            if (seeking && c.shown) {
                const PangoDirection found = strongDirection(g_utf8_get_char(text_.data() + i));
                const bool rtl = found == PANGO_DIRECTION_RTL;
                if (found != PANGO_DIRECTION_NEUTRAL) {
                    if ((direction == PANGO_DIRECTION_RTL) != rtl) {
                        Extent found = last.end != std::string::npos ? last : any;
                        found.read = i;
                        return found;
                    }
                    seeking = false;
                }
            }
            i += c.bytes;
            ++count;
        }
        Extent found{i, 0, false};
        if (i >= text_.size()) found = {text_.size(), 0, true};
        else if (last.end != std::string::npos) found = last;
        else if (any.end != std::string::npos) found = any;
        found.read = i;
        return found;
    }

    // The runs over the `units` units from `at`, placed after the `lead` characters laid out
    // before them.
    std::vector<TextRun> runsFor(const Cursor& at, size_t units, size_t lead) const {
        std::vector<TextRun> runs;
        for (const TextRun& run : source_.runs) {
            const size_t end = run.location + std::min(run.length, SIZE_MAX / 4);
            if (end <= at.unit || run.location >= at.unit + units) continue;
            TextRun shifted = run;
            shifted.location = std::max(run.location, at.unit) - at.unit + lead;
            shifted.length = std::min(end, at.unit + units) - std::max(run.location, at.unit);
            runs.push_back(std::move(shifted));
        }
        return runs;
    }

    // Whether the text marks a line starting at `byte` as one a chunk may end before: one in
    // eight, by the bytes there.
    bool marked(size_t byte) const {
        return ((bytesHash(text_, byte, 8) >> 32) & 7) == 0;
    }

    // Where the grapheme that a line starting at `at` goes on with ends, in bytes from `at`, when
    // it ends within `chars` characters and a line may end there (the text or its paragraph ends
    // there, or a line may break there): its part is that line, alone. 0 otherwise; `fills` when
    // it goes on past them.
    size_t graphemeTail(const Cursor& at, size_t chars, bool& fills) {
        fills = false;
        if (!at.inGrapheme) return 0;
        // A few characters before it, so the grapheme reads as it does in the text, and a few
        // after the window, for where a line may break.
        size_t from = at.byte;
        for (int n = 0; n < 16 && from > 0; ++n) {
            --from;
            while (from > 0 && (static_cast<unsigned char>(text_[from]) & 0xC0) == 0x80) --from;
        }
        size_t to = at.byte, count = 0;
        while (to < text_.size() && count < chars && !breakAt(text_, to)) {
            to += readChar(text_, to).bytes;
            ++count;
        }
        size_t after = to;
        for (int n = 0; n < 4 && after < text_.size() && !breakAt(text_, after); ++n) after += readChar(text_, after).bytes;
        const char* data = text_.data() + from;
        const auto bytes = static_cast<gssize>(after - from);
        if (!g_utf8_validate(data, bytes, nullptr)) return 0;
        std::vector<PangoLogAttr> attrs(static_cast<size_t>(g_utf8_strlen(data, bytes)) + 1);
        spend(attrs.size());
        pango_get_log_attrs(data, static_cast<int>(bytes), -1, pango_language_get_default(), attrs.data(),
                            static_cast<int>(attrs.size()));
        size_t c = static_cast<size_t>(g_utf8_strlen(data, static_cast<gssize>(at.byte - from)));
        if (attrs[c].is_cursor_position) return 0;
        size_t end = at.byte;
        do {
            end += readChar(text_, end).bytes;
            ++c;
        } while (end < to && !attrs[c].is_cursor_position);
        if (!attrs[c].is_cursor_position) {
            fills = true;
            return 0;
        }
        const bool lineEnds = end == text_.size() || breakAt(text_, end) || attrs[c].is_line_break;
        return lineEnds ? end - at.byte : 0;
    }

    // Lines as Pango broke them, up to `chars` characters from `at`: to the last paragraph break
    // within them, or all but the last line when the window ends inside a paragraph (a line the
    // window cut may break otherwise). A line Pango would not end within the window (one
    // grapheme, or white space left hanging past the width, longer than the window) ends at the
    // window's last grapheme boundary, or at its end when it has none, and goes on in the next
    // piece: a line is never longer than a window. `cut`: the characters of a line so ended.
    // `plain`: the window's paragraphs unwrapped, one line each, the last cut at the window's
    // last grapheme boundary (or its end, when it has none) when it goes on past it.
    // `stop`: bytes from `at` where a line starts that the piece ends before, when it has one
    // after its first (0: none).
    PiecePtr window(const Cursor& at, size_t chars, size_t cut = 0, bool wholeLines = false, bool plain = false,
                    size_t stop = 0) {
        // Pango gives each paragraph its first letter's direction, and one with no letter the
        // direction of the one before. A piece starting inside a paragraph, or at one whose
        // first letter it does not reach or that has none, is laid out told its direction, with
        // the paragraphs after it that have no letter or run the same way; others let Pango find
        // each paragraph's.
        bool directed = wraps_ && !at.paragraphStart;
        PangoDirection direction = at.direction;
        Letter letter;
        if (wraps_ && at.paragraphStart) {
            letter = firstLetter(text_, at.byte, true);
            directed = letter.direction == PANGO_DIRECTION_NEUTRAL;
        }
        Extent extent = this->extent(at.byte, chars, directed ? direction : PANGO_DIRECTION_NEUTRAL);
        size_t read = extent.read;
        if (!directed && wraps_ && letter.byte >= extent.end) {
            directed = true;
            direction = letter.direction;
            extent = this->extent(at.byte, chars, direction);
            read = std::max(read, extent.read);
        }
        // A grapheme longer than a window ends its last line: that line is shaped once, and
        // shaped no more when what follows the grapheme changes.
        bool fills = false;
        const size_t tail = cut || plain ? 0 : graphemeTail(at, chars, fills);
        if (tail) {
            const size_t byte = at.byte + tail;
            const size_t breakBytes = byte < text_.size() ? breakAt(text_, byte) : 0;
            if (byte == text_.size() || breakBytes) extent = {byte, breakBytes, true};
            else cut = tail;
            read = byte;
        }
        // What the piece is made from: what the extents read, and a character after it.
        const size_t reach = read + 8 - at.byte;
        if (cut) extent = {at.byte + cut, 0, false};
        const size_t end = extent.end, breakBytes = extent.breakBytes;
        const bool paragraphEnd = extent.paragraphEnd;

        auto piece = std::make_shared<Piece>();
        piece->start = at;
        piece->reach = reach;
        readText(text_, at.byte, end, piece->text, lead(at));
        // The paragraph break it ends at is laid out after it, as in the text: ending what Pango
        // lays out, a paragraph may break into other lines (one that leaves an isolate open).
        // The break's empty paragraph after it is not the piece's: its line is left out.
        const bool trail = paragraphEnd && breakBytes > 0;
        if (trail) piece->text.clean.append(text_, end, breakBytes);
        piece->oneLine = tail > 0;
        if (tail && same_ && same_->oneLine && !same_->start.paragraphStart && same_->start.direction == at.direction &&
            same_->text.lead == piece->text.lead && same_->text.clean == piece->text.clean) {
            piece->layout = same_->layout;
        } else {
            PangoContext* context = directed ? directedContext(direction) : nullptr;
            piece->layout = share(context ? pango_layout_new(context) : pango::measuringLayout().release());
            configure(piece->layout.get(), piece->text.clean, runsFor(at, piece->text.units.back(), piece->text.lead),
                      directed && direction == PANGO_DIRECTION_RTL, directed);
            if (tail || plain) pango_layout_set_width(piece->layout.get(), -1);
        }
        // A window that one grapheme fills is that grapheme's part: one line, shaped once
        // rather than broken by Pango, which shapes what is left again at every try.
        bool graphemeCut = false;
        if (!paragraphEnd && !cut) {
            // The window's last grapheme boundary after its first character, 0 when it has none.
            size_t boundary = 0;
            if (!fills) {
                const std::string& clean = piece->text.clean;
                const size_t lead = piece->text.lead;
                std::vector<PangoLogAttr> attrs(lead + piece->text.chars() + 1);
                spend(attrs.size());
                pango_get_log_attrs(clean.c_str(), static_cast<int>(clean.size()), -1, pango_language_get_default(),
                                    attrs.data(), static_cast<int>(attrs.size()));
                for (size_t c = attrs.size() - 2; c > lead && !boundary; --c)
                    if (attrs[c].is_cursor_position) boundary = c - lead;
            }
            if (plain && boundary) return window(at, chars, piece->text.source[boundary], false, true);
            if (!boundary) {
                if (wholeLines) return nullptr;
                pango_layout_set_width(piece->layout.get(), -1);
                cut = end - at.byte;
                graphemeCut = true;
                piece->oneLine = true;
            }
        }

        spend(piece->text.lead + piece->text.chars() + 1);
        PangoLayoutIter* iter = pango_layout_get_iter(piece->layout.get());
        const size_t firstLine = piece->lines.size();
        do {
            if (trail && pango_layout_iter_at_last_line(iter) && piece->lines.size() > firstLine) break;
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
            // A line ends its paragraph when the next one starts one, or when it is the last: known
            // once the next line is read (a copy of the iterator per line would copy every line's
            // extents, the square of the lines in a window of short paragraphs).
            if (piece->lines.size() > firstLine) piece->lines.back().paragraphEnd = pango_layout_line_is_paragraph_start(pangoLine);
            // A line wider than the wrap width is white space left hanging past it (or a
            // grapheme): when it shows nothing, drawing passes it by rather than every glyph.
            if (source_.runs.empty() && logical.width > wrapWidth_ && wrapWidth_ > 0) {
                PangoRectangle ink;
                pango_layout_iter_get_line_extents(iter, &ink, nullptr);
                line.blank = ink.width == 0 || ink.height == 0;
            }
            piece->lines.push_back(line);
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        piece->lines.back().paragraphEnd = true;
        // Unwrapped, the one line is given a width it never reaches, short of where Pango's
        // units end: a line wider than they reach (some two million points) is still one line,
        // what Pango put past them standing at its end rather than on a line below.
        if (!wraps_ && piece->lines.size() > 1) {
            piece->overflow = piece->lines.front().end;
            piece->lines.front().end = piece->lines.back().end;
            piece->lines.resize(1);
            piece->lines.front().paragraphEnd = true;
        }
        // Pango may begin a window that starts inside a paragraph with a line holding none of
        // it (when what it starts with fits on no line): that line is not the text's, whose line
        // goes on from the one before.
        // A piece laid out after a paragraph break begins with that break's empty line.
        size_t empty = at.paragraphStart && piece->text.lead > 0 && piece->lines.size() > 1 ? 1 : 0;
        while (!at.paragraphStart && empty + 1 < piece->lines.size() && piece->lines[empty].end == 0 &&
               !piece->lines[empty].paragraphEnd)
            ++empty;
        if (empty) {
            piece->dy = piece->lines[empty].top;
            piece->lines.erase(piece->lines.begin(), piece->lines.begin() + static_cast<std::ptrdiff_t>(empty));
            for (Line& line : piece->lines) {
                line.top -= piece->dy;
                line.baseline -= piece->dy;
            }
        }

        if (stop && !cut && !tail)
            for (size_t n = 1; n < piece->lines.size(); ++n)
                if (piece->text.source[piece->lines[n].start] == stop) {
                    piece->keepLines(n);
                    piece->finish();
                    return piece;
                }
        if (paragraphEnd) {
            piece->next.byte = end - at.byte + breakBytes;
            piece->next.unit = piece->text.units.back() + (breakBytes == 0 ? 0 : breakBytes == 2 ? 2 : 1);
            piece->next.paragraphStart = true;
            piece->next.direction = piece->lines.back().direction;
            piece->last = end == text_.size();
        } else if (cut) {
            piece->lines.back().paragraphEnd = false;
            piece->next.byte = end - at.byte;
            piece->next.unit = piece->text.units.back();
            piece->next.paragraphStart = false;
            piece->next.direction = piece->lines.back().direction;
            piece->next.inGrapheme = graphemeCut;
        } else if (piece->lines.size() < 2) {
            if (wholeLines) return nullptr;
            const PangoLogAttr* attrs = piece->attrs();
            size_t boundary = piece->text.chars();
            for (size_t c = boundary - 1; c > 0; --c)
                if (attrs[c].is_cursor_position) {
                    boundary = c;
                    break;
                }
            return window(at, chars, piece->text.source[boundary]);
        } else {
            piece->keepLines(piece->lines.size() - 1);
        }
        piece->finish();
        return piece;
    }

    // The lines before a long run with no break opportunity that starts inside the window from
    // `at`, and those of the run's start: a window ending a little way into the run, so Pango
    // does not wrap the run itself (which costs the square of its length); from the first line
    // that starts inside it, the run's lines are a chunk's. Null when no such run starts there,
    // or its start so taken is not broken as the whole run is: unless the run's part broke into
    // lines, a line the window kept may have ended elsewhere beside the whole run.
    PiecePtr beforeRun(const Cursor& at) {
        PangoDirection direction = at.direction;
        if (at.paragraphStart) {
            const Letter letter = firstLetter(text_, at.byte, true);
            if (letter.direction != PANGO_DIRECTION_NEUTRAL) direction = letter.direction;
        }
        size_t i = at.byte, count = 0, runByte = at.byte, runCount = 0, tries = 0;
        while (i < text_.size() && count < kPieceChars && !breakAt(text_, i)) {
            const Char c = readChar(text_, i);
            if (!c.shown || !unbrokenCandidate(g_utf8_get_char(text_.data() + i), direction)) {
                runByte = i + c.bytes;
                runCount = count + 1;
            } else if (count + 1 - runCount == kUnbrokenChars + tries * kShapedAround) {
                if (runCount == 0 || tries == 2) return nullptr;
                ++tries;
                PiecePtr piece = window(at, count + 1, 0, true);
                if (!piece || piece->next.paragraphStart || at.byte + piece->next.byte <= runByte) return nullptr;
                // The line it leaves out holds a few characters (else it tries a few more): how
                // the window's last ones are shaped (an Arabic letter's final form) may change the
                // widths of those before them.
                size_t left = 0;
                for (size_t b = at.byte + piece->next.byte; b < i + c.bytes && left < kShapedAround; b += readChar(text_, b).bytes) ++left;
                if (left >= kShapedAround) return piece;
            }
            i += c.bytes;
            ++count;
        }
        return nullptr;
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
        // A word broken between characters shows no hyphen the text does not hold. In wrapped
        // text the mark leaves out the inside of each long run of tabs: Pango makes every tab
        // an item of its own and copies the item's marks into it, two small blocks a tab, and
        // a break between two tabs comes after a tab, where no hyphen ever goes. A tab beside
        // any other character stays marked, so every break after a letter lies inside the mark.
        // Only long runs: Pango reads the text from its start again for each mark, so the marks
        // stay few (a piece holds about a thousand characters).
        PangoAttrList* list = pango_attr_list_copy(pango_layout_get_attributes(layout));
        if (!list) list = pango_attr_list_new();
        const std::string_view laid = wraps_ ? pango_layout_get_text(layout) : "";
        static const std::string longRun(kTabRun, '\t');
        size_t from = 0;
        auto mark = [&](guint end) {
            PangoAttribute* noHyphens = pango_attr_insert_hyphens_new(FALSE);
            noHyphens->start_index = static_cast<guint>(from);
            noHyphens->end_index = end;
            pango_attr_list_insert(list, noHyphens);
        };
        for (size_t run = laid.find(longRun); run != std::string_view::npos; run = laid.find(longRun, from)) {
            mark(static_cast<guint>(run + 1));
            from = std::min(laid.find_first_not_of('\t', run), laid.size()) - 1;
        }
        mark(PANGO_ATTR_INDEX_TO_TEXT_END);
        pango_layout_set_attributes(layout, list);
        pango_attr_list_unref(list);
        if (!wraps_) {
            pango_layout_set_single_paragraph_mode(layout, TRUE);
            // A line with no width has Pango add up the whole line before each tab on it (the
            // square of the tabs); given a width the line never reaches, Pango keeps the line's
            // width as it goes. The line stays where it is with no width: at the left, where Pango
            // puts a right-to-left paragraph aligned right (a line with no width is as wide as
            // its layout).
            if (clean.find('\t') != std::string::npos) {
                pango_layout_set_width(layout, G_MAXINT);
                G_GNUC_BEGIN_IGNORE_DEPRECATIONS
                const PangoDirection paragraph = pango_find_base_dir(clean.data(), static_cast<int>(clean.size()));
                G_GNUC_END_IGNORE_DEPRECATIONS
                pango_layout_set_alignment(layout, paragraph == PANGO_DIRECTION_RTL ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
            }
            return;
        }
        if (directed) pango_layout_set_auto_dir(layout, FALSE);
        // Pango puts a right-to-left paragraph's lines at the other side when it finds the
        // direction itself; a directed piece does the same.
        const ui::TextAlignment alignment = flip ? rightToLeft(source_.alignment) : source_.alignment;
        switch (alignment) {
        case ui::TextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
        case ui::TextAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
        case ui::TextAlignment::Justified:
            pango_layout_set_justify(layout, TRUE);
            pango_layout_set_alignment(layout, flip ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
            break;
        default: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
        }
    }

    // The lines of a long run with no break opportunity starting at `at`, broken as Pango breaks
    // it (each line as many characters as fit, between graphemes) from one unwrapped line of at
    // most kChunkChars characters: laid out once, drawn a line's part at a time. Null when no
    // such run starts there, or it fits on one line.
    PiecePtr chunk(const Cursor& at) {
        PangoDirection direction = at.direction;
        if (at.paragraphStart) {
            const Letter letter = firstLetter(text_, at.byte, true);
            if (letter.direction != PANGO_DIRECTION_NEUTRAL) direction = letter.direction;
        }
        const bool rtl = direction == PANGO_DIRECTION_RTL;
        size_t i = at.byte, count = 0;
        while (i < text_.size() && count < kChunkChars) {
            const Char c = readChar(text_, i);
            if (!c.shown || !unbrokenCandidate(g_utf8_get_char(text_.data() + i), direction)) break;
            i += c.bytes;
            ++count;
        }
        if (count < kUnbrokenChars || (at.paragraphStart && at.byte > 0 && markAt(text_, at.byte))) return nullptr;
        const bool cut = count == kChunkChars && i < text_.size();
        // A space after the run shapes its last character as it is shaped in the text.
        const size_t end = i < text_.size() && text_[i] == ' ' ? i + 1 : i;

        auto piece = std::make_shared<Piece>();
        piece->start = at;
        piece->chunk = true;
        piece->rightToLeft = rtl;
        piece->reach = i + 8 - at.byte;
        readText(text_, at.byte, end, piece->text, lead(at));
        const std::string& clean = piece->text.clean;
        const size_t lead = piece->text.lead;
        piece->layout = share(pango_layout_new(directedContext(direction)));
        TextOptions options;
        options.numberOfLines = 0;
        pango::setUp(piece->layout.get(), clean, source_.font, options);
        pango_layout_set_auto_dir(piece->layout.get(), FALSE);
        pango_layout_set_single_paragraph_mode(piece->layout.get(), TRUE);
        spend(piece->text.lead + piece->text.chars() + 1);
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
        // (Counted from the lead: character c of the piece is lead + c.)
        const size_t all = lead + chars;
        auto charAt = [&](int byte) {
            return byte < static_cast<int>(piece->text.bytes[0]) ? 0 : lead + piece->text.charOfByte(static_cast<size_t>(byte));
        };
        std::vector<int> widths(all, 0);
        std::vector<char> clusterStart(all + 1, 0);
        std::vector<int> endAdjust(all + 1, 0);
        clusterStart[all] = 1;
        int slack = 0;
        struct RunExtent {
            size_t from, to;
            int ascent, descent;
        };
        std::vector<RunExtent> runs;
        for (GSList* link = line->runs; link; link = link->next) {
            auto* run = static_cast<PangoGlyphItem*>(link->data);
            const size_t first = charAt(run->item->offset);
            const size_t after = first + static_cast<size_t>(run->item->num_chars);
            if (after > all || run->item->analysis.level % 2 != (rtl ? 1 : 0)) return nullptr;
            pango_glyph_item_get_logical_widths(run, clean.c_str(), widths.data() + first);
            PangoGlyphString* glyphs = run->glyphs;
            for (int g = 0; g < glyphs->num_glyphs; ++g) {
                const int cluster = glyphs->log_clusters[g];
                if (g > 0 && glyphs->log_clusters[g - 1] == cluster) continue;
                clusterStart[charAt(run->item->offset + cluster)] = 1;
                // The cluster's first glyph (its base) carries the kerning with the next one
                // (left to right: what is drawn right to left is taken as Pango shapes it).
                if (rtl) continue;
                int next = g + 1;
                while (next < glyphs->num_glyphs && glyphs->log_clusters[next] == cluster) ++next;
                const size_t boundary =
                    next < glyphs->num_glyphs ? charAt(run->item->offset + glyphs->log_clusters[next]) : after;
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
            runs.push_back({first < lead ? 0 : first - lead, after - lead, -logical.y, logical.y + logical.height});
        }
        piece->xs.assign(chars + 1, 0);
        for (size_t c = 0; c < chars; ++c) piece->xs[c + 1] = piece->xs[c] + widths[lead + c];
        const std::vector<int>& xs = piece->xs;

        // Greedy lines, as Pango fills a line of a word it must break: the last grapheme
        // boundary where the line fits, at least one grapheme. A line counts only when what
        // overflowed it lies within the run (and, in a chunk the limit cut, not at its very end).
        const size_t limit = cut && stretch == count ? stretch - 2 : stretch;
        auto fits = [&](size_t s, size_t k) { return xs[k] - xs[s] - endAdjust[lead + k] <= wrapWidth_; };
        int top = 0;
        for (size_t s = 0;;) {
            size_t best = 0, stop = 0;
            for (size_t k = s + 1; k <= limit; ++k) {
                if (best && xs[k] - xs[s] > wrapWidth_ + slack) {
                    stop = k;
                    break;
                }
                if (k < limit && attrs[k].is_char_break && clusterStart[lead + k] && (!best || fits(s, k))) best = k;
            }
            if (!stop) break;
            Line visual;
            visual.start = static_cast<uint32_t>(s);
            visual.end = static_cast<uint32_t>(best);
            visual.pango = line;
            visual.width = xs[best] - xs[s] - endAdjust[lead + best];
            // Pango puts a right-to-left paragraph's lines at the other side.
            switch (rtl ? rightToLeft(source_.alignment) : source_.alignment) {
            case ui::TextAlignment::Center:
                visual.left = (wrapWidth_ - visual.width) / 2;
                if (((wrapWidth_ | visual.width) & (PANGO_SCALE - 1)) == 0) visual.left = PANGO_UNITS_ROUND(visual.left);
                break;
            case ui::TextAlignment::Right: visual.left = wrapWidth_ - visual.width; break;
            default: visual.left = 0; break;
            }
            visual.x = rtl ? visual.left + visual.width + xs[s] : visual.left - xs[s];
            visual.direction = direction;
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
        // The chunk ends at its first line a run's worth in whose start the text marks, else
        // after its last whole line: chunks laid out from other starts in the run (after an edit
        // that moved the lines before them) end at the same lines once the lines meet again, and
        // from there on are the chunks laid out before.
        for (size_t n = 1; n < piece->lines.size(); ++n)
            if (piece->lines[n].start >= kUnbrokenChars && marked(at.byte + piece->text.source[piece->lines[n].start])) {
                piece->lines.resize(n);
                break;
            }
        const size_t next = piece->lines.back().end;
        piece->next.byte = piece->text.source[next];
        piece->next.unit = piece->text.units[next];
        piece->next.paragraphStart = false;
        piece->next.direction = direction;
        piece->finish();
        return piece;
    }

    const TextLayoutSource& source_;
    const Piece* same_;
    const std::string& text_;
    bool wraps_;
    // So wide no line wraps: paragraphs are laid out unwrapped, in plain pieces.
    bool unwrapped_;
    bool chunkable_ = false;
    size_t work_ = 0;
    int wrapWidth_;
    int spacing_;
};

}  // namespace

uint64_t bytesHash(const std::string& text, size_t byte, size_t count, uint64_t seed) {
    uint64_t hash = 1469598103934665603ull ^ seed;
    for (size_t i = byte; i < std::min(text.size(), byte + count); ++i)
        hash = (hash ^ static_cast<unsigned char>(text[i])) * 1099511628211ull;
    return hash;
}

size_t paragraphStart(const std::string& text, size_t byte) {
    // Only the bytes a break ends with are looked at closer: a long paragraph is passed quickly.
    const char* data = text.data();
    for (size_t i = std::min(byte, text.size()); i > 0; --i) {
        const char c = data[i - 1];
        if (c == '\n' || c == '\r') return i;
        if (c == '\xA9' && i >= 3 && data[i - 3] == '\xE2' && data[i - 2] == '\x80') return i;
    }
    return 0;
}

bool startsParagraph(const std::string& text, size_t byte) {
    if (byte == 0) return true;
    if (byte > text.size()) return false;
    const char c = text[byte - 1];
    if (c == '\r') return byte == text.size() || text[byte] != '\n';
    return c == '\n' || (byte >= 3 && text.compare(byte - 3, 3, "\xE2\x80\xA9") == 0);
}

size_t unitsBetween(const std::string& text, size_t from, size_t to) {
    size_t units = 0;
    for (size_t i = from; i < std::min(to, text.size());) {
        const Char c = readChar(text, i);
        units += c.units;
        i += c.bytes;
    }
    return units;
}

Letter firstLetter(const std::string& text, size_t byte, bool paragraph, size_t end) {
    size_t i = byte;
    end = std::min(end, text.size());
    for (; i < end && !(paragraph && breakAt(text, i));) {
        // ASCII letters run left to right; nothing else in ASCII has a direction of its own.
        if (const auto ascii = static_cast<unsigned char>(text[i]); ascii < 0x80) {
            if (g_ascii_isalpha(static_cast<char>(ascii))) return {PANGO_DIRECTION_LTR, i};
            ++i;
            continue;
        }
        const Char c = readChar(text, i);
        if (c.shown) {
            if (const PangoDirection found = strongDirection(g_utf8_get_char(text.data() + i)); found != PANGO_DIRECTION_NEUTRAL)
                return {found, i};
        }
        i += c.bytes;
    }
    return {PANGO_DIRECTION_NEUTRAL, i};
}

std::string leadBefore(const std::string& text, const Cursor& at) {
    // A paragraph that starts with a mark, after a paragraph break: Pango shapes the mark on a
    // dotted circle only at the very start of what it lays out.
    if (at.paragraphStart) return at.byte > 0 && markAt(text, at.byte) ? "\n" : "";
    // Inside a paragraph, after the directional controls open there: what follows takes the
    // levels it takes in the text (a run of Arabic inside a right-to-left isolate stands
    // before the letters that open it), and lines are ordered as in the text.
    std::string lead = at.open;
    // After a letter that joins the next (a line broken inside an Arabic word): a joiner, so its
    // first letter is shaped as in the text. Not inside a grapheme: there the joiner would be a
    // grapheme of its own, and Pango, finding the grapheme after it too wide, would end the first
    // line after it, holding none of the piece.
    if (!at.inGrapheme && joinsForward(text, at.byte)) lead += "\u200D";
    return lead;
}

std::string openControls(const std::string& text, size_t from, size_t to, std::string open, PangoDirection paragraph) {
    // The controls as kept: each with the level it opens, and whether it is an isolate.
    struct Open {
        gunichar control;
        int level;
    };
    constexpr int kDeepest = 125;
    auto isolate = [](gunichar c) { return c >= 0x2066 && c <= 0x2068; };
    std::vector<Open> stack;
    auto push = [&](gunichar c) {
        const int below = stack.empty() ? (paragraph == PANGO_DIRECTION_RTL ? 1 : 0) : stack.back().level;
        const bool rtl = c == 0x202B || c == 0x202E || c == 0x2067;
        const int level = rtl ? (below + 1) | 1 : (below + 2) & ~1;
        // Past the deepest level the algorithm ignores it (and the close that matches it).
        if (level <= kDeepest) stack.push_back({c, level});
    };
    for (size_t i = 0; i < open.size();) {
        push(g_utf8_get_char(open.data() + i));
        i = static_cast<size_t>(g_utf8_next_char(open.data() + i) - open.data());
    }
    to = std::min(to, text.size());
    for (size_t i = from; i < to;) {
        const Char c = readChar(text, i);
        if (c.shown && c.bytes == 3) {
            const gunichar u = g_utf8_get_char(text.data() + i);
            if ((u >= 0x202A && u <= 0x202E && u != 0x202C) || isolate(u)) {
                push(u);
            } else if (u == 0x202C) {
                if (!stack.empty() && !isolate(stack.back().control)) stack.pop_back();
            } else if (u == 0x2069) {
                auto inner = std::find_if(stack.rbegin(), stack.rend(), [&](const Open& o) { return isolate(o.control); });
                if (inner != stack.rend()) stack.erase(std::prev(inner.base()), stack.end());
            }
        }
        // A letter settles the way of the first-strong isolate it is directly inside.
        if (c.shown) {
            const UCharDirection found = u_charDirection(static_cast<UChar32>(g_utf8_get_char(text.data() + i)));
            const bool strong = found == U_LEFT_TO_RIGHT || found == U_RIGHT_TO_LEFT || found == U_RIGHT_TO_LEFT_ARABIC;
            auto inner = std::find_if(stack.rbegin(), stack.rend(), [&](const Open& o) { return isolate(o.control); });
            if (strong && inner != stack.rend() && inner->control == 0x2068)
                inner->control = found == U_LEFT_TO_RIGHT ? 0x2066 : 0x2067;
        }
        i += c.bytes;
    }
    std::string kept;
    for (const Open& o : stack) {
        char bytes[6];
        kept.append(bytes, static_cast<size_t>(g_unichar_to_utf8(o.control, bytes)));
    }
    return kept;
}

bool shapedAlike(const Piece& piece, const std::string& text, const Cursor& at) {
    return piece.start.open == at.open && piece.text.clean.compare(0, piece.text.bytes[0], leadBefore(text, at)) == 0;
}

bool makesTheSame(const Piece& piece, const std::string& before, size_t byte, const std::string& text, const Cursor& at) {
    if (piece.start.paragraphStart || at.paragraphStart || piece.start.direction != at.direction) return false;
    // (A grapheme's part read what came before it.)
    if (piece.start.inGrapheme || at.inGrapheme) return false;
    if (!shapedAlike(piece, text, at)) return false;
    // What it read, the text's end included when it read that far.
    const size_t read = std::min(piece.reach, before.size() - byte);
    if (text.size() - at.byte < read || (read < piece.reach && text.size() - at.byte != read)) return false;
    return std::memcmp(before.data() + byte, text.data() + at.byte, read) == 0;
}

int lineSpacing(const TextLayoutSource& source) { return Builder(source).spacing(); }

PiecePtr makePiece(const TextLayoutSource& source, const Cursor& at, const Piece* same, size_t stop) {
    return Builder(source, same).make(at, stop);
}

}  // namespace render::layout
