#include "platform/core/Text.h"

#include <algorithm>
#include <array>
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

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

// The character sets a writer that names none uses, in the order that settles a tie.
enum Candidate { kUtf8, kGb18030, kBig5, kWindows1252, kCandidateCount };

// A text as one candidate reads it cleanly and plausibly: the UTF-8 it gives; how ordinary it is
// there, in thousandths (the share of its Han characters that are common ones in that set, 1000
// without Han); whether it tells the writer's set (mostly common Han, Latin accents beside Latin
// letters); and whether it is all common characters.
struct Reading {
    std::string text;
    int ordinary = 1000;
    bool evidence = true;
    bool common = true;
};

using Converter = std::unique_ptr<UConverter, ConverterClose>;

// A converter that stops at the first byte sequence it does not map.
Converter strictConverter(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (converter) ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) converter.reset();
    return converter;
}

void append(std::string& out, UChar32 c) {
    char bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, c);
    out.append(bytes, static_cast<size_t>(length));
}

// A mark or a modifier cannot begin a name or a part of one: it leans on a letter before it.
bool leansOnLetter(UChar32 c) {
    const int8_t type = u_charType(c);
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK ||
           type == U_MODIFIER_LETTER || type == U_MODIFIER_SYMBOL;
}

// Whether a name (its parts split at ";") begins a part with a mark or a modifier: GBK and Big5
// pairs read as UTF-8 give such texts (郑爽 reads "\u05a3\u02ec").
bool beginsWithLeaner(std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    bool start = true;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (start && c >= 0x80 && leansOnLetter(c)) return true;
        start = c == ';';
    }
    return false;
}

// Well-formed UTF-8 (no stray or cut sequence, no overlong form, no surrogate) reads as itself.
std::optional<Reading> readUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return std::nullopt;
    }
    return Reading{std::string(text)};
}

// How a double-byte set cuts its text: the bytes the character at `i` takes (0: none starts
// there), and whether the character of those bytes is a common one.
struct DoubleByteSet {
    size_t (*length)(std::string_view text, size_t i);
    bool (*common)(const unsigned char* bytes, size_t length);
};

bool isLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// GBK pairs (lead 0x81-0xFE, trail 0x40-0x7E or 0x80-0xFE) and GB18030's four-byte characters
// (lead, digit, lead, digit); the common characters are GB2312's (lead 0xB0-0xF7, trail 0xA1-0xFE),
// its second level included, as it holds ordinary given-name characters (婷).
const DoubleByteSet kGb18030Set = {
    [](std::string_view text, size_t i) -> size_t {
        auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        auto isDigit = [](unsigned char b) { return b >= 0x30 && b <= 0x39; };
        if (!isLeadByte(byte(i))) return 0;
        if (i + 3 < text.size() && isDigit(byte(i + 1)) && isLeadByte(byte(i + 2)) && isDigit(byte(i + 3))) return 4;
        if (i + 1 < text.size() && byte(i + 1) >= 0x40 && byte(i + 1) != 0x7F && byte(i + 1) != 0xFF) return 2;
        return 0;
    },
    [](const unsigned char* bytes, size_t length) {
        return length == 2 && bytes[0] >= 0xB0 && bytes[0] <= 0xF7 && bytes[1] >= 0xA1;
    }};

// Big5 pairs (trail 0x40-0x7E or 0xA1-0xFE); the common characters are its first level
// (0xA440-0xC67E), the 5,401 in everyday use. Its user-defined rows read as private use.
const DoubleByteSet kBig5Set = {
    [](std::string_view text, size_t i) -> size_t {
        if (!isLeadByte(static_cast<unsigned char>(text[i])) || i + 1 >= text.size()) return 0;
        const auto trail = static_cast<unsigned char>(text[i + 1]);
        return (trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE) ? 2 : 0;
    },
    [](const unsigned char* bytes, size_t) {
        const unsigned code = bytes[0] << 8 | bytes[1];
        return code >= 0xA440 && code <= 0xC67E;
    }};

// The text in a double-byte set when every character decodes to a clean one. It tells the set
// when most of its Han characters are common there: bytes of other sets pair too, but mostly as
// rare characters. In a name, a Han character between two ASCII letters is an accented Latin
// letter misread ("R鲞ler" for "Rößler"); one Latin letter beside Chinese is ordinary ("ABC保险",
// "T恤"), and an address holds letters between characters ("B栋A座").
std::optional<Reading> readDoubleByte(std::string_view text, UConverter* converter, const DoubleByteSet& set,
                                      bool name) {
    if (!converter) return std::nullopt;
    ucnv_resetToUnicode(converter);
    Reading reading;
    size_t han = 0, rare = 0;
    enum Kind { kOther, kLetter, kHan } before2 = kOther, before = kOther;
    for (size_t i = 0; i < text.size();) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data() + i);
        Kind kind = kOther;
        if (bytes[0] < 0x80) {
            reading.text += text[i];
            kind = isAsciiLetter(bytes[0]) ? kLetter : kOther;
            ++i;
        } else {
            const size_t length = set.length(text, i);
            if (length == 0) return std::nullopt;
            UErrorCode status = U_ZERO_ERROR;
            const char* at = text.data() + i;
            const UChar32 c = ucnv_getNextUChar(converter, &at, at + length, &status);
            if (U_FAILURE(status) || at != text.data() + i + length || isUnclean(c)) return std::nullopt;
            if (uscript_getScript(c, &status) == USCRIPT_HAN) {
                kind = kHan;
                ++han;
                rare += !set.common(bytes, length);
            }
            append(reading.text, c);
            i += length;
        }
        if (name && before == kHan && before2 == kLetter && kind == kLetter) return std::nullopt;
        before2 = before;
        before = kind;
    }
    reading.evidence = rare * 2 <= han;
    reading.common = rare == 0;
    if (han > 0) reading.ordinary = static_cast<int>((han - rare) * 1000 / han);
    return reading;
}

bool isCurlyQuote(UChar32 c) { return c == 0x2018 || c == 0x2019 || c == 0x201A || c == 0x201C || c == 0x201D || c == 0x201E; }

// Latin text in Windows-1252: no undefined byte, and in a name only letters and curly quotes above
// ASCII, a run of more than one of them touching an ASCII letter ("Ó Briain", "Rößler"). It tells
// the set when each run above ASCII touches an ASCII letter: accents and quotes inside or around
// Latin words ("O’Brien", "“Li”"); Cyrillic words and Chinese pairs read as letters too, but
// never beside an ASCII one. Outside names a byte above ASCII may be any sign ("5 € ab 2°C"),
// and tells the set when it stands alone.
std::optional<Reading> readWindows1252(std::string_view text, UConverter* converter, bool name) {
    if (!converter) return std::nullopt;
    ucnv_resetToUnicode(converter);
    std::vector<UChar32> read;
    read.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        UErrorCode status = U_ZERO_ERROR;
        const char* at = text.data() + i;
        const UChar32 c = ucnv_getNextUChar(converter, &at, at + 1, &status);
        if (U_FAILURE(status) || isUnclean(c)) return std::nullopt;
        read.push_back(c);
    }
    Reading reading;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    for (size_t i = 0; i < text.size();) {
        if (byte(i) < 0x80) {
            ++i;
            continue;
        }
        size_t end = i;
        bool latin = true;
        for (; end < text.size() && byte(end) >= 0x80; ++end) latin = latin && (u_isalpha(read[end]) || isCurlyQuote(read[end]));
        const bool besideLetter = (i > 0 && isAsciiLetter(byte(i - 1))) || (end < text.size() && isAsciiLetter(byte(end)));
        if (name && !(latin && (besideLetter || end - i == 1))) return std::nullopt;
        reading.evidence = reading.evidence && ((latin && besideLetter) || (!name && end - i == 1));
        i = end;
    }
    reading.common = reading.evidence;
    for (UChar32 c : read) append(reading.text, c);
    return reading;
}

// The candidate a charset label names, if it is one of them.
std::optional<Candidate> candidateNamed(const std::string& name) {
    if (name == "utf-8" || name == "utf8") return kUtf8;
    if (name == "gb18030") return kGb18030;
    if (name == "big5" || name == "big5-hkscs" || name == "cp950" || name == "x-big5") return kBig5;
    if (name == "windows-1252" || name == "cp1252" || name == "iso-8859-1" || name == "latin1" ||
        name == "iso-8859-15")
        return kWindows1252;
    return std::nullopt;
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

namespace {

// A charset label in lower case without quotes or spaces. Texts labelled GB2312 or GBK are read
// as GB18030, their superset, as browsers do: phones that say GB2312 write GBK characters too.
std::string charsetName(std::string_view charset) {
    std::string name(charset);
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '"' || c == ' '; }), name.end());
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "gb2312" || name == "gbk" || name == "csgb2312" || name == "x-gbk" || name == "cp936" ||
        name == "euc-cn")
        name = "gb18030";
    return name;
}

// The parts of a text split at ";" not escaped by "\", walking it by the characters of `set`, so
// that a pair's second byte is never taken for a backslash.
std::vector<std::string_view> partsOf(std::string_view text, int set) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\' && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0x80) {
            i += 2;
        } else if (byte == ';') {
            parts.push_back(text.substr(start, i - start));
            start = ++i;
        } else if (byte >= 0x80 && (set == kGb18030 || set == kBig5)) {
            i += std::max<size_t>(1, (set == kGb18030 ? kGb18030Set : kBig5Set).length(text, i));
        } else {
            ++i;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

std::string utf8FromCharset(std::string_view bytes, std::string_view charset) {
    const std::string name = charsetName(charset);
    if (!name.empty() && name != "utf-8" && name != "utf8") {
        if (auto text = decoded(bytes, name.c_str())) return *text;
    }
    if (name.empty()) return utf8FromUnlabelled({UnlabelledText{bytes}}).front();
    return utf8(utf16(bytes));
}

std::vector<std::string> utf8FromUnlabelled(const std::vector<UnlabelledText>& texts,
                                            const std::vector<std::string_view>& labels) {
    const Converter gb18030 = strictConverter("gb18030");
    const Converter big5 = strictConverter("big5");
    const Converter windows1252 = strictConverter("windows-1252");
    auto read = [&](std::string_view bytes, int candidate, bool name) -> std::optional<Reading> {
        std::optional<Reading> reading;
        switch (candidate) {
        case kUtf8: reading = readUtf8(bytes); break;
        case kGb18030: reading = readDoubleByte(bytes, gb18030.get(), kGb18030Set, name); break;
        case kBig5: reading = readDoubleByte(bytes, big5.get(), kBig5Set, name); break;
        default: reading = readWindows1252(bytes, windows1252.get(), name); break;
        }
        if (reading && name && beginsWithLeaner(reading->text)) reading.reset();
        return reading;
    };
    // Each text's reading in each candidate, made when first asked for.
    std::vector<std::array<std::optional<std::optional<Reading>>, kCandidateCount>> readings(texts.size());
    auto reading = [&](size_t i, int candidate) -> const std::optional<Reading>& {
        auto& slot = readings[i][candidate];
        if (!slot) slot = read(texts[i].bytes, candidate, texts[i].name);
        return *slot;
    };

    // The vote: each text above ASCII that is a name (else, in a file without such names, each
    // text above ASCII) counts for every candidate it tells, by how ordinary it reads there; each
    // labelled text counts fully for the candidate its label names.
    std::vector<bool> ascii;
    bool anyName = false;
    for (const UnlabelledText& text : texts) {
        ascii.push_back(isAscii(text.bytes));
        anyName = anyName || (!ascii.back() && text.name);
    }
    std::array<int64_t, kCandidateCount> votes{}, voters{};
    for (size_t i = 0; i < texts.size(); ++i)
        if (!ascii[i] && (texts[i].name || !anyName))
            for (int candidate = 0; candidate < kCandidateCount; ++candidate)
                if (const auto& made = reading(i, candidate); made && made->evidence) {
                    votes[candidate] += made->ordinary;
                    ++voters[candidate];
                }
    for (std::string_view label : labels)
        if (const auto candidate = candidateNamed(charsetName(label))) {
            votes[*candidate] += 1000;
            ++voters[*candidate];
        }
    std::array<int, kCandidateCount> ranked{kUtf8, kGb18030, kBig5, kWindows1252};
    std::stable_sort(ranked.begin(), ranked.end(), [&](int a, int b) {
        return votes[a] != votes[b] ? votes[a] > votes[b] : voters[a] > voters[b];
    });
    // The file's set: the best-voted candidate, when anything tells one.
    const int fileSet = voters[ranked[0]] > 0 ? ranked[0] : -1;

    // A text reads in the file's set when it reads there; else in another candidate only when it
    // is all common characters there.
    auto choose = [&](size_t i) -> const std::string* {
        if (fileSet >= 0)
            if (const auto& made = reading(i, fileSet)) return &made->text;
        for (int candidate : ranked)
            if (candidate != fileSet)
                if (const auto& made = reading(i, candidate); made && made->common) return &made->text;
        return nullptr;
    };
    const std::string replacement = "\xef\xbf\xbd";
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        if (ascii[i]) {
            out.emplace_back(texts[i].bytes);
            continue;
        }
        if (const std::string* text = choose(i)) {
            out.push_back(*text);
            continue;
        }
        if (!texts[i].parts || fileSet < 0) {
            out.push_back(replacement);
            continue;
        }
        // A text of parts that reads nowhere as a whole is read part by part in the file's set.
        std::string joined;
        bool first = true;
        for (std::string_view part : partsOf(texts[i].bytes, fileSet)) {
            if (!first) joined += ';';
            first = false;
            const auto made = read(part, fileSet, texts[i].name);
            joined += made ? made->text : replacement;
        }
        out.push_back(std::move(joined));
    }
    return out;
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
