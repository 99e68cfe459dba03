#pragma once
// The phone's address book: contacts read from a vCard file in the app home (Contacts.vcf).
// The permission question is answered at once, never by blocking the main thread.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

struct Contact {
    std::string lastName;      // family name (first component of N)
    std::string firstName;     // given name (second component of N); FN when N names nobody
    std::string organization;  // first component of ORG
    std::vector<std::string> phones;  // TEL values as written
    std::string photo;         // picture bytes (or what the reader kept of them), empty when there is none
};

// A contact's picture as its card holds it: its base64 (`base64`), or its bytes.
struct HeldPicture {
    std::string text;
    bool base64 = false;
};

// The bytes of a picture as its card holds it, as a reader makes them.
std::string pictureBytes(HeldPicture picture);

class AddressBook {
public:
    static AddressBook& shared();

    // <app home>/Contacts.vcf
    static std::filesystem::path path();

    // The answer to the permission question: granted unless the user refused (setAccessGranted).
    bool isAccessGranted() const;
    void setAccessGranted(bool granted);
    // Calls `completion` with the answer before returning.
    void requestAccess(const std::function<void(bool granted)>& completion) const;

    // What a reader keeps of a contact's picture, made from its bytes as its card is read (a
    // screen that shows pictures from files writes each and keeps its path).
    using PhotoKeeper = std::function<std::string(std::string bytes)>;

    // Every contact of the file, in file order; none without access or without a readable file.
    // Pictures are kept as bytes, or as `keep` makes them.
    std::vector<Contact> contacts() const;
    std::vector<Contact> contacts(const PhotoKeeper& keep) const;
    // Every contact of the vCard file at `file`, whatever the access. Safe from any thread: a
    // large book takes seconds to read and parse, so screens read it on a worker (the path and
    // the access asked on the main thread first). The file is parsed as it is read, never held
    // whole. Pictures are kept as bytes, or as `keep` makes them; a reader that shows none passes
    // an empty keeper, and they are neither decoded nor kept.
    static std::vector<Contact> contactsIn(const std::filesystem::path& file);
    // `cut` (when given) tells whether the book was cut at what one book may hold, or a line of it
    // past what one line may hold was left out.
    static std::vector<Contact> contactsIn(const std::filesystem::path& file, const PhotoKeeper& keep, bool* cut = nullptr);
    // The same, each picture handed to `keep` before its bytes are made (pictureBytes makes
    // them): a large book's pictures take as long to decode as its cards to parse, so a keeper
    // that writes them to files decodes them on its writers.
    using HeldPictureKeeper = std::function<std::string(HeldPicture picture)>;
    static std::vector<Contact> contactsHoldingPictures(const std::filesystem::path& file, const HeldPictureKeeper& keep,
                                                        bool* cut = nullptr);

    // What one book may hold: its first 50,000 cards (the most the phones' own contact services
    // keep in sync), and at most 256 MB of content lines, each counted as its bytes and
    // kLineBytes for its place (what a short line costs on its way through the reader and the
    // decision over its texts): a typical book of 50,000 cards holds some 230 MB. A book of more
    // is cut after its last whole card that fits, and nothing after it is read; the screens that
    // read books tell the person so (kCutWord).
    static constexpr size_t kMostCards = 50'000;
    static constexpr size_t kMostHeldBytes = size_t(256) << 20;
    static constexpr size_t kLineBytes = 384;
    // One content line holds at most 32 MB: a contact's picture is far smaller. A line past it (a
    // note another program wrote huge) is left out of its card, which is kept; the rest of the line
    // is passed over as it is read, never held, and the read says the book was cut.
    static constexpr size_t kMostLineBytes = size_t(32) << 20;
    static constexpr const char* kCutWord = "通讯录过大，只读取了一部分联系人";

private:
    AddressBook() = default;
    bool granted_ = true;
};

// The name a contact goes by: family and given name (FN when N names nobody), else its
// organisation, else `number`.
std::string contactName(const Contact& contact, std::string_view number = {});

// Contacts of vCard text (versions 2.1, 3.0 and 4.0: folded lines, escapes, quoted-printable
// and base64 values, CHARSET texts, "tel:" and "data:" addresses). Lines end at CRLF, LF or CR
// (a line of only blanks is an empty line, not a fold; BEGIN and END values are compared without
// blanks around them);
// a BEGIN:VCARD inside a line (files joined without a last line break, or an export cut short in
// the middle of a line) starts the next card. A UTF-8 byte-order mark at the file's start or a
// line's start is dropped and names the set of its own export, where it stands. UTF-16 is told where it starts, part by part, as files of
// several phones are joined: by its mark (FF FE little-endian, FE FF big-endian) where a line
// starts (stray blanks before it aside) and a unit of ASCII follows, or by the NUL bytes of a BEGIN:VCARD (one byte off after a unit cut in half); it ends
// where another mark or a BEGIN:VCARD of other bytes starts; a mark right before its order's BEGIN:VCARD starts it
// wherever it stands (an export cut short, then another). A unit cut in half is one U+FFFD. Otherwise texts
// without a CHARSET are read by one decision over each export the file shows (one starts after a part in
// UTF-16 and at a UTF-8 mark), as core::utf8FromUnlabelled reads one file's texts, with N and FN as the names, each card a place, and a UTF-8 mark, CHARSET labels,
// vCard 3.0/4.0 cards and the UTF-16 parts as evidence. Texts come out as valid
// UTF-8 (U+FFFD for bytes that do not decode; one U+FFFD for an unlabelled text, or part of N, ADR
// or ORG, no candidate set reads). NUL and control characters other than tabs and line breaks,
// bidi embeddings, overrides and isolates, and U+FEFF, leave N, FN and ORG. Of names written in several languages under one ALTID, the first is taken,
// or a later one in Chinese when the first is not. Malformed cards yield what could be read.
std::vector<Contact> parseVCards(std::string_view text);
// The same text read as a file is, in pieces of at most `piece` bytes: the same contacts.
std::vector<Contact> parseVCards(std::string_view text, size_t piece);

}  // namespace services
