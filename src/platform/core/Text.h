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
// A text without a charset label.
struct UnlabelledText {
    std::string_view bytes;
    // A name: names tell the writer's set, and must read as names.
    bool name = true;
    // Parts split at ";" ("\" escapes one): when the whole reads nowhere, each part is read alone.
    bool parts = false;
    // Where the text stands in the file: texts of one record (a card) share a place, and places
    // grow in file order.
    size_t place = 0;
};
// Texts of one file, made without naming their character set, each as UTF-8. Files join the
// exports of several phones, so UTF-8 is decided text by text, and a legacy set (GB18030 (GBK),
// Big5 or Windows-1252) is the one where the text is common, a tie going by the run of cards
// around it.
// UTF-8: a well-formed text is UTF-8 when plausible: no C1 control, private-use character or
// unassigned one of the planes this library knows whole; and in a name, no part begins with a
// combining mark, a modifier letter touches a letter, no modifier symbol (an emoji's skin tone is
// the emoji's), characters of two bytes are letters or marks (a middle dot between letters), what
// is written in a script is in one script besides Latin (Han, kana, Hangul and Bopomofo count as
// one), and Latin beyond ASCII comes with an ASCII letter (full-width letters aside). C1 controls
// and bidi embeddings, overrides and isolates are left out before this is judged (a text of
// nothing else above ASCII needs an ASCII letter, and one with them is never of the weak kind
// below). C1 controls are no sign of UTF-8, as GBK pairs led by C2 are their bytes: a text whose
// only characters above ASCII are those is read as a text that is not UTF-8, and as UTF-8 only
// where no set around it reads it. A text of two-byte letters only without an ASCII letter, or a name of mostly rare Han
// (outside GB2312 and Big5's first level), reads in the legacy set around it (below) instead
// where that reads it as common Han, unless the nearest texts beyond ASCII of other cards on both
// sides of it are UTF-8.
// Legacy sets: a text reads in one when it reads there cleanly (no byte the set leaves undefined;
// no private-use, user-defined, unassigned or control character) and plausibly: no name or part
// of one begins with a mark or a modifier; in GB18030 and Big5 no name has a Han character between
// two ASCII letters; in Windows-1252 a name holds only letters and curly quotes above ASCII, a run
// of more than one touching an ASCII letter. It is common there when its Han characters are all
// common ones (GB18030: GB2312's; Big5: its first level) and, in Windows-1252, each run above
// ASCII touches an ASCII letter (outside names a lone byte may be any sign: "5 €").
// A text that is not UTF-8 reads in the set where it is common. Where several are (GBK 李娜 is
// Big5 燠饑), the run of cards around it tells: the set the nearest texts that tell one set (those
// common in only one, or common nowhere but read in only one and mostly common there, names where
// the file has such names) on both sides of it agree on, else the set of a side whose two nearest
// such texts, of two places, agree (the nearer side when both do); a side tells only when its run
// holds more places than the run of places common in several sets the text stands in (with both
// sides agreeing, the two together); else GB18030, the set of the app's own users. Where none is, the set around it is a run's
// that reads it (mostly common first, the nearer first), else the nearer run's, else the file's:
// decided by a vote of the texts that are not UTF-8, each that is a name
// (in a file without such names, each) counting for each set where at most half its Han characters
// are rare (in Windows-1252, where each run above ASCII touches an ASCII letter), by the share of
// them that are common, a text common in both GB18030 and Big5 for neither, and each of `labels`
// (the charsets the file's labelled texts name) fully for its set (GB2312 and GBK for GB18030,
// ISO-8859-1 for Windows-1252), a tie going by the count of texts, then by the order above. Then
// UTF-8 but for stray or cut bytes (as many whole characters above ASCII as broken spots) is one
// U+FFFD in a file holding UTF-8 text or where the set around it reads it as mostly rare
// characters; else it reads in the set around it as it can; else it is one U+FFFD, or, for a
// text of parts where a set is around it, each part is read in that set and is one U+FFFD where
// it does not read there. Before the set around it, a text that is common text in none of
// GB18030, Big5 and UTF-8 (each part of it) nor mostly common in a legacy set reads in Shift_JIS,
// EUC-KR, KOI8-R or Windows-1251 where each character above ASCII is a common letter there (kana
// and first-level kanji; Hangul; Russian letters, a word's after its first all small or all
// capitals) and, in a name, no ASCII letter stands with them. ASCII texts stay as they are.
std::vector<std::string> utf8FromUnlabelled(const std::vector<UnlabelledText>& texts,
                                            const std::vector<std::string_view>& labels = {});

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
