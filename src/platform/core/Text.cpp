#include "platform/core/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include <unicode/brkiter.h>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include "platform/core/Device.h"

namespace core {

namespace {

icu::UnicodeString utf16(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// ---- character sets ----

struct ConverterClose {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// `bytes` read in the character set `name` as UTF-8, bytes it does not define as U+FFFD; nothing
// when the set is unknown.
std::optional<std::string> decoded(std::string_view bytes, const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterClose> converter(ucnv_open(name, &status));
    if (U_FAILURE(status) || !converter) return std::nullopt;
    icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter.get(), status);
    if (U_FAILURE(status)) return std::nullopt;
    return utf8(text);
}

bool isAsciiLetter(UChar32 c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A character no writer puts in a name or a note: a private-use or user-defined cell, an
// unassigned code point, a C1 control (Windows-1252 reads its five undefined bytes as those), or
// the replacement a conversion left.
bool isUnclean(UChar32 c) {
    const int8_t type = u_charType(c);
    return type == U_PRIVATE_USE_CHAR || type == U_UNASSIGNED || (c >= 0x80 && c <= 0x9F) || c == 0xFFFD;
}

// True when the text reads as a name written in GBK (GB18030): every byte above ASCII starts a
// pair (lead 0x81-0xFE, trail 0x40-0x7E or 0x80-0xFE) or a four-byte sequence (lead, digit, lead,
// digit) of a clean character. Latin-1 and Cyrillic bytes pair as well, so the reading is refused
// where it puts a Han character between two ASCII letters ("R鲞ler" for "Rößler") and where most
// of its Han characters lie outside GB2312 (lead 0xB0-0xF7, trail 0xA1-0xFE). One Latin letter
// beside Chinese is ordinary ("ABC保险", "T恤"), so a letter on one side alone refuses nothing.
bool readsAsGBK(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterClose> converter(ucnv_open("gb18030", &status));
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return false;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    auto isLead = [](unsigned char b) { return b >= 0x81 && b <= 0xFE; };
    auto isDigit = [](unsigned char b) { return b >= 0x30 && b <= 0x39; };
    size_t han = 0, rare = 0;
    struct Read {
        UChar32 c;
        bool han;
    };
    std::vector<Read> read;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            read.push_back({lead, false});
            ++i;
            continue;
        }
        size_t length = 0;
        if (i + 3 < text.size() && isLead(lead) && isDigit(byte(i + 1)) && isLead(byte(i + 2)) && isDigit(byte(i + 3)))
            length = 4;
        else if (i + 1 < text.size() && isLead(lead) && byte(i + 1) >= 0x40 && byte(i + 1) != 0x7F && byte(i + 1) != 0xFF)
            length = 2;
        if (length == 0) return false;
        const char* at = text.data() + i;
        const UChar32 c = ucnv_getNextUChar(converter.get(), &at, at + length, &status);
        if (U_FAILURE(status) || at != text.data() + i + length || isUnclean(c)) return false;
        const bool isHan = uscript_getScript(c, &status) == USCRIPT_HAN;
        han += isHan;
        rare += isHan && !(length == 2 && lead >= 0xB0 && lead <= 0xF7 && byte(i + 1) >= 0xA1);
        read.push_back({c, isHan});
        i += length;
    }
    for (size_t k = 1; k + 1 < read.size(); ++k)
        if (read[k].han && isAsciiLetter(read[k - 1].c) && isAsciiLetter(read[k + 1].c)) return false;
    return rare * 2 <= han;
}

// `bytes` read in the character set `name`, each character that isUnclean as U+FFFD.
std::string decodedCleanly(std::string_view bytes, const char* name) {
    icu::UnicodeString text = utf16(decoded(bytes, name).value_or(std::string(bytes)));
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        if (isUnclean(c)) text.replace(i, U16_LENGTH(c), UChar(0xFFFD));
    }
    return utf8(text);
}

// True when every byte above ASCII is a letter in Windows-1252 and each run of them touches an
// ASCII letter: accents inside Latin words ("Rößler", "Conceição"). Cyrillic words are letters
// too, but never beside an ASCII one.
bool readsAsLatinWords(std::string_view text) {
    const icu::UnicodeString wide = utf16(decoded(text, "windows-1252").value_or(""));
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    if (static_cast<size_t>(wide.length()) != text.size()) return false;  // one unit per byte
    for (size_t i = 0; i < text.size();) {
        if (byte(i) < 0x80) {
            ++i;
            continue;
        }
        size_t end = i;
        for (; end < text.size() && byte(end) >= 0x80; ++end)
            if (!u_isalpha(wide.charAt(static_cast<int32_t>(end)))) return false;
        if (!(i > 0 && isAsciiLetter(byte(i - 1))) && !(end < text.size() && isAsciiLetter(byte(end)))) return false;
        i = end;
    }
    return true;
}

// ---- time zone ----

std::mutex zoneMutex;
std::string zoneSource = "\x01";  // the $TZ value the cached zone was made from
std::unique_ptr<icu::TimeZone> zone;

// A new copy of the device's time zone, following $TZ as it changes.
std::unique_ptr<icu::TimeZone> deviceZone() {
    std::lock_guard lock(zoneMutex);
    const char* env = std::getenv("TZ");
    std::string tz = env ? env : "";
    if (!zone || tz != zoneSource) {
        zoneSource = tz;
        std::string id = tz.starts_with(":") ? tz.substr(1) : tz;
        zone.reset();
        if (!id.empty()) {
            std::unique_ptr<icu::TimeZone> named(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
            if (named && *named != icu::TimeZone::getUnknown()) zone = std::move(named);
        }
        if (!zone) zone.reset(icu::TimeZone::detectHostTimeZone());
    }
    return std::unique_ptr<icu::TimeZone>(zone->clone());
}

icu::Locale deviceLocale() { return icu::Locale::createCanonical(Device::localeIdentifier().c_str()); }

// A formatter per thread for each pattern, locale and zone (formatters are not thread-safe).
icu::SimpleDateFormat* formatter(const std::string& pattern) {
    thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> cache;
    auto zoneNow = deviceZone();
    icu::UnicodeString zoneId;
    zoneNow->getID(zoneId);
    std::string localeId = Device::localeIdentifier();
    std::string key = pattern + '\x1f' + localeId + '\x1f' + utf8(zoneId);
    if (auto found = cache.find(key); found != cache.end()) return found->second.get();
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                        icu::Locale::createCanonical(localeId.c_str()), status);
    if (U_FAILURE(status)) return nullptr;
    made->adoptTimeZone(zoneNow.release());
    made->setLenient(false);
    if (cache.size() >= 64) cache.clear();
    return cache.emplace(key, std::move(made)).first->second.get();
}

std::unique_ptr<icu::Calendar> deviceCalendar() {
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(deviceZone().release(), deviceLocale(), status);
    if (U_FAILURE(status)) return nullptr;
    return calendar;
}

// ---- regular expressions ----

std::mutex regexMutex;
std::map<std::string, std::shared_ptr<icu::RegexPattern>> regexCache;

std::shared_ptr<icu::RegexPattern> compiled(const std::string& pattern) {
    std::lock_guard lock(regexMutex);
    if (auto found = regexCache.find(pattern); found != regexCache.end()) return found->second;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::shared_ptr<icu::RegexPattern> made(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, parseError, status));
    if (U_FAILURE(status)) made.reset();
    if (regexCache.size() >= 256) regexCache.clear();
    regexCache[pattern] = made;
    return made;
}

}  // namespace

size_t utf16Length(std::string_view text) { return static_cast<size_t>(utf16(text).length()); }

std::string utf16Prefix(std::string_view text, size_t units) {
    icu::UnicodeString wide = utf16(text);
    if (units >= static_cast<size_t>(wide.length())) return utf8(wide);
    // The cut falls between whole characters, as a person sees them: never between an emoji's
    // joined parts, a flag's two letters, a letter and its marks, or CR and LF.
    auto end = static_cast<int32_t>(units);
    if (end > 0 && U16_IS_LEAD(wide.charAt(end - 1)) && U16_IS_TRAIL(wide.charAt(end))) --end;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status)) {
        characters->setText(wide);
        if (!characters->isBoundary(end)) end = std::max(0, characters->preceding(end));
    }
    return utf8(wide.tempSubStringBetween(0, end));
}

std::string utf16Substring(std::string_view text, size_t start, size_t length) {
    icu::UnicodeString wide = utf16(text);
    auto size = static_cast<size_t>(wide.length());
    if (start >= size) return {};
    size_t end = length > size - start ? size : start + length;
    auto insidePair = [&](size_t at) {
        return at > 0 && at < size && U16_IS_LEAD(wide.charAt(int32_t(at - 1))) && U16_IS_TRAIL(wide.charAt(int32_t(at)));
    };
    if (insidePair(start)) ++start;
    if (insidePair(end)) --end;
    if (end <= start) return {};
    return utf8(wide.tempSubStringBetween(int32_t(start), int32_t(end)));
}

std::string utf8FromCharset(std::string_view bytes, std::string_view charset) {
    std::string name(charset);
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '"' || c == ' '; }), name.end());
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // Texts labelled GB2312 or GBK are read as GB18030, their superset, as browsers do: phones
    // that say GB2312 write GBK characters too.
    if (name == "gb2312" || name == "gbk" || name == "csgb2312" || name == "x-gbk" || name == "cp936" ||
        name == "euc-cn")
        name = "gb18030";
    if (!name.empty() && name != "utf-8" && name != "utf8") {
        if (auto text = decoded(bytes, name.c_str())) return *text;
    }
    if (name.empty()) return utf8FromUnlabelled({bytes}).front();
    return utf8(utf16(bytes));
}

std::vector<std::string> utf8FromUnlabelled(const std::vector<std::string_view>& texts, const std::vector<bool>& names) {
    std::vector<std::string> read;
    std::vector<bool> isUtf8;
    for (std::string_view text : texts) {
        read.push_back(utf8(utf16(text)));
        isUtf8.push_back(read.back() == text);
    }
    auto isName = [&](size_t i) { return names.empty() || (i < names.size() && names[i]); };
    std::vector<std::string_view> votes;
    for (size_t i = 0; i < texts.size(); ++i)
        if (!isUtf8[i] && isName(i)) votes.push_back(texts[i]);
    if (votes.empty())
        for (size_t i = 0; i < texts.size(); ++i)
            if (!isUtf8[i]) votes.push_back(texts[i]);
    if (votes.empty()) return read;
    auto most = [&](bool (*test)(std::string_view)) {
        return static_cast<size_t>(std::count_if(votes.begin(), votes.end(), test)) * 2 > votes.size();
    };
    const bool gbk = most(readsAsGBK);
    if (!gbk && !most(readsAsLatinWords)) return read;
    for (size_t i = 0; i < texts.size(); ++i) {
        // GBK bytes can be valid UTF-8 as well ("郑" is D6 A3): in a GBK file, such a text is GBK
        // when it reads as GBK by itself.
        const bool ascii = std::all_of(texts[i].begin(), texts[i].end(), [](char c) { return (c & 0x80) == 0; });
        if (!isUtf8[i] || (gbk && !ascii && readsAsGBK(texts[i])))
            read[i] = decodedCleanly(texts[i], gbk ? "gb18030" : "windows-1252");
    }
    return read;
}

bool regexFullMatch(const std::string& pattern, std::string_view text) {
    auto regex = compiled(pattern);
    if (!regex) return false;
    icu::UnicodeString wide = utf16(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(regex->matcher(wide, status));
    if (U_FAILURE(status)) return false;
    bool matched = matcher->matches(status);
    return U_SUCCESS(status) && matched;
}

std::string deviceTimeZoneId() {
    icu::UnicodeString id;
    deviceZone()->getID(id);
    return utf8(id);
}

int64_t timeZoneOffset(double secondsSince1970) {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    deviceZone()->getOffset(secondsSince1970 * 1000.0, false, raw, dst, status);
    return U_SUCCESS(status) ? (int64_t(raw) + dst) / 1000 : 0;
}

std::string formatDate(double secondsSince1970, const std::string& pattern) {
    icu::SimpleDateFormat* format = formatter(pattern);
    if (!format) return {};
    icu::UnicodeString out;
    format->format(secondsSince1970 * 1000.0, out);
    return utf8(out);
}

std::optional<double> parseDate(const std::string& text, const std::string& pattern) {
    icu::SimpleDateFormat* format = formatter(pattern);
    if (!format || text.empty()) return std::nullopt;
    icu::UnicodeString wide = utf16(text);
    icu::ParsePosition position(0);
    UDate parsed = format->parse(wide, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != wide.length()) return std::nullopt;
    return parsed / 1000.0;
}

DateParts dateParts(double secondsSince1970) {
    DateParts parts;
    auto calendar = deviceCalendar();
    if (!calendar) return parts;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(secondsSince1970 * 1000.0, status);
    parts.year = calendar->get(UCAL_YEAR, status);
    if (calendar->get(UCAL_ERA, status) == 0) parts.year = 1 - parts.year;
    parts.month = calendar->get(UCAL_MONTH, status) + 1;
    parts.day = calendar->get(UCAL_DATE, status);
    parts.hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    parts.minute = calendar->get(UCAL_MINUTE, status);
    parts.second = calendar->get(UCAL_SECOND, status);
    parts.weekday = calendar->get(UCAL_DAY_OF_WEEK, status);
    return parts;
}

double dateFromParts(const DateParts& parts) {
    auto calendar = deviceCalendar();
    if (!calendar) return 0;
    calendar->clear();
    calendar->set(UCAL_EXTENDED_YEAR, parts.year);
    calendar->set(UCAL_MONTH, parts.month - 1);
    calendar->set(UCAL_DATE, parts.day);
    calendar->set(UCAL_HOUR_OF_DAY, parts.hour);
    calendar->set(UCAL_MINUTE, parts.minute);
    calendar->set(UCAL_SECOND, parts.second);
    UErrorCode status = U_ZERO_ERROR;
    UDate moment = calendar->getTime(status);
    return U_SUCCESS(status) ? moment / 1000.0 : 0;
}

}  // namespace core
