#include "platform/ui/Text.h"

#include "platform/core/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

namespace ui {

namespace {

// Length in bytes and UTF-16 units of the character starting at `i`.
struct CharInfo {
    size_t bytes;
    size_t units;
};

CharInfo charAt(const std::string& s, size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t need = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (need == 0 || i + need > s.size()) return {1, 1};
    for (size_t k = 1; k < need; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return {1, 1};
    return {need, need == 4 ? 2u : 1u};
}

}  // namespace

void TextAttributes::merge(const TextAttributes& o) {
    if (o.font) font = o.font;
    if (o.foregroundColor) foregroundColor = o.foregroundColor;
    if (o.backgroundColor) backgroundColor = o.backgroundColor;
    if (o.kern) kern = o.kern;
    if (o.lineSpacing) lineSpacing = o.lineSpacing;
    if (o.alignment) alignment = o.alignment;
    if (o.underline) underline = o.underline;
    if (o.strikethrough) strikethrough = o.strikethrough;
    if (o.baselineOffset) baselineOffset = o.baselineOffset;
}

size_t utf16Length(const std::string& text) { return core::utf16Length(text); }

namespace {

// Whether the eight bytes at `i`, all before `end`, are ASCII, so eight units: a caret at the end of
// a long text is found a word at a time, since every key asks for it.
bool asciiWord(const std::string& text, size_t i, size_t end) {
    if (i + 8 > end) return false;
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    return (word & 0x8080808080808080ull) == 0;
}

// From byte `i` of `text`, with `units` units before it: the byte offset of `utf16Index` (see
// utf8Offset).
size_t offsetFrom(const std::string& text, size_t i, size_t units, size_t utf16Index) {
    while (i < text.size()) {
        if (units + 8 <= utf16Index && asciiWord(text, i, text.size())) {
            units += 8;
            i += 8;
            continue;
        }
        auto c = charAt(text, i);
        if (units + c.units > utf16Index) return i;
        units += c.units;
        i += c.bytes;
    }
    return text.size();
}

// The units utf8Offset reads in the bytes [from, to), `to` a character's start.
size_t unitsBetween(const std::string& text, size_t from, size_t to) {
    size_t units = 0;
    for (size_t i = from; i < to;) {
        if (asciiWord(text, i, to)) {
            units += 8;
            i += 8;
            continue;
        }
        auto c = charAt(text, i);
        units += c.units;
        i += c.bytes;
    }
    return units;
}

bool isContinuation(const std::string& text, size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; }

// Whether a character starts at `i` however the bytes are read (utf8Offset's way or utf16Length's):
// no character runs on into a byte that is no continuation byte, nor holds more than three.
bool startsCharacter(const std::string& text, size_t i) {
    if (i == 0 || i >= text.size() || !isContinuation(text, i)) return true;
    return i >= 3 && isContinuation(text, i - 1) && isContinuation(text, i - 2) && isContinuation(text, i - 3);
}

}  // namespace

size_t utf8Offset(const std::string& text, size_t utf16Index) { return offsetFrom(text, 0, 0, utf16Index); }

// --- Utf16Index

void Utf16Index::markUntil(const std::string& text, size_t to) const {
    while (marks_.back().bytes < to) {
        const Mark from = marks_.back();
        size_t next = from.bytes + kSpan;
        while (next < to && !startsCharacter(text, next)) ++next;
        next = std::min(next, to);
        marks_.push_back({next, from.units + unitsBetween(text, from.bytes, next),
                          from.counted + core::utf16Length(std::string_view(text).substr(from.bytes, next - from.bytes))});
    }
}

bool Utf16Index::kept(const std::string& text) const {
    if (text.size() < kSpan) {
        marks_.clear();
        return false;
    }
    if (marks_.empty() || marks_.back().bytes != text.size()) {
        marks_.assign(1, Mark{});
        markUntil(text, text.size());
    }
    return true;
}

size_t Utf16Index::length(const std::string& text) const {
    return kept(text) ? marks_.back().counted : utf16Length(text);
}

size_t Utf16Index::offset(const std::string& text, size_t units) const {
    if (!kept(text)) return utf8Offset(text, units);
    // From the last mark at or before the index (the first is at 0).
    auto after = std::upper_bound(marks_.begin(), marks_.end(), units, [](size_t u, const Mark& m) { return u < m.units; });
    const Mark& from = *std::prev(after);
    return offsetFrom(text, from.bytes, from.units, units);
}

void Utf16Index::replaced(const std::string& text, size_t begin, size_t end, size_t inserted) {
    ++changes_;
    if (marks_.empty()) return;
    const size_t before = marks_.back().bytes;
    if (text.size() < kSpan || begin > end || end > before || before + inserted != text.size() + (end - begin)) {
        marks_.clear();
        return;
    }
    auto at = [this](size_t bytes) {
        return std::lower_bound(marks_.begin(), marks_.end(), bytes, [](const Mark& m, size_t b) { return m.bytes < b; });
    };
    // The marks before the change stay. The first three bytes or more past it stays a character's
    // start (or it is the end): the text is counted again up to there, and the marks after it
    // move by what that changed.
    const auto keep = std::max<std::ptrdiff_t>(at(begin) - marks_.begin(), 1);
    const auto last = at(std::min(end + 3, before));
    const Mark old = *last;
    std::vector<Mark> rest(last + 1, marks_.end());
    marks_.resize(static_cast<size_t>(keep));
    markUntil(text, old.bytes - (end - begin) + inserted);
    const Mark now = marks_.back();
    for (const Mark& mark : rest)
        marks_.push_back({mark.bytes - old.bytes + now.bytes, mark.units - old.units + now.units,
                          mark.counted - old.counted + now.counted});
}

std::string replaceRange(const std::string& text, TextRange range, const std::string& replacement) {
    size_t begin = utf8Offset(text, range.location);
    size_t end = utf8Offset(text, range.location + range.length);
    if (end < begin) end = begin;
    return text.substr(0, begin) + replacement + text.substr(end);
}

std::string prefixUtf16(const std::string& text, size_t maxUnits) { return text.substr(0, utf8Offset(text, maxUnits)); }

// --- AttributedString

AttributedString::AttributedString(std::string text, const TextAttributes& attributes) : text_(std::move(text)) {
    if (attributes != TextAttributes{}) addAttributes(attributes, {0, length()});
}

size_t AttributedString::length() const { return utf16Length(text_); }

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
    size_t len = length();
    if (range.location >= len) return;
    range.length = std::min(range.length, len - range.location);
    if (range.length == 0) return;
    runs_.push_back({range, attributes});
}

void AttributedString::append(const AttributedString& other) {
    size_t offset = length();
    text_ += other.text_;
    for (auto run : other.runs_) {
        run.range.location += offset;
        runs_.push_back(run);
    }
}

TextAttributes AttributedString::attributesAt(size_t index) const {
    TextAttributes result;
    for (auto& run : runs_)
        if (index >= run.range.location && index < run.range.end()) result.merge(run.attributes);
    return result;
}

std::vector<AttributedString::Span> AttributedString::spans() const {
    std::vector<Span> out;
    size_t units = 0;
    for (size_t i = 0; i < text_.size();) {
        auto c = charAt(text_, i);
        TextAttributes a = attributesAt(units);
        if (!out.empty() && out.back().attributes == a) {
            out.back().end = i + c.bytes;
        } else {
            out.push_back({i, i + c.bytes, a});
        }
        units += c.units;
        i += c.bytes;
    }
    return out;
}

std::optional<Font> AttributedString::largestFont() const {
    std::optional<Font> best;
    for (auto& run : runs_)
        if (run.attributes.font && (!best || run.attributes.font->size > best->size)) best = run.attributes.font;
    return best;
}

std::optional<double> AttributedString::lineSpacing() const {
    std::optional<double> best;
    for (auto& run : runs_)
        if (run.attributes.lineSpacing && (!best || *run.attributes.lineSpacing > *best))
            best = run.attributes.lineSpacing;
    return best;
}

std::optional<double> AttributedString::kern() const {
    for (auto& run : runs_)
        if (run.attributes.kern) return run.attributes.kern;
    return std::nullopt;
}

}  // namespace ui
