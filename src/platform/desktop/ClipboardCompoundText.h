#pragma once
// An older program's COMPOUND_TEXT, cut into slices that Xlib reads one at a time as it reads them
// in the whole text, so a long paste is read a bounded piece of work at a time.
//
// Xlib's reader carries from byte to byte only the charsets designated to GL and GR (reset at each
// NUL, which also parts the items of the text's list) and, inside an extended segment, the bytes
// its length still covers. So a slice ends just after a NUL, or else just after a line feed outside
// a segment, and is led by the designations in force where it starts: each register's escape
// sequences of the kinds Xlib takes as designations, in the order each was last seen (one Xlib
// ignores, an unknown charset, leaves the register as it was, in the whole as in the slice). A
// line longer than a slice is cut between two whole characters of the charsets in force. A slice
// holds at most `most` bytes of the text, and its lead at most the few escape sequences there are.
// An extended segment of length zero holds nothing and is left out of the slices: Xlib reads one
// followed by more of its item as nothing, but one that ends its item (at a NUL or the text's
// end) as the letters of its escape sequence.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace desktop {

class CompoundTextSlices {
public:
    explicit CompoundTextSlices(const std::string& text) : text_(text) {}

    bool done() const { return at_ >= text_.size(); }

    // The next slice (its lead, then at most `most` bytes of the text, more only where a sequence
    // or a segment passes that), and whether it ends the text.
    std::string next(size_t most, bool* last) {
        const size_t limit = std::min(text_.size(), at_ + std::max<size_t>(most, 1));
        empties_.clear();
        State state = state_;
        // The last end after a line or an item, and the last between whole characters, with the
        // state there (its designations copied only where they changed since).
        size_t cut = 0, inLine = 0;
        State atCut = state_, atInLine = state_;
        bool cutStale = false, inLineStale = false;
        size_t p = at_;
        while (p < text_.size()) {
            const auto b = static_cast<unsigned char>(text_[p]);
            if (b == 0x00) {
                state = {};
                cutStale = inLineStale = true;
                ++p;
            } else if (b == 0x1B) {
                p = escape(p, state);
                if (state.changed) cutStale = inLineStale = true;
                state.changed = false;
            } else if (b == 0x9B) {
                p = controlSequence(p);
            } else if (state.utf8) {
                // Inside another coding's UTF-8: a character ends before a byte that starts one.
                ++p;
                state.half = p < text_.size() && (static_cast<unsigned char>(text_[p]) & 0xC0) == 0x80;
            } else if (b >= 0xA0 && state.wideRight) {
                // A charset of two bytes a character takes them in pairs; any other byte ends a
                // pair Xlib would not finish.
                state.half = !state.half || !state.halfRight;
                state.halfRight = true;
                ++p;
            } else if (b >= 0x21 && b <= 0x7E && state.wideLeft) {
                state.half = !state.half || state.halfRight;
                state.halfRight = false;
                ++p;
            } else {
                state.half = false;
                ++p;
            }
            if (p > limit && (cut != 0 || inLine != 0)) break;  // what passes the limit waits
            if (p >= limit + kLongestSequence && cut == 0 && inLine == 0) {
                // No whole character in sight (a run of UTF-8's trailing bytes, which no
                // character is made of): the slice ends here all the same, bounded.
                inLine = p;
                take(atInLine, state, inLineStale);
                break;
            }
            if (b == 0x00 || b == 0x0A) {
                cut = p;
                take(atCut, state, cutStale);
            } else if (!state.half) {
                inLine = p;
                take(atInLine, state, inLineStale);
            }
            if (p >= limit && (cut != 0 || inLine != 0)) break;
        }
        if (cut == 0 && inLine == 0) {
            // The text ends inside a character begun since the slice's start: the rest is the
            // last slice, read to its end as in the whole.
            inLine = p;
            take(atInLine, state, inLineStale);
        }
        if (cut == 0) {
            cut = inLine;
            atCut = std::move(atInLine);
        }
        std::string slice = state_.designations;
        size_t from = at_;
        for (const size_t empty : empties_) {
            if (empty >= cut) break;
            slice.append(text_, from, empty - from);
            from = empty + kEmptySegment;
        }
        slice.append(text_, from, cut - from);
        at_ = cut;
        state_ = std::move(atCut);
        state_.half = false;
        *last = done();
        return slice;
    }

    // Xlib read no further in the item the slice just given ends in (a sequence it cannot read
    // ends its item): the rest of that item goes, up to and with its NUL; whether there was one.
    bool dropItem() {
        const size_t nul = text_.find('\0', at_);
        at_ = nul == std::string::npos ? text_.size() : nul + 1;
        state_ = {};
        return nul != std::string::npos;
    }

private:
    // The designations seen since the last NUL, each escape sequence once, in the order each was
    // last seen, and what is in force by them: UTF-8 (ESC % G, until ESC % @), or whether GL's and
    // GR's charsets take two bytes a character; and whether such a character is half read.
    struct State {
        std::string designations;
        bool utf8 = false;
        bool wideLeft = false;
        bool wideRight = false;
        bool half = false;
        bool halfRight = false;
        bool changed = false;  // by the last escape sequence
    };

    static void take(State& to, const State& state, bool& stale) {
        if (stale) to.designations = state.designations;
        stale = false;
        to.utf8 = state.utf8;
        to.wideLeft = state.wideLeft;
        to.wideRight = state.wideRight;
        to.half = state.half;
        to.halfRight = state.halfRight;
    }

    static void designate(std::string& history, const std::string& sequence) {
        for (size_t at = 0; at < history.size();) {
            size_t end = history.find('\x1b', at + 1);
            if (end == std::string::npos) end = history.size();
            if (history.compare(at, end - at, sequence) == 0) {
                history.erase(at, end - at);
                break;
            }
            at = end;
        }
        history += sequence;
    }

    // Past the escape sequence at `p`, with the designation it makes; past an extended segment
    // with its bytes; past the ESC alone where no sequence follows (Xlib reads it as a control).
    size_t escape(size_t p, State& state) {
        size_t q = p + 1;
        while (q < text_.size() && q - p <= kLongestSequence && static_cast<unsigned char>(text_[q]) >= 0x20 &&
               static_cast<unsigned char>(text_[q]) <= 0x2F)
            ++q;
        if (q >= text_.size() || q - p > kLongestSequence || static_cast<unsigned char>(text_[q]) < 0x30 ||
            static_cast<unsigned char>(text_[q]) > 0x7E)
            return p + 1;
        const std::string intermediates = text_.substr(p + 1, q - p - 1);
        const size_t end = q + 1;
        if (intermediates == "%/" && end + 1 < text_.size() && static_cast<unsigned char>(text_[end]) >= 0x80 &&
            static_cast<unsigned char>(text_[end + 1]) >= 0x80) {
            const size_t length = (static_cast<unsigned char>(text_[end]) & 0x7F) * 128 +
                                  (static_cast<unsigned char>(text_[end + 1]) & 0x7F);
            if (length == 0) {
                empties_.push_back(p);
                return end + 2;
            }
            // A NUL inside still ends the item, and with it the segment: it is looked for in the
            // segment's bytes alone, so a slice costs the bytes it scans, however many follow.
            const size_t stop = std::min(text_.size(), end + 2 + length);
            const size_t from = std::min(stop, end + 2);
            const void* nul = std::memchr(text_.data() + from, '\0', stop - from);
            return nul ? size_t(static_cast<const char*>(nul) - text_.data()) : stop;
        }
        state.half = false;
        const bool left = intermediates == "(" || intermediates == "$(";
        const bool right = intermediates == ")" || intermediates == "-" || intermediates == "$)";
        if (!left && !right && intermediates != "%") return end;
        designate(state.designations, text_.substr(p, end - p));
        state.changed = true;
        if (left) state.wideLeft = intermediates[0] == '$';
        if (right) state.wideRight = intermediates[0] == '$';
        if (intermediates == "%") state.utf8 = text_[q] == 'G';
        return end;
    }

    // Past the control sequence (CSI) at `p`: a direction, which Xlib passes over.
    size_t controlSequence(size_t p) const {
        size_t q = p + 1;
        while (q < text_.size() && q - p <= kLongestSequence && static_cast<unsigned char>(text_[q]) >= 0x20 &&
               static_cast<unsigned char>(text_[q]) <= 0x3F)
            ++q;
        if (q - p > kLongestSequence) return p + 1;
        if (q < text_.size() && static_cast<unsigned char>(text_[q]) >= 0x40 &&
            static_cast<unsigned char>(text_[q]) <= 0x7E)
            ++q;
        return q;
    }

    // The longest escape or control sequence read as one: a longer run is no sequence Xlib knows,
    // and its bytes are read one at a time, so no run of them makes a slice unbounded.
    static constexpr size_t kLongestSequence = 16;

    // The bytes of an extended segment of length zero: ESC % / F, then its length (M L).
    static constexpr size_t kEmptySegment = 6;

    const std::string& text_;
    size_t at_ = 0;
    State state_;
    std::vector<size_t> empties_;  // where the extended segments of length zero the scan met start
};

}  // namespace desktop
