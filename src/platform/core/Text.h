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
// Texts one writer made without naming their character set, each as UTF-8. The candidates are
// UTF-8, GB18030 (GBK), Big5 and Windows-1252; a text reads in one only when it reads cleanly
// and plausibly there:
// - UTF-8: the bytes are well-formed UTF-8;
// - GB18030: every byte above ASCII makes a GBK pair (lead 0x81-0xFE, trail 0x40-0x7E or
//   0x80-0xFE) or a four-byte character, none private-use, user-defined, unassigned or a control,
//   and at most half its Han characters lie outside GB2312;
// - Big5: every byte above ASCII makes a Big5 pair (trail 0x40-0x7E or 0xA1-0xFE) of a clean
//   character, and at most half its Han characters lie outside Big5's first level;
// - Windows-1252: no undefined byte, and each run of bytes above ASCII holds letters or curly
//   quotes and touches an ASCII letter (outside names a lone byte may be any sign: "5 €");
// and in GB18030 and Big5 no name has a Han character between two ASCII letters.
// One writer used one set for all its texts, so their vote breaks ties between candidates; it
// never makes a text read in a set the text itself refuses.
// `names` marks the texts that are names (empty: every text is). The texts above ASCII that are
// names vote (in a file without such names, every text above ASCII does): each counts for each
// candidate that reads it, by the share of its Han characters that are common there. Each text
// reads in the best-voted candidate that reads it (a tie goes by the order above); a text that no
// candidate reads is one U+FFFD. ASCII texts stay as they are.
std::vector<std::string> utf8FromUnlabelled(const std::vector<std::string_view>& texts,
                                            const std::vector<bool>& names = {});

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
