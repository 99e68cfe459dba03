#include "platform/render/TextLayout.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "platform/render/Canvas.h"
#include "platform/render/PangoText.h"
#include "platform/render/TextLayoutPieces.h"

namespace render {

using layout::Cursor;
using layout::Line;
using layout::Measuring;
using layout::Piece;
using layout::PiecePtr;
using layout::PieceText;

namespace {

double points(int64_t units) { return static_cast<double>(units) / PANGO_SCALE; }

// The small blocks freed off the main thread go to the fast bins of the arena that handed them
// out, the main thread's, and stay there unsorted until a larger request there sorts them all:
// the main thread's next picture would sort the millions a long text's layout holds (20-50 ms
// a frame while it is freed). glibc's mallopt sorts the main arena's fast bins first, whatever it
// sets: setting their size to the one they have (the default) does only that, here.
void sortFreedBlocks() { mallopt(M_MXFAST, 64 * sizeof(size_t) / 4); }
int64_t pangoUnits(double points) { return std::llround(std::clamp(points, -1e12, 1e12) * PANGO_SCALE); }
int pangoX(double points) { return static_cast<int>(std::lround(std::clamp(points, -1e6, 1e6) * PANGO_SCALE)); }

}  // namespace

struct TextLayout::Impl {
    // What it lays out, shared with the layouts that go on from it (a continuation copies no text).
    std::shared_ptr<const TextLayoutSource> shared;
    // A piece as placed: where it starts, its top and its first line's number.
    struct Placed {
        size_t unit = 0, byte = 0;
        int64_t top = 0;
        size_t line = 0;
        PiecePtr piece;
    };
    // The pieces in blocks, each placed relative to its block's start, so a layout made from
    // another shares the blocks an edit did not reach, and the blocks after the edit move by
    // their starts alone: an edit costs what is near it, not a copy of every piece.
    static constexpr size_t kBlockPieces = 16;
    struct Block {
        std::vector<Placed> pieces;
        int left = 0, right = 0;  // the widest extent of their lines

        void add(Placed placed) {
            left = pieces.empty() ? placed.piece->left : std::min(left, placed.piece->left);
            right = pieces.empty() ? placed.piece->right : std::max(right, placed.piece->right);
            pieces.push_back(std::move(placed));
        }
    };
    struct Blocked {
        std::shared_ptr<const Block> block;
        size_t first = 0;  // the number of its first piece
        Placed start;      // where it starts (no piece)
    };
    std::vector<Blocked> blocks;
    size_t count = 0;
    std::shared_ptr<Block> open;  // the block pieces are added to while the layout is made

    size_t blockOf(size_t k) const {
        auto at = std::upper_bound(blocks.begin(), blocks.end(), k, [](size_t value, const Blocked& b) { return value < b.first; });
        return static_cast<size_t>(std::max<std::ptrdiff_t>(0, (at - blocks.begin()) - 1));
    }
    // Piece `k` as placed in the text.
    struct At {
        size_t unit, byte;
        int64_t top;
        size_t line;
        const PiecePtr& piece;
    };
    At at(size_t k) const {
        const Blocked& b = blocks[blockOf(k)];
        const Placed& p = b.block->pieces[k - b.first];
        return {b.start.unit + p.unit, b.start.byte + p.byte, b.start.top + p.top, b.start.line + p.line, p.piece};
    }
    // The last piece whose `field` is at or before `value` (the later one of those that start
    // alike), found block by block.
    template <class Field>
    size_t lastAtOrBefore(Field field, decltype(field(Placed())) value) const {
        auto b = std::upper_bound(blocks.begin(), blocks.end(), value,
                                  [&](auto v, const Blocked& x) { return v < field(x.start); });
        if (b != blocks.begin()) --b;
        const auto local = value - std::min(value, field(b->start));
        const std::vector<Placed>& in = b->block->pieces;
        auto p = std::upper_bound(in.begin(), in.end(), local, [&](auto v, const Placed& x) { return v < field(x); });
        return b->first + static_cast<size_t>(std::max<std::ptrdiff_t>(0, (p - in.begin()) - 1));
    }
    size_t length = 0;
    size_t lines = 0;
    size_t work = 0;
    // Where the next piece starts when a budget stopped laying out before the text's end.
    std::optional<Cursor> stopped;
    int64_t height = 0;
    int left = 0, right = 0;
    int spacing = 0;
    layout::Letter firstLetter;
    // The first letter of the paragraph starting at byte `paragraphOf`, when an edit read it
    // (neutral where the paragraph ends when it has none): the next edit in that paragraph
    // reads only from what it changed.
    size_t paragraphOf = SIZE_MAX;
    layout::Letter paragraphLetter;

    // Where the piece after the last one starts: its top and its first line's number.
    std::pair<int64_t, size_t> after() const {
        if (count == 0) return {0, 0};
        const At before = at(count - 1);
        return {before.top + before.piece->height + spacing, before.line + before.piece->lines.size()};
    }

    void place(const PiecePtr& piece, size_t unit, size_t byte) {
        Placed placed;
        placed.unit = unit;
        placed.byte = byte;
        std::tie(placed.top, placed.line) = after();
        if (!open || open->pieces.size() >= kBlockPieces) {
            open = std::make_shared<Block>();
            blocks.push_back({open, count, placed});
        }
        const Placed& start = blocks.back().start;
        placed.unit -= start.unit;
        placed.byte -= start.byte;
        placed.top -= start.top;
        placed.line -= start.line;
        placed.piece = piece;
        open->add(std::move(placed));
        ++count;
    }

    void finish() {
        open.reset();
        const At last = at(count - 1);
        length = last.unit + last.piece->text.units.back();
        lines = last.line + last.piece->lines.size();
        height = last.top + last.piece->height;
        left = blocks.front().block->left;
        right = blocks.front().block->right;
        for (const Blocked& b : blocks) {
            left = std::min(left, b.block->left);
            right = std::max(right, b.block->right);
        }
    }

    void build(const TextLayout::Impl* previous, size_t budget);
    void buildFrom(Cursor at, size_t budget);

    // --- Finding things

    // The piece holding unit `unit` (a position between pieces: the later one).
    size_t pieceAt(size_t unit) const {
        return lastAtOrBefore([](const Placed& p) { return p.unit; }, unit);
    }
    size_t pieceAtY(int64_t y) const {
        return lastAtOrBefore([](const Placed& p) { return p.top; }, y);
    }
    size_t pieceAtLine(size_t line) const {
        return lastAtOrBefore([](const Placed& p) { return p.line; }, line);
    }
    size_t pieceAtByte(size_t byte) const {
        return lastAtOrBefore([](const Placed& p) { return p.byte; }, byte);
    }

    // The character of piece `k` at unit `unit`, kept to the piece's lines (a position in the
    // paragraph break after them is their end).
    size_t charIn(size_t k, size_t unit) const {
        const Piece& piece = *at(k).piece;
        const size_t local = unit > at(k).unit ? unit - at(k).unit : 0;
        return std::min(piece.text.charOfUnit(local), piece.kept());
    }
    size_t unitOf(size_t k, size_t c) const { return at(k).unit + at(k).piece->text.units[c]; }

    // A place in the text's sequence of positions: each piece's characters up to the end of its
    // lines, the first of a piece that starts inside a paragraph being the one before's end.
    struct Spot {
        size_t piece = 0, c = 0;
    };
    size_t firstOf(size_t k) const { return k == 0 || at(k).piece->start.paragraphStart ? 0 : 1; }
    Spot spotOf(size_t unit) const {
        const size_t k = pieceAt(unit);
        Spot spot{k, charIn(k, unit)};
        if (spot.c < firstOf(k)) spot = {k - 1, at(k - 1).piece->kept()};
        return spot;
    }
    bool next(Spot& spot) const {
        if (spot.c < at(spot.piece).piece->kept()) {
            ++spot.c;
            return true;
        }
        if (spot.piece + 1 >= count) return false;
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
        spot.c = at(spot.piece).piece->kept();
        return true;
    }
    size_t unitOf(const Spot& spot) const { return unitOf(spot.piece, spot.c); }
    const PangoLogAttr& attrOf(const Spot& spot) const { return at(spot.piece).piece->attrs()[spot.c]; }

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
        const Line& line = at(k).piece->lines[n];
        const size_t number = at(k).line + n;
        int64_t top = at(k).top + line.top, bottom = top + line.height;
        if (number > 0) top -= spacing - spacing / 2;
        if (number + 1 < lines) bottom += spacing / 2;
        return {top, bottom};
    }

    // `c` kept on line `n` of piece `k`: the end of a wrapped line is the next line's start,
    // where the caret would show, so it stays before the character the line breaks after (a
    // space, mostly). The end of a line that ends its paragraph is before the break.
    size_t onLine(size_t k, size_t n, size_t c) const {
        const Piece& piece = *at(k).piece;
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
        const Piece& piece = *at(k).piece;
        const Line& line = piece.lines[n];
        size_t c = line.start;
        if (piece.chunk) {
            const int at = piece.rightToLeft ? line.x - x : x - line.x;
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

void TextLayout::Impl::build(const TextLayout::Impl* previous, size_t budget) {
    const std::string& text = shared->text;
    spacing = layout::lineSpacing(*shared);
    // The text's first letter; the part of the text before the first change that held none of
    // the previous text's holds none of this one's either.
    size_t same = 0;
    if (previous) {
        const std::string& before = previous->shared->text;
        const size_t most = std::min(before.size(), text.size());
        for (constexpr size_t block = 4096; same + block <= most && std::memcmp(text.data() + same, before.data() + same, block) == 0;)
            same += block;
        while (same < most && text[same] == before[same]) ++same;
    }
    // Where the first change is, moved back to where a character starts in both texts: the
    // characters before it are whole and the same in both (a byte cut from a character's end
    // leaves its start the same, not the character).
    size_t settled = same;
    if (previous) {
        auto inside = [](const std::string& of, size_t i) { return i < of.size() && (static_cast<unsigned char>(of[i]) & 0xC0) == 0x80; };
        while (settled > 0 && (inside(text, settled) || inside(previous->shared->text, settled))) --settled;
    }
    if (previous && previous->firstLetter.byte < settled) {
        firstLetter = previous->firstLetter;
    } else {
        firstLetter = layout::firstLetter(text, previous ? settled : 0, false);
    }
    Cursor at;
    at.direction = firstLetter.direction == PANGO_DIRECTION_RTL ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR;
    // Paragraphs with no letter at the text's start take the direction of its first letter (left
    // to right when there is none): when that changed, nothing is kept.
    if (previous && (previous->firstLetter.direction == PANGO_DIRECTION_RTL) != (firstLetter.direction == PANGO_DIRECTION_RTL))
        previous = nullptr;
    size_t editEnd = 0;       // from here on the text is the previous one's, moved by `shift`
    size_t restartedAt = 0;   // the previous piece laying out starts again from
    const Piece* restarted = nullptr;  // the previous piece from where laying out starts again
    std::ptrdiff_t shift = 0;
    if (previous) {
        // How much of the end is the same.
        const std::string& before = previous->shared->text;
        const size_t most = std::min(before.size(), text.size());
        size_t tail = 0;
        for (constexpr size_t block = 4096; tail + block <= most - same &&
                                            std::memcmp(text.data() + text.size() - tail - block, before.data() + before.size() - tail - block, block) == 0;)
            tail += block;
        while (tail < most - same && text[text.size() - 1 - tail] == before[before.size() - 1 - tail]) ++tail;
        editEnd = text.size() - tail;
        shift = static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(before.size());
        // A piece is what the text it read makes of it from its start: the pieces that read
        // nothing the change reaches are kept, and laying out starts again at the first that
        // did, as a layout made afresh lays it out. A change of a paragraph's first letter turns
        // the whole paragraph: then from its start.
        // (A paragraph with no letter runs the way the one before it does.)
        size_t from = same;
        const size_t paragraph = layout::paragraphStart(before, same);
        PangoDirection inherited = at.direction;
        if (paragraph > 0) {
            const size_t k = previous->pieceAtByte(paragraph - 1);
            const Piece& piece = *previous->at(k).piece;
            const size_t c = std::min(piece.text.charOfSource(paragraph - 1 - previous->at(k).byte), piece.kept());
            inherited = piece.lines[piece.lineOf(c)].direction;
        }
        auto direction = [&](const layout::Letter& letter) {
            return letter.direction == PANGO_DIRECTION_NEUTRAL ? inherited : letter.direction;
        };
        // Where neither text holds a letter or a paragraph break in what changed, the paragraph's
        // letters are the same in both: only then is it not read to its end.
        const size_t changed = std::max(settled, paragraph);
        auto untouched = [&](const std::string& of, size_t end) {
            const layout::Letter found = layout::firstLetter(of, changed, true, end);
            return found.direction == PANGO_DIRECTION_NEUTRAL && found.byte >= end;
        };
        const bool letters = !untouched(before, before.size() - tail) || !untouched(text, editEnd);
        if (letters) {
            // The part before the change is the same in both texts: a first letter there is both
            // texts' first letter, and when the previous text had none there, neither has this one.
            const layout::Letter was = previous->paragraphOf == paragraph ? previous->paragraphLetter
                                                                          : layout::firstLetter(before, paragraph, true);
            const layout::Letter is = was.byte < changed ? was : layout::firstLetter(text, changed, true);
            paragraphOf = paragraph;
            paragraphLetter = is;
            if (direction(was) != direction(is)) from = paragraph;
        }
        size_t k = previous->pieceAtByte(from);
        while (k > 0 && previous->at(k - 1).byte + previous->at(k - 1).piece->reach > from) --k;
        // The pieces before it are kept: the blocks before its own shared, its own block's
        // pieces before it copied.
        const size_t kb = previous->blockOf(k);
        blocks.assign(previous->blocks.begin(), previous->blocks.begin() + static_cast<std::ptrdiff_t>(kb));
        const Blocked& held = previous->blocks[kb];
        if (k > held.first) {
            open = std::make_shared<Block>();
            for (size_t i = 0; i < k - held.first; ++i) open->add(held.block->pieces[i]);
            blocks.push_back({open, held.first, held.start});
        }
        count = k;
        restartedAt = k;
        const At restart = previous->at(k);
        at = restart.piece->start;
        at.byte = restart.byte;
        at.unit = restart.unit;
        restarted = restart.piece.get();
    }
    // The previous piece starting at `byte` of this text where the text is the previous one's,
    // laid out from the same kind of start and shaped in the same context (after the same
    // lead): everything from there on is the same.
    auto sameFrom = [&](size_t byte, const Cursor& cursor) -> size_t {
        if (!previous || byte < editEnd) return SIZE_MAX;
        const size_t old = static_cast<size_t>(static_cast<std::ptrdiff_t>(byte) - shift);
        const size_t m = previous->pieceAtByte(old);
        const At found = previous->at(m);
        if (found.byte != old || !found.piece->start.sameStart(cursor) || !layout::shapedAlike(*found.piece, text, cursor))
            return SIZE_MAX;
        return m;
    };
    // A piece that starts inside a paragraph is what the text it read makes of it wherever that
    // text stands: one of the previous layout's that read the same is taken as it is, so a run
    // that repeats itself, broken into lines again from other starts after an edit, is not
    // shaped again. Previous pieces are found by the bytes they start with, among those near
    // where laying out has come to: from a few before where it started again to a few past the
    // place in the previous text matching where it is.
    std::unordered_multimap<uint64_t, size_t> byStart;
    constexpr size_t kNear = 16;
    size_t indexedTo = previous ? restartedAt - std::min(restartedAt, kNear) : 0;
    auto startKey = [](const std::string& of, size_t byte, PangoDirection direction) {
        return layout::bytesHash(of, byte, 32, static_cast<uint64_t>(direction));
    };
    auto recurring = [&](const Cursor& cursor) -> PiecePtr {
        if (!previous || cursor.paragraphStart) return nullptr;
        const std::string& before = previous->shared->text;
        const size_t old = static_cast<size_t>(static_cast<std::ptrdiff_t>(std::max(cursor.byte, editEnd)) - shift);
        for (const size_t to = std::min(previous->count, previous->pieceAtByte(old) + kNear); indexedTo < to; ++indexedTo) {
            const At placed = previous->at(indexedTo);
            if (!placed.piece->start.paragraphStart) byStart.emplace(startKey(before, placed.byte, placed.piece->start.direction), indexedTo);
        }
        auto [first, last] = byStart.equal_range(startKey(text, cursor.byte, cursor.direction));
        // A few tries: pieces that start alike mostly read alike.
        for (int tries = 0; first != last && tries < 4; ++first, ++tries) {
            const At found = previous->at(first->second);
            if (layout::makesTheSame(*found.piece, before, found.byte, text, cursor)) return found.piece;
        }
        return nullptr;
    };
    // Bytes from `cursor` to the start of the first previous piece past it that starts where the
    // text is the previous one's, when that is a paragraph's start and the piece was shaped
    // there as it would be here (0: none): a piece laid out again ends there, so the pieces after
    // it are the previous ones. (Paragraphs are laid out alike in any piece; lines inside one may
    // not be, where Pango shapes them with more or less of the paragraph around.)
    auto nextStart = [&](const Cursor& cursor) -> size_t {
        if (!previous) return 0;
        const size_t from = std::max(cursor.byte + 1, editEnd);
        const auto old = static_cast<size_t>(static_cast<std::ptrdiff_t>(from) - shift);
        size_t m = previous->pieceAtByte(old);
        if (previous->at(m).byte < old) ++m;
        if (m >= previous->count || !previous->at(m).piece->start.paragraphStart) return 0;
        Cursor there = previous->at(m).piece->start;
        there.byte = static_cast<size_t>(static_cast<std::ptrdiff_t>(previous->at(m).byte) + shift);
        // (Where the edit ends right before it, the text before it may no longer end a paragraph.)
        if (!layout::startsParagraph(text, there.byte) || !layout::shapedAlike(*previous->at(m).piece, text, there)) return 0;
        return there.byte - cursor.byte;
    };
    for (;;) {
        PiecePtr piece = recurring(at);
        if (!piece) {
            piece = layout::makePiece(*shared, at, restarted, nextStart(at));
            work += piece->work;
        }
        restarted = nullptr;
        Cursor after = piece->next;
        after.byte += at.byte;
        after.unit += at.unit;
        const size_t reuse = piece->last ? SIZE_MAX : sameFrom(after.byte, after);
        place(piece, at.unit, at.byte);
        if (reuse != SIZE_MAX) {
            // The previous pieces from there on, moved: the rest of their first block copied,
            // the blocks after it shared, each placed anew by its start.
            Placed start;
            start.unit = after.unit;
            start.byte = after.byte;
            std::tie(start.top, start.line) = this->after();
            const At old = previous->at(reuse);
            size_t rb = previous->blockOf(reuse);
            const Blocked& first = previous->blocks[rb];
            if (reuse > first.first) {
                const Placed& from = first.block->pieces[reuse - first.first];
                open = std::make_shared<Block>();
                for (size_t i = reuse - first.first; i < first.block->pieces.size(); ++i) {
                    Placed moved = first.block->pieces[i];
                    moved.unit -= from.unit;
                    moved.byte -= from.byte;
                    moved.top -= from.top;
                    moved.line -= from.line;
                    open->add(std::move(moved));
                }
                blocks.push_back({open, count, start});
                count += open->pieces.size();
                ++rb;
            }
            for (; rb < previous->blocks.size(); ++rb) {
                Blocked moved = previous->blocks[rb];
                moved.first = count;
                moved.start.unit = moved.start.unit - old.unit + start.unit;
                moved.start.byte = static_cast<size_t>(static_cast<std::ptrdiff_t>(moved.start.byte) + shift);
                moved.start.top = moved.start.top - old.top + start.top;
                moved.start.line = moved.start.line - old.line + start.line;
                count += moved.block->pieces.size();
                blocks.push_back(std::move(moved));
            }
            break;
        }
        if (piece->last) break;
        at = after;
        if (budget > 0 && work >= budget) {
            stopped = at;
            break;
        }
    }
    // Pieces taken from a previous layout that had stopped take its end too: what follows its
    // last piece is still to be laid out, from where it stopped, moved as that piece moved.
    if (!stopped && previous && previous->stopped && !this->at(count - 1).piece->last) {
        const At last = this->at(count - 1), was = previous->at(previous->count - 1);
        stopped = previous->stopped;
        stopped->byte = stopped->byte - was.byte + last.byte;
        stopped->unit = stopped->unit - was.unit + last.unit;
    }
    finish();
}

// Laying out on from `at`, as a layout made afresh goes on there (no previous piece to take).
void TextLayout::Impl::buildFrom(Cursor at, size_t budget) {
    stopped.reset();
    for (;;) {
        PiecePtr piece = layout::makePiece(*shared, at, nullptr, 0);
        work += piece->work;
        Cursor after = piece->next;
        after.byte += at.byte;
        after.unit += at.unit;
        place(piece, at.unit, at.byte);
        if (piece->last) break;
        at = after;
        if (budget > 0 && work >= budget) {
            stopped = at;
            break;
        }
    }
    finish();
}

TextLayout::TextLayout(TextLayoutSource source, size_t budget) : impl_(std::make_unique<Impl>()) {
    impl_->shared = std::make_shared<const TextLayoutSource>(std::move(source));
    Measuring lock;
    impl_->build(nullptr, budget);
}

TextLayout::TextLayout() = default;

TextLayout TextLayout::continuing(const TextLayout& stopped, size_t budget) {
    TextLayout layout;
    // Its pieces and its text are shared: the blocks are copied as pointers, the text not at all.
    layout.impl_ = std::make_unique<Impl>(*stopped.impl_);
    Impl& impl = *layout.impl_;
    impl.work = 0;
    if (impl.stopped) {
        Measuring lock;
        impl.buildFrom(*impl.stopped, budget);
    }
    return layout;
}

std::optional<TextLayout> TextLayout::apart(const TextLayout& of, size_t byte, size_t unit, size_t farthest, size_t budget) {
    const std::string& text = of.impl_->shared->text;
    if (of.impl_->shared->width <= 0 || byte > text.size()) return std::nullopt;
    const size_t floor = byte - std::min(byte, farthest);
    // The start of the paragraph holding byte `i`, when it lies within reach.
    auto paragraphStart = [&](size_t i) -> std::optional<size_t> {
        for (; i > floor; --i)
            if (layout::startsParagraph(text, i)) return i;
        if (floor == 0) return size_t(0);
        return std::nullopt;
    };
    std::optional<size_t> from = paragraphStart(byte);
    while (from && *from > 0 && layout::firstLetter(text, *from, true, *from + farthest).direction == PANGO_DIRECTION_NEUTRAL)
        from = paragraphStart(*from - 1);
    if (!from) return std::nullopt;
    Cursor at;
    at.byte = *from;
    at.unit = unit - std::min(unit, layout::unitsBetween(text, *from, byte));
    // A paragraph with a letter runs its way; at the text's start, the way of its first letter.
    const PangoDirection way =
        *from == 0 ? of.impl_->firstLetter.direction : layout::firstLetter(text, *from, true).direction;
    at.direction = way == PANGO_DIRECTION_RTL ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR;
    TextLayout apart;
    apart.impl_ = std::make_unique<Impl>();
    Impl& impl = *apart.impl_;
    impl.shared = of.impl_->shared;
    impl.spacing = layout::lineSpacing(*impl.shared);
    impl.firstLetter = of.impl_->firstLetter;
    Measuring lock;
    impl.buildFrom(at, budget);
    return apart;
}

TextLayout::TextLayout(TextLayoutSource given, const TextLayout& previous, size_t budget) : impl_(std::make_unique<Impl>()) {
    impl_->shared = std::make_shared<const TextLayoutSource>(std::move(given));
    const TextLayoutSource& source = *impl_->shared;
    const TextLayoutSource& before = previous.source();
    const bool keeps = source.width > 0 && before.width == source.width && before.font == source.font &&
                       before.alignment == source.alignment && before.lineSpacing == source.lineSpacing &&
                       before.kern == source.kern && before.runs.empty() && source.runs.empty();
    Measuring lock;
    impl_->build(keeps ? previous.impl_.get() : nullptr, budget);
}

void TextLayout::freeInSteps(std::shared_ptr<const TextLayout>&& layout) {
    if (layout && layout.use_count() == 1) {
        Impl& impl = *layout->impl_;
        impl.open.reset();
        std::vector<Impl::Blocked> blocks = std::move(impl.blocks);
        impl.blocks.clear();
        impl.count = 0;
        while (!blocks.empty()) {
            std::shared_ptr<const Impl::Block> block = std::move(blocks.back().block);
            blocks.pop_back();
            // A block no other layout shares was made as a mutable one (see build).
            if (block.use_count() == 1) {
                auto& pieces = const_cast<Impl::Block&>(*block).pieces;
                while (!pieces.empty()) {
                    PiecePtr piece = std::move(pieces.back().piece);
                    pieces.pop_back();
                    Measuring lock;
                    piece.reset();
                }
            }
            {
                Measuring lock;
                block.reset();
            }
            sortFreedBlocks();
        }
    }
    layout.reset();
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

const TextLayoutSource& TextLayout::source() const { return *impl_->shared; }

bool TextLayout::complete() const { return !impl_->stopped; }

size_t TextLayout::length() const { return impl_->length; }

size_t TextLayout::work() const { return impl_->work; }

size_t TextLayout::start() const { return impl_->blocks.front().start.unit; }

ui::Size TextLayout::size() const { return {points(impl_->right - impl_->left), points(impl_->height)}; }

size_t TextLayout::indexAt(ui::Point point) const {
    Measuring lock;
    const Impl& impl = *impl_;
    // Half the spacing above a line is its own, as Pango divides the space between lines.
    const int64_t y = pangoUnits(point.y) + (impl.spacing - impl.spacing / 2);
    const size_t k = impl.pieceAtY(y);
    const Piece& piece = *impl.at(k).piece;
    return impl.atX(k, piece.lineAtY(y - impl.at(k).top), pangoX(point.x));
}

ui::Rect TextLayout::caretRect(size_t index) const {
    Measuring lock;
    const Impl& impl = *impl_;
    const size_t unit = std::min(index, impl.length);
    const size_t k = impl.pieceAt(unit);
    const Piece& piece = *impl.at(k).piece;
    const size_t c = impl.charIn(k, unit);
    const int64_t top = impl.at(k).top;
    if (piece.chunk) {
        const Line& line = piece.lines[piece.lineOf(c)];
        return {points(piece.xAt(line, c)), points(top + line.top), 0, points(line.height)};
    }
    if (c >= piece.overflow) {
        // Past where Pango's units reach: where the one line's placed text ends.
        const Line& line = piece.lines.front();
        int x = 0;
        pango_layout_line_index_to_x(line.pango, static_cast<int>(piece.text.bytes[piece.overflow - 1]), TRUE, &x);
        return {points(static_cast<int64_t>(line.x) + x), points(top + line.top), 0, points(line.height)};
    }
    PangoRectangle strong;
    pango_layout_get_cursor_pos(piece.layout.get(), static_cast<int>(piece.text.bytes[c]), &strong, nullptr);
    return {points(strong.x), points(top + strong.y - piece.dy), 0, points(strong.height)};
}

std::vector<ui::Rect> TextLayout::selectionRects(ui::TextRange range) const {
    std::vector<ui::Rect> rects;
    const Impl& impl = *impl_;
    const size_t from = std::min(range.location, impl.length);
    const size_t to = std::min(range.end(), impl.length);
    if (to <= from) return rects;
    Measuring lock;
    for (size_t k = impl.pieceAt(from), lastPiece = impl.pieceAt(to); k <= lastPiece; ++k) {
        const Impl::At placed = impl.at(k);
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
            if (line.blank) continue;
            if (piece.chunk) {
                // A selection that goes on past this line's end covers the rest of the line's width.
                int x0 = piece.xAt(line, std::max<size_t>(start, line.start));
                int x1 = end > line.end ? std::max(line.left + line.width, static_cast<int>(std::min(impl.shared->width, layout::kUnwrappedWidth) * PANGO_SCALE))
                                        : piece.xAt(line, end);
                if (piece.rightToLeft) x1 = end > line.end ? std::min(line.left, 0) : x1;
                if (x1 < x0) std::swap(x0, x1);
                if (x1 > x0) rects.push_back({points(x0), y, points(x1 - x0), height});
                continue;
            }
            int* ranges = nullptr;
            int count = 0;
            const int startByte = static_cast<int>(text.bytes[std::max<size_t>(start, line.start)]);
            // Past a wrapped line's end the selection covers the rest of the width; a line with
            // no width ends where its text does (its Pango layout may be given a width it never
            // reaches, which the selection would otherwise cover).
            const int endByte = end > line.end ? (impl.shared->width > 0 ? G_MAXINT : static_cast<int>(text.bytes[line.end]))
                                               : static_cast<int>(text.bytes[end]);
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
    const Piece& piece = *impl.at(k).piece;
    return impl.unitOf(k, piece.lines[piece.lineOf(impl.charIn(k, unit))].start);
}

size_t TextLayout::lineEnd(size_t index) const {
    Measuring lock;
    const Impl& impl = *impl_;
    const size_t unit = std::min(index, impl.length);
    const size_t k = impl.pieceAt(unit);
    const Piece& piece = *impl.at(k).piece;
    const size_t n = piece.lineOf(impl.charIn(k, unit));
    return impl.onLine(k, n, piece.lines[n].end);
}

size_t TextLayout::indexOnLine(size_t index, int lines, double x) const {
    Measuring lock;
    const Impl& impl = *impl_;
    const size_t unit = std::min(index, impl.length);
    const size_t k = impl.pieceAt(unit);
    const size_t number = impl.at(k).line + impl.at(k).piece->lineOf(impl.charIn(k, unit));
    const auto target = static_cast<std::ptrdiff_t>(number) + lines;
    if (target < 0) return 0;
    if (static_cast<size_t>(target) >= impl.lines) return impl.length;
    const size_t m = impl.pieceAtLine(static_cast<size_t>(target));
    return impl.atX(m, static_cast<size_t>(target) - impl.at(m).line, pangoX(x));
}

namespace {

// The glyphs of a chunk's line that `line` shows, as they sit on it, the box's x = 0 at `x`
// and the line's baseline at `y`. Glyphs stand in drawing order: a right-to-left run's last
// character's first.
void showPart(cairo_t* cr, const Piece& piece, const Line& line, double x, double y) {
    const int from = static_cast<int>(piece.text.bytes[line.start]), to = static_cast<int>(piece.text.bytes[line.end]);
    for (GSList* link = line.pango->runs; link; link = link->next) {
        auto* run = static_cast<PangoGlyphItem*>(link->data);
        const int offset = run->item->offset;
        if (offset + run->item->length <= from || offset >= to) continue;
        const PangoGlyphString* glyphs = run->glyphs;
        const int* clusters = glyphs->log_clusters;
        int g0 = 0, g1 = 0;
        if (piece.rightToLeft) {
            auto after = [](int bound) { return [bound](int cluster) { return cluster >= bound; }; };
            g0 = static_cast<int>(std::partition_point(clusters, clusters + glyphs->num_glyphs, after(to - offset)) - clusters);
            g1 = static_cast<int>(std::partition_point(clusters, clusters + glyphs->num_glyphs, after(from - offset)) - clusters);
        } else {
            g0 = static_cast<int>(std::lower_bound(clusters, clusters + glyphs->num_glyphs, from - offset) - clusters);
            g1 = static_cast<int>(std::lower_bound(clusters, clusters + glyphs->num_glyphs, to - offset) - clusters);
        }
        if (g1 <= g0) continue;
        PangoGlyphString* part = pango_glyph_string_new();
        pango_glyph_string_set_size(part, g1 - g0);
        std::copy(glyphs->glyphs + g0, glyphs->glyphs + g1, part->glyphs);
        std::copy(clusters + g0, clusters + g1, part->log_clusters);
        // Where the part's leftmost glyph starts: its first character's start, or right to left,
        // the end of its last one.
        const size_t edge = piece.rightToLeft
                                ? std::min<size_t>(line.end, piece.text.charOfByte(static_cast<size_t>(offset + run->item->length)))
                                : piece.text.charOfByte(static_cast<size_t>(offset + clusters[g0]));
        cairo_move_to(cr, x + points(piece.xAt(line, edge)), y);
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
    for (size_t k = impl.pieceAtY(pangoUnits(top - origin.y)); k < impl.count; ++k) {
        const Impl::At placed = impl.at(k);
        if (origin.y + points(placed.top) >= bottom) break;
        const Piece& piece = *placed.piece;
        for (size_t n = piece.lineAtY(pangoUnits(top - origin.y) - placed.top); n < piece.lines.size(); ++n) {
            const Line& line = piece.lines[n];
            auto [lineTop, lineBottom] = impl.lineRange(k, n);
            if (origin.y + points(lineTop) >= bottom) break;
            if (origin.y + points(lineBottom) <= top) continue;
            const double x = origin.x + points(line.x), y = origin.y + points(placed.top + line.baseline);
            if (line.blank) continue;
            if (piece.chunk) {
                showPart(cr, piece, line, origin.x, y);
            } else {
                cairo_move_to(cr, x, y);
                pango_cairo_show_layout_line(cr, line.pango);
            }
        }
    }
    cairo_restore(cr);
}

}  // namespace render
