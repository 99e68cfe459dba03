#pragma once
// Internal to render: a text laid out in pieces for TextLayout. A piece is a run of whole lines
// laid out together, starting where a line starts: a window of the text Pango breaks into lines,
// or a chunk of a long run with no break opportunity, laid out as one line and broken here as
// Pango would break it. Only render's TextLayout files include this header.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/PangoText.h"
#include "platform/render/TextLayout.h"

namespace render::layout {

// A wrap width this wide or wider wraps nothing: the text is laid out unwrapped, a line a
// paragraph (a window's worth at most).
constexpr double kUnwrappedWidth = 1e6;

// The measuring lock, taken once however deeply layouts nest their calls (a piece let go while
// a layout is made unrefs its Pango layout under the lock already held).
inline thread_local int measureDepth = 0;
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

// A piece's text as laid out: what Pango cannot show (a byte that is not UTF-8, a NUL) becomes
// U+FFFD, one per UTF-16 unit the app counts for it, so positions stay the app's. `clean` goes
// on past the piece's characters with the paragraph break the piece ends at, when it ends at one.
struct PieceText {
    std::string clean;
    // Characters of `clean` laid out before the piece's first one, only to shape it as it is
    // shaped in the text (a joiner before a letter the one before it joins, a paragraph break
    // before a mark): see leadBefore.
    uint32_t lead = 0;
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

// One line as drawn. Pango units, from the top left of its piece.
struct Line {
    uint32_t start = 0, end = 0;        // the piece's characters on the line
    PangoLayoutLine* pango = nullptr;   // the Pango line it shows (a chunk's one line: part of it)
    int top = 0, height = 0, baseline = 0;
    int x = 0;                          // where the Pango line's x = 0 falls (a chunk's: see Piece::xAt)
    int left = 0, width = 0;            // the line's logical extent
    bool paragraphEnd = false;          // a paragraph break or the text's end follows it
    bool blank = false;                 // it draws nothing (known only of lines wider than the wrap width)
    PangoDirection direction = PANGO_DIRECTION_LTR;  // its paragraph's
};

// Where the paragraph holding byte `byte` starts.
size_t paragraphStart(const std::string& text, size_t byte);
// Whether a paragraph starts at byte `byte`: the text's start, or right after a paragraph break
// (not between the CR and the LF of one).
bool startsParagraph(const std::string& text, size_t byte);
// The UTF-16 units the layout counts for the bytes [from, to) of `text`, whole characters (a
// malformed byte is one unit, as ui::utf8Offset reads it).
size_t unitsBetween(const std::string& text, size_t from, size_t to);

// A hash of the up to `count` bytes of `text` from `byte` (FNV-1a, begun from `seed`): how the
// layout knows a place by the text there.
uint64_t bytesHash(const std::string& text, size_t byte, size_t count, uint64_t seed = 0);

// The first letter with a direction (left to right, or right to left) from `byte`, up to the
// paragraph's end when `paragraph`, else to the text's: its direction and where it is (neutral
// and the end when there is none). A paragraph runs its first letter's way. (An embedding or an
// override counts as a letter of its way, as Pango counts it.) The search stops
// before `end` when given (where it stopped when it found none).
struct Letter {
    PangoDirection direction = PANGO_DIRECTION_NEUTRAL;
    size_t byte = 0;
};
Letter firstLetter(const std::string& text, size_t byte, bool paragraph, size_t end = std::string::npos);

// Where laying out goes on from: the start of a line.
struct Cursor {
    size_t byte = 0, unit = 0;
    bool paragraphStart = true;
    // Inside a paragraph: the paragraph's direction; at its start: the one before it's (a
    // paragraph with no letter of either direction takes it).
    PangoDirection direction = PANGO_DIRECTION_LTR;
    // The line goes on with a grapheme longer than a window, cut at the window's end.
    bool inGrapheme = false;
    // Inside a paragraph: the directional controls still open there (embeddings, overrides and
    // isolates, the outermost first, as the bidi algorithm keeps them), which set the levels of
    // what follows in the paragraph (see openControls).
    std::string open;

    bool sameStart(const Cursor& other) const {
        return paragraphStart == other.paragraphStart && direction == other.direction && inGrapheme == other.inGrapheme &&
               open == other.open;
    }
};

// The directional controls open at byte `to` of `text`, inside the paragraph that `from` is in
// (from <= to), given those open at `from`: embeddings and overrides (closed by a PDF) and
// isolates (closed by a PDI, with what was opened inside them), as the bidi algorithm keeps them
// up to its deepest level. A first-strong isolate whose first letter comes before `to` is kept as
// the isolate of that letter's way: laid out after it, what follows takes the same levels.
std::string openControls(const std::string& text, size_t from, size_t to, std::string open, PangoDirection paragraph);

// A Pango layout let go under the measuring lock.
struct LayoutRelease {
    void operator()(PangoLayout* layout) const {
        Measuring lock;
        g_object_unref(layout);
    }
};
using SharedLayout = std::shared_ptr<PangoLayout>;
inline SharedLayout share(PangoLayout* layout) { return SharedLayout(layout, LayoutRelease()); }

// A run of lines laid out together: the whole text of a field, or a part of a wrapped text that
// starts at a line's start. Immutable once made; layouts made from one another share them, and a
// copy keeping its first lines shares its Pango layout.
struct Piece {
    PieceText text;
    SharedLayout layout;
    std::vector<Line> lines;   // the lines it shows; its layout may hold more after them
    std::vector<int> xs;       // a chunk's: the x of each character boundary on its one line
    int dy = 0;                // where its first line is in its Pango layout
    int height = 0;            // the bottom of its last line
    int left = 0, right = 0;   // the widest extent of its lines
    bool chunk = false;
    bool oneLine = false;      // a grapheme's part: laid out unwrapped, its one line
    bool rightToLeft = false;  // a chunk's: its characters run right to left
    // Unwrapped: the first character past where Pango's units reach on the one line (it and
    // those after it stand at the line's end, drawn nowhere).
    uint32_t overflow = UINT32_MAX;
    Cursor start;              // relative to the text: as laid out from
    Cursor next;               // where the following piece starts, relative to this one's start
    bool last = false;         // it ends the text
    // Bytes of the text from its start that making it read: a change past them leaves it as it
    // is (a change of its paragraph's first letter aside).
    size_t reach = 0;
    // Characters Pango was handed to make it.
    size_t work = 0;

    size_t kept() const { return lines.back().end; }
    const PangoLogAttr* attrs() const {
        int count = 0;
        return pango_layout_get_log_attrs_readonly(layout.get(), &count) + text.lead;
    }
    // A chunk's: the x of character boundary `c` on `line` (its line's x = 0 at the chunk's
    // first character's start, the characters running away from it).
    int xAt(const Line& line, size_t c) const { return rightToLeft ? line.x - xs[c] : line.x + xs[c]; }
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

// What a piece starting at `at` of `text` is laid out after, only so its first characters are
// shaped and ordered as they are in the text ("" when nothing): a paragraph break before a
// paragraph that starts with a mark (but at the text's start); inside a paragraph, the
// directional controls open there, and a joiner after a letter that joins the next.
std::string leadBefore(const std::string& text, const Cursor& at);
// Whether `piece` was shaped in the context a piece starting at `at` of `text` is: after the
// same lead. A piece is taken into another layout only where it was.
bool shapedAlike(const Piece& piece, const std::string& text, const Cursor& at);

// Whether `piece`, made from byte `byte` of `before`, is the piece laying out `text` from `at`
// makes (both with the same layout settings): it starts inside a paragraph running the same way,
// the text it read is the same, and so is what shapes its first letter from before it.
bool makesTheSame(const Piece& piece, const std::string& before, size_t byte, const std::string& text, const Cursor& at);

// The spacing between the lines of `source`, in Pango units.
int lineSpacing(const TextLayoutSource& source);
// The piece of `source`'s text starting at `at`, a line's start (callers hold the measure lock).
// `same`: the previous layout's piece from the same start, whose Pango layout the piece shares
// when it lays out the same text the same way. `stop`: bytes from `at` to where a piece of the
// previous layout starts; a window of lines that has a line starting there ends before it, so
// the previous layout's pieces from there on are taken as they are (0: none).
PiecePtr makePiece(const TextLayoutSource& source, const Cursor& at, const Piece* same = nullptr, size_t stop = 0);

}  // namespace render::layout
