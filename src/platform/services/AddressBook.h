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

private:
    AddressBook() = default;
    bool granted_ = true;
};

// Contacts of vCard text (versions 2.1, 3.0 and 4.0: folded lines, escapes, quoted-printable
// and base64 values, CHARSET texts, "tel:" and "data:" addresses). Texts without a CHARSET are
// read together, as core::utf8FromUnlabelled reads one writer's texts, with N and FN as the names.
// Texts come out as valid UTF-8 (U+FFFD for bytes that do not decode; one U+FFFD for an
// unlabelled text no candidate set reads). Malformed cards yield what could be read.
std::vector<Contact> parseVCards(std::string_view text);

}  // namespace services
