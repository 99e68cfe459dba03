#pragma once
// Text and date helpers on ICU: lengths and cuts counted in UTF-16 units as the phone counts
// characters, whole-text regular expressions, and dates in the device's time zone.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Length of UTF-8 text in UTF-16 code units (a character outside the BMP counts 2). Malformed
// bytes count as one replacement character each.
size_t utf16Length(std::string_view text);
// The longest start of the text within `units` UTF-16 units that ends between two whole
// characters as a person sees them (grapheme clusters), as UTF-8: a character the cut would
// fall inside (a pair, a letter with its marks, a joined emoji, a flag) goes whole, so the result
// may be shorter than asked.
std::string utf16Prefix(std::string_view text, size_t units);
// `length` units from `start`, clamped to the text. A start inside a pair moves past the pair,
// an end inside a pair moves before it.
std::string utf16Substring(std::string_view text, size_t start, size_t length);

// Text in the named character set ("GB2312", "GBK", "Big5", "ISO-8859-1", "UTF-8"…) as UTF-8.
// Bytes the set does not define become U+FFFD; an unknown name reads the bytes as UTF-8, with
// U+FFFD for what is not. Without a name, the text is read as utf8FromUnlabelled reads it alone.
// The result is always valid UTF-8.
std::string utf8FromCharset(std::string_view bytes, std::string_view charset);
// Whether the named set is one this library knows.
bool knowsCharset(std::string_view charset);
// Whether the named set is one this library knows and reads every byte of `bytes` in, none as a
// control (UTF-8: well-formed).
bool charsetReads(std::string_view bytes, std::string_view charset);
// A text without a charset label.
struct UnlabelledText {
    std::string_view bytes;
    // A name: names are held to how names are written (no part begins with a mark, no Han between
    // Latin letters...).
    bool name = true;
    // Parts split at ";" ("\" escapes one): where its card's set reads only some parts, the others
    // are one U+FFFD each.
    bool parts = false;
    // The card the text is in: texts of one card share a place, and places grow in file order.
    size_t place = 0;
};
// What a card says of its set besides its unlabelled texts.
struct CardEvidence {
    size_t place = 0;
    // The set it names: a CHARSET label's (counted only where that set reads `bytes`, the labelled
    // value), or "UTF-8" for a vCard 3.0 or 4.0 card (the standard's set) or a byte-order mark.
    std::string_view charset;
    std::string_view bytes;
    // A byte-order mark stands before the card: it outweighs what the bytes suggest.
    bool mark = false;
    // An export starts at the card (after a part in UTF-16): no run of cards goes on across it.
    bool startsExport = false;
};
// Texts of one file, made without naming their character set, each as UTF-8, by one decision
// over the file. Each card costs, under each set (UTF-8, GB18030, Big5, Windows-1252, Shift_JIS,
// EUC-KR, KOI8-R, Windows-1251, or none), what its texts cost as written text there: each
// character by how common it is in the set's language (measured frequency classes of Han
// characters), a byte the set leaves undefined or a control, unassigned or private-use character
// ruling the set out for the text. A text may read in another set than its card's at a cost
// (where no set reads a text of parts whole, each part its card's set cannot read); a card of no
// set reads each text aside. A byte or pair its card's set does not read costs as one unknown
// character and reads U+FFFD, the rest of the text in that set, unless another set reads the
// whole text for less; bytes no set reads are U+FFFD, the characters around them as written.
// A file reads apart, each card in its own set, only where that says it in fewer bits by a share
// of each card, so a one-set book reads the same at any length. A change of set between
// neighbouring cards costs, except where an export starts; evidence lowers its set's cost on its
// card. The reading is the assignment of sets to cards with the least total (linear in cards
// times sets), so a run of cards reads in one set unless its bytes say otherwise. ASCII texts
// stay as they are.
std::vector<std::string> utf8FromUnlabelled(const std::vector<UnlabelledText>& texts,
                                            const std::vector<CardEvidence>& evidence = {});

// True when the ICU regular expression matches the whole text. A pattern that does not compile
// matches nothing. Compiled patterns are cached; safe from any thread.
bool regexFullMatch(const std::string& pattern, std::string_view text);

// The device's time zone: $TZ when it names a zone, else the system's zone.
std::string deviceTimeZoneId();
// Seconds the device's time zone is ahead of GMT at that moment.
int64_t timeZoneOffset(double secondsSince1970);

// Formats a moment with an ICU date pattern ("yyyy-MM-dd HH:mm") in the device's time zone and
// locale.
std::string formatDate(double secondsSince1970, const std::string& pattern);
// Reads text written with the pattern in the device's time zone; nullopt unless the whole text
// matches (no lenient roll-over: "2016-02-30" is refused).
std::optional<double> parseDate(const std::string& text, const std::string& pattern);

// Calendar fields of a moment in the device's time zone (Gregorian calendar).
struct DateParts {
    int year = 0;
    int month = 0;    // 1-12
    int day = 0;      // 1-31
    int hour = 0;     // 0-23
    int minute = 0;
    int second = 0;
    int weekday = 0;  // 1 = Sunday ... 7 = Saturday
};
DateParts dateParts(double secondsSince1970);
// The moment of the given fields in the device's time zone (fields out of range roll over).
double dateFromParts(const DateParts& parts);

}  // namespace core
