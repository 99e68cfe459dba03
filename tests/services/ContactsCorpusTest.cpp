// Corpora of export-shaped contacts files (fixtures/contacts/): every card an earlier reader read
// as its exporter wrote it reads so, and the reading holds as a file grows, as an ASCII word comes
// and goes, as one byte goes bad, and as the file comes in pieces.
#include <gtest/gtest.h>

#include <lzma.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/services/AddressBook.h"
#include "support/InParts.h"

using services::Contact;
using services::parseVCards;

namespace {

const std::filesystem::path kContacts = std::filesystem::path(TALLYO_SOURCE_DIR) / "fixtures/contacts";

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of a ustar archive compressed with xz, by name ("./" dropped); nothing when it does not
// decompress whole.
std::map<std::string, std::string> filesOfTarXz(const std::filesystem::path& path) {
    const std::string packed = contentsOf(path);
    std::string tar;
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_stream_decoder(&stream, UINT64_MAX, 0) != LZMA_OK) return {};
    stream.next_in = reinterpret_cast<const uint8_t*>(packed.data());
    stream.avail_in = packed.size();
    lzma_ret status = LZMA_OK;
    while (status == LZMA_OK) {
        const size_t had = tar.size();
        tar.resize(had + (1 << 22));
        stream.next_out = reinterpret_cast<uint8_t*>(tar.data() + had);
        stream.avail_out = 1 << 22;
        status = lzma_code(&stream, LZMA_FINISH);
        tar.resize(tar.size() - stream.avail_out);
    }
    lzma_end(&stream);
    if (status != LZMA_STREAM_END) return {};
    std::map<std::string, std::string> files;
    for (size_t at = 0; at + 512 <= tar.size();) {
        const char* header = tar.data() + at;
        if (header[0] == '\0') break;
        const std::string prefix(header + 345, strnlen(header + 345, 155));
        std::string name = (prefix.empty() ? "" : prefix + "/") + std::string(header, strnlen(header, 100));
        if (name.starts_with("./")) name.erase(0, 2);
        const size_t size = std::strtoull(std::string(header + 124, 12).c_str(), nullptr, 8);
        if (header[156] == '0' || header[156] == '\0') files[name] = tar.substr(at + 512, size);
        at += 512 + (size + 511) / 512 * 512;
    }
    return files;
}

std::string nfc(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return text;
    std::string out;
    normalizer->normalize(icu::UnicodeString::fromUTF8(text), status).toUTF8String(out);
    return U_SUCCESS(status) ? out : text;
}

// A card as baseline.tsv lists it: what it must read, and whether a reader of an earlier commit
// read it so (any of the row's `right_*` columns).
struct Card {
    std::string expected;
    bool held = false;
    bool rightBefore = false;  // its `right_before` column alone
};

// A file of a corpus with its cards in order, its family (the folder it lies in) and the set it
// is written in where it is one export of one set (sets.tsv; empty for a file of several).
struct CorpusFile {
    std::string corpus, name, family, set;
    std::string bytes;
    std::vector<Card> cards;
};

std::vector<std::vector<std::string>> rowsOf(const std::string& tsv) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(tsv);
    for (std::string line; std::getline(lines, line);) {
        rows.emplace_back();
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, '\t');) rows.back().push_back(field);
    }
    return rows;
}

// A corpus's files as its baseline.tsv lists them; `files` holds every file of the corpus by name.
void addCorpus(std::vector<CorpusFile>& out, const std::string& corpus, const std::map<std::string, std::string>& files) {
    const auto baseline = files.find("baseline.tsv");
    if (baseline == files.end()) return;
    const auto rows = rowsOf(baseline->second);
    if (rows.empty()) return;
    std::vector<size_t> rightColumns;
    size_t before = rows[0].size();
    for (size_t c = 0; c < rows[0].size(); ++c) {
        if (rows[0][c].starts_with("right_")) rightColumns.push_back(c);
        if (rows[0][c] == "right_before") before = c;
    }
    std::map<std::string, std::string> sets;
    if (const auto listed = files.find("sets.tsv"); listed != files.end())
        for (const auto& row : rowsOf(listed->second))
            if (row.size() == 2 && row[1] != "mixed") sets[row[0]] = row[1].substr(0, row[1].find(','));
    const size_t first = out.size();
    for (size_t r = 1; r < rows.size(); ++r) {
        const auto& fields = rows[r];
        if (fields.size() < 3) continue;
        if (out.size() == first || out.back().name != fields[0]) {
            const auto bytes = files.find(fields[0]);
            out.push_back({corpus, fields[0], fields[0].substr(0, fields[0].find('/')), sets[fields[0]],
                           bytes == files.end() ? std::string() : bytes->second, {}});
        }
        bool held = false;
        for (size_t c : rightColumns) held = held || (c < fields.size() && fields[c] == "1");
        out.back().cards.push_back({nfc(fields[2]), held, before < fields.size() && fields[before] == "1"});
    }
}

// Every file of the corpora: the first (a folder), the second and the one tools/contacts-gen.py
// writes (archives; the first corpus's columns name readers of earlier commits as the second's do).
const std::vector<CorpusFile>& corpusFiles() {
    static const std::vector<CorpusFile> files = [] {
        std::vector<CorpusFile> read;
        std::map<std::string, std::string> first;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(kContacts / "corpus"))
            if (entry.is_regular_file())
                first[entry.path().lexically_relative(kContacts / "corpus").generic_string()] = contentsOf(entry.path());
        addCorpus(read, "corpus", first);
        addCorpus(read, "corpus-2", filesOfTarXz(kContacts / "corpus-2.tar.xz"));
        addCorpus(read, "corpus-3", filesOfTarXz(kContacts / "corpus-3.tar.xz"));
        return read;
    }();
    return files;
}

// A contact as an .expect line writes it: "family|given|organisation" where the expected line has
// two bars, else "shown|organisation" (shown: family and given joined, else the organisation,
// else the first number).
std::string asExpected(const Contact& contact, const std::string& expected) {
    if (std::count(expected.begin(), expected.end(), '|') == 2)
        return nfc(contact.lastName + "|" + contact.firstName + "|" + contact.organization);
    std::string shown = contact.lastName + contact.firstName;
    if (shown.empty()) shown = contact.organization;
    if (shown.empty() && !contact.phones.empty()) shown = contact.phones.front();
    return nfc(shown + "|" + contact.organization);
}

// What of a contact the properties compare: its names, organisation and numbers.
std::string whole(const Contact& contact) {
    std::string out = contact.lastName + "|" + contact.firstName + "|" + contact.organization;
    for (const std::string& phone : contact.phones) out += "|" + phone;
    return out;
}

// The one card the reader leaves otherwise on purpose: it holds a U+202E in its name, and
// directional controls leave names.
// (baseline.tsv counts it card 6 from 1; the corpus README names it card 5.)
bool setAside(const CorpusFile& file, size_t card) {
    return file.corpus == "corpus" && file.name.starts_with("b/t10a-") && card == 6;
}

std::string where(const CorpusFile& file) { return file.corpus + "/" + file.name; }

// An ASCII text as the file's set writes it (UTF-16 two bytes a character).
std::string inSet(const std::string& ascii, const std::string& set) {
    if (set != "UTF-16LE" && set != "UTF-16BE") return ascii;
    std::string out;
    for (char c : ascii) out += set == "UTF-16LE" ? std::string{c, '\0'} : std::string{'\0', c};
    return out;
}

// Where each card of a file ends: just past its END:VCARD and that line's end.
std::vector<size_t> cardEnds(const CorpusFile& file) {
    std::vector<size_t> ends;
    const std::string end = inSet("END:VCARD", file.set), cr = inSet("\r", file.set), lf = inSet("\n", file.set);
    for (size_t at = file.bytes.find(end); at != std::string::npos; at = file.bytes.find(end, at)) {
        at += end.size();
        if (file.bytes.compare(at, cr.size(), cr) == 0) at += cr.size();
        if (file.bytes.compare(at, lf.size(), lf) == 0) at += lf.size();
        ends.push_back(at);
    }
    return ends;
}

// A card's content line of the given name ("N", "FN", "ORG"): where its value starts and ends
// (before its line end), and whether it is quoted-printable. Only in a set that writes ASCII as
// ASCII.
struct ValueAt {
    size_t start = std::string::npos, end = 0;
    bool quoted = false;
    bool goesOn = false;  // folded or soft-broken onto the next line
};

ValueAt valueOf(const std::string& bytes, size_t cardStart, size_t cardEnd, const std::string& name) {
    for (size_t line = cardStart; line < cardEnd;) {
        size_t next = bytes.find('\n', line);
        next = next == std::string::npos || next > cardEnd ? cardEnd : next + 1;
        const std::string_view text(bytes.data() + line, next - line);
        if (text.starts_with(name + ":") || text.starts_with(name + ";")) {
            const size_t colon = text.find(':');
            if (colon == std::string_view::npos) return {};
            size_t end = text.size();
            while (end > colon + 1 && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
            const bool quoted = text.substr(0, colon).find("QUOTED-PRINTABLE") != std::string_view::npos;
            bool goesOn = next < cardEnd && (bytes[next] == ' ' || bytes[next] == '\t');
            if (quoted && end > colon + 1 && text[end - 1] == '=') --end, goesOn = true;
            return {line + colon + 1, line + end, quoted, goesOn};
        }
        line = next;
    }
    return {};
}

bool asciiSet(const std::string& set) { return set != "UTF-16LE" && set != "UTF-16BE"; }

}  // namespace

// Every file of the first corpus read whole: every card a reader before its first fit read as
// written reads as written.
TEST(AddressBookFirstCorpus, ReadsEveryCardReadersBeforeItReadRight) {
    const auto& files = corpusFiles();
    ASSERT_FALSE(files.empty()) << kContacts;
    size_t rightBefore = 0, rightBeforeNow = 0;
    for (const CorpusFile& file : files) {
        if (file.corpus != "corpus") continue;
        const std::vector<Contact> read = parseVCards(file.bytes);
        EXPECT_EQ(read.size(), file.cards.size()) << where(file);
        for (size_t i = 0; i < file.cards.size(); ++i) {
            const Card& card = file.cards[i];
            if (!card.rightBefore || setAside(file, i + 1)) continue;
            const std::string reading = i < read.size() ? asExpected(read[i], card.expected) : "(no card)";
            ++rightBefore;
            rightBeforeNow += reading == card.expected;
            EXPECT_EQ(reading, card.expected) << where(file) << " card " << i + 1;
        }
    }
    EXPECT_GT(rightBefore, 0u);
    std::printf("first contacts corpus: %zu of the %zu cards a reader before it read right\n", rightBeforeNow, rightBefore);
}

// Every file read whole: every card a reader of an earlier commit read as written reads as written.
// Off until the reader holds it: the cards it reads wrong today are listed by
// TALLYO_CORPUS_REPORT (run it with --gtest_also_run_disabled_tests).
class AddressBookCorpus : public tallyo::test::InParts<::testing::Test, 4> {};

TEST_P(AddressBookCorpus, DISABLED_ReadsEveryCardEarlierReadersReadRight) {
    const auto& files = corpusFiles();
    ASSERT_FALSE(files.empty()) << kContacts;
    size_t asWritten = 0, cards = 0, held = 0, heldNow = 0;
    for (size_t f = 0; f < files.size(); ++f) {
        if (!inPart(f)) continue;
        const CorpusFile& file = files[f];
        ASSERT_FALSE(file.bytes.empty()) << where(file);
        const std::vector<Contact> read = parseVCards(file.bytes);
        EXPECT_EQ(read.size(), file.cards.size()) << where(file);
        for (size_t i = 0; i < file.cards.size(); ++i) {
            const Card& card = file.cards[i];
            const std::string reading = i < read.size() ? asExpected(read[i], card.expected) : "(no card)";
            ++cards;
            asWritten += reading == card.expected;
            if (!card.held || setAside(file, i + 1)) continue;
            ++held;
            heldNow += reading == card.expected;
            EXPECT_EQ(reading, card.expected) << where(file) << " card " << i + 1;
        }
    }
    std::printf("contacts corpora, this part: %zu of %zu cards read as written; %zu of the %zu an earlier reader read right\n",
                asWritten, cards, heldNow, held);
}
INSTANTIATE_TEST_SUITE_P(Parts, AddressBookCorpus, ::testing::Range(0, AddressBookCorpus::kParts), tallyo::test::partName);

// More cards of the same set never turn a card wrong: in a file of one export in one set, a card
// that reads as written in the file's first 100 or first 1,000 cards reads as written in the
// whole file.
class AddressBookCorpusLength : public tallyo::test::InParts<::testing::Test, 2> {};

TEST_P(AddressBookCorpusLength, ReadsAsInTheFirstCards) {
    const auto& files = corpusFiles();
    ASSERT_FALSE(files.empty()) << kContacts;
    for (size_t f = 0; f < files.size(); ++f) {
        const CorpusFile& file = files[f];
        if (!inPart(f) || file.set.empty() || file.cards.size() <= 100) continue;
        const std::vector<size_t> ends = cardEnds(file);
        ASSERT_EQ(ends.size(), file.cards.size()) << where(file);
        const std::vector<Contact> whole = parseVCards(file.bytes);
        ASSERT_EQ(whole.size(), file.cards.size()) << where(file);
        for (size_t first : {100, 1000}) {
            if (first >= file.cards.size()) continue;
            const std::vector<Contact> head = parseVCards(std::string_view(file.bytes).substr(0, ends[first - 1]));
            ASSERT_EQ(head.size(), first) << where(file) << ", its first " << first << " cards";
            for (size_t i = 0; i < first; ++i) {
                const std::string& expected = file.cards[i].expected;
                if (asExpected(head[i], expected) != expected) continue;
                EXPECT_EQ(asExpected(whole[i], expected), expected)
                    << where(file) << " card " << i + 1 << " reads as written in the first " << first << " cards";
            }
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Parts, AddressBookCorpusLength, ::testing::Range(0, AddressBookCorpusLength::kParts),
                         tallyo::test::partName);

// An ASCII word is the same bytes in every set and tells nothing: adding one to a card's N, FN or
// ORG, or taking one away, leaves the reading of every other part of the file as it was. The
// word goes in before the given name, the full name and the organisation of the file's middle
// card, each a read of its own, and words between blanks or fields come out of the first cards
// that have them, one a read, four changes a file in all (a UTF-16 file writes no ASCII bytes).
class AddressBookCorpusAsciiWord : public tallyo::test::InParts<::testing::Test, 4> {};

namespace {

// `text` with the first `word` and one blank beside it taken out.
std::string without(std::string text, const std::string& word) {
    const size_t at = text.find(word);
    if (at == std::string::npos) return text;
    size_t from = at, to = at + word.size();
    if (to < text.size() && text[to] == ' ') ++to;
    else if (from > 0 && text[from - 1] == ' ') --from;
    return text.erase(from, to - from);
}

// Whether an N value holds anything but separators, blanks and controls (which leave names).
bool namesSomebody(const std::string& bytes, size_t start, size_t end) {
    for (size_t at = start; at < end; ++at)
        if (bytes[at] != ';' && static_cast<unsigned char>(bytes[at]) > ' ' && bytes[at] != '\x7f') return true;
    return false;
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool bounds(char c) { return c == ' ' || c == ';'; }

}  // namespace

TEST_P(AddressBookCorpusAsciiWord, LeavesTheRestAsItWas) {
    const auto& files = corpusFiles();
    ASSERT_FALSE(files.empty()) << kContacts;
    const std::string word = "Orson";
    for (size_t f = 0; f < files.size(); ++f) {
        const CorpusFile& file = files[f];
        if (!inPart(f) || !asciiSet(file.set)) continue;
        const std::vector<size_t> ends = cardEnds(file);
        if (ends.size() != file.cards.size() || ends.empty()) continue;
        const std::vector<Contact> before = parseVCards(file.bytes);
        ASSERT_EQ(before.size(), file.cards.size()) << where(file);
        // Each change: the card, where the bytes change, what goes out and in, and the word.
        struct Change {
            size_t card, at, length;
            std::string bytes, word;
        };
        std::vector<Change> changes;
        const size_t middle = file.cards.size() / 2;
        const size_t middleStart = middle ? ends[middle - 1] : 0;
        for (const std::string name : {"N", "FN", "ORG"}) {
            const ValueAt value = valueOf(file.bytes, middleStart, ends[middle], name);
            if (value.start == std::string::npos) continue;
            size_t at = value.start;
            // A word in an N that names nobody would make it name somebody, and FN would then no
            // longer show.
            if (name == "N" && !namesSomebody(file.bytes, value.start, value.end)) continue;
            if (name == "N") {  // before the given name
                const size_t semicolon = file.bytes.find(';', value.start);
                if (semicolon == std::string::npos || semicolon >= value.end) continue;
                at = semicolon + 1;
            }
            const bool alone = at == value.end || file.bytes[at] == ';';
            changes.push_back({middle, at, 0, alone ? word : word + " ", word});
        }
        for (size_t c = 0; c < file.cards.size() && changes.size() < 4; ++c) {
            const size_t start = c ? ends[c - 1] : 0;
            // FN shows only on a card without N.
            const bool named = valueOf(file.bytes, start, ends[c], "N").start != std::string::npos;
            for (const std::string name : {"N", "FN", "ORG"}) {
                const ValueAt value = valueOf(file.bytes, start, ends[c], name);
                if (value.start == std::string::npos || value.quoted || (name == "FN" && named)) continue;
                for (size_t at = value.start; at < value.end && changes.size() < 4; ++at) {
                    if (!isLetter(file.bytes[at]) || (at > value.start && !bounds(file.bytes[at - 1]))) continue;
                    size_t to = at;
                    while (to < value.end && isLetter(file.bytes[to])) ++to;
                    if ((to < value.end && !bounds(file.bytes[to])) || (to == value.end && value.goesOn)) {
                        at = to;
                        continue;
                    }
                    // The word and the blank after it (else the one before it) go out.
                    size_t from = at, length = to - at;
                    if (to < value.end && file.bytes[to] == ' ') ++length;
                    else if (from > value.start && file.bytes[from - 1] == ' ') --from, ++length;
                    if (name == "N" && !namesSomebody(std::string(file.bytes).erase(from, length), value.start, value.end - length))
                        break;
                    changes.push_back({c, from, length, {}, file.bytes.substr(at, to - at)});
                    break;
                }
                if (changes.size() > 3) break;
            }
            if (changes.size() > 3) break;
        }
        for (const Change& change : changes) {
            std::string bytes = file.bytes;
            bytes.replace(change.at, change.length, change.bytes);
            const std::vector<Contact> after = parseVCards(bytes);
            const std::string what = where(file) + " card " + std::to_string(change.card + 1) +
                                     (change.bytes.empty() ? " without " : " with ") + change.word + " (byte " +
                                     std::to_string(change.at) + ")";
            ASSERT_EQ(after.size(), before.size()) << what;
            for (size_t i = 0; i < after.size(); ++i) {
                if (i != change.card) {
                    EXPECT_EQ(whole(after[i]), whole(before[i])) << what << ": card " << i + 1;
                    continue;
                }
                const std::string was = whole(before[i]), now = whole(after[i]);
                if (change.bytes.empty()) EXPECT_EQ(now, without(was, change.word)) << what;
                else EXPECT_EQ(without(now, change.word), was) << what;
            }
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Parts, AddressBookCorpusAsciiWord, ::testing::Range(0, AddressBookCorpusAsciiWord::kParts),
                         tallyo::test::partName);

// A byte a set does not read costs as one unknown character: a text its card's set reads but for
// it keeps that reading with one U+FFFD there, and every other part of the file reads as it did,
// unless another set reads the whole text as ordinary text. The byte goes at the end of the
// organisation of the file's middle card (else of its family name), where that card reads as
// written (every card of a file of ten or fewer).
class AddressBookCorpusUnreadByte : public tallyo::test::InParts<::testing::Test, 2> {};

namespace {

// Bytes and pairs the set does not read (a pair of a user-defined cell among them); none for a set
// that reads every byte.
std::vector<std::string> unreadBytes(const std::string& set) {
    if (set == "GBK") return {"\xff", "\xaa\xa1"};
    if (set == "EUC-KR") return {"\xff", "\xc9\xa1"};
    if (set == "Big5" || set == "Shift_JIS" || set == "UTF-8") return {"\xff"};
    if (set == "windows-1252") return {"\x81"};
    if (set == "windows-1251") return {"\x98"};
    return {};
}

std::string quoted(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) out += std::string{'=', "0123456789ABCDEF"[uint8_t(c) >> 4], "0123456789ABCDEF"[uint8_t(c) & 15]};
    return out;
}

// Whether the set reads the bytes whole as ordinary text: letters and blanks, of one alphabet in
// words cased as words are, or of Han with kana or with Hangul (never kana with Hangul).
bool ordinaryIn(const std::string& bytes, const char* set) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(set, &status);
    if (U_FAILURE(status)) return false;
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    icu::UnicodeString text(bytes.data(), int32_t(bytes.size()), converter, status);
    ucnv_close(converter);
    if (U_FAILURE(status)) return false;
    UScriptCode alphabet = USCRIPT_COMMON;
    bool han = false, kana = false, hangul = false, wordStart = true, lowerSeen = false;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        if (c == ' ') {
            wordStart = true;
            lowerSeen = false;
            continue;
        }
        if (!u_isalpha(c)) return false;
        UErrorCode scriptStatus = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(c, &scriptStatus);
        if (script == USCRIPT_HAN) han = true;
        else if (script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA) kana = true;
        else if (script == USCRIPT_HANGUL) hangul = true;
        else if (alphabet != USCRIPT_COMMON && script != alphabet) return false;
        else alphabet = script;
        if (u_isupper(c) && !wordStart && lowerSeen) return false;
        lowerSeen = lowerSeen || u_islower(c);
        wordStart = false;
    }
    if (alphabet != USCRIPT_COMMON) return !han && !kana && !hangul;
    return han || kana || hangul ? !(kana && hangul) : false;
}

std::string unquotedValue(const std::string& bytes, const ValueAt& value) {
    std::string text = bytes.substr(value.start, value.end - value.start);
    if (!value.quoted) return text;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size()) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += text[i];
    }
    return out;
}

}  // namespace

// Off until the reader holds it (an unread byte still sends some texts to another set).
TEST_P(AddressBookCorpusUnreadByte, DISABLED_CostsOneUnknownCharacter) {
    const auto& files = corpusFiles();
    ASSERT_FALSE(files.empty()) << kContacts;
    size_t checked = 0, ordinaryElsewhere = 0;
    for (size_t f = 0; f < files.size(); ++f) {
        const CorpusFile& file = files[f];
        if (!inPart(f) || unreadBytes(file.set).empty()) continue;
        const std::vector<size_t> ends = cardEnds(file);
        if (ends.size() != file.cards.size() || ends.empty()) continue;
        const std::vector<Contact> before = parseVCards(file.bytes);
        ASSERT_EQ(before.size(), file.cards.size()) << where(file);
        // Every card of a small file, the middle card of a larger one.
        const bool small = file.cards.size() <= 10;
        const size_t first = small ? 0 : file.cards.size() / 2, last = small ? file.cards.size() : first + 1;
        for (size_t card = first; card < last; ++card) {
            if (asExpected(before[card], file.cards[card].expected) != file.cards[card].expected) continue;
            const size_t start = card ? ends[card - 1] : 0;
            ValueAt value = valueOf(file.bytes, start, ends[card], "ORG");
            const bool organisation = value.start != std::string::npos && value.end > value.start;
            if (!organisation) {
                value = valueOf(file.bytes, start, ends[card], "N");
                if (value.start == std::string::npos) continue;
                const size_t semicolon = file.bytes.find(';', value.start);
                if (semicolon == std::string::npos || semicolon == value.start || semicolon > value.end) continue;
                value.end = semicolon;
            } else if (const size_t semicolon = file.bytes.find(';', value.start); semicolon < value.end)
                value.end = semicolon;
            if (value.goesOn) continue;
            for (const std::string& bad : unreadBytes(file.set)) {
                const std::string text = unquotedValue(file.bytes, value) + bad;
                bool elsewhere = false;
                for (const char* other : {"GBK", "Big5", "Shift_JIS", "EUC-KR", "UTF-8", "windows-1251", "KOI8-R", "windows-1252"})
                    if (file.set != other && ordinaryIn(text, other)) elsewhere = true;
                if (elsewhere) {
                    ++ordinaryElsewhere;
                    continue;
                }
                std::string bytes = file.bytes;
                bytes.insert(value.end, value.quoted ? quoted(bad) : bad);
                const std::vector<Contact> after = parseVCards(bytes);
                const std::string what = where(file) + " card " + std::to_string(card + 1) + " with " + quoted(bad) + " unread";
                ASSERT_EQ(after.size(), before.size()) << what;
                ++checked;
                for (size_t i = 0; i < after.size(); ++i) {
                    Contact expected = before[i];
                    if (i == card) (organisation ? expected.organization : expected.lastName) += "\xef\xbf\xbd";
                    EXPECT_EQ(whole(after[i]), whole(expected)) << what << ": card " << i + 1;
                }
            }
        }
    }
    std::printf("unread bytes: %zu texts checked, %zu left where another set reads the text as ordinary text\n", checked,
                ordinaryElsewhere);
}
INSTANTIATE_TEST_SUITE_P(Parts, AddressBookCorpusUnreadByte, ::testing::Range(0, AddressBookCorpusUnreadByte::kParts),
                         tallyo::test::partName);

// Every file read in pieces of a byte, of a few bytes and of many gives the contacts the whole
// file gives, however its pieces cut its lines, characters and cards.
class AddressBookCorpusPieces : public tallyo::test::InParts<::testing::Test, 8> {};

TEST_P(AddressBookCorpusPieces, ReadInPiecesAsWhole) {
    const auto& files = corpusFiles();
    ASSERT_FALSE(files.empty()) << kContacts;
    for (size_t f = 0; f < files.size(); ++f) {
        if (!inPart(f)) continue;
        const std::string& bytes = files[f].bytes;
        const std::vector<Contact> whole = parseVCards(bytes);
        for (size_t piece : {1, 7, 64, 1000}) {
            const std::vector<Contact> pieces = parseVCards(bytes, piece);
            const std::string at = where(files[f]) + " in pieces of " + std::to_string(piece);
            EXPECT_EQ(pieces.size(), whole.size()) << at;
            for (size_t i = 0; i < std::min(whole.size(), pieces.size()); ++i) {
                EXPECT_EQ(pieces[i].lastName, whole[i].lastName) << at << ", card " << i + 1;
                EXPECT_EQ(pieces[i].firstName, whole[i].firstName) << at << ", card " << i + 1;
                EXPECT_EQ(pieces[i].organization, whole[i].organization) << at << ", card " << i + 1;
                EXPECT_EQ(pieces[i].phones, whole[i].phones) << at << ", card " << i + 1;
            }
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Parts, AddressBookCorpusPieces, ::testing::Range(0, AddressBookCorpusPieces::kParts),
                         tallyo::test::partName);

// The totals a change of the reader is measured by: for each corpus and family, the cards, those
// read as written, those an earlier reader read right and of them those read right now. Run with
// TALLYO_CORPUS_REPORT set; where it names a file, each card's reading goes there as a row
// (corpus, file, card, expected, reading, right).
TEST(AddressBookCorpusReport, TotalsPerFamily) {
    const char* report = std::getenv("TALLYO_CORPUS_REPORT");
    if (!report || !*report) GTEST_SKIP() << "the totals are printed with TALLYO_CORPUS_REPORT set (=1, or a file for each card's reading)";
    const auto& files = corpusFiles();
    ASSERT_FALSE(files.empty()) << kContacts;
    std::FILE* rows = std::string(report) == "1" ? nullptr : std::fopen(report, "w");
    if (rows) std::fprintf(rows, "corpus\tfile\tcard\texpected\treading\tright\n");
    struct Totals {
        size_t files = 0, cards = 0, right = 0, held = 0, heldRight = 0;
    };
    std::map<std::pair<std::string, std::string>, Totals> totals;
    for (const CorpusFile& file : files) {
        const std::vector<Contact> read = parseVCards(file.bytes);
        for (const std::string& family : {file.family, std::string("all")}) {
            Totals& sum = totals[{file.corpus, family}];
            ++sum.files;
            for (size_t i = 0; i < file.cards.size(); ++i) {
                const std::string reading = i < read.size() ? asExpected(read[i], file.cards[i].expected) : "(no card)";
                const bool right = reading == file.cards[i].expected;
                ++sum.cards;
                sum.right += right;
                sum.held += file.cards[i].held;
                sum.heldRight += file.cards[i].held && right;
                if (rows && family != "all")
                    std::fprintf(rows, "%s\t%s\t%zu\t%s\t%s\t%d\n", file.corpus.c_str(), file.name.c_str(), i + 1,
                                 file.cards[i].expected.c_str(), reading.c_str(), right ? 1 : 0);
            }
        }
    }
    if (rows) std::fclose(rows);
    std::printf("%-10s %-7s %6s %8s %8s %8s %8s\n", "corpus", "family", "files", "cards", "right", "held", "held ok");
    for (const auto& [key, sum] : totals)
        std::printf("%-10s %-7s %6zu %8zu %8zu %8zu %8zu\n", key.first.c_str(), key.second.c_str(), sum.files, sum.cards,
                    sum.right, sum.held, sum.heldRight);
}
