/*
 * Keeps text as UTF-8 bytes and converts it to ICU's UTF-16 strings for pattern matching and range
 * replacement, then back again. Digests, date parsing and formatting, and the app folders are left
 * to core, while the two image variants share one private helper and the two random texts another.
 * Apart from the stored caches path and the process-wide state of std::rand, nothing is kept
 * between calls. A missing result shows as nullopt in the pattern, image and folder functions, but
 * as 0 in the date readers, where it cannot be told from a real 0.
 */
#include "tools/Extensions/NSStringAdditions.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/core/AppHome.h"
#include "platform/core/Crypto.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"

namespace fs = std::filesystem;

namespace NSString {

namespace {

// The length is passed explicitly, so an embedded NUL does not end the text. Malformed bytes
// become U+FFFD, so such text does not come back byte for byte.
icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Bytes of a multi-byte UTF-8 character are 0x80 or higher and match none of these, so trim can
// cut by bytes without splitting a character.
bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Draws characters with repetition from the table, which must not be empty because its size is the
// divisor. With length 0 the length itself is drawn, both ends included, so the result may be
// empty.
std::string randomFrom(std::string_view table, size_t length, size_t maxDrawn) {
    if (length == 0) length = static_cast<size_t>(std::rand()) % (maxDrawn + 1);
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) out += table[static_cast<size_t>(std::rand()) % table.size()];
    return out;
}

std::optional<std::string> withSizeSuffix(const std::optional<std::string>& address, const char* suffix) {
    if (!address) return std::nullopt;
    if (address->empty()) return std::string();
    const std::string& text = *address;
    // The extension is what follows the last "." of the last path component.
    size_t slash = text.rfind('/');
    size_t dot = text.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return text + suffix + ".";
    // For "a.b/pic.png" and "_60_60" the dot at 7 lies behind the slash at 3, so the result is
    // "a.b/pic_60_60.png". Without the slash test above, "a.b/pic" would be cut inside its folder
    // name.
    return text.substr(0, dot) + suffix + "." + text.substr(dot + 1);
}

}  // namespace

std::string trim(std::string_view text) {
    size_t start = 0, end = text.size();
    while (start < end && isBlank(static_cast<unsigned char>(text[start]))) ++start;
    while (end > start && isBlank(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(start, end - start));
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string md5(std::string_view text) { return core::md5Hex(text); }
std::string sha1(std::string_view text) { return core::sha1Hex(text); }

std::optional<std::vector<std::string>> itemsForPattern(const std::string& text, const std::string& pattern,
                                                        int group) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(toUnicode(pattern), UREGEX_CASE_INSENSITIVE, status));
    if (U_FAILURE(status) || !compiled) return std::nullopt;
    icu::UnicodeString subject = toUnicode(text);
    // The matcher refers to the subject instead of copying it, so the subject must stay a named
    // variable that outlives the matcher.
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(subject, status));
    if (U_FAILURE(status) || !matcher) return std::nullopt;
    if (group < 0 || group > matcher->groupCount()) return std::nullopt;
    std::vector<std::string> items;
    // An error during matching ends the loop, and the items gathered so far are still returned. A
    // group that took no part in a match adds an empty string, which keeps the items in step with
    // the matches.
    while (matcher->find(status) && U_SUCCESS(status)) {
        icu::UnicodeString found = matcher->group(group, status);
        if (U_FAILURE(status)) break;
        items.push_back(toUtf8(found));
    }
    return items;
}

// Runs the whole search and keeps the first item, so the cost grows with the number of matches.
std::optional<std::string> itemForPattern(const std::string& text, const std::string& pattern, int group) {
    auto items = itemsForPattern(text, pattern, group);
    if (!items) return std::nullopt;
    return items->empty() ? std::string() : items->front();
}

// Copies the untouched text between ranges and puts the replacement in place of each accepted
// range; the cursor marks where the original has been used up to. For "abcdef" with ranges {1,2}
// and {4,1} and "X" it appends "a", "X", "d", "X" and "f", giving "aXdXf".
std::string replaceCharactersAtIndexes(const std::string& text, const std::vector<Range>& ranges,
                                       const std::string& replacement) {
    icu::UnicodeString source = toUnicode(text);
    icu::UnicodeString out;
    int32_t cursor = 0;
    for (const auto& range : ranges) {
        // A range that starts past the end is clamped to an empty one there, so its replacement is
        // appended to the text.
        auto start = static_cast<int32_t>(std::min<size_t>(range.location, static_cast<size_t>(source.length())));
        auto end = static_cast<int32_t>(std::min<size_t>(range.location + range.length, static_cast<size_t>(source.length())));
        if (start < cursor) continue;  // overlapping or out of order
        out.append(source, cursor, start - cursor);
        out.append(toUnicode(replacement));
        cursor = end;
    }
    out.append(source, cursor, source.length() - cursor);
    return toUtf8(out);
}

double timeIntervalFromString(const std::string& text, const std::string& format) {
    return core::parseDate(text, format).value_or(0);
}

// The offset is asked for at the parsed moment, not at the present one. Text that does not parse
// enters as 0, so the result is then the offset for moment 0.
double localTimeIntervalFromString(const std::string& text, const std::string& format) {
    double seconds = timeIntervalFromString(text, format);
    return seconds + static_cast<double>(core::timeZoneOffset(seconds));
}

std::string timestampWithSeconds(int64_t secondsSince1970) {
    auto moment = static_cast<double>(secondsSince1970);
    auto day = [](double when) {
        auto p = core::dateParts(when);
        return std::tuple(p.year, p.month, p.day);
    };
    double now = core::now();
    // Calendar days are compared, not elapsed time: at 00:10 a moment from 23:50 is twenty minutes
    // old but already counts as yesterday.
    if (day(moment) == day(now)) return core::formatDate(moment, "今天 HH:mm");
    if (day(moment) == day(now - 86400)) return core::formatDate(moment, "昨天 HH:mm");
    return core::formatDate(moment, "yyyy-MM-dd HH:mm");
}

std::optional<std::string> imageSmall(const std::optional<std::string>& address) {
    return withSizeSuffix(address, "_60_60");
}

std::optional<std::string> imageMiddle(const std::optional<std::string>& address) {
    return withSizeSuffix(address, "_120_120");
}

// The path is looked up on the first call and kept for the life of the process, unlike
// cachesFolder, which asks again on each call.
std::string cachesPath() {
    static const std::string path = core::AppHome::caches().string();
    return path;
}

std::string documentFolder() { return core::AppHome::documents().string(); }
std::string cachesFolder() { return core::AppHome::caches().string(); }

std::optional<std::string> createSubFolder(const std::string& folder, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    fs::path path = fs::path(folder) / name;
    std::error_code ec;
    // The overloads taking ec do not throw, and the path is returned whether or not the folder
    // could be made.
    if (!fs::is_directory(path, ec)) fs::create_directories(path, ec);
    return folder + "/" + name;
}

double date(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    double value = std::strtod(start, &end);
    // strtod leaves end at start when it converted nothing. Otherwise the leading number counts
    // and the rest is ignored, so "12.5s" gives 12.5.
    return end == start ? 0 : value;
}

std::string RandomString(size_t length) { return randomFrom("abcdefghijklmnopqrstuvwxyz \n\t", length, 57); }

std::string RandomStringWithNoSpace(size_t length) {
    return randomFrom("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", length, 103);
}

}  // namespace NSString
