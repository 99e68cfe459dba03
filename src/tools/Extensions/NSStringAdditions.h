#pragma once
// Text helpers: trimming, digests, pattern captures, range replacement, dates from text,
// image-address variants, app folders and random texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NSString {

std::string trim(std::string_view text);
bool contains(std::string_view text, std::string_view part);
// Lowercase hexadecimal digests of the UTF-8 bytes.
std::string md5(std::string_view text);
std::string sha1(std::string_view text);

// For every match of the case-insensitive pattern, the text of capture group `group` (0: the
// whole match); nullopt when the pattern does not compile or the group does not exist.
std::optional<std::vector<std::string>> itemsForPattern(const std::string& text, const std::string& pattern,
                                                        int group = 0);
// The group's text in the first match; "" when nothing matches; nullopt for a bad pattern.
std::optional<std::string> itemForPattern(const std::string& text, const std::string& pattern, int group = 0);

// A range in UTF-16 units, as the phone gives ranges.
struct Range {
    size_t location = 0;
    size_t length = 0;
};
// Replaces each range (ascending, against the original text) by `replacement`; ranges that
// reach past the text are clamped to it, overlapping ones are skipped.
std::string replaceCharactersAtIndexes(const std::string& text, const std::vector<Range>& ranges,
                                       const std::string& replacement);

// Seconds since 1970 of the text read with the date format in the device's time zone; 0 when
// it does not parse.
double timeIntervalFromString(const std::string& text, const std::string& format);
// The same plus the device time zone's offset from GMT.
double localTimeIntervalFromString(const std::string& text, const std::string& format);
// "今天 HH:mm", "昨天 HH:mm" or "yyyy-MM-dd HH:mm" for a moment, against the clock's today.
std::string timestampWithSeconds(int64_t secondsSince1970);

// The address with "_60_60" / "_120_120" before its extension; nullopt for nullopt.
std::optional<std::string> imageSmall(const std::optional<std::string>& address);
std::optional<std::string> imageMiddle(const std::optional<std::string>& address);

std::string cachesPath();
std::string documentFolder();
std::string cachesFolder();
// "<folder>/<name>", made with its missing parents when absent. The name must be one plain
// path component; anything else gives nullopt and makes nothing.
std::optional<std::string> createSubFolder(const std::string& folder, const std::string& name);

// The moment that many seconds after 1970 that the text's numeric value gives (0 for text that
// is not a number).
double date(const std::string& text);

// Random text from a-z, space, line feed and tab; length 0 draws a length from 0 to 57.
std::string RandomString(size_t length = 0);
// Random text from a-z and A-Z; length 0 draws a length from 0 to 103.
std::string RandomStringWithNoSpace(size_t length = 0);

}  // namespace NSString
