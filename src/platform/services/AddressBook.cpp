#include "platform/services/AddressBook.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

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

// Whether `line` begins with `word`, in any case.
bool startsWithWord(std::string_view line, std::string_view word) {
    if (line.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != word[i]) return false;
    return true;
}

// The physical lines of the text: a line ends at CRLF, LF or CR (older Mac exports). A byte-order
// mark at a line's start (files joined after their first kept theirs) is dropped. Cards joined
// without a line break between them ("END:VCARDBEGIN:VCARD") are split: a BEGIN:VCARD on a line
// that begins with END:VCARD starts a line of its own, and what lies between the two (the end
// mark of a file joined by "copy /a") is dropped.
std::vector<std::string_view> physicalLines(std::string_view text) {
    static constexpr std::string_view kMark = "\xef\xbb\xbf";
    std::vector<std::string_view> lines;
    // The next CR and LF, each looked for again only once passed (memchr, not byte by byte).
    size_t nextCr = text.find('\r'), nextLf = text.find('\n');
    for (size_t start = 0; start <= text.size();) {
        if (nextCr != std::string_view::npos && nextCr < start) nextCr = text.find('\r', start);
        if (nextLf != std::string_view::npos && nextLf < start) nextLf = text.find('\n', start);
        const size_t end = std::min({nextCr, nextLf, text.size()});
        std::string_view line = text.substr(start, end - start);
        if (line.starts_with(kMark)) line.remove_prefix(kMark.size());
        while (startsWithWord(line, "END:VCARD") && line.size() > 9) {
            lines.push_back(line.substr(0, 9));
            const size_t begin = upper(std::string(line.substr(9))).find("BEGIN:VCARD");
            line = begin == std::string::npos ? std::string_view() : line.substr(9 + begin);
        }
        lines.push_back(line);
        if (end == text.size()) break;
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

// Content lines with folding undone: a quoted-printable value that ends in "=" continues on the
// next line, whatever that line starts with (Outlook breaks before a space); else a line that
// starts with a space or tab continues the one before it.
std::vector<std::string> unfold(std::string_view text) {
    std::vector<std::string> lines;
    QuotedPrintableHead head;  // of the last line
    for (std::string_view line : physicalLines(text)) {
        const bool softBreak = !lines.empty() && !lines.back().empty() && lines.back().back() == '=' &&
                               head.read(lines.back()).value_or(false);
        const bool continuation = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        if (softBreak) {
            lines.back().pop_back();
            lines.back() += line;
        } else if (continuation && !lines.empty()) {
            lines.back() += line.substr(1);
        } else if (!line.empty()) {
            lines.emplace_back(line);
            head = {};
        }
    }
    return lines;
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

std::string decodeBase64(const std::string& value) { return core::base64DecodeLenient(value); }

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
};

Property parseLine(const std::string& line) {
    Property property;
    size_t colon = std::string::npos;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string::npos) return property;
    std::string head = line.substr(0, colon);
    property.value = line.substr(colon + 1);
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

// The order of a UTF-16 text: a byte-order mark names it; without one, its NUL bytes tell it,
// as the ASCII of a vCard's names and parameters leaves one in every other byte. Nothing when
// the text is not UTF-16.
std::optional<bool> utf16Order(std::string_view text) {
    if (text.starts_with("\xff\xfe")) return true;
    if (text.starts_with("\xfe\xff")) return false;
    const size_t sample = std::min<size_t>(text.size(), 4096) & ~size_t(1);
    size_t even = 0, odd = 0;
    for (size_t i = 0; i < sample; i += 2) {
        even += text[i] == '\0';
        odd += text[i + 1] == '\0';
    }
    // A text with NULs here and there (a corrupt file) is not taken for UTF-16: at least a
    // quarter of its units hold one, nearly all on the same side (U+4E00 一 leaves one on the other).
    const size_t units = sample / 2;
    if (units > 0 && odd * 4 >= units && even * 10 <= odd) return true;
    if (units > 0 && even * 4 >= units && odd * 10 <= even) return false;
    return std::nullopt;
}

// Texts become UTF-8 before their components are split: a GBK character's second byte can be a
// backslash. Texts without a CHARSET are read together: one exporter wrote the whole file in one
// set, and its names (N, FN) and its labelled texts tell which; addresses, notes and organisations
// mix in digits, Latin letters and symbols that a name does not hold, so they only tell it in a
// file without names. Structured values (N, ADR, ORG) that read nowhere whole are read part by
// part. Base64 values are read alone, as sounds, keys and logos ride in base64 and say nothing of
// the names; pictures stay bytes. A file that named its set by a byte-order mark is read in it.
void readTexts(std::vector<Property>& properties, bool unicode) {
    auto together = [](const Property& property) { return property.charset.empty() && !property.base64; };
    std::vector<core::UnlabelledText> unlabelled;
    std::vector<std::string_view> labels;
    for (const Property& property : properties) {
        if (property.name == "PHOTO") continue;
        if (!property.charset.empty()) labels.push_back(property.charset);
        if (!together(property)) continue;
        const bool name = property.name == "N" || property.name == "FN";
        unlabelled.push_back({property.value, name, name ? property.name == "N" : property.name == "ADR" || property.name == "ORG"});
    }
    std::vector<std::string> read;
    if (!unicode) read = core::utf8FromUnlabelled(unlabelled, labels);
    size_t next = 0;
    for (Property& property : properties) {
        if (property.name == "PHOTO") continue;
        if (!together(property)) property.value = core::utf8FromCharset(property.value, property.charset);
        else property.value = unicode ? core::utf8FromCharset(property.value, "UTF-8") : std::move(read[next++]);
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
        kept += text[i];
    }
    text = std::move(kept);
}

}  // namespace

std::vector<Contact> parseVCards(std::string_view text) {
    std::vector<Contact> contacts;
    bool inside = false;
    Contact current;
    std::string fullName;  // FN of the card under way
    std::vector<Property> properties;
    // A byte-order mark names the file's set: UTF-8, or UTF-16 in the order it shows. UTF-16
    // without one is told by its NUL bytes: every other byte of a vCard's ASCII lines.
    std::string converted;
    bool unicode = false;
    std::optional<bool> littleEndian = utf16Order(text);
    if (text.starts_with("\xef\xbb\xbf")) {
        text.remove_prefix(3);
        unicode = true;
    } else if (littleEndian) {
        if (text.starts_with("\xff\xfe") || text.starts_with("\xfe\xff")) text.remove_prefix(2);
        // A last unit cut in half is one U+FFFD.
        const bool cut = text.size() % 2 != 0;
        if (cut) text.remove_suffix(1);
        converted = core::utf8FromCharset(text, *littleEndian ? "UTF-16LE" : "UTF-16BE");
        if (cut) converted += "\xef\xbf\xbd";
        text = converted;
        unicode = true;
    }
    for (const std::string& line : unfold(text)) properties.push_back(parseLine(line));
    readTexts(properties, unicode);
    // The names of the card under way that had an alternative (ALTID): whether the one taken is
    // in Chinese.
    std::map<std::string, bool> alternatives;
    for (Property& property : properties) {
        if (property.name == "N" || property.name == "FN" || property.name == "ORG") {
            if (!alternativeTaken(property, alternatives)) continue;
            dropControls(property.value);
        }
        if (property.name == "BEGIN" && upper(property.value) == "VCARD") {
            inside = true;
            current = Contact{};
            fullName.clear();
            alternatives.clear();
        } else if (property.name == "END" && upper(property.value) == "VCARD") {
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
            const std::string& value = property.value;
            size_t comma = value.find(',');
            if (upper(value.substr(0, 5)) == "DATA:" && comma != std::string::npos &&
                upper(value.substr(0, comma)).find(";BASE64") != std::string::npos) {
                current.photo = decodeBase64(value.substr(comma + 1));
            } else if (property.base64) {
                current.photo = value;
            }
        }
    }
    return contacts;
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

std::vector<Contact> AddressBook::contacts() const { return granted_ ? contactsIn(path()) : std::vector<Contact>{}; }

std::vector<Contact> AddressBook::contactsIn(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return parseVCards(text);
}

}  // namespace services
