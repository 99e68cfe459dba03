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
    std::string photo;         // picture bytes, empty when there is none
};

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

    // Every contact of the file, in file order; none without access or without a readable file.
    std::vector<Contact> contacts() const;
    // Every contact of the vCard file at `file`, whatever the access. Safe from any thread: a
    // large book takes seconds to read and parse, so screens read it on a worker (the path and
    // the access asked on the main thread first).
    static std::vector<Contact> contactsIn(const std::filesystem::path& file);

private:
    AddressBook() = default;
    bool granted_ = true;
};

// The name a contact goes by: family and given name (FN when N names nobody), else its
// organisation, else `number`.
std::string contactName(const Contact& contact, std::string_view number = {});

// Contacts of vCard text (versions 2.1, 3.0 and 4.0: folded lines, escapes, quoted-printable
// and base64 values, CHARSET texts, "tel:" and "data:" addresses). Lines end at CRLF, LF or CR;
// a BEGIN:VCARD on a line that begins with END:VCARD (files joined without a last line break)
// starts the next card. A leading byte-order mark is dropped and names the set: UTF-8, or UTF-16
// (FF FE little-endian, FE FF big-endian); UTF-16 without one is told by its NUL bytes; a mark at
// a line's start (joined files) is dropped, and a last unit cut in half is one U+FFFD. Otherwise
// texts without a CHARSET are read together, as core::utf8FromUnlabelled reads one file's texts,
// with N and FN as the names and the labelled texts' CHARSETs as evidence. Texts come out as valid
// UTF-8 (U+FFFD for bytes that do not decode; one U+FFFD for an unlabelled text, or part of N, ADR
// or ORG, no candidate set reads). NUL and control characters other than tabs and line breaks
// leave N, FN and ORG. Of names written in several languages under one ALTID, the first is taken,
// or a later one in Chinese when the first is not. Malformed cards yield what could be read.
std::vector<Contact> parseVCards(std::string_view text);

}  // namespace services
