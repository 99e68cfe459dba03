#pragma once
// Text values the controls share: alignment, line breaking, attributed strings, and counting in
// UTF-16 units (the phone's string indexes, which delegate ranges and length limits use).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace ui {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncatingHead, TruncatingTail, TruncatingMiddle };

// A range in UTF-16 units.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// Attributes of a stretch of text; an unset one falls back to the view's own.
struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<Color> backgroundColor;
    std::optional<double> kern;
    std::optional<double> lineSpacing;
    std::optional<TextAlignment> alignment;
    std::optional<bool> underline;
    std::optional<bool> strikethrough;
    std::optional<double> baselineOffset;

    // Fills what `over` sets on top of these.
    void merge(const TextAttributes& over);
    bool operator==(const TextAttributes&) const = default;
};

// Text with attributes over UTF-16 ranges; later ranges win where they overlap.
class AttributedString {
public:
    struct Run {
        TextRange range;
        TextAttributes attributes;
    };
    // A stretch of the UTF-8 text with the attributes in effect over it (for drawing).
    struct Span {
        size_t begin = 0;  // bytes
        size_t end = 0;
        TextAttributes attributes;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, const TextAttributes& attributes = {});

    const std::string& string() const { return text_; }
    size_t length() const;  // UTF-16 units
    bool empty() const { return text_.empty(); }

    // Ranges outside the text are cut to it; an empty range adds nothing.
    void addAttributes(const TextAttributes& attributes, TextRange range);
    void append(const AttributedString& other);
    const std::vector<Run>& runs() const { return runs_; }
    TextAttributes attributesAt(size_t utf16Index) const;
    // Consecutive stretches of equal attributes covering the whole text.
    std::vector<Span> spans() const;
    // The largest font or line spacing any run sets (for measuring).
    std::optional<Font> largestFont() const;
    std::optional<double> lineSpacing() const;
    std::optional<double> kern() const;

    bool operator==(const AttributedString&) const = default;

private:
    std::string text_;
    std::vector<Run> runs_;
};

// --- UTF-16 counting over UTF-8 text. Malformed bytes count as one unit each.
size_t utf16Length(const std::string& text);
// Byte offset of a UTF-16 index; an index inside a surrogate pair moves back to the pair's start,
// one past the end gives the text's size.
size_t utf8Offset(const std::string& text, size_t utf16Index);
// A long text's UTF-16 length and where its units fall among its bytes, kept beside the text by
// its holder, so that a key, a move or a selection in it converts within a span of some kilobytes
// instead of counting the text from its start. It keeps marks (UTF-16 units at a byte offset)
// every kSpan bytes or so, each where a character starts however the bytes around it are read; a
// change moves the marks past it and counts again only the spans it touched. The holder tells it
// of every change (replaced, or reset when the text is set whole); a text whose size is not the
// one it last heard of is counted anew, and a short text is counted as it stands.
class Utf16Index {
public:
    static constexpr size_t kSpan = 16 << 10;
    // As utf16Length(text) and utf8Offset(text, units).
    size_t length(const std::string& text) const;
    size_t offset(const std::string& text, size_t units) const;
    // `text` now holds `inserted` bytes where the bytes [begin, end) of the text before stood.
    void replaced(const std::string& text, size_t begin, size_t end, size_t inserted);
    void reset() {
        marks_.clear();
        ++changes_;
    }
    // The text is now the one `counted` was asked of (counted elsewhere, off the main thread).
    void took(Utf16Index&& counted) {
        marks_ = std::move(counted.marks_);
        ++changes_;
    }
    // How many changes and resets it has heard of: while that stays, so does the text.
    uint64_t changes() const { return changes_; }

private:
    struct Mark {
        size_t bytes = 0;
        size_t units = 0;    // as utf8Offset reads the bytes before it
        size_t counted = 0;  // as utf16Length does (they differ only over malformed bytes)
    };
    // Marks from the last one to one at `to`, a character's start or the text's end.
    void markUntil(const std::string& text, size_t to) const;
    // Whether the text is long enough to keep marks for; they are made if need be.
    bool kept(const std::string& text) const;
    // The first is at 0, the last at the text's end; empty until asked.
    mutable std::vector<Mark> marks_;
    uint64_t changes_ = 0;
};
// The text with the UTF-16 range replaced (the range is cut to the text first).
std::string replaceRange(const std::string& text, TextRange range, const std::string& replacement);
// The first `maxUnits` UTF-16 units, never splitting a surrogate pair.
std::string prefixUtf16(const std::string& text, size_t maxUnits);

}  // namespace ui
