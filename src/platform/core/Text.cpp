#include "platform/core/Text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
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
#include <unicode/utf8.h>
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

size_t utf16Length(std::string_view text) {
    // Counted in place, not converted: a long text's length is asked on every key. An ill-formed
    // sequence counts as the conversion makes it, one U+FFFD for each of its maximal parts.
    size_t units = 0;
    const auto size = static_cast<int64_t>(text.size());
    const char* bytes = text.data();
    for (int64_t i = 0; i < size;) {
        if (i + 8 <= size) {
            uint64_t word = 0;
            std::memcpy(&word, bytes + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                units += 8;
                i += 8;
                continue;
            }
        }
        UChar32 c = 0;
        U8_NEXT(bytes, i, size, c);
        units += c > 0xFFFF ? 2 : 1;
    }
    return units;
}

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

// ---- character sets ----
// A text without a charset label is read by one decision over its file: each card's texts get a
// cost under each set that reads them (how unlikely they are as written text there), a change of
// set between neighbouring cards costs (a file is one export or a few joined whole), evidence (a
// byte-order mark, a CHARSET label its set reads, a vCard 3.0 or 4.0 card) lowers a set's cost
// on its card, and the assignment of sets to cards with the least total is the reading
// (`utf8FromUnlabelled`). Costs are in steps of about half a bit: a frequent character of a
// set costs about 20, a rare one 36.

struct ConverterClose {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

// `bytes` read in the character set `name` as UTF-8, bytes it does not define as U+FFFD; nothing
// when the set is unknown.
std::optional<std::string> decoded(std::string_view bytes, const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status) || !converter) return std::nullopt;
    icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter.get(), status);
    if (U_FAILURE(status)) return std::nullopt;
    return utf8(text);
}

// A converter that stops at the first byte sequence it does not map.
Converter strictConverter(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (converter) ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) converter.reset();
    return converter;
}

// Whether a strict converter reads every byte of `bytes`, none of them as a C1 control: ICU reads
// the bytes Windows-1252 leaves undefined (81, 8D, 8F, 90, 9D) as those controls.
bool convertsWhole(UConverter* converter, std::string_view bytes) {
    if (!converter) return false;
    ucnv_resetToUnicode(converter);
    UErrorCode status = U_ZERO_ERROR;
    const char* at = bytes.data();
    while (at < bytes.data() + bytes.size() && U_SUCCESS(status)) {
        const UChar32 c = ucnv_getNextUChar(converter, &at, bytes.data() + bytes.size(), &status);
        if (c >= 0x80 && c <= 0x9F) return false;
    }
    return U_SUCCESS(status);
}

// The costs, in half bits. A Han character costs by how common it is in Chinese text, as measured
// (HanGrades.inc: 5 for the most frequent, about 20 for the everyday ones of names); a change of
// set between cards as much as a few characters; reading one text of a card in another set than
// its card's less. Evidence outweighs the plausibility of a few characters.
constexpr int kImpossible = 1 << 28;
// The free numbers are fitted on a corpus of real exports (fixtures/contacts/corpus): each the
// value where the most cards read as written, and no card an earlier reader read right reads wrong
// (a value one card ahead only at a cliff's edge passed over: Chinese offset 13, UTF-8's 75).
constexpr int kSwitch = 80;         // a change of set between neighbouring cards
constexpr int kAside = 34;          // one text of a card read in another set than the card's
constexpr int kAsideFromUtf8 = 90;  // one text of a UTF-8 card read in a legacy set: its export ends
constexpr int kUnread = 30;         // a text, or a part of one, no set reads: this and its bytes
constexpr int kUnknown = 80;        // a byte or pair a set does not read, in a text it reads but for them
constexpr int kNoSetPerByte = kUnknown / 2;  // a byte beyond ASCII of a text no set reads: half a pair
constexpr int kChineseOffset = 14;  // measured Chinese costs set beside the other sets' costs
constexpr int kKoreanOffset = 2;    // measured Korean costs (Hangul, hanja) set beside them
constexpr int kJapaneseOffset = -1; // measured Japanese costs (kana, kanji) set beside them
constexpr int kBrokenUtf8PerByte = 8;  // UTF-8 with a stray or cut byte, in a UTF-8 card: one U+FFFD
constexpr int kOddUtf8 = 300;      // well-formed UTF-8 no one writes (a name beginning with a mark)
constexpr int kMarkEvidence = 400;  // the card a byte-order mark stands before
constexpr int kLabelEvidence = 80;  // a CHARSET label its set reads, or a vCard 3.0/4.0 card (UTF-8)
// How much shorter reading each card apart must say a file than reading it in runs: a share of
// each card that tells the sets apart, so a book reads the same at any length, and a little
// more, so a file of a few cards does not read apart on one card's say. A one-set book of Russian
// or Hangul names gains up to about 6 a card where the sets' costs misjudge some of its cards
// alike; exports merged card by card gain 10 to 30 a card (and a book of hanja names, Han to
// GBK too, 13 to 20: it reads apart). Both fitted where both corpora read the same (8 to 9 a card,
// 60 to 400 more), from the middle.
constexpr int64_t kApartMarginPerTwoCards = 17;
constexpr int64_t kApartMargin = 200;
// How much less a card must cost in a set than in every set the file tells already for it to tell
// that set too: below it the costs misjudge a card as often as not (a rare GBK Han reads as a
// common kanji in Shift_JIS). Fitted on half the corpora, which read alike from 20 to 34 (at 36 a
// merge's ambiguous run joins its neighbours); the other half reads its books whole from 26.
constexpr int kClear = 30;

// How common each Han character is in Chinese and in Japanese text, measured (see the generator,
// tools/han-grades.py): kHanGrades holds each graded character.
#include "platform/core/HanGrades.inc"

uint32_t hanGrade(UChar32 c) {
    const uint32_t key = uint32_t(c) << 8;
    const auto* found = std::lower_bound(std::begin(kHanGrades), std::end(kHanGrades), key);
    return found != std::end(kHanGrades) && (*found >> 8) == uint32_t(c) ? (*found & 0xFF) : 0;
}
// How common a Han character is in Chinese text: 1-5 a frequency class (its own or its
// traditional form's), 6-8 the General Standard's level 1-3 for one of no class, 0 neither.
uint32_t chineseClass(UChar32 c) { return hanGrade(c) & 0xF; }
// What a Han character costs as Chinese: its class's measured cost, set beside the other sets'
// costs by an offset fitted on the corpus; one of GBK in no class ranks after every class.
int chineseCost(UChar32 c) {
    const uint32_t grade = chineseClass(c);
    return (grade == 0 ? kChineseRareCost : kChineseCost[grade]) - kChineseOffset;
}
// What a full-width kana costs as Japanese: the base kana's class's measured cost, or the others'.
int kanaCost(UChar32 c) { return kKanaCost[c >= 0x3041 && c <= 0x30FF && kBaseKana[c - 0x3041] ? 0 : 1] - kJapaneseOffset; }
// What a kanji costs as Japanese: its class's measured cost, common use first, then names, then the rest.
int kanjiCost(UChar32 c) {
    const uint32_t grade = hanGrade(c) >> 4 & 3;
    return kKanjiCost[grade == 1 ? 0 : grade == 2 ? 1 : 2] - kJapaneseOffset;
}
// What a hanja costs as Korean: its class's measured cost, the education hanja ranked first.
int hanjaCost(UChar32 c) { return kHanjaCost[(hanGrade(c) >> 6 & 1) ? 0 : 1] - kKoreanOffset; }

// What a Hangul syllable of KS X 1001 (EUC-KR lead B0-C8, trail A1-FE) costs as Korean: a syllable
// a hanja reads (the Sino-Korean syllables names and most words are written in) first, the others
// after them.
int hangulCost(unsigned lead, unsigned trail) {
    const unsigned k = (lead - 0xB0) * 94 + trail - 0xA1;
    return kHangulCost[(kSinoKoreanSyllables[k / 8] >> (k % 8) & 1) ? 0 : 1] - kKoreanOffset;
}

// A letter of an alphabet (Cyrillic, Greek) a double-byte set holds in rows of its own: it costs
// as the letter does in a set of one byte a letter.
constexpr int kLetter = 11;
// A Russian letter in KOI8-R or Windows-1251, a byte each: a letter as the double-byte sets' rows cost.
constexpr int kRussianLetter = kLetter;

// In a name, a sign (a full-width "=", "÷", "∞") is what no writer puts there.
constexpr int kSignInName = 40;
bool isAlphabetLetter(UChar32 c) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &status);
    return u_isalpha(c) && (script == USCRIPT_CYRILLIC || script == USCRIPT_GREEK);
}
bool isSign(UChar32 c) {
    const int8_t type = u_charType(c);
    return type == U_MATH_SYMBOL || type == U_CURRENCY_SYMBOL || type == U_MODIFIER_SYMBOL || type == U_OTHER_SYMBOL;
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

void append(std::string& out, UChar32 c) {
    char bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, c);
    out.append(bytes, static_cast<size_t>(length));
}

// The sets a text without a label may be in, and the state of a card no set tells.
enum Set { kUtf8, kGb18030, kBig5, kWindows1252, kShiftJis, kEucKr, kKoi8R, kWindows1251, kSetCount };
constexpr int kNoSet = kSetCount;
constexpr int kStates = kSetCount + 1;


// A mark or a modifier cannot begin a name or a part of one: it leans on a letter before it.
bool leansOnLetter(UChar32 c) {
    const int8_t type = u_charType(c);
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK ||
           type == U_MODIFIER_LETTER || type == U_MODIFIER_SYMBOL;
}

// Whether the bytes are UTF-8 with no ill-formed sequence.
bool wellFormedUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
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

// A code point no UTF-8 writer puts in a text: a private-use one, or one unassigned in the planes
// this library knows whole (newer emoji and Han of the later planes may be unknown to it).
bool isUncleanUnicode(UChar32 c) {
    const int8_t type = u_charType(c);
    const int32_t plane = c >> 16;
    return type == U_PRIVATE_USE_CHAR || (type == U_UNASSIGNED && (plane == 0 || plane >= 4));
}

bool isHan(UChar32 c) {
    UErrorCode status = U_ZERO_ERROR;
    return c >= 0x2E80 && ((c >= 0x20000 && c < 0x40000) || uscript_getScript(c, &status) == USCRIPT_HAN);
}

// Han, kana or Hangul: what the double-byte sets hold beside their alphabets and signs.
bool isEastAsian(UChar32 c) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &status);
    return isHan(c) || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA || script == USCRIPT_HANGUL;
}

// A text as one set reads it: the UTF-8 it gives and what it costs.
struct Reading {
    std::string text;
    int cost = 0;
};

// How a text reads as UTF-8: its cost, or, for bytes with a stray or cut byte (as many whole
// characters above ASCII as broken spots), nothing but `broken`. Chance bytes of the legacy sets
// are rarely well-formed UTF-8, and the short runs that are read as odd text: a name beginning
// with a mark (GBK 郑爽 reads "\u05a3\u02ec"), a modifier standing apart from any letter, letters
// of two scripts (GBK 谢伟 reads Cyrillic and Greek), accented Latin with no ASCII letter. Letters
// of two bytes alone (GBK 小小 reads "СС") cost more than beside ASCII letters. C1 controls are
// the bytes of GBK pairs led by C2 (聰 is C2 94): they cost as a rare character does, so they are
// no sign of UTF-8.
struct Utf8Cost {
    int cost = kImpossible;
    bool broken = false;
    int wholeCost = 0;  // with a stray or cut byte: what its whole characters cost
};
Utf8Cost readUtf8(std::string_view text, bool name, const std::function<bool(UChar32)>& commonHan) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::vector<UChar32> read;
    size_t whole = 0, broken = 0;
    int controls = 0;
    bool asciiLetter = false;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            ++broken;
            continue;
        }
        if (leavesText(c)) {
            controls += c <= 0x9F;
            continue;
        }
        if (isUncleanUnicode(c)) return {};
        whole += c >= 0x80;
        asciiLetter = asciiLetter || isAsciiLetter(c);
        read.push_back(c);
    }
    Utf8Cost result{controls * 40, false};
    if (name) {
        // A part may not begin with a mark; a modifier letter (ʻ in ʻAkaka) touches a letter, and
        // a modifier symbol (a tone mark) stands in no name; the characters of two bytes are
        // letters, marks or a middle dot between letters; what is written in a script is in one
        // script besides Latin; a Latin letter beyond ASCII stands in a name with ASCII letters
        // ("Ó Briain"), full-width ones aside.
        std::optional<UScriptCode> other;
        auto letter = [&](size_t k) { return k < read.size() && u_isalpha(read[k]) && !isModifier(read[k]); };
        bool odd = false;
        for (size_t k = 0; k < read.size() && !odd; ++k) {
            const UChar32 c = read[k];
            if (c < 0x80) continue;
            odd = (isMark(c) && (k == 0 || read[k - 1] == ';')) || (u_charType(c) == U_MODIFIER_SYMBOL && isModifier(c)) ||
                  (isModifier(c) && !letter(k + 1) && !(k > 0 && letter(k - 1))) ||
                  (c < 0x800 && !u_isalpha(c) && !isMark(c) && !(c == 0xB7 && k > 0 && letter(k - 1) && letter(k + 1)));
            const UScriptCode script = nameScript(c);
            if (odd || script == USCRIPT_COMMON || script == USCRIPT_INHERITED) continue;
            if (script == USCRIPT_LATIN) {
                odd = !asciiLetter && !(c >= 0xFF00 && c <= 0xFFEF);
                continue;
            }
            odd = other && *other != script;
            other = script;
        }
        if (odd) result.cost += kOddUtf8;
        // A letter above ASCII standing alone as a word is no name but an initial, written with
        // its point: without one it costs as a sign (GBK pairs read as UTF-8 give lone letters,
        // "Li;À"), as a lone Russian letter does in the sets of one byte a letter.
        for (size_t k = 0; k < read.size(); ++k) {
            const UChar32 c = read[k];
            auto inWord = [&](size_t j) { return j < read.size() && (u_isalpha(read[j]) || isMark(read[j])); };
            if (c < 0x80 || !u_isalpha(c) || isEastAsian(c) || (k > 0 && inWord(k - 1)) || inWord(k + 1)) continue;
            if (!(k + 1 < read.size() && read[k + 1] == '.')) result.cost += kUnknown - (isAlphabetLetter(c) ? kLetter : asciiLetter ? 12 : 16);
        }
    }
    for (UChar32 c : read) {
        if (c < 0x80) continue;
        if (c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x20E3 || u_hasBinaryProperty(c, UCHAR_EMOJI_MODIFIER) ||
            (c >= 0xE0020 && c <= 0xE007F))
            continue;  // an emoji's joiner, variation, skin tone or tag rides with the emoji
        // A Cyrillic or Greek letter costs as it does in a set of one byte a letter (kLetter).
        if (c < 0x800) result.cost += isMark(c) ? 4 : isAlphabetLetter(c) ? kLetter : asciiLetter ? 12 : 16;
        else if (isHan(c)) result.cost += c >= 0x20000 ? 32 : commonHan(c) ? 20 : 28;
        else result.cost += 20;
    }
    if (broken > 0) return {kImpossible, whole > 0 && broken <= whole, result.cost};
    return result;
}

// The sets whose pairs kRussianShapeCost prices, by its rows.
enum RussianShapeSet { kShapeGbk, kShapeBig5 };

// How a double-byte set cuts its text: the bytes the character at `i` takes (0: none starts
// there), and what the character of those bytes costs (by its level in the set's tables).
struct DoubleByteSet {
    size_t (*length)(std::string_view text, size_t i);
    int (*cost)(const unsigned char* bytes, size_t length, UChar32 c);
    RussianShapeSet shape;  // its row of kRussianShapeCost
};

bool isLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// GBK pairs (lead 0x81-0xFE, trail 0x40-0x7E or 0x80-0xFE) and GB18030's four-byte characters
// (lead, digit, lead, digit). GB2312's first level (lead 0xB0-0xD7) holds the frequent Han, its
// second level (0xD8-0xF7) the common ones (婷); the rest of GBK is rare Han (喆, 堃, 镕).
const DoubleByteSet kGb18030Set = {
    [](std::string_view text, size_t i) -> size_t {
        auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        auto isDigit = [](unsigned char b) { return b >= 0x30 && b <= 0x39; };
        if (!isLeadByte(byte(i))) return 0;
        if (i + 3 < text.size() && isDigit(byte(i + 1)) && isLeadByte(byte(i + 2)) && isDigit(byte(i + 3))) return 4;
        if (i + 1 < text.size() && byte(i + 1) >= 0x40 && byte(i + 1) != 0x7F && byte(i + 1) != 0xFF) return 2;
        return 0;
    },
    [](const unsigned char*, size_t length, UChar32 c) {
        if (length == 4) return 40;
        if (isAlphabetLetter(c)) return kLetter;
        if (!isHan(c)) return 32;
        return chineseCost(c);
    },
    kShapeGbk};

// Big5 pairs (trail 0x40-0x7E or 0xA1-0xFE): its first level (0xA440-0xC67E) holds the 5,401
// characters in everyday use, its second level the less common. Its user-defined rows read as
// private use. (A first-level character that GB2312 holds only in its second level is a rare
// one written alike on both sides: see readDoubleByte.)
const DoubleByteSet kBig5Set = {
    [](std::string_view text, size_t i) -> size_t {
        if (!isLeadByte(static_cast<unsigned char>(text[i])) || i + 1 >= text.size()) return 0;
        const auto trail = static_cast<unsigned char>(text[i + 1]);
        return (trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE) ? 2 : 0;
    },
    [](const unsigned char* bytes, size_t, UChar32 c) {
        if (isAlphabetLetter(c)) return kLetter;
        if (!isHan(c)) return 32;
        // A character of a frequency class, or everyday in simplified text, is frequent; one
        // of the General Standard's rarer levels only is rare on both sides (GBK 李娜 reads 燠饑
        // in Big5); of the others, Big5's first level ranks next in traditional text, measured
        // as a class, and its second is rare.
        const uint32_t grade = chineseClass(c);
        const unsigned code = bytes[0] << 8 | bytes[1];
        return grade >= 1 && grade <= 6           ? chineseCost(c)
               : grade >= 7                       ? kGeneralStandardCost[grade - 7] - kChineseOffset
               : code >= 0xA440 && code <= 0xC67E ? kBig5FirstLevelCost - kChineseOffset
                                                  : kBig5SecondLevelCost - kChineseOffset;
    },
    kShapeBig5};

bool wordPunctuation(unsigned char c);

// What a double-byte set's reading of a name pays for words whose bytes are Russian words as a
// name writes them in KOI8-R or Windows-1251: every byte a letter (C0-FF), a capital, then small
// letters, a vowel among them, four letters or more. Each pair costs the measured cost of its
// quarter of C0-FF x C0-FF in the set (kRussianShapeCost). The costs of characters see which
// character a pair is, not where its bytes fall; such a word's bytes fall where a name's Han seldom
// do (a capital of KOI8-R, then its small letters, is a pair led by E0-FF, trail C0-DF: 1 in 1,200
// of GBK's Han), and the longer the word, the less often.
int russianShapeCost(std::string_view text, RussianShapeSet set) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    int total = 0;
    for (size_t i = 0; i < text.size();) {
        if (byte(i) < 0x80) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && byte(end) >= 0x80) ++end;
        const size_t start = i;
        i = end;
        if (end - start < 4 || (end - start) % 2 != 0 || (start > 0 && !wordPunctuation(byte(start - 1))) ||
            (end < text.size() && !wordPunctuation(byte(end))))
            continue;
        if (!std::all_of(text.begin() + long(start), text.begin() + long(end), [](char c) { return static_cast<unsigned char>(c) >= 0xC0; }))
            continue;
        // KOI8-R writes small letters C0-DF and capitals E0-FF; Windows-1251 the other way round.
        static constexpr std::string_view kKoi8Vowels = "\xC0\xC1\xC5\xC9\xCF\xD1\xD5\xD9\xDC";
        static constexpr std::string_view kWindows1251Vowels = "\xE0\xE5\xE8\xEE\xF3\xFB\xFD\xFE\xFF";
        bool shaped = false;
        for (const bool koi8 : {true, false}) {
            auto capital = [&](size_t k) { return (byte(k) >= 0xE0) == koi8; };
            bool cased = capital(start), vowel = false;
            for (size_t k = start; k < end; ++k) {
                if (k > start) cased = cased && !capital(k);
                vowel = vowel || (koi8 ? kKoi8Vowels : kWindows1251Vowels).find(static_cast<char>(byte(k))) != std::string_view::npos;
            }
            shaped = shaped || (cased && vowel);
        }
        if (!shaped) continue;
        for (size_t k = start; k < end; k += 2) total += kRussianShapeCost[set][(byte(k) >= 0xE0) * 2 + (byte(k + 1) >= 0xE0)];
    }
    return total;
}

// Where a name joins Han, kana or Hangul to an ASCII letter. A name seldom does ("驶Akaka" is
// UTF-8 ʻAkaka): a join is as unlikely as a text read aside, and costs as much; one between two
// letters is an accented Latin letter misread ("R鲞ler" for "Rößler"). Every set that reads the
// pair as Han, kana or Hangul pays alike, so the ASCII around it tells no such set from another.
struct LatinJoins {
    enum Kind { kOther, kLatin, kEastAsian };
    int count = 0;
    bool between = false;
    Kind before2 = kOther, before = kOther;
    void next(Kind kind) {
        if ((before == kEastAsian && kind == kLatin) || (before == kLatin && kind == kEastAsian)) ++count;
        between = between || (before2 == kLatin && before == kEastAsian && kind == kLatin);
        before2 = before;
        before = kind;
    }
};

// The text in a double-byte set when every character decodes to a clean one. In a name, a Han
// character between two ASCII letters is an accented Latin letter misread ("R鲞ler" for
// "Rößler"); one Latin letter beside Chinese is ordinary ("ABC保险", "T恤"), and an address holds
// letters between characters ("B栋A座").
// `rareOnBothSides` tells a Big5 character that GB2312 holds in its second level: the first
// levels of both sets hold the characters in everyday use, traditional or simplified, so one
// that is in both but in GB2312's second level is rare on both sides (GBK 李娜 reads 燠饑 in Big5).
std::optional<Reading> readDoubleByte(std::string_view text, UConverter* converter, const DoubleByteSet& set, bool name) {
    if (!converter) return std::nullopt;
    ucnv_resetToUnicode(converter);
    Reading reading;
    LatinJoins joins;
    enum Kind { kOther, kLetter, kAlphabet } before = kOther;
    for (size_t i = 0; i < text.size();) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data() + i);
        Kind kind = kOther;
        LatinJoins::Kind join = LatinJoins::kOther;
        if (bytes[0] < 0x80) {
            reading.text += text[i];
            kind = isAsciiLetter(bytes[0]) ? kLetter : kOther;
            join = kind == kLetter ? LatinJoins::kLatin : LatinJoins::kOther;
            ++i;
        } else {
            const size_t length = set.length(text, i);
            if (length == 0) return std::nullopt;
            UErrorCode status = U_ZERO_ERROR;
            const char* at = text.data() + i;
            const UChar32 c = ucnv_getNextUChar(converter, &at, at + length, &status);
            if (U_FAILURE(status) || at != text.data() + i + length || isUnclean(c)) return std::nullopt;
            // A letter of an alphabet costs as a letter within a word; a word's first as a sign.
            const int cost = isAlphabetLetter(c) && before != kAlphabet ? 32 : set.cost(bytes, length, c);
            reading.cost += cost + (name && isSign(c) ? kSignInName : 0);
            if (isAlphabetLetter(c)) kind = kAlphabet;
            if (isEastAsian(c)) join = LatinJoins::kEastAsian;
            append(reading.text, c);
            i += length;
        }
        joins.next(join);
        before = kind;
    }
    if (name && joins.between) return std::nullopt;
    if (name) reading.cost += kAside * joins.count;
    if (name) reading.cost += russianShapeCost(text, set.shape);
    return reading;
}

bool isCurlyQuote(UChar32 c) { return c == 0x2018 || c == 0x2019 || c == 0x201A || c == 0x201C || c == 0x201D || c == 0x201E; }


// Latin text in Windows-1252: no undefined byte, and in a name only letters and curly quotes above
// ASCII, a run of more than one of them touching an ASCII letter ("Ó Briain", "Rößler"). Accents
// and quotes inside or around Latin words ("O’Brien", "“Li”") are ordinary; Cyrillic words and
// Chinese pairs read as letters too, but never beside an ASCII one, and cost more. Outside names
// a byte above ASCII may be any sign ("5 € ab 2°C").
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
        // A letter of a name touches letters, blanks and punctuation, not a sign ("É@" is Big5 乂).
        auto sign = [&](size_t k) { return !isAsciiLetter(byte(k)) && !wordPunctuation(byte(k)); };
        if (name && ((i > 0 && sign(i - 1)) || (end < text.size() && sign(end)))) return std::nullopt;
        // A lone sign outside names is ordinary ("5 €"); a letter standing apart from Latin letters
        // is not.
        const int each = latin && besideLetter ? 12 : !name && end - i == 1 && !u_isalpha(read[i]) ? 16 : 24;
        reading.cost += each * int(end - i);
        // A modifier standing alone after a word ("Insurance˜") is a byte no set here reads.
        if (end - i == 1 && u_charType(read[i]) == U_MODIFIER_SYMBOL && besideLetter) reading.cost += kUnknown - each;
        i = end;
    }
    // A word of a name with an accented letter is cased as words are: after its first letter all
    // small or all capitals ("ŽR“c" is Shift_JIS 山田).
    if (name) {
        for (size_t k = 0; k < read.size();) {
            size_t end = k;
            bool above = false, small = true, capitals = true;
            for (; end < read.size() && u_isalpha(read[end]); ++end) {
                above = above || read[end] >= 0x80;
                if (end > k) small = small && u_islower(read[end]), capitals = capitals && u_isupper(read[end]);
            }
            if (above && !small && !capitals) return std::nullopt;
            k = std::max(end, k + 1);
        }
    }
    for (UChar32 c : read) append(reading.text, c);
    return reading;
}

// Whether a word of Cyrillic is written as words are: its letters after the first all small, or
// all capitals; in a name, a word all small is not one (a name starts with a capital). KOI8-R and
// Windows-1251 both read either's bytes as letters, with the cases swapped: ОЛЬГА in Windows-1251
// is олэцю in KOI8-R.
bool cyrillicCase(const std::vector<UChar32>& letters, bool name) {
    bool small = !name || u_isupper(letters.front()), capitals = true, vowel = false;
    for (size_t k = 0; k < letters.size(); ++k) {
        capitals = capitals && u_isupper(letters[k]);
        if (k > 0) small = small && u_islower(letters[k]);
        const UChar32 lower = u_tolower(letters[k]);
        vowel = vowel || std::u32string_view(U"аеёиоуыэюяіїєў").find(char32_t(lower)) != std::u32string_view::npos;
    }
    // A word of a name of more than one letter holds a vowel ("Бх" is GBK 刘).
    if (name && letters.size() > 1 && !vowel) return false;
    return small || capitals;
}

// An ASCII byte that may touch a word of Russian letters: a space or punctuation.
bool wordPunctuation(unsigned char c) { return c == ' ' || c == '\t' || std::strchr(".,;:!?-'\"()/", c) != nullptr; }

// The text in a set of phones of other countries: Shift_JIS (kana and first-level kanji frequent,
// second-level kanji rare, half-width kana a byte each), EUC-KR (Hangul frequent, hanja rare) or
// KOI8-R and Windows-1251 (Russian letters, a byte each, in words cased as words are). An ASCII
// word beside Russian ones costs nothing: its bytes are the same in every set.
std::optional<Reading> readOtherSet(std::string_view text, UConverter* converter, int set, bool name) {
    if (!converter) return std::nullopt;
    ucnv_resetToUnicode(converter);
    Reading reading;
    std::vector<UChar32> word;
    const bool cyrillic = set == kKoi8R || set == kWindows1251;
    bool oneByteLetter = false;
    bool alphabetBefore = false;  // the character before is a letter of an alphabet (Shift_JIS's Cyrillic rows)
    LatinJoins joins;
    int russianLetters = 0, signs = 0;
    size_t halfWidthRun = 0;  // half-width kana in a row
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    for (size_t i = 0; i <= text.size();) {
        if (i < text.size() && byte(i) < 0x80) joins.next(isAsciiLetter(byte(i)) ? LatinJoins::kLatin : LatinJoins::kOther);
        if (i == text.size() || byte(i) < 0x80) {
            alphabetBefore = false;
            if (!word.empty() && !cyrillicCase(word, name)) return std::nullopt;
            // Outside names, Russian is written in small letters more than in capitals.
            if (!name && word.size() > 1 && std::all_of(word.begin(), word.end(), [](UChar32 c) { return u_isupper(c); }))
                reading.cost += 6 * int(word.size() - 1);
            // A Russian word of one letter in a name is an initial, written with a point: without
            // one it costs as a sign ("Ó Briain" is no "У Briain").
            if (name && word.size() == 1 && !(i < text.size() && byte(i) == '.')) reading.cost += 32 - kRussianLetter;
            // So is a half-width kana alone ("ﾓ Briain" is Ó Briain).
            if (name && halfWidthRun == 1 && !(i < text.size() && byte(i) == '.')) reading.cost += 32 - (kKanaCost[0] - kJapaneseOffset);
            halfWidthRun = 0;
            // No word of one-byte letters (Russian, half-width kana) mixes in Latin letters ("MЭller"
            // is Müller) or touches ASCII signs other than punctuation (an address's "@").
            if (i < text.size() && oneByteLetter && (isAsciiLetter(byte(i)) || !wordPunctuation(byte(i)))) return std::nullopt;
            oneByteLetter = false;
            word.clear();
            if (i == text.size()) break;
            reading.text += text[i++];
            continue;
        }
        size_t length = 1;
        int cost = 32;
        bool kana = false;  // a full-width kana of Shift_JIS's rows: its cost by the character, below
        const unsigned char lead = byte(i), trail = i + 1 < text.size() ? byte(i + 1) : 0;
        switch (set) {
        case kShiftJis:
            if (lead >= 0xA1 && lead <= 0xDF) {
                // Half-width katakana, nearly all the base kana in another width, cost as those.
                cost = lead >= 0xA6 ? kKanaCost[0] - kJapaneseOffset : 32;
            } else {
                length = 2;
                kana = (lead == 0x81 && trail == 0x5B) || (lead == 0x82 && trail >= 0x9F && trail <= 0xF1) ||
                       (lead == 0x83 && trail >= 0x40 && trail <= 0x96);
            }
            break;
        case kEucKr:
            length = 2;
            // Hangul syllables by their class's measured cost; a hanja's below, by the character.
            cost = lead >= 0xB0 && lead <= 0xC8 && trail >= 0xA1 ? hangulCost(lead, trail) : 32;
            break;
        case kKoi8R: cost = lead >= 0xC0 || lead == 0xA3 || lead == 0xB3 ? kRussianLetter : 32; break;
        default: cost = lead >= 0xC0 || lead == 0xA8 || lead == 0xB8 ? kRussianLetter : 32; break;
        }
        if (i + length > text.size()) return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        const char* at = text.data() + i;
        const UChar32 c = ucnv_getNextUChar(converter, &at, at + length, &status);
        if (U_FAILURE(status) || at != text.data() + i + length || isUnclean(c)) return std::nullopt;
        if (set == kShiftJis && length == 2) {
            if (isHan(c)) cost = kanjiCost(c);
            else if (kana) cost = kanaCost(c);
            else if (isAlphabetLetter(c)) cost = alphabetBefore ? kLetter : 32;
            else if (name && isSign(c)) cost += kSignInName;
        }
        if (set == kEucKr && isHan(c)) cost = hanjaCost(c);
        // EUC-KR's Cyrillic and Greek rows are letters too, as Shift_JIS's are.
        if (set == kEucKr && isAlphabetLetter(c)) cost = alphabetBefore ? kLetter : 32;
        alphabetBefore = (set == kShiftJis || set == kEucKr) && length == 2 && isAlphabetLetter(c);
        const bool russianLetter = cyrillic && cost == kRussianLetter;
        const bool letter = russianLetter || (set == kShiftJis && length == 1 && lead >= 0xA6);
        halfWidthRun = set == kShiftJis && length == 1 && lead >= 0xA6 ? halfWidthRun + 1 : 0;
        if (letter && i > 0 && byte(i - 1) < 0x80 && (isAsciiLetter(byte(i - 1)) || !wordPunctuation(byte(i - 1))))
            return std::nullopt;
        oneByteLetter = letter;
        if (russianLetter) {
            word.push_back(c);
        } else {
            if (!word.empty() && !cyrillicCase(word, name)) return std::nullopt;
            word.clear();
            if (name && cyrillic) return std::nullopt;  // a name of Russian letters holds no other sign
        }
        joins.next(length == 2 && isEastAsian(c) ? LatinJoins::kEastAsian : LatinJoins::kOther);
        russianLetters += russianLetter;
        signs += cyrillic && !russianLetter;
        reading.cost += cost;
        append(reading.text, c);
        i += length;
    }
    if (name && joins.between) return std::nullopt;
    if (name) reading.cost += kAside * joins.count;
    // A text of no Russian letter is no Russian: its signs are bytes the set reads as nothing
    // written ("Acme Ltd│").
    if (russianLetters == 0) reading.cost += (kUnknown - 32) * signs;
    return reading;
}

// The set a charset label names, if it is one of them.
std::optional<int> setNamed(const std::string& name) {
    if (name == "utf-8" || name == "utf8") return kUtf8;
    if (name == "gb18030") return kGb18030;
    if (name == "big5" || name == "big5-hkscs" || name == "cp950" || name == "x-big5") return kBig5;
    if (name == "windows-1252" || name == "cp1252" || name == "iso-8859-1" || name == "latin1" || name == "iso-8859-15")
        return kWindows1252;
    if (name == "shift_jis" || name == "sjis" || name == "cp932" || name == "windows-31j") return kShiftJis;
    if (name == "euc-kr" || name == "cp949" || name == "ks_c_5601-1987") return kEucKr;
    if (name == "koi8-r") return kKoi8R;
    if (name == "windows-1251" || name == "cp1251") return kWindows1251;
    return std::nullopt;
}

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
        } else if (byte >= 0x80 && (set == kShiftJis || set == kEucKr) && !(set == kShiftJis && byte >= 0xA1 && byte <= 0xDF)) {
            i += i + 1 < text.size() ? 2 : 1;
        } else {
            ++i;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The readers of one file's texts: converters made once per file.
class SetReader {
public:
    SetReader() {
        static constexpr const char* kNames[kSetCount] = {"UTF-8",     "gb18030", "big5",   "windows-1252",
                                                          "Shift_JIS", "EUC-KR",  "KOI8-R", "windows-1251"};
        for (int set = kGb18030; set < kSetCount; ++set) converters_[set] = strictConverter(kNames[set]);
    }

    // Whether a Han character is a common one: of a frequency class in Chinese, or a Japanese
    // common-use or name kanji.
    static bool commonHan(UChar32 c) { return (hanGrade(c) & 0xF) - 1u < 5u || (hanGrade(c) >> 4 & 3) != 0; }

    // The text in a set, whole; nothing where the set cannot read it. UTF-8 with a stray or cut
    // byte reads nowhere whole.
    std::optional<Reading> read(std::string_view bytes, int set, bool name) {
        std::optional<Reading> reading;
        switch (set) {
        case kUtf8:
            if (const Utf8Cost cost = utf8(bytes, name); cost.cost < kImpossible) reading = Reading{std::string(bytes), cost.cost};
            return reading;
        case kGb18030: reading = readDoubleByte(bytes, converters_[set].get(), kGb18030Set, name); break;
        case kBig5:
            reading = readDoubleByte(bytes, converters_[set].get(), kBig5Set, name);
            break;
        case kWindows1252: reading = readWindows1252(bytes, converters_[set].get(), name); break;
        default: reading = readOtherSet(bytes, converters_[set].get(), set, name); break;
        }
        if (reading && name && beginsWithLeaner(reading->text)) reading.reset();
        return reading;
    }

    // The text in a set but for the bytes or pairs it does not read (an undefined or user-defined
    // cell, a stray or cut byte), each one U+FFFD and costing kUnknown; nothing where the set reads
    // every byte. The rest reads as it would with a blank there.
    std::optional<Reading> readBut(std::string_view bytes, int set, bool name) {
        std::string blanked;
        blanked.reserve(bytes.size());
        std::vector<bool> unread;  // for each blank of `blanked`, whether it stands for an unread unit
        int units = 0;
        auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
        for (size_t i = 0; i < bytes.size();) {
            if (byte(i) < 0x80) {
                if (bytes[i] == ' ') unread.push_back(false);
                blanked += bytes[i++];
                continue;
            }
            const size_t length = unitLength(bytes, i, set);
            if (readsUnit(bytes.substr(i, length), set)) {
                blanked.append(bytes.substr(i, length));
            } else {
                blanked += ' ';
                unread.push_back(true);
                ++units;
            }
            i += length;
        }
        if (units == 0) return std::nullopt;
        std::optional<Reading> reading = this->read(blanked, set, name);
        if (!reading) return reading;
        std::string text;
        size_t blank = 0;
        for (char c : reading->text) {
            if (c == ' ' && blank < unread.size() && unread[blank++]) text += "\xef\xbf\xbd";
            else text += c;
        }
        reading->text = std::move(text);
        reading->cost += kUnknown * units;
        return reading;
    }

    Utf8Cost utf8(std::string_view bytes, bool name) {
        return readUtf8(bytes, name, [this](UChar32 c) { return commonHan(c); });
    }

    // Whether a set reads the bytes with no byte it leaves undefined.
    bool reads(std::string_view bytes, int set) {
        return set == kUtf8 ? wellFormedUtf8(bytes) : convertsWhole(converters_[set].get(), bytes);
    }

private:
    // The bytes the character at `i` (above ASCII) takes in a set, or 1 where none starts there.
    static size_t unitLength(std::string_view text, size_t i, int set) {
        auto byte = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
        switch (set) {
        case kUtf8: {
            int32_t at = int32_t(i);
            UChar32 c;
            U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), at, int32_t(text.size()), c);
            return size_t(at) - i;
        }
        case kGb18030: return std::max<size_t>(1, kGb18030Set.length(text, i));
        case kBig5: return std::max<size_t>(1, kBig5Set.length(text, i));
        case kShiftJis: {
            if (byte(i) >= 0xA1 && byte(i) <= 0xDF) return 1;
            const unsigned trail = byte(i + 1);
            return (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC) ? 2 : 1;
        }
        case kEucKr: return byte(i + 1) >= 0xA1 && byte(i + 1) <= 0xFE ? 2 : 1;
        default: return 1;
        }
    }
    // Whether a set reads one character's bytes as a clean character.
    bool readsUnit(std::string_view unit, int set) {
        if (set == kUtf8) {
            int32_t at = 0;
            UChar32 c;
            U8_NEXT(reinterpret_cast<const uint8_t*>(unit.data()), at, int32_t(unit.size()), c);
            return c >= 0 && size_t(at) == unit.size() && !isUncleanUnicode(c);
        }
        UConverter* converter = converters_[set].get();
        if (!converter) return false;
        ucnv_resetToUnicode(converter);
        UErrorCode status = U_ZERO_ERROR;
        const char* at = unit.data();
        const UChar32 c = ucnv_getNextUChar(converter, &at, unit.data() + unit.size(), &status);
        return U_SUCCESS(status) && at == unit.data() + unit.size() && !isUnclean(c);
    }

    std::array<Converter, kSetCount> converters_;
};

// How a text reads in a card of a state: whole in that set, part by part (each part in that set
// or aside in the set that reads it), alone in another set, or, where no set reads it, with
// U+FFFD for the bytes no set reads.
struct Choice {
    int cost = kImpossible;
    enum Kind { kWhole, kParts, kBut, kAsideIn, kReplaced } kind = kReplaced;
    int set = kNoSet;
};

// The bytes of a text that are not plain ASCII: those above it, and an ASCII byte that ends a
// pair a byte above it leads (GBK 乂 is 81 56).
int bytesAbove(std::string_view bytes) {
    int count = 0;
    size_t run = 0;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) & 0x80) {
            ++count, ++run;
            continue;
        }
        count += run % 2 == 1 && c >= 0x40;
        run = 0;
    }
    return count;
}

// What a text, or a part of one, that no set reads costs: U+FFFD for its bytes.
int unread(std::string_view bytes) { return kUnread + kNoSetPerByte * bytesAbove(bytes); }

// What reading a text in another set than its card's costs.
int asideCost(int state) { return state == kUtf8 ? kAsideFromUtf8 : kAside; }

// A text's costs, made once: whole in each set, part by part in each state, and as UTF-8 with a
// stray byte.
struct TextCosts {
    std::array<int, kSetCount> whole{};
    std::array<int, kStates> parts{};
    std::array<int, kSetCount> but{};  // in a set but for the bytes or pairs it does not read
    bool anyWhole = false;  // some set reads the text with no byte it leaves undefined
    bool brokenUtf8 = false;
    int brokenUtf8Cost = 0;  // its whole characters, as UTF-8
    int bytesAbove = 0;
};

// How one part of a text reads in a card of `state`: in that set, else aside in the set that
// reads it at the least cost, else U+FFFD (set kNoSet).
struct PartChoice {
    int cost = kImpossible;
    int set = kNoSet;
    bool but = false;  // read in `set` but for the bytes or pairs it does not read
};
PartChoice choosePart(SetReader& reader, std::string_view part, int state, bool name) {
    PartChoice best{unread(part), kNoSet};
    bool read = false;
    for (int set = 0; set < kSetCount; ++set) {
        const auto reading = reader.read(part, set, name);
        if (!reading) continue;
        const int cost = reading->cost + (set == state ? 0 : asideCost(state));
        if (!read || cost < best.cost) best = {cost, set};
        read = true;
    }
    // One unread byte spoils only itself here too: the part in its card's set but for it.
    if (!read && state < kSetCount)
        if (const auto reading = reader.readBut(part, state, name); reading && reading->cost < best.cost) best = {reading->cost, state, true};
    return best;
}

TextCosts costsOf(SetReader& reader, const UnlabelledText& text) {
    TextCosts costs;
    costs.whole.fill(kImpossible);
    costs.parts.fill(kImpossible);
    costs.but.fill(kImpossible);
    costs.bytesAbove = bytesAbove(text.bytes);
    for (int set = 0; set < kSetCount; ++set) {
        if (set == kUtf8) {
            const Utf8Cost cost = reader.utf8(text.bytes, text.name);
            costs.whole[set] = cost.cost;
            costs.brokenUtf8 = cost.broken;
            costs.brokenUtf8Cost = cost.wholeCost;
        } else if (const auto reading = reader.read(text.bytes, set, text.name)) {
            costs.whole[set] = reading->cost;
        }
        costs.anyWhole = costs.anyWhole || costs.whole[set] < kImpossible;
        if (costs.whole[set] >= kImpossible)
            if (const auto reading = reader.readBut(text.bytes, set, text.name)) costs.but[set] = reading->cost;
    }
    if (!text.parts) return costs;
    for (int state = 0; state < kStates; ++state) {
        if (state < kSetCount && costs.whole[state] < kImpossible) continue;
        int sum = 0;
        bool elsewhere = false;
        for (std::string_view part : partsOf(text.bytes, state)) {
            if (isAscii(part)) continue;
            const PartChoice choice = choosePart(reader, part, state, text.name);
            sum += choice.cost;
            elsewhere = elsewhere || choice.set != state;
        }
        // A part read aside or left U+FFFD only where no set reads the whole text: one that does
        // reads it whole.
        if (!(elsewhere && costs.anyWhole)) costs.parts[state] = sum;
    }
    return costs;
}

// The least cost of a text in a card of `state`, and how. On the card a UTF-8 mark stands
// before, well-formed UTF-8 is UTF-8, whatever it reads as. U+FFFD is no reading that competes:
// a text some set reads is read, in its card's set or aside; only a text no set reads keeps
// U+FFFD for its bytes.
Choice choose(const TextCosts& costs, int state, bool marked) {
    if (marked && state == kUtf8 && costs.whole[kUtf8] < kImpossible) return {0, Choice::kWhole, kUtf8};
    Choice best;
    auto consider = [&](int cost, Choice::Kind kind, int set) {
        if (cost < best.cost) best = {cost, kind, set};
    };
    if (state < kSetCount) consider(costs.whole[state], Choice::kWhole, state);
    // A byte or pair the card's set does not read spoils only itself.
    if (state < kSetCount) consider(costs.but[state], Choice::kBut, state);
    consider(costs.parts[state], Choice::kParts, state);
    for (int set = 0; set < kSetCount; ++set) {
        if (set == state) continue;
        if (costs.whole[set] < kImpossible) consider(costs.whole[set] + asideCost(state), Choice::kAsideIn, set);
    }
    if (!costs.anyWhole) {
        if (state == kUtf8 && costs.brokenUtf8)
            consider(kUnread + kBrokenUtf8PerByte * costs.bytesAbove + costs.brokenUtf8Cost, Choice::kReplaced, kUtf8);
        // However long the text, it has a reading: U+FFFD for its bytes.
        if (best.cost >= kImpossible || kUnread + kNoSetPerByte * costs.bytesAbove < best.cost)
            best = {std::min(kImpossible - 1, kUnread + kNoSetPerByte * costs.bytesAbove), Choice::kReplaced, kNoSet};
    }
    return best;
}

// Bytes no set reads: each run of bytes above ASCII one U+FFFD, the ASCII around them as written;
// in a UTF-8 card, UTF-8 with a stray or cut byte keeps its whole characters.
std::string replacedRuns(std::string_view bytes, bool utf8Card) {
    if (utf8Card) {
        std::string out;
        icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size()))).toUTF8String(out);
        return out;
    }
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        if (!(static_cast<unsigned char>(bytes[i]) & 0x80)) {
            out += bytes[i++];
            continue;
        }
        while (i < bytes.size() && (static_cast<unsigned char>(bytes[i]) & 0x80)) ++i;
        out += "\xef\xbf\xbd";
    }
    return out;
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

namespace {

// A strict converter of the thread's own for a set, made once (labelled values name few sets);
// null for a set this library does not know.
UConverter* threadConverter(const std::string& name) {
    thread_local std::map<std::string, Converter> converters;
    auto found = converters.find(name);
    if (found == converters.end()) found = converters.emplace(name, strictConverter(name.c_str())).first;
    return found->second.get();
}

}  // namespace

bool knowsCharset(std::string_view charset) {
    const std::string name = charsetName(charset);
    return name == "utf-8" || name == "utf8" || threadConverter(name) != nullptr;
}

bool charsetReads(std::string_view bytes, std::string_view charset) {
    const std::string name = charsetName(charset);
    if (name == "utf-8" || name == "utf8") return wellFormedUtf8(bytes);
    return convertsWhole(threadConverter(name), bytes);
}

namespace {

// What naming one of `count` things costs, in half bits.
int64_t namingOneOf(int count) { return int64_t(std::ceil(2 * std::log2(double(count)))); }

// The sets a file's cards tell: the one that reads the whole file for least, those its exports'
// first and last cards read best in, and each that some card reads for kClear less than any set
// told before (all such sets of a round told at once, so the order of the cards does not matter).
std::array<bool, kStates> toldSets(const std::vector<std::array<int, kStates>>& cost, const std::vector<bool>& startsExport) {
    std::array<int64_t, kStates> whole{};
    std::array<bool, kStates> told{};
    for (size_t card = 0; card < cost.size(); ++card) {
        for (int state = 0; state < kStates; ++state) whole[state] += cost[card][state];
        const bool end = card == 0 || startsExport[card] || card + 1 == cost.size() || startsExport[card + 1];
        if (end) told[std::min_element(cost[card].begin(), cost[card].end()) - cost[card].begin()] = true;
    }
    told[std::min_element(whole.begin(), whole.end()) - whole.begin()] = true;
    for (bool more = true; more;) {
        std::array<bool, kStates> now = told;
        for (const auto& card : cost) {
            const int best = int(std::min_element(card.begin(), card.end()) - card.begin());
            if (told[best]) continue;
            int leastTold = kImpossible;
            for (int state = 0; state < kStates; ++state)
                if (told[state]) leastTold = std::min(leastTold, card[state]);
            now[best] = now[best] || leastTold - card[best] >= kClear;
        }
        more = now != told;
        told = now;
    }
    return told;
}

// The cards read apart: each card that tells the sets apart in the state where it costs least,
// with what naming that state costs among the file's cards, each state's share learned from the
// file itself (Krichevsky and Trofimov's estimate, half a card to each state to begin with).
// `states` comes in as the runs read them (a card that tells nothing keeps its state) and goes
// out read apart; the total is the cards' costs and the states' naming, in half bits.
int64_t readApart(const std::vector<std::array<int, kStates>>& cost, std::vector<int>& states, size_t& tellingCount) {
    std::vector<size_t> telling;
    for (size_t card = 0; card < cost.size(); ++card)
        if (std::any_of(cost[card].begin(), cost[card].end(), [&](int c) { return c != cost[card][0]; }))
            telling.push_back(card);
    std::array<double, kStates> share;
    share.fill(1.0 / kStates);
    std::array<size_t, kStates> counts{};
    // Each card in its cheapest state at the shares, the shares anew from the states, until
    // no card moves (each round lowers the total; a few rounds settle it).
    for (int round = 0; round < 32; ++round) {
        bool moved = false;
        counts.fill(0);
        for (size_t card : telling) {
            int best = states[card];
            double least = cost[card][best] - 2 * std::log2(share[best]);
            for (int state = 0; state < kStates; ++state) {
                const double c = cost[card][state] - 2 * std::log2(share[state]);
                if (c < least) least = c, best = state;
            }
            moved = moved || best != states[card];
            states[card] = best;
            ++counts[best];
        }
        for (int state = 0; state < kStates; ++state)
            share[state] = (counts[state] + 0.5) / (double(telling.size()) + kStates / 2.0);
        if (!moved && round > 0) break;
    }
    // The naming of the states of all the telling cards: the estimate's code length.
    double naming = std::lgamma(telling.size() + kStates / 2.0) - std::lgamma(kStates / 2.0);
    for (int state = 0; state < kStates; ++state) naming -= std::lgamma(counts[state] + 0.5) - std::lgamma(0.5);
    tellingCount = telling.size();
    int64_t total = int64_t(std::ceil(2 * naming / std::log(2.0)));
    for (size_t card = 0; card < cost.size(); ++card) total += cost[card][states[card]];
    return total;
}

}  // namespace

std::vector<std::string> utf8FromUnlabelled(const std::vector<UnlabelledText>& texts, const std::vector<CardEvidence>& evidence) {
    SetReader reader;
    // The cards in file order: those of the texts and those the evidence names.
    std::vector<size_t> places;
    for (const UnlabelledText& text : texts)
        if (places.empty() || places.back() != text.place) places.push_back(text.place);
    for (const CardEvidence& said : evidence) places.push_back(said.place);
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    auto cardOf = [&](size_t place) { return size_t(std::lower_bound(places.begin(), places.end(), place) - places.begin()); };

    // What each card costs in each state: its texts' least costs, less its evidence.
    std::vector<std::array<int, kStates>> cost(places.size());
    std::vector<bool> startsExport(places.size(), false);
    for (auto& card : cost) card.fill(0);
    std::vector<bool> marked(places.size(), false);
    for (const CardEvidence& said : evidence) marked[cardOf(said.place)] = marked[cardOf(said.place)] || said.mark;
    std::vector<TextCosts> costs(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        if (isAscii(texts[i].bytes)) continue;
        costs[i] = costsOf(reader, texts[i]);
        const size_t card = cardOf(texts[i].place);
        for (int state = 0; state < kStates; ++state) cost[card][state] += choose(costs[i], state, marked[card]).cost;
    }
    for (const CardEvidence& said : evidence) {
        const size_t card = cardOf(said.place);
        startsExport[card] = startsExport[card] || said.startsExport;
        const std::optional<int> set = said.charset.empty() ? std::nullopt : setNamed(charsetName(said.charset));
        if (!set || (!said.bytes.empty() && !reader.reads(said.bytes, *set))) continue;
        cost[card][*set] -= said.mark ? kMarkEvidence : kLabelEvidence;
    }

    // The assignment of states to cards with the least total: a change of state between
    // neighbouring cards costs, except where an export starts.
    std::vector<std::array<uint8_t, kStates>> from(places.size());
    std::array<int64_t, kStates> total{};
    for (size_t card = 0; card < places.size(); ++card) {
        std::array<int64_t, kStates> next{};
        int best = 0;
        for (int state = 1; state < kStates; ++state)
            if (total[state] < total[best]) best = state;
        for (int state = 0; state < kStates; ++state) {
            int previous = state;
            int64_t least = total[state];
            const int64_t switched = total[best] + (startsExport[card] || card == 0 ? 0 : kSwitch);
            // A change of set that costs as much here as at a card before comes here: a run of
            // cards goes on over a card that reads as well in its set as in the next run's.
            if (switched <= least) least = switched, previous = best;
            next[state] = least + cost[card][state];
            from[card][state] = uint8_t(previous);
        }
        total = next;
    }
    std::vector<int> states(places.size(), kGb18030);
    if (!places.empty()) {
        int state = 0;
        for (int other = 1; other < kStates; ++other)
            if (total[other] < total[state]) state = other;
        int64_t inRuns = total[state] + namingOneOf(kStates);
        for (size_t card = places.size(); card-- > 0;) {
            states[card] = state;
            state = from[card][state];
        }
        // A run in a set no card tells, between two runs of one set that reads its cards, is of
        // their export: cards that lean alike by a little (a book's run of rare GBK Han that
        // Shift_JIS reads as common kanji) do not cut a book in three.
        const std::array<bool, kStates> told = toldSets(cost, startsExport);
        for (size_t start = 0, end = 0; start < states.size(); start = end) {
            for (end = start + 1; end < states.size() && states[end] == states[start] && !startsExport[end]; ++end) {}
            if (told[states[start]] || start == 0 || end == states.size() || startsExport[start] || startsExport[end]) continue;
            const int around = states[start - 1];
            if (states[end] != around) continue;
            bool reads = true;
            int64_t more = 0;
            for (size_t card = start; card < end && reads; ++card) {
                reads = cost[card][around] < kImpossible;
                more += cost[card][around] - cost[card][states[card]];
            }
            if (!reads) continue;
            std::fill(states.begin() + long(start), states.begin() + long(end), around);
            inRuns += more - 2 * kSwitch;
        }
        // Or each card in its own set, where that says the file in far fewer bits: exports
        // merged card by card change sets at every card, and a run's change cost would read
        // half of them in the other's set.
        std::vector<int> apart = states;
        size_t telling = 0;
        const int64_t apartTotal = readApart(cost, apart, telling);
        if (2 * (inRuns - apartTotal) > 2 * kApartMargin + kApartMarginPerTwoCards * int64_t(telling)) states = std::move(apart);
    }

    std::vector<std::string> out;
    out.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const UnlabelledText& text = texts[i];
        if (isAscii(text.bytes)) {
            out.emplace_back(text.bytes);
            continue;
        }
        const size_t card = cardOf(text.place);
        const Choice choice = choose(costs[i], states[card], marked[card]);
        if (choice.kind == Choice::kBut) {
            auto reading = reader.readBut(text.bytes, choice.set, text.name);
            out.push_back(reading ? std::move(reading->text) : replacedRuns(text.bytes, choice.set == kUtf8));
        } else if (choice.kind == Choice::kReplaced) {
            out.push_back(replacedRuns(text.bytes, choice.set == kUtf8));
        } else if (choice.kind == Choice::kParts) {
            std::string joined;
            bool first = true;
            for (std::string_view part : partsOf(text.bytes, choice.set)) {
                if (!first) joined += ';';
                first = false;
                // ASCII parts cost nothing in any set and are kept as written.
                if (isAscii(part)) {
                    joined += part;
                    continue;
                }
                const PartChoice how = choosePart(reader, part, choice.set, text.name);
                const auto reading = how.set == kNoSet ? std::nullopt
                                     : how.but         ? reader.readBut(part, how.set, text.name)
                                                       : reader.read(part, how.set, text.name);
                joined += reading ? reading->text : replacedRuns(part, false);
            }
            out.push_back(std::move(joined));
        } else {
            auto reading = reader.read(text.bytes, choice.set, text.name);
            out.push_back(reading ? std::move(reading->text) : replacedRuns(text.bytes, false));
        }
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
