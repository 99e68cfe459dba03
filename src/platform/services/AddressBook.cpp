#include "platform/services/AddressBook.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "platform/core/AppHome.h"
#include "platform/core/Crypto.h"
#include "platform/core/Text.h"

namespace services {

namespace {

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Whether a content line's value is quoted-printable, as its head (its name and parameters,
// before the first ":" outside quotes) says. The head is read once, as the line grows.
class QuotedPrintableHead {
public:
    // Reads what was added to `line` since the last call; the answer once the head has ended.
    std::optional<bool> read(const std::string& line) {
        for (; !answer_ && scanned_ < line.size(); ++scanned_) {
            if (line[scanned_] == '"') quoted_ = !quoted_;
            else if (line[scanned_] == ':' && !quoted_)
                answer_ = upper(line.substr(0, scanned_)).find("QUOTED-PRINTABLE") != std::string::npos;
        }
        return answer_;
    }

private:
    size_t scanned_ = 0;
    bool quoted_ = false;
    std::optional<bool> answer_;
};

// Whether a BEGIN or END value names a card: "VCARD" in any case, blanks around it aside.
bool namesVcard(std::string_view value) {
    const size_t first = value.find_first_not_of(" \t"), last = value.find_last_not_of(" \t");
    if (first == std::string_view::npos) return false;
    return upper(std::string(value.substr(first, last - first + 1))) == "VCARD";
}

// Whether `line` begins with `word`, in any case.
bool startsWithWord(std::string_view line, std::string_view word) {
    if (line.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != word[i]) return false;
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decodeQuotedPrintable(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '=' && i + 2 < value.size() && hexValue(value[i + 1]) >= 0 && hexValue(value[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2]));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

std::string decodeBase64(std::string_view value) { return core::base64DecodeLenient(value); }

// Splits a structured value at unescaped ";" and undoes the escapes of each component.
std::vector<std::string> components(const std::string& value) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            char next = value[++i];
            parts.back() += (next == 'n' || next == 'N') ? '\n' : next;
        } else if (c == ';') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// A name component without the spaces around it, ideographic ones (U+3000) included: an N of
// spaces names nobody.
std::string trimmed(const std::string& text) {
    static constexpr std::string_view kIdeographicSpace = "\xe3\x80\x80";
    std::string_view view = text;
    for (bool more = true; more;) {
        more = false;
        while (!view.empty() && (view.front() == ' ' || view.front() == '\t')) view.remove_prefix(1), more = true;
        while (!view.empty() && (view.back() == ' ' || view.back() == '\t')) view.remove_suffix(1), more = true;
        if (view.starts_with(kIdeographicSpace)) view.remove_prefix(kIdeographicSpace.size()), more = true;
        if (view.ends_with(kIdeographicSpace)) view.remove_suffix(kIdeographicSpace.size()), more = true;
    }
    return std::string(view);
}

struct Property {
    std::string name;                 // upper case, group removed
    std::vector<std::string> params;  // upper case, as written ("TYPE=CELL", "ENCODING=B", "BASE64")
    std::string value;
    std::string charset;  // the CHARSET parameter, empty when there is none
    bool base64 = false;  // the value was base64 and is decoded
    bool unicode = false;  // its part of the file is UTF-16
    size_t mark = 0;       // the part after a UTF-8 mark it is in (counted from 1), 0 for none
    size_t card = 0;       // the card it is in, counted from 1 in file order
    bool encoded = false;  // a picture whose value is still its base64
};

// Where the comma of a base64 data address ("data:image/jpeg;base64,...") stands; npos when
// `text` is none.
size_t base64AddressComma(std::string_view text) {
    if (upper(std::string(text.substr(0, 5))) != "DATA:") return std::string_view::npos;
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos || upper(std::string(text.substr(0, comma))).find(";BASE64") == std::string::npos)
        return std::string_view::npos;
    return comma;
}

// The name of a content line (its group removed, in upper case) as far as the line is read.
std::string propertyName(std::string_view line) {
    std::string_view name = line.substr(0, line.find_first_of(";:"));
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    return upper(std::string(name));
}

// Where a content line's value starts: after its first colon outside quotes (npos: none).
size_t valueColon(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        else if (line[i] == ':' && !quoted) return i;
    }
    return std::string::npos;
}

// Parses a content line, taking its text.
Property parseLine(std::string&& line) {
    Property property;
    const size_t colon = valueColon(line);
    if (colon == std::string::npos) return property;
    std::string head = line.substr(0, colon);
    line.erase(0, colon + 1);
    property.value = std::move(line);
    std::stringstream pieces(head);
    std::string piece;
    bool first = true;
    while (std::getline(pieces, piece, ';')) {
        if (first) {
            size_t dot = piece.rfind('.');
            property.name = upper(dot == std::string::npos ? piece : piece.substr(dot + 1));
            first = false;
        } else {
            property.params.push_back(upper(piece));
        }
    }
    bool qp = false, b64 = false;
    for (const std::string& p : property.params) {
        qp = qp || p == "ENCODING=QUOTED-PRINTABLE" || p == "QUOTED-PRINTABLE";
        b64 = b64 || p == "ENCODING=B" || p == "ENCODING=BASE64" || p == "BASE64";
        if (p.starts_with("CHARSET=")) property.charset = p.substr(8);
    }
    if (qp) property.value = decodeQuotedPrintable(property.value);
    if (b64) property.value = decodeBase64(property.value);
    property.base64 = b64;
    return property;
}

// Texts become UTF-8 before their components are split: a GBK character's second byte can be a
// backslash. Texts without a CHARSET are read by one decision over each export
// (core::utf8FromUnlabelled), each card a place: N and FN are names, N, ADR and ORG have parts.
// What the file says of its sets counts there as evidence: a UTF-8 mark before its card, a
// CHARSET label where its set reads the value, a vCard 3.0 or 4.0 card (UTF-8 by its standard),
// and a part in UTF-16, after which an export starts. Labelled texts are read in their label's
// set where it reads them (a label of a set it cannot read, CHARSET=UTF-8 on GBK bytes, is
// wrong, and the text is read as unlabelled; one of a set this library does not know is read
// as UTF-8); base64 values alone (sounds, keys and logos say nothing of the names); pictures stay
// bytes; texts of a part in UTF-16 are UTF-8 already, unless encoded in it (quoted-printable or
// base64 bytes of their label's set, as an export saved again as Unicode holds them).
void readTexts(std::vector<Property>& properties) {
    // A label of a set that cannot read its value is no label.
    for (Property& property : properties)
        if (!property.charset.empty() && !property.base64 && !property.unicode && property.name != "PHOTO" &&
            core::knowsCharset(property.charset) && !core::charsetReads(property.value, property.charset))
            property.charset.clear();
    std::vector<core::UnlabelledText> unlabelled;
    std::vector<core::CardEvidence> evidence;
    // Each export is read by its own bytes: where the file shows one starts (after a part in
    // UTF-16, at a UTF-8 mark), the texts before it are decided, so no later export moves them.
    std::vector<std::string> read;
    const auto decide = [&] {
        if (unlabelled.empty()) return evidence.clear();
        std::vector<std::string> texts = core::utf8FromUnlabelled(unlabelled, evidence);
        std::move(texts.begin(), texts.end(), std::back_inserter(read));
        unlabelled.clear();
        evidence.clear();
    };
    size_t lastMark = 0, lastUnicodeCard = 0;
    for (const Property& property : properties) {
        if (property.name == "PHOTO") continue;
        if (property.unicode) {
            lastUnicodeCard = property.card;
            continue;
        }
        if (property.card > lastUnicodeCard && lastUnicodeCard > 0) {
            decide();
            evidence.push_back({property.card, {}, {}, false, true});
            lastUnicodeCard = 0;
        }
        if (property.mark && property.mark != lastMark && property.name == "BEGIN") {
            decide();
            lastMark = property.mark;
            evidence.push_back({property.card, "UTF-8", {}, true, false});
        }
        if (property.name == "VERSION" && (property.value.starts_with("3.") || property.value.starts_with("4.")))
            evidence.push_back({property.card, "UTF-8", {}, false, false});
        if (!property.charset.empty()) {
            if (!property.base64) evidence.push_back({property.card, property.charset, property.value, false, false});
            continue;
        }
        if (property.base64) continue;
        const bool name = property.name == "N" || property.name == "FN";
        unlabelled.push_back({property.value, name, property.name == "N" || property.name == "ADR" || property.name == "ORG",
                              property.card});
    }
    decide();
    size_t next = 0;
    for (Property& property : properties) {
        if (property.name == "PHOTO") continue;
        if (!property.charset.empty() || property.base64) property.value = core::utf8FromCharset(property.value, property.charset);
        else if (property.unicode) property.value = core::utf8FromCharset(property.value, "UTF-8");
        else property.value = std::move(read[next++]);
    }
}

// A parameter's value ("LANGUAGE=zh-CN" gives "ZH-CN"), empty when the property has none.
std::string parameter(const Property& property, std::string_view name) {
    for (const std::string& param : property.params)
        if (param.size() > name.size() && param.starts_with(name) && param[name.size()] == '=') {
            std::string value = param.substr(name.size() + 1);
            std::erase(value, '"');
            return value;
        }
    return {};
}

// Whether a name is taken among its alternatives (vCard 4.0 writes one name in several languages
// under one ALTID): the first, unless a later one is in Chinese and the first is not.
bool alternativeTaken(const Property& property, std::map<std::string, bool>& alternatives) {
    const std::string id = parameter(property, "ALTID");
    if (id.empty()) return true;
    const bool chinese = parameter(property, "LANGUAGE").starts_with("ZH");
    auto [taken, first] = alternatives.try_emplace(property.name + ";" + id, chinese);
    if (first) return true;
    if (taken->second || !chinese) return false;
    taken->second = true;
    return true;
}

// NUL and control characters leave the texts a contact is called by; tabs and line breaks stay.
void dropControls(std::string& text) {
    std::string kept;
    kept.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) continue;
        // C1 controls, U+0080-U+009F
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            ++i;
            continue;
        }
        // A byte-order mark inside a name (U+FEFF, joined exports' marks in a value) is invisible.
        if (byte == 0xEF && i + 2 < text.size() && text[i + 1] == '\xbb' && text[i + 2] == '\xbf') {
            i += 2;
            continue;
        }
        // Bidi embeddings and overrides (U+202A-U+202E) and isolates (U+2066-U+2069)
        if (byte == 0xE2 && i + 2 < text.size()) {
            const auto second = static_cast<unsigned char>(text[i + 1]), third = static_cast<unsigned char>(text[i + 2]);
            if ((second == 0x80 && third >= 0xAA && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9)) {
                i += 2;
                continue;
            }
        }
        kept += text[i];
    }
    text = std::move(kept);
}

// Whether `text` at `at` holds BEGIN:VCARD, in any case, as UTF-16 of the order given (true:
// little-endian) or, without one, as bytes.
bool beginsCardAt(std::string_view text, size_t at, std::optional<bool> littleEndian) {
    static constexpr std::string_view kBegin = "BEGIN:VCARD";
    const size_t width = littleEndian ? 2 : 1;
    if (at + kBegin.size() * width > text.size()) return false;
    for (size_t k = 0; k < kBegin.size(); ++k) {
        const size_t unit = at + k * width;
        const char low = littleEndian && !*littleEndian ? text[unit + 1] : text[unit];
        if (std::toupper(static_cast<unsigned char>(low)) != kBegin[k]) return false;
        if (littleEndian && text[*littleEndian ? unit + 1 : unit] != '\0') return false;
    }
    return true;
}

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

constexpr std::string_view kReplacement = "\xef\xbf\xbd";

// Reads a vCard file as its bytes come, in pieces of any size, so that a large book is never held
// whole: its parts told apart by their sets, their lines unfolded, and each content line parsed
// as it ends. Pictures are kept as `keep` makes them, or, without it, neither decoded nor kept
// (their folded lines are passed over as they come). Texts are read at the end, together.
class CardReader {
public:
    explicit CardReader(const AddressBook::HeldPictureKeeper* keep) : keep_(keep) {}

    // More of the file: what the last call did not read, then the next piece. Bytes are read
    // where they stand; only the few that may begin a mark or a BEGIN:VCARD at the end wait for
    // the next piece. How far it read: the caller keeps the rest before the next piece, so a
    // large book's bytes are not copied on their way.
    size_t read(std::string_view bytes) { return cut_ ? bytes.size() : segment(bytes, false); }

    // Whether the book was cut at what one book may hold (nothing after it is read), or a line past
    // what one line may hold was left out of its card.
    bool cut() const { return cut_ || leftOut_; }
    // Whether nothing more is read: the book was cut.
    bool ended() const { return cut_; }

    // The end of the file: what no call read.
    std::vector<Contact> finish(std::string_view rest) {
        if (!cut_) segment(rest, true);
        endSegment();
        // The last content line is read with the others, as it is when another export follows.
        endLogical();
        readTexts(properties_);
        return contacts();
    }

private:
    // ---- parts of the file in their sets ----
    // A leading mark names the set of the bytes after it: UTF-8 for its own export (see
    // readTexts), or UTF-16 in the order it shows. UTF-16 is told where it starts, part by part: a mark where a
    // line starts, or BEGIN:VCARD with NUL bytes, as files of several phones are joined. It ends
    // where another mark or BEGIN:VCARD of other bytes starts.
    // Reads `text` as far as it can tell its sets; how far it read.
    size_t segment(std::string_view text, bool last) {
        // BEGIN:VCARD in UTF-16 takes 22 bytes: what may start one is kept for the next piece.
        const size_t limit = last ? text.size() : text.size() > 24 ? text.size() - 24 : 0;
        size_t done = 0;
        if (!started_) {
            if (text.size() < 3 && !last) return 0;
            started_ = true;
            if (text.starts_with("\xef\xbb\xbf")) {
                mark_ = ++marks_;
                done = 3;
            }
        }
        while (done < limit) {
            // Bytes up to where UTF-16 starts: `end` where they end, `from` where the UTF-16
            // after them starts, in the order `next`.
            size_t end = limit, from = limit;
            std::optional<bool> next;
            if (!order_) {
                for (size_t at = done; !next && (at = partMayStart(text, at, limit)) < limit; ++at) {
                    const auto byte = static_cast<unsigned char>(text[at]);
                    // A mark starts a part where a line starts, or wherever it stands right
                    // before its order's BEGIN:VCARD (an export cut short, then another with its
                    // mark): its bytes are never the cut card's.
                    if ((byte == 0xFF || byte == 0xFE) && at + 1 < text.size() &&
                        static_cast<unsigned char>(text[at + 1]) == (byte ^ 1) &&
                        ((lineStartsAt(text, at) && leadsUnits(text, at, byte == 0xFF)) ||
                         beginsCardAt(text, at + 2, byte == 0xFF))) {
                        next = byte == 0xFF, end = at, from = at + 2;
                    } else if (byte == 0 && beginsCardAt(text, at, false)) {
                        // "\0B\0E..." is big-endian, unless a NUL-paired line break stands before
                        // it: then its NUL ends the little-endian line break before "B\0E\0".
                        const bool paired = byteBefore(text, at, 2) == 0 && byteBefore(text, at, 1) > 0;
                        next = paired && beginsCardAt(text, at + 1, true);
                        end = from = *next ? at + 1 : at;
                    } else if ((byte == 'B' || byte == 'b') && beginsCardAt(text, at, true)) {
                        next = true, end = from = at;
                    }
                }
                bytesRead(text.substr(done, end - done));
                if (!next) {
                    done = limit;
                    break;
                }
            } else {
                // UTF-16 units up to another mark, BEGIN:VCARD of the other order, of this order
                // after a stray byte, of either order after its mark one byte off, or of bytes
                // (with the UTF-8 mark before it).
                const bool little = *order_;
                bool bytesNext = false;
                size_t at = done;
                // The order is judged on the next few hundred bytes: they are waited for, so a
                // piece's end never cuts the look.
                const size_t unitLimit = last ? limit : text.size() > kLook + 24 ? text.size() - kLook - 24 : 0;
                for (; at + 1 < unitLimit || (last && at + 1 < text.size()); at += 2) {
                    const uint16_t unit = little ? uint16_t(uint8_t(text[at]) | uint8_t(text[at + 1]) << 8)
                                                 : uint16_t(uint8_t(text[at]) << 8 | uint8_t(text[at + 1]));
                    if (unit == 0xFFFE && leadsUnits(text, at, !little)) {
                        next = !little, end = at, from = at + 2;
                    } else if ((unit == 0x4200 || unit == 0x6200) && beginsCardAt(text, at, !little)) {
                        next = !little, end = from = at;
                    } else if (beginsCardAt(text, at + 1, little)) {
                        next = little, end = at, from = at + 1;
                    } else if (const std::optional<bool> order = markAt(text, at + 1);
                               order && beginsCardAt(text, at + 3, *order)) {
                        // A mark and BEGIN:VCARD one byte off: an export cut in half a unit, then
                        // another (of either order) with its mark.
                        next = order, end = at, from = at + 3;
                    } else if (beginsCardAt(text, at + 1, !little) && otherOrderOneByteOff(text, at, little)) {
                        // The other order one byte off, without its mark (after an export cut at
                        // an odd byte, or after one byte of its own cut mark).
                        next = !little, end = at, from = at + 1;
                    } else {
                        for (size_t k : {at, at + 1})
                            if (!bytesNext && beginsCardAt(text, k, std::nullopt)) {
                                bytesNext = true;
                                end = from = k >= done + 3 && text.substr(k - 3, 3) == "\xef\xbb\xbf" ? k - 3 : k;
                            }
                    }
                    if (next || bytesNext) break;
                }
                if (!next && !bytesNext) end = from = last ? text.size() : at;
                unitsRead(text.substr(done, (end - done) & ~size_t(1)));
                // A unit cut in half (the last of a file, or before bytes) is one U+FFFD.
                if ((end - done) % 2) {
                    endUnits();
                    textRead(kReplacement);
                }
                if (!next && !bytesNext) {
                    done = from;
                    break;
                }
            }
            endSegment();
            order_ = next;
            done = from;
        }
        if (last) endSegment();
        // The last bytes read stay known: a mark or UTF-16 is told by what stands before it (a
        // UTF-8 mark before a UTF-16 one takes three).
        history_ += text.substr(done >= kHistory ? done - kHistory : 0, std::min(done, kHistory));
        if (history_.size() > kHistory) history_.erase(0, history_.size() - kHistory);
        return done;
    }

    // The first place from `at` below `limit` where a part in another set may start: a NUL, 0xFE
    // or 0xFF byte (a mark, or big-endian BEGIN:VCARD), or a B before a NUL (little-endian);
    // `limit` when there is none. Bytes of text hold none of these, so a book's pictures and
    // names are passed over a word at a time.
    static size_t partMayStart(std::string_view text, size_t at, size_t limit) {
        // One past the limit: a B just before it shows by the NUL after it.
        const size_t end = std::min(limit + 1, text.size()), from = at;
        size_t found = end;
        if constexpr (std::endian::native == std::endian::little) {
            constexpr uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
            const auto nulBytes = [](uint64_t word) { return (word - kOnes) & ~word & kHighs; };
            for (; at + 8 <= end; at += 8) {
                uint64_t word;
                std::memcpy(&word, text.data() + at, sizeof word);
                // 0xFE and 0xFF are the bytes whose complement is 0 or 1.
                if (const uint64_t hits = nulBytes(word) | nulBytes(~word & ~kOnes)) {
                    found = at + size_t(std::countr_zero(hits)) / 8;
                    break;
                }
            }
        }
        for (; found == end && at < end; ++at)
            if (const auto byte = static_cast<unsigned char>(text[at]); byte == 0 || byte >= 0xFE) found = at;
        if (found < end && text[found] == 0 && found > from && (text[found - 1] == 'B' || text[found - 1] == 'b'))
            return found - 1;
        return std::min(found, limit);
    }

    // Whether the other order's BEGIN:VCARD a byte past `at` starts a part in that order. Its
    // ASCII reads in this order too, shifted a byte: this order's own BEGIN:VCARD line does (in
    // little-endian "\n\0B\0E..." from its NUL, in big-endian "\0\n\0B\0E..." from its B),
    // so where a line starts it is taken where the other order reads the card as less odd,
    // counting each character beyond ASCII: in big-endian after the line break, and in
    // little-endian after the line break and a byte that is not NUL (an export cut there, or a
    // cut mark's byte); elsewhere where it reads as fewer characters no text holds. (Little-endian
    // text after a big-endian export cut right before a line's "\0B" reads as big-endian's own
    // next line a byte off as far as it is ASCII: only its other characters tell, and only those
    // of the card, up to its END:VCARD, which reads alike in both.)
    bool otherOrderOneByteOff(std::string_view text, size_t at, bool little) const {
        auto isBreak = [&](int first, int second) {
            const int unit = little ? first | second << 8 : first << 8 | second;
            return unit == '\n' || unit == '\r';
        };
        const int first = byteBefore(text, at, 2), second = byteBefore(text, at, 1);
        const bool breakAt = isBreak(static_cast<unsigned char>(text[at]), static_cast<unsigned char>(text[at + 1]));
        // The part's own mark is where its first line starts.
        const bool breakBefore = first >= 0 && second >= 0 && (isBreak(first, second) || (little ? first == 0xFF && second == 0xFE : first == 0xFE && second == 0xFF));
        if (!breakAt && !breakBefore) return oddUnits(text, at + 1, !little, false) < oddUnits(text, at, little, false);
        const bool cut = !little || (!breakAt && text[at] != 0);
        if (!cut) return false;
        static constexpr std::string_view kEnd("E\0N\0D\0:\0V\0C\0A\0R\0D", 17);
        const size_t end = text.substr(0, std::min(text.size(), at + kLook)).find(kEnd, at);
        const size_t card = end == std::string_view::npos ? kLook : end - at;
        return oddUnits(text, at + 1, !little, true, card) < oddUnits(text, at, little, true, card);
    }

    // How odd the UTF-16 units from `at` read in an order, over the next few hundred bytes: a
    // character no text holds (a control, unassigned, private-use, a lone surrogate) counts four,
    // and, `beyondAscii`, any other beyond ASCII one. A text read a byte off gives odd characters
    // where its characters beyond Latin-1 stand, and splits each character beyond ASCII over two.
    static constexpr size_t kLook = 512;
    static size_t oddUnits(std::string_view text, size_t at, bool little, bool beyondAscii, size_t most = kLook) {
        size_t odd = 0;
        const size_t stop = std::min(text.size(), at + most);
        for (size_t i = at; i + 1 < stop; i += 2) {
            const auto first = static_cast<uint8_t>(text[i]), second = static_cast<uint8_t>(text[i + 1]);
            const UChar32 unit = little ? first | second << 8 : first << 8 | second;
            if (U16_IS_LEAD(unit) && i + 3 < stop) {
                const auto third = static_cast<uint8_t>(text[i + 2]), fourth = static_cast<uint8_t>(text[i + 3]);
                const UChar32 trail = little ? third | fourth << 8 : third << 8 | fourth;
                if (U16_IS_TRAIL(trail)) {
                    i += 2;
                    odd += beyondAscii;
                    continue;
                }
            }
            const int8_t type = u_charType(unit);
            const bool none = (unit < 0x20 && unit != '\n' && unit != '\r' && unit != '\t') || (unit >= 0x7F && unit <= 0x9F) ||
                              U16_IS_SURROGATE(unit) || type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR;
            odd += none ? 4 : beyondAscii && unit >= 0x80;
        }
        return odd;
    }

    // Whether the mark of an order at `at` leads units of that order: the unit after it is ASCII
    // (a line of a card starts with its name, or a fold's blank), or the file ends before one.
    // Bytes that read as no such unit (FE FF then "EL;TYPE=...") are no export's: no part starts.
    static bool leadsUnits(std::string_view text, size_t at, bool little) {
        if (at + 3 >= text.size()) return true;
        const auto low = static_cast<uint8_t>(text[little ? at + 2 : at + 3]);
        return text[little ? at + 3 : at + 2] == '\0' && low < 0x80;
    }

    // The order a UTF-16 mark at `at` shows, if one stands there.
    static std::optional<bool> markAt(std::string_view text, size_t at) {
        if (at + 1 >= text.size()) return std::nullopt;
        if (text[at] == '\xff' && text[at + 1] == '\xfe') return true;
        if (text[at] == '\xfe' && text[at + 1] == '\xff') return false;
        return std::nullopt;
    }

    // The byte `back` places before `at` in the file (-1 where the file starts).
    int byteBefore(std::string_view text, size_t at, size_t back) const {
        if (at >= back) return static_cast<unsigned char>(text[at - back]);
        const size_t fromHistory = back - at;
        if (fromHistory > history_.size()) return -1;
        return static_cast<unsigned char>(history_[history_.size() - fromHistory]);
    }

    // Whether a line starts at `at`: where the file starts, after a line break, or right after
    // the UTF-8 mark.
    // Stray blanks may stand before it (exports joined with blanks between them): a line of them
    // and a mark starts an export, and no card before it is lost to a fold.
    bool lineStartsAt(std::string_view text, size_t at) const {
        size_t back = 1;
        for (int blank = byteBefore(text, at, back); back <= kMostBlanks && (blank == ' ' || blank == '\t');)
            blank = byteBefore(text, at, ++back);
        const int before = byteBefore(text, at, back);
        return before == -1 || before == '\n' || before == '\r' ||
               (before == 0xBF && byteBefore(text, at, back + 1) == 0xBB && byteBefore(text, at, back + 2) == 0xEF);
    }

    void bytesRead(std::string_view bytes) {
        unicode_ = false;
        textRead(bytes);
    }

    // UTF-16 units in the order of the part as UTF-8; a lone surrogate is U+FFFD.
    void unitsRead(std::string_view bytes) {
        unicode_ = true;
        mark_ = 0;
        std::string out;
        out.reserve(bytes.size() * 3 / 2);
        const bool little = order_.value_or(true);
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const uint16_t unit = little ? uint16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8)
                                         : uint16_t(uint8_t(bytes[i]) << 8 | uint8_t(bytes[i + 1]));
            if (lead_) {
                if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    appendUtf8(out, 0x10000 + ((uint32_t(*lead_) - 0xD800) << 10) + (unit - 0xDC00));
                    lead_.reset();
                    continue;
                }
                out += kReplacement;
                lead_.reset();
            }
            if (unit >= 0xD800 && unit <= 0xDBFF) lead_ = unit;
            else if (unit >= 0xDC00 && unit <= 0xDFFF) out += kReplacement;
            else appendUtf8(out, unit);
        }
        textRead(out);
    }

    void endUnits() {
        if (lead_) textRead(kReplacement);
        lead_.reset();
    }

    // A part of the file ends its last line.
    void endSegment() {
        endUnits();
        if (!line_.empty() || inLine_) lineRead(line_);
        inLine_ = false;
        passingOver_ = false;
        afterCr_ = false;
    }

    // ---- lines ----
    // A line ends at CRLF, LF or CR (older Mac exports). The folded lines of a picture no one keeps
    // are passed over as they come.
    void textRead(std::string_view text) {
        size_t lf = text.find('\n');
        for (size_t at = 0; at < text.size() && !cut_;) {
            if (afterCr_ && text[at] == '\n') {
                ++at;
                afterCr_ = false;
                continue;
            }
            afterCr_ = false;
            if (!inLine_) {
                if (const size_t end = pictureLineEnd(text, at); end != std::string_view::npos) {
                    logical_.append(text.substr(at + 1, end - at - 1));
                    holdsAtMost();
                    afterCr_ = text[end] == '\r';
                    at = end + 1;
                    continue;
                }
                inLine_ = true;
                passingOver_ = skipping_ && (text[at] == ' ' || text[at] == '\t');
            }
            // The next LF is looked for once per text, not once per line: a file of CR line ends
            // holds none.
            if (lf != std::string_view::npos && lf < at) lf = text.find('\n', at);
            const size_t end = std::min(lf, text.substr(0, lf).find('\r', at));
            const size_t stop = end == std::string_view::npos ? text.size() : end;
            if (passingOver_) {
                // A picture of an export cut short: the next export's card starts where its
                // BEGIN:VCARD does (a picture's Base64 holds no ":").
                if (const size_t begin = beginInside(text.substr(at, stop - at)); begin != std::string_view::npos) {
                    passingOver_ = false;
                    at += begin;
                    continue;
                }
            }
            // A line whole in this text is read where it stands.
            const bool whole = line_.empty() && end != std::string_view::npos;
            if (!passingOver_ && !whole) {
                if (line_.size() + (stop - at) > kMostLine) {
                    passOverLine(line_.empty() ? text.substr(at, stop - at) : std::string_view(line_));
                } else {
                    if (const size_t size = line_.size() + (stop - at); size > line_.capacity()) growLine(size);
                    line_.append(text.substr(at, stop - at));
                    if (!holdsAtMost()) break;
                }
            }
            if (end == std::string_view::npos) break;
            afterCr_ = text[end] == '\r';
            const std::string_view line = text.substr(at, stop - at);
            at = end + 1;
            if (passingOver_) {
                line_.clear();
                inLine_ = passingOver_ = false;
            } else {
                lineRead(whole ? line : std::string_view(line_));
            }
        }
    }

    // Where the physical line at `at` ends, when it is one of a kept picture's folded lines that
    // only continues its value: most of a large book, so they are appended as they stand. Such a
    // line starts with a space or tab, ends in this text, holds no ":" (so no BEGIN:VCARD), and
    // follows no "=" (a soft break). npos for any other line.
    size_t pictureLineEnd(std::string_view text, size_t at) const {
        if (!photo_ || !keep_ || !anyLine_ || skipping_ || logical_.empty() || logical_.back() == '=' ||
            (text[at] != ' ' && text[at] != '\t'))
            return std::string_view::npos;
        size_t end = at + 1;
        if constexpr (std::endian::native == std::endian::little) {
            constexpr uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
            const auto has = [](uint64_t word, char byte) {
                const uint64_t match = word ^ (kOnes * uint8_t(byte));
                return (match - kOnes) & ~match & kHighs;
            };
            for (; end + 8 <= text.size(); end += 8) {
                uint64_t word;
                std::memcpy(&word, text.data() + end, sizeof word);
                if (has(word, '\r') | has(word, '\n') | has(word, ':')) break;
            }
        }
        for (; end < text.size(); ++end) {
            if (text[end] == '\r' || text[end] == '\n') return end;
            if (text[end] == ':') break;
        }
        return std::string_view::npos;
    }

    // A physical line. A UTF-8 mark at its start (files joined after their first kept theirs)
    // starts a part of UTF-8 bytes, and is dropped. A BEGIN:VCARD inside a line (cards joined
    // without a line break between them, "END:VCARDBEGIN:VCARD", or an export cut short, in the
    // middle of a line, before the next) starts a line of its own; what lies between an
    // END:VCARD and it (the end mark of a file joined by "copy /a") is dropped.
    void lineRead(std::string_view line) {
        static constexpr std::string_view kMark = "\xef\xbb\xbf";
        inLine_ = false;
        if (cut_) return;
        if (line.starts_with(kMark)) {
            line.remove_prefix(kMark.size());
            if (!unicode_) mark_ = ++marks_;
        }
        for (size_t begin; (begin = beginInside(line)) != std::string_view::npos; line.remove_prefix(begin)) {
            std::string_view before = line.substr(0, begin);
            // The mark of the export joined after a cut stands right before its BEGIN:VCARD.
            const bool marked = before.ends_with(kMark);
            if (marked) before.remove_suffix(kMark.size());
            unfolded(startsWithWord(before, "END:VCARD") ? before.substr(0, 9) : before);
            if (marked && !unicode_) mark_ = ++marks_;
        }
        unfolded(startsWithWord(line, "END:VCARD") ? line.substr(0, 9) : line);
        line_.clear();
    }

    // Where a BEGIN:VCARD starts inside a line, after its first byte. Found by its colon: one
    // memchr over a picture's base64, which holds none, rather than a look at every letter B.
    static size_t beginInside(std::string_view line) {
        for (size_t colon = line.find(':', 6); colon != std::string_view::npos; colon = line.find(':', colon + 1))
            if (startsWithWord(line.substr(colon - 5), "BEGIN:VCARD")) return colon - 5;
        return std::string_view::npos;
    }

    // Folding undone: a quoted-printable value that ends in "=" continues on the next line,
    // whatever that line starts with (Outlook breaks before a space); else a line that starts
    // with a space or tab continues the one before it.
    void unfolded(std::string_view line) {
        if (cut_) return;
        const bool softBreak = !logical_.empty() && logical_.back() == '=' && head_.read(logical_).value_or(false) &&
                               !startsWithWord(line, "BEGIN:VCARD");
        // A line of only blanks is an empty line, not a fold: exporters put them between cards.
        const bool blank = line.find_first_not_of(" \t") == std::string_view::npos;
        const bool continuation = !blank && (line[0] == ' ' || line[0] == '\t');
        if (softBreak) {
            logical_.pop_back();
            if (!skipping_) logical_ += line;
            holdsAtMost();
        } else if (continuation && anyLine_) {
            if (!skipping_) logical_ += line.substr(1);
            holdsAtMost();
        } else if (!blank) {
            logicalRead();
            photo_ = propertyName(line) == "PHOTO";
            skipping_ = !keep_ && photo_;
            // A kept picture's folded lines are gathered in a buffer kept from picture to picture.
            if (photo_ && keep_) logical_.swap(photoBuffer_);
            logicalUnicode_ = unicode_;
            logicalMark_ = mark_;
            anyLine_ = true;
            head_ = {};
            if (line.size() > kMostLine) return leaveOut();
            logical_ = line;
            holdsAtMost();
        }
    }

    // A content line has ended: parsed now, its picture made into what is kept of it.
    void logicalRead() {
        if (cut_ || !anyLine_ || logical_.empty() || skipping_) {
            logical_.clear();
            return;
        }
        Property property = photo_ ? photoLine() : parseLine(std::move(logical_));
        logical_.clear();
        if (photo_) logical_.swap(photoBuffer_);
        property.unicode = logicalUnicode_;
        property.mark = logicalMark_;
        const bool begins = property.name == "BEGIN" && namesVcard(property.value);
        if (begins && cards_ == kMostCards) {
            cutHere();
            return;
        }
        if (begins) {
            ++cards_;
            cardStart_ = properties_.size();
            heldBeforeCard_ = held_;
        }
        property.card = cards_;
        if (property.name == "PHOTO") {
            // An address of a picture elsewhere, or a picture no one keeps, is passed over.
            if (!keep_ || (!property.encoded && !property.base64 && base64AddressComma(property.value) == std::string::npos))
                return;
            property.value = (*keep_)(HeldPicture{std::move(property.value), property.encoded});
            property.base64 = true;
        }
        held_ += property.value.size() + kPlaceBytes;
        const bool ends = property.name == "END" && namesVcard(property.value);
        properties_.push_back(std::move(property));
        // A card that ends past what a book may hold goes too.
        if (holdsAtMost() && ends) {
            cardStart_ = properties_.size();
            heldBeforeCard_ = held_;
        }
    }

    // Whether what the reader holds (its content lines, and the line under way) is within what
    // one book may hold; past it, the book is cut. A content line past what one line may hold is
    // left out.
    bool holdsAtMost() {
        if (logical_.size() > kMostLine) leaveOut();
        // A line is in one of the two, or on its way from one to the other.
        const size_t line = std::max(line_.size(), logical_.size());
        if (held_ + line <= kMostHeld) return true;
        cutHere();
        return false;
    }

    // The physical line's buffer made room for `size` bytes: it doubles, and once that passes a
    // quarter of what one line may hold it takes that bound at once, so a long line is never held
    // twice over near the bound (the library's own growth would double past it).
    void growLine(size_t size) {
        const size_t doubled = std::max(size, 2 * line_.capacity());
        std::string grown;
        grown.reserve(doubled > kMostLine / 4 ? kMostLine : doubled);
        grown.append(line_);
        line_.swap(grown);
    }

    // A content line past what one line may hold is left out of its card, which is kept, and the
    // read says so: the rest of it, and its folded lines, are passed over as they come.
    void leaveOut() {
        leftOut_ = skipping_ = true;
        logical_.clear();
        logical_.shrink_to_fit();
    }

    // The physical line under way has passed what one line may hold: its content line is left
    // out (the one before it read, unless the line continues it), and the rest of the line is
    // passed over as it comes (a BEGIN:VCARD in it still starts a card). `start`: what the reader
    // has of the line.
    void passOverLine(std::string_view start) {
        const bool softBreak = !logical_.empty() && logical_.back() == '=' && head_.read(logical_).value_or(false) &&
                               !startsWithWord(start, "BEGIN:VCARD");
        if (!anyLine_ || (start[0] != ' ' && start[0] != '\t' && !softBreak)) {
            logicalRead();
            anyLine_ = true;
            photo_ = false;
            head_ = {};
        }
        leaveOut();
        line_.clear();
        line_.shrink_to_fit();
        passingOver_ = true;
    }

    // The book ends at the end of its last whole card: the card under way goes, and nothing more
    // is read.
    void cutHere() {
        cut_ = true;
        properties_.resize(cardStart_);
        held_ = heldBeforeCard_;
        std::string().swap(line_);
        std::string().swap(logical_);
        std::string().swap(photoBuffer_);
        anyLine_ = skipping_ = photo_ = inLine_ = passingOver_ = false;
    }

    // A picture's line. Its value, most of a large book, is taken as the base64 it is (only the
    // head before it is parsed apart), so the line's buffer is kept for the next, and decoded
    // where its keeper likes; a base64 data address gives its base64 the same way. Any other
    // value is parsed as other lines are.
    Property photoLine() {
        const size_t colon = valueColon(logical_);
        if (colon == std::string::npos) return parseLine(std::move(logical_));
        Property property = parseLine(logical_.substr(0, colon + 1));
        if (std::ranges::any_of(property.params, [](const std::string& param) {
                return param == "ENCODING=QUOTED-PRINTABLE" || param == "QUOTED-PRINTABLE";
            }))
            return parseLine(std::move(logical_));
        const std::string_view value = std::string_view(logical_).substr(colon + 1);
        if (property.base64) {
            property.value = std::string(value);
        } else if (const size_t comma = base64AddressComma(value); comma != std::string_view::npos) {
            property.value = std::string(value.substr(comma + 1));
            property.base64 = true;
        } else {
            return parseLine(std::move(logical_));
        }
        property.encoded = true;
        return property;
    }

    void endLogical() {
        logicalRead();
        anyLine_ = false;
        skipping_ = false;
    }

    // ---- cards ----
    std::vector<Contact> contacts() {
        std::vector<Contact> contacts;
        bool inside = false;
        Contact current;
        std::string fullName;  // FN of the card under way
        // The names of the card under way that had an alternative (ALTID): whether the one taken is
        // in Chinese.
        std::map<std::string, bool> alternatives;
        for (Property& property : properties_) {
            if (property.name == "N" || property.name == "FN" || property.name == "ORG") {
                if (!alternativeTaken(property, alternatives)) continue;
                dropControls(property.value);
            }
            if (property.name == "BEGIN" && namesVcard(property.value)) {
                inside = true;
                current = Contact{};
                fullName.clear();
                alternatives.clear();
            } else if (property.name == "END" && namesVcard(property.value)) {
                // FN is the contact's whole name: a card whose N names nobody takes it as its given
                // name, so the contact is called by its own name before its organisation's.
                if (current.lastName.empty() && current.firstName.empty()) current.firstName = fullName;
                if (inside) contacts.push_back(std::move(current));
                inside = false;
            } else if (!inside) {
                continue;
            } else if (property.name == "N") {
                std::vector<std::string> parts = components(property.value);
                current.lastName = trimmed(parts[0]);
                if (parts.size() > 1) current.firstName = trimmed(parts[1]);
            } else if (property.name == "FN") {
                // One text, not components: only the escapes are undone.
                std::vector<std::string> parts = components(property.value);
                fullName = parts[0];
                for (size_t i = 1; i < parts.size(); ++i) fullName += ";" + parts[i];
                fullName = trimmed(fullName);
            } else if (property.name == "ORG") {
                current.organization = components(property.value)[0];
            } else if (property.name == "TEL") {
                std::string number = property.value;
                if (upper(number.substr(0, 4)) == "TEL:") number = number.substr(4);
                current.phones.push_back(number);
            } else if (property.name == "PHOTO") {
                current.photo = std::move(property.value);
            }
        }
        properties_.clear();
        return contacts;
    }

    const AddressBook::HeldPictureKeeper* keep_;
    // The last bytes read (a mark or UTF-16 is told by them).
    // The blanks looked back over for a line's start; the history holds them, a line break and the
    // UTF-8 mark.
    static constexpr size_t kMostBlanks = 8;
    static constexpr size_t kHistory = kMostBlanks + 3;
    std::string history_;
    bool started_ = false;
    size_t marks_ = 0, mark_ = 0;   // UTF-8 marks met, and the one whose part is under way
    std::optional<bool> order_;    // the part under way is UTF-16 (true: little-endian)
    std::optional<uint16_t> lead_;  // a lead surrogate waiting for its trail
    bool unicode_ = false;          // the text under way is of a part that named its set
    // The physical line under way.
    std::string line_;
    bool inLine_ = false, afterCr_ = false, passingOver_ = false;
    // The content line under way; `skipping_`: it is passed over (a picture no one keeps, or a
    // line left out).
    std::string logical_, photoBuffer_;
    size_t logicalMark_ = 0;
    bool logicalUnicode_ = false, anyLine_ = false, skipping_ = false, photo_ = false;
    QuotedPrintableHead head_;
    size_t cards_ = 0;
    std::vector<Property> properties_;
    // What one book may hold, and what this one holds: each content line counts its value's bytes
    // and what its place costs on its way through the reader and the decision over its texts.
    static constexpr size_t kMostCards = AddressBook::kMostCards;
    static constexpr size_t kMostHeld = AddressBook::kMostHeldBytes;
    static constexpr size_t kPlaceBytes = AddressBook::kLineBytes;
    static constexpr size_t kMostLine = AddressBook::kMostLineBytes;
    size_t held_ = 0;
    // Where the card under way began (or, between cards, the end of the last), and what was held
    // before it: a cut goes back there.
    size_t cardStart_ = 0, heldBeforeCard_ = 0;
    bool cut_ = false;
    bool leftOut_ = false;  // a line past what one line may hold was left out
};

const AddressBook::PhotoKeeper kKeepBytes = [](std::string bytes) { return bytes; };

// A keeper of bytes, handed each picture's bytes as it is read.
AddressBook::HeldPictureKeeper keepingBytes(const AddressBook::PhotoKeeper& keep) {
    return [&keep](HeldPicture picture) { return keep(pictureBytes(std::move(picture))); };
}

std::vector<Contact> readCards(std::string_view text, const AddressBook::PhotoKeeper& keep) {
    const AddressBook::HeldPictureKeeper held = keepingBytes(keep);
    CardReader reader(&held);
    return reader.finish(text.substr(reader.read(text)));
}

// Contacts of bytes `fill` hands over a piece at a time (at most `piece` bytes a call, 0 at the
// end), each piece read in after the few bytes the last left, so a large book's bytes are not
// copied on their way and never held whole.
template <typename Fill>
std::vector<Contact> readPieces(CardReader& reader, size_t piece, Fill fill) {
    std::string buffer;
    size_t held = 0;
    for (;;) {
        buffer.resize(held + piece);
        const size_t got = fill(buffer.data() + held, piece);
        if (got == 0) break;
        const size_t size = held + got;
        const size_t read = reader.read(std::string_view(buffer.data(), size));
        held = size - read;
        std::memmove(buffer.data(), buffer.data() + read, held);
        // A book cut at what one book may hold is read no further.
        if (reader.ended()) break;
    }
    return reader.finish(std::string_view(buffer.data(), held));
}

}  // namespace

std::vector<Contact> parseVCards(std::string_view text) { return readCards(text, kKeepBytes); }

std::vector<Contact> parseVCards(std::string_view text, size_t piece) {
    const AddressBook::HeldPictureKeeper held = keepingBytes(kKeepBytes);
    CardReader reader(&held);
    size_t at = 0;
    return readPieces(reader, std::max<size_t>(piece, 1), [&](char* into, size_t most) {
        const size_t count = std::min(most, text.size() - at);
        std::memcpy(into, text.data() + at, count);
        at += count;
        return count;
    });
}

std::string pictureBytes(HeldPicture picture) {
    std::string bytes = picture.base64 ? decodeBase64(picture.text) : std::move(picture.text);
    // Bytes that are themselves a base64 data address give that address's bytes.
    if (const size_t comma = base64AddressComma(bytes); comma != std::string::npos)
        return decodeBase64(std::string_view(bytes).substr(comma + 1));
    return bytes;
}

std::string contactName(const Contact& contact, std::string_view number) {
    std::string name = contact.lastName + contact.firstName;
    if (name.empty()) name = contact.organization;
    if (name.empty()) name = number;
    return name;
}

AddressBook& AddressBook::shared() {
    static AddressBook book;
    return book;
}

std::filesystem::path AddressBook::path() { return core::AppHome::root() / "Contacts.vcf"; }

bool AddressBook::isAccessGranted() const { return granted_; }

void AddressBook::setAccessGranted(bool granted) { granted_ = granted; }

void AddressBook::requestAccess(const std::function<void(bool granted)>& completion) const {
    if (completion) completion(granted_);
}

std::vector<Contact> AddressBook::contacts() const { return contacts(kKeepBytes); }

std::vector<Contact> AddressBook::contacts(const PhotoKeeper& keep) const {
    return granted_ ? contactsIn(path(), keep) : std::vector<Contact>{};
}

std::vector<Contact> AddressBook::contactsIn(const std::filesystem::path& path) { return contactsIn(path, kKeepBytes); }

std::vector<Contact> AddressBook::contactsIn(const std::filesystem::path& path, const PhotoKeeper& keep, bool* cut) {
    return keep ? contactsHoldingPictures(path, keepingBytes(keep), cut) : contactsHoldingPictures(path, nullptr, cut);
}

std::vector<Contact> AddressBook::contactsHoldingPictures(const std::filesystem::path& path, const HeldPictureKeeper& keep,
                                                          bool* cut) {
    if (cut) *cut = false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    CardReader reader(keep ? &keep : nullptr);
    std::vector<Contact> contacts = readPieces(reader, 1 << 20, [&](char* into, size_t most) {
        if (!file) return size_t(0);
        file.read(into, std::streamsize(most));
        return size_t(file.gcount());
    });
    if (cut) *cut = reader.cut();
    return contacts;
}

}  // namespace services
