#include "platform/ui/Text.h"

#include "platform/core/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

size_t utf8Offset(const std::string& text, size_t utf16Index) {
    size_t units = 0;
    size_t i = 0;
    while (i < text.size()) {
        // Eight ASCII bytes are eight units: a caret at the end of a long text is found a word at
        // a time, since every key asks for it.
        if (i + 8 <= text.size() && units + 8 <= utf16Index) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                units += 8;
                i += 8;
                continue;
            }
        }
        auto c = charAt(text, i);
        if (units + c.units > utf16Index) return i;
        units += c.units;
        i += c.bytes;
    }
    return text.size();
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
