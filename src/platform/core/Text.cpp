#include "platform/core/Text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <functional>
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
    bool han = false;  // it holds Han characters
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

// How a text reads as UTF-8. Chance bytes of the legacy sets are rarely well-formed UTF-8, and
// the short runs that are read as odd text: a name beginning with a mark (GBK 郑爽 reads
// "\u05a3\u02ec"), a modifier standing apart from any letter, letters of two scripts (GBK 谢伟
// reads Cyrillic and Greek).
enum class Utf8 {
    kNot,     // ill-formed, with a C1 control, or a name no one writes
    kBroken,  // UTF-8 with a stray or cut byte: ill-formed, but as many whole characters above
              // ASCII as broken spots (a character cut at a line's end, a stray byte before it)
    kControls,  // well-formed, but nothing above ASCII besides C1 controls: GBK and GB18030 pairs
                // led by C2 (聰 is C2 94) are those bytes, so they say nothing of UTF-8
    kWeak,      // plausible, but of the kinds pairs of the legacy sets make by chance
    kText,      // plausible text
};

// The script a letter counts for when a name's letters are compared: Latin goes with any, and
// Chinese, Japanese and Korean mix in one name.
UScriptCode nameScript(UChar32 c) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &status);
    switch (script) {
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_HANGUL:
    case USCRIPT_BOPOMOFO: return USCRIPT_HAN;
    default: return U_FAILURE(status) ? USCRIPT_COMMON : script;
    }
}

bool isMark(UChar32 c) {
    const int8_t type = u_charType(c);
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

// A modifier letter or symbol. An emoji's skin tone (👍🏻) is a modifier symbol too, but of the
// emoji, not of a letter, and stands in names as any emoji does.
bool isModifier(UChar32 c) {
    const int8_t type = u_charType(c);
    return (type == U_MODIFIER_LETTER || type == U_MODIFIER_SYMBOL) && !u_hasBinaryProperty(c, UCHAR_EMOJI_MODIFIER);
}

// Controls and bidi overrides (embeddings, overrides, isolates) leave a text before it is judged:
// a C1 control or a U+202E in a UTF-8 name says nothing of its set, and both leave the name.
bool leavesText(UChar32 c) { return (c >= 0x80 && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

// A code point no UTF-8 writer puts in a text: a C1 control (GBK pairs led by C2 read as those),
// a private-use one, or one unassigned in the planes this library knows whole (newer emoji and
// Han of the later planes may be unknown to it, and are not refused).
bool isUncleanUnicode(UChar32 c) {
    const int8_t type = u_charType(c);
    const int32_t plane = c >> 16;
    return (c >= 0x80 && c <= 0x9F) || type == U_PRIVATE_USE_CHAR ||
           (type == U_UNASSIGNED && (plane == 0 || plane >= 4));
}

// `commonHan` tells whether a Han character is a common one (in GB2312 or Big5's first level).
Utf8 readUtf8(std::string_view text, bool name, const std::function<bool(UChar32)>& commonHan) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::vector<UChar32> read;
    size_t whole = 0, broken = 0, controls = 0, c1 = 0;
    bool onlyShortLetters = true, asciiLetter = false;
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            ++broken;
            continue;
        }
        if (leavesText(c)) {
            ++controls;
            c1 += c <= 0x9F;
            continue;
        }
        if (c >= 0x80) {
            ++whole;
            onlyShortLetters = onlyShortLetters && i - start == 2 && (u_isalpha(c) || isMark(c));
        }
        asciiLetter = asciiLetter || isAsciiLetter(c);
        if (isUncleanUnicode(c)) return Utf8::kNot;
        read.push_back(c);
    }
    if (broken > 0) return whole > 0 && broken <= whole ? Utf8::kBroken : Utf8::kNot;
    // GBK pairs led by C2 read as C1 controls: a text of nothing else above ASCII is not told
    // UTF-8 by them (a bidi control is a sequence of three bytes no pair makes). Without an ASCII
    // letter it is not UTF-8 at all.
    if (whole == 0) return !asciiLetter ? Utf8::kNot : controls > c1 ? Utf8::kText : Utf8::kControls;
    if (name) {
        // A part may not begin with a mark; a modifier letter (ʻ in ʻAkaka) touches a letter, and
        // a modifier symbol (a tone mark) stands in no name; the characters of two bytes are
        // letters, marks or a middle dot between letters (signs and digits of those scripts are
        // not in names); what is written in a script is in one script besides Latin; a Latin
        // letter beyond ASCII stands in a name with ASCII letters ("Ó Briain"; no name is all
        // accents), full-width ones aside.
        std::optional<UScriptCode> other;
        auto letter = [&](size_t k) { return k < read.size() && u_isalpha(read[k]) && !isModifier(read[k]); };
        for (size_t k = 0; k < read.size(); ++k) {
            const UChar32 c = read[k];
            if (c < 0x80) continue;
            if (isMark(c) && (k == 0 || read[k - 1] == ';')) return Utf8::kNot;
            if (u_charType(c) == U_MODIFIER_SYMBOL && isModifier(c)) return Utf8::kNot;
            if (isModifier(c) && !letter(k + 1) && !(k > 0 && letter(k - 1))) return Utf8::kNot;
            if (c < 0x800 && !u_isalpha(c) && !isMark(c) && !(c == 0xB7 && k > 0 && letter(k - 1) && letter(k + 1)))
                return Utf8::kNot;
            const UScriptCode script = nameScript(c);
            if (script == USCRIPT_COMMON || script == USCRIPT_INHERITED) continue;
            if (script == USCRIPT_LATIN) {
                if (!asciiLetter && !(c >= 0xFF00 && c <= 0xFFEF)) return Utf8::kNot;
                continue;
            }
            if (other && *other != script) return Utf8::kNot;
            other = script;
        }
    }
    // Texts that pairs of the legacy sets make by chance: letters of two bytes alone (GBK 小小
    // reads "СС"), or a name of mostly rare Han (names are short; a long note is not weighed).
    size_t han = 0, rare = 0;
    for (UChar32 c : name ? read : std::vector<UChar32>{}) {
        UErrorCode status = U_ZERO_ERROR;
        // The second and third planes hold only rare Han, some newer than this library.
        const bool laterPlanes = c >= 0x20000 && c < 0x40000;
        if (c < 0x2E80 || (!laterPlanes && uscript_getScript(c, &status) != USCRIPT_HAN)) continue;
        ++han;
        rare += laterPlanes || !commonHan(c);
    }
    // A text with controls is never of the weak kind, as those are what GBK pairs led by C2 make.
    const bool weak = (onlyShortLetters && !asciiLetter) || rare * 2 > han;
    return weak ? (controls > 0 ? Utf8::kNot : Utf8::kWeak) : Utf8::kText;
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
    reading.han = han > 0;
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

// ---- sets of phones of other countries ----
// Shift_JIS, EUC-KR, KOI8-R and Windows-1251 read what the sets above leave: a name in one of
// them is read only when it is all of its common letters (no ASCII letter beside them).
enum OtherSet { kShiftJis, kEucKr, kKoi8R, kWindows1251, kOtherCount };

// Whether a word of Cyrillic is written as words are: its letters after the first all small, or
// all capitals; in a name, a word all small is not one (a name starts with a capital). KOI8-R and
// Windows-1251 both read either's bytes as letters, with the cases swapped: ОЛЬГА in Windows-1251
// is олэцю in KOI8-R.
bool cyrillicCase(const std::vector<UChar32>& letters, bool name) {
    bool small = !name || u_isupper(letters.front()), capitals = true;
    for (size_t k = 0; k < letters.size(); ++k) {
        capitals = capitals && u_isupper(letters[k]);
        if (k > 0) small = small && u_islower(letters[k]);
    }
    return small || capitals;
}

// The text in one of those sets, when each of its characters above ASCII is a common letter
// there: kana or first-level kanji (Shift_JIS), Hangul (EUC-KR), Russian letters (KOI8-R,
// Windows-1251).
std::optional<std::string> readOtherSet(std::string_view text, UConverter* converter, int set, bool name) {
    if (!converter) return std::nullopt;
    ucnv_resetToUnicode(converter);
    std::string out;
    std::vector<UChar32> word;
    bool beyondAscii = false;
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    for (size_t i = 0; i <= text.size();) {
        if (i == text.size() || byte(i) < 0x80) {
            if (!word.empty() && !cyrillicCase(word, name)) return std::nullopt;
            word.clear();
            if (i == text.size()) break;
            if (name && isAsciiLetter(byte(i))) return std::nullopt;
            out += text[i++];
            continue;
        }
        size_t length = 1;
        bool common = false;
        const unsigned char lead = byte(i), trail = i + 1 < text.size() ? byte(i + 1) : 0;
        switch (set) {
        case kShiftJis:
            if (lead >= 0xA6 && lead <= 0xDF) {
                common = true;  // half-width katakana
            } else {
                length = 2;
                common = (lead == 0x81 && trail == 0x5B) || (lead == 0x82 && trail >= 0x9F && trail <= 0xF1) ||
                         (lead == 0x83 && trail >= 0x40 && trail <= 0x96) ||
                         (lead >= 0x88 && lead <= 0x98 && (lead != 0x88 || trail >= 0x9F) && (lead != 0x98 || trail <= 0x72));
            }
            break;
        case kEucKr:
            length = 2;
            common = lead >= 0xB0 && lead <= 0xC8 && trail >= 0xA1 && trail <= 0xFE;
            break;
        case kKoi8R: common = lead >= 0xC0 || lead == 0xA3 || lead == 0xB3; break;
        default: common = lead >= 0xC0 || lead == 0xA8 || lead == 0xB8; break;
        }
        if (!common || i + length > text.size()) return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        const char* at = text.data() + i;
        const UChar32 c = ucnv_getNextUChar(converter, &at, at + length, &status);
        if (U_FAILURE(status) || at != text.data() + i + length || isUnclean(c)) return std::nullopt;
        if (set == kKoi8R || set == kWindows1251) word.push_back(c);
        append(out, c);
        beyondAscii = true;
        i += length;
    }
    if (!beyondAscii) return std::nullopt;
    return out;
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
    std::array<Converter, kOtherCount> others;
    auto otherConverter = [&](int set) {
        static constexpr const char* kNames[kOtherCount] = {"Shift_JIS", "EUC-KR", "KOI8-R", "windows-1251"};
        if (!others[set]) others[set] = strictConverter(kNames[set]);
        return others[set].get();
    };
    auto read = [&](std::string_view bytes, int candidate, bool name) -> std::optional<Reading> {
        std::optional<Reading> reading;
        switch (candidate) {
        case kGb18030: reading = readDoubleByte(bytes, gb18030.get(), kGb18030Set, name); break;
        case kBig5: reading = readDoubleByte(bytes, big5.get(), kBig5Set, name); break;
        default: reading = readWindows1252(bytes, windows1252.get(), name); break;
        }
        if (reading && name && beginsWithLeaner(reading->text)) reading.reset();
        return reading;
    };
    // Each text's reading in each legacy set, made when first asked for.
    std::vector<std::array<std::optional<std::optional<Reading>>, kCandidateCount>> readings(texts.size());
    auto reading = [&](size_t i, int candidate) -> const std::optional<Reading>& {
        auto& slot = readings[i][candidate];
        if (!slot) slot = read(texts[i].bytes, candidate, texts[i].name);
        return *slot;
    };
    auto common = [&](size_t i, int candidate) {
        const auto& made = reading(i, candidate);
        return made && made->common;
    };

    // Whether a Han character is a common one: GB2312's, or in Big5's first level.
    auto commonHan = [&](UChar32 c) {
        UChar units[2];
        int32_t count = 0;
        U16_APPEND_UNSAFE(units, count, c);
        for (int candidate : {kGb18030, kBig5}) {
            UConverter* converter = (candidate == kGb18030 ? gb18030 : big5).get();
            if (!converter) continue;
            char out[8];
            UErrorCode status = U_ZERO_ERROR;
            ucnv_resetFromUnicode(converter);
            const int32_t length = ucnv_fromUChars(converter, out, sizeof out, units, count, &status);
            const auto* made = reinterpret_cast<const unsigned char*>(out);
            if (U_SUCCESS(status) && length == 2 && (candidate == kGb18030 ? kGb18030Set : kBig5Set).common(made, 2))
                return true;
        }
        return false;
    };
    // UTF-8 is decided text by text: files join cards of several phones, and only the legacy
    // sets are one exporter's.
    std::vector<bool> ascii;
    std::vector<Utf8> utf8;
    bool anyName = false, anyUtf8 = false;
    auto legacy = [&](size_t i) { return utf8[i] == Utf8::kNot || utf8[i] == Utf8::kBroken || utf8[i] == Utf8::kControls; };
    for (const UnlabelledText& text : texts) {
        ascii.push_back(isAscii(text.bytes));
        utf8.push_back(ascii.back() ? Utf8::kText : readUtf8(text.bytes, text.name, commonHan));
        anyName = anyName || (legacy(utf8.size() - 1) && text.name);
        anyUtf8 = anyUtf8 || (!ascii.back() && utf8.back() == Utf8::kText);
    }

    // The legacy set is the file's: each text that is not UTF-8 and is a name (else, in a file
    // without such names, each such text) counts for every legacy set it tells, by how ordinary
    // it reads there; one that reads as common characters in both GBK and Big5 does not count
    // between them. Each labelled text counts fully for the set its label names.
    constexpr std::array<int, 3> kLegacy{kGb18030, kBig5, kWindows1252};
    std::array<int64_t, kCandidateCount> votes{}, voters{};
    for (size_t i = 0; i < texts.size(); ++i) {
        if (ascii[i] || !legacy(i) || !(texts[i].name || !anyName)) continue;
        const bool bothChinese = common(i, kGb18030) && common(i, kBig5);
        for (int candidate : kLegacy)
            if (const auto& made = reading(i, candidate); made && made->evidence && !(bothChinese && candidate != kWindows1252)) {
                votes[candidate] += made->ordinary;
                ++voters[candidate];
            }
    }
    for (std::string_view label : labels)
        if (const auto candidate = candidateNamed(charsetName(label)); candidate && *candidate != kUtf8) {
            votes[*candidate] += 1000;
            ++voters[*candidate];
        }
    std::array<int, 3> ranked = kLegacy;
    std::stable_sort(ranked.begin(), ranked.end(), [&](int a, int b) {
        return votes[a] != votes[b] ? votes[a] > votes[b] : voters[a] > voters[b];
    });
    const int fileSet = voters[ranked[0]] > 0 ? ranked[0] : -1;

    // The texts that tell one legacy set: those that vote, and are all common characters in
    // exactly that set.
    constexpr size_t kNone = size_t(-1);
    std::vector<int> tells(texts.size(), -1);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (ascii[i] || !legacy(i) || !(texts[i].name || !anyName)) continue;
        int count = 0;
        for (int candidate : kLegacy)
            if (common(i, candidate)) tells[i] = candidate, ++count;
        if (count == 0) {
            // Common nowhere, but read in one set only, mostly common there (王喆).
            for (int candidate : kLegacy)
                if (const auto& made = reading(i, candidate)) tells[i] = made->evidence ? candidate : -1, ++count;
        }
        if (count != 1) tells[i] = -1;
    }
    // For each text, the nearest text before and after it that tells a set; for each text that
    // tells one, the set told by the nearest such text of another card before and after it.
    std::vector<size_t> before(texts.size(), kNone), after(texts.size(), kNone);
    std::vector<int> setBefore(texts.size(), -1), setAfter(texts.size(), -1);
    for (size_t i = 0, last = kNone, lastOther = kNone; i < texts.size(); ++i) {
        before[i] = last;
        if (tells[i] < 0) continue;
        if (last != kNone && texts[last].place != texts[i].place) lastOther = last;
        setBefore[i] = lastOther == kNone ? -1 : tells[lastOther];
        last = i;
    }
    for (size_t i = texts.size(), next = kNone, nextOther = kNone; i-- > 0;) {
        after[i] = next;
        if (tells[i] < 0) continue;
        if (next != kNone && texts[next].place != texts[i].place) nextOther = next;
        setAfter[i] = nextOther == kNone ? -1 : tells[nextOther];
        next = i;
    }
    // How long the runs are, in cards: for each text that tells a set, the cards of texts telling
    // that set without one telling another between them, back to it and on from it; and, counted
    // in file order, the cards of texts common in several sets that tell none.
    std::vector<size_t> runBack(texts.size(), 0), runOn(texts.size(), 0), tiesBefore(texts.size() + 1, 0);
    for (size_t i = 0, last = kNone; i < texts.size(); ++i) {
        if (tells[i] < 0) continue;
        const bool same = last != kNone && tells[last] == tells[i];
        runBack[i] = same ? runBack[last] + (texts[last].place != texts[i].place) : 1;
        last = i;
    }
    for (size_t i = texts.size(), next = kNone; i-- > 0;) {
        if (tells[i] < 0) continue;
        const bool same = next != kNone && tells[next] == tells[i];
        runOn[i] = same ? runOn[next] + (texts[next].place != texts[i].place) : 1;
        next = i;
    }
    for (size_t i = 0, lastTie = kNone; i < texts.size(); ++i) {
        bool tie = false;
        if (!ascii[i] && legacy(i) && (texts[i].name || !anyName) && tells[i] < 0) {
            int count = 0;
            for (int candidate : kLegacy) count += common(i, candidate);
            tie = count > 1;
        }
        const bool newCard = tie && (lastTie == kNone || texts[lastTie].place != texts[i].place);
        tiesBefore[i + 1] = tiesBefore[i] + newCard;
        if (tie) lastTie = i;
    }
    // The sets of the runs of cards around a text, as exports are joined whole: the one the texts
    // that tell a set on both sides of it agree on; else those of the sides whose two nearest such
    // texts (of two places) agree, the nearer first. `even`: two sides, as near.
    struct Runs {
        std::vector<int> sets;
        bool even = false;
    };
    auto runsAround = [&](size_t i) {
        Runs runs;
        const size_t b = before[i], a = after[i];
        if (b != kNone && a != kNone && tells[b] == tells[a]) {
            runs.sets.push_back(tells[b]);
            return runs;
        }
        const bool runBefore = b != kNone && setBefore[b] == tells[b];
        const bool runAfter = a != kNone && setAfter[a] == tells[a];
        if (runBefore) runs.sets.push_back(tells[b]);
        if (runAfter) runs.sets.push_back(tells[a]);
        if (runBefore && runAfter) {
            const size_t back = texts[i].place - texts[b].place, ahead = texts[a].place - texts[i].place;
            if (ahead < back) std::swap(runs.sets[0], runs.sets[1]);
            runs.even = ahead == back;
        }
        return runs;
    };

    // Whether the nearest text beyond ASCII of another card before (after) a text is UTF-8 text.
    std::vector<bool> utf8Before(texts.size(), false), utf8After(texts.size(), false);
    for (size_t i = 0, last = kNone, lastOther = kNone; i < texts.size(); ++i) {
        if (last != kNone && texts[last].place != texts[i].place) lastOther = last;
        utf8Before[i] = lastOther != kNone && utf8[lastOther] == Utf8::kText;
        if (!ascii[i]) last = i;
    }
    for (size_t i = texts.size(), next = kNone, nextOther = kNone; i-- > 0;) {
        if (next != kNone && texts[next].place != texts[i].place) nextOther = next;
        utf8After[i] = nextOther != kNone && utf8[nextOther] == Utf8::kText;
        if (!ascii[i]) next = i;
    }

    const std::string replacement = "\xef\xbf\xbd";
    auto choose = [&](size_t i) -> std::string {
        const std::string_view bytes = texts[i].bytes;
        if (utf8[i] == Utf8::kText) return std::string(bytes);
        const Runs runs = runsAround(i);
        // Text of the kinds legacy pairs make by chance is the legacy set around it (a run's,
        // else the file's) where that reads it as common Han.
        if (utf8[i] == Utf8::kWeak) {
            // Among UTF-8 cards on both sides it is of their export (Яна between UTF-8 names).
            if (utf8Before[i] && utf8After[i]) return std::string(bytes);
            std::vector<int> sets = runs.sets.empty() && fileSet >= 0 ? std::vector<int>{fileSet} : runs.sets;
            for (int set : sets)
                if (common(i, set) && reading(i, set)->han) return reading(i, set)->text;
            return std::string(bytes);
        }
        // A text that is not UTF-8 reads in the set where it is all common characters. Where
        // several sets read it so (GBK 李娜 is Big5 燠饑), the run around it tells (the nearer,
        // when runs of two sets are as near), else the set of the app's own users, GB18030.
        int only = -1, count = 0;
        for (int candidate : kLegacy)
            if (common(i, candidate) && count++ == 0) only = candidate;
        if (count == 1) return reading(i, only)->text;
        if (count > 1) {
            // A run of cards common in several sets is told by a run beside it only when that
            // run is the longer (a long run of both sets' names is one export of its own, most
            // likely GBK), or, with runs of one set on both sides, the two together are.
            const size_t b = before[i], a = after[i];
            const size_t ties = tiesBefore[a == kNone ? texts.size() : a] - tiesBefore[b == kNone ? 0 : b + 1];
            const bool agree = b != kNone && a != kNone && tells[b] == tells[a];
            auto told = [&](int set) {
                if (agree) return runBack[b] + runOn[a] > ties;
                return (b != kNone && tells[b] == set && runBack[b] > ties) || (a != kNone && tells[a] == set && runOn[a] > ties);
            };
            std::vector<int> sets;
            for (int set : runs.sets)
                if (common(i, set) && told(set)) sets.push_back(set);
            const int tie = sets.size() == 1 || (!sets.empty() && !runs.even) ? sets[0]
                            : common(i, kGb18030)                             ? kGb18030
                                                                              : only;
            return reading(i, tie)->text;
        }
        // Common nowhere: the set around it is the run's that reads it (mostly common first, the
        // nearer first), else the file's. Broken UTF-8 is one U+FFFD in a file that holds UTF-8
        // or where that set reads it as mostly rare characters; else that set reads it as it can
        // (rare characters of a name: 喆).
        int around = runs.sets.empty() ? fileSet : runs.sets[0];
        for (bool evidence : {false, true})
            for (auto set = runs.sets.rbegin(); set != runs.sets.rend(); ++set)
                if (const auto& made = reading(i, *set); made && (made->evidence || !evidence)) around = *set;
        // A text common text in none of GB18030, Big5 and UTF-8, part by part, nor mostly common
        // in any legacy set, is read in a set of phones of other countries where it is all
        // common letters (山田太郎 in Shift_JIS, Ольга in KOI8-R).
        auto commonSomewhere = [&](std::string_view part) {
            if (isAscii(part)) return false;
            if (readUtf8(part, texts[i].name, commonHan) == Utf8::kText) return true;
            for (int set : {kGb18030, kBig5})
                if (const auto made = read(part, set, texts[i].name); made && made->common) return true;
            return false;
        };
        bool otherSet = utf8[i] == Utf8::kNot || utf8[i] == Utf8::kBroken;
        for (int set : kLegacy)
            if (const auto& made = reading(i, set); made && made->evidence) otherSet = false;
        if (otherSet)
            for (std::string_view part : texts[i].parts ? partsOf(bytes, -1) : std::vector<std::string_view>{bytes})
                otherSet = otherSet && !commonSomewhere(part);
        // Bytes of C0-DF alone are the back half of Shift_JIS's half-width katakana and Cyrillic
        // letters in both Cyrillic sets: where a Cyrillic set reads them as words are written,
        // they are Cyrillic (ОЛЬГА, not ﾎﾋﾜﾃﾀ).
        const bool cyrillicFirst = std::all_of(bytes.begin(), bytes.end(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return b < 0x80 || (b >= 0xC0 && b <= 0xDF);
        });
        const int order[kOtherCount] = {cyrillicFirst ? kKoi8R : kShiftJis, cyrillicFirst ? kWindows1251 : kEucKr,
                                         cyrillicFirst ? kShiftJis : kKoi8R, cyrillicFirst ? kEucKr : kWindows1251};
        for (int set : order)
            if (auto made = otherSet ? readOtherSet(bytes, otherConverter(set), set, texts[i].name) : std::nullopt) return *made;
        const std::optional<Reading> none;
        const auto& inSet = around >= 0 ? reading(i, around) : none;
        if (utf8[i] == Utf8::kBroken && (anyUtf8 || !inSet || !inSet->evidence)) return replacement;
        if (inSet) return inSet->text;
        // Bytes that are UTF-8 with C1 controls and read in no set around them are UTF-8: the
        // controls leave the text later.
        if (utf8[i] == Utf8::kControls) return std::string(bytes);
        if (!texts[i].parts || around < 0) return replacement;
        // A text of parts that reads nowhere as a whole is read part by part in the set around it.
        std::string joined;
        bool first = true;
        for (std::string_view part : partsOf(bytes, around)) {
            if (!first) joined += ';';
            first = false;
            const auto made = read(part, around, texts[i].name);
            joined += made ? made->text : replacement;
        }
        return joined;
    };
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) out.push_back(ascii[i] ? std::string(texts[i].bytes) : choose(i));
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
