#pragma once
// Contacts of the phone's address book as the customer and team screens use them.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/services/AddressBook.h"

// Every contact of the vCard file at `file`, each picture kept as a file in `caches`/ContactPhotos
// (the contact's `photo` is its path; "" when it has none or it could not be written). A file is
// named by the digest of its bytes and written only when it is not there whole; a folder that is
// a link is never followed, and its contacts get no pictures. Once the book is read, the folder
// holds, of the names it makes, only its pictures: those of earlier books go, and so do the
// temporary files of writes a quit cut short; other names stay. Safe from any thread, as
// AddressBook::contactsIn is. `cut` (when given) tells whether the book was cut at what one book
// may hold (AddressBook::kMostCards).
std::vector<services::Contact> contactsWithPhotoFiles(const std::filesystem::path& file,
                                                      const std::filesystem::path& caches, bool* cut = nullptr);
// Whether the address book may be read; the answer comes at once.
bool isCanVisitAddressBook();
// {"phone": phone, "avatar": picture path} of the (last) contact that has `phone` once its "-"
// are removed; "avatar" only when that contact has a picture. {} without access or match.
Json getPersonItemByPhone(const std::string& phone);
// Every contact with at least one valid mobile number, in address-book order:
// {"name", "phone": [11-digit numbers], "avatar": picture path or "", "static": 0}.
// A number keeps its last 11 digits when it has at least 11 and they pass checkPhone().
Json getPersonItem();
// The same, read on a worker (a large book takes seconds to parse, its pictures to write); `done`
// gets the items on the main thread, after this returns, and whether the book was cut at what one
// book may hold.
void readPersonItems(std::function<void(Json items, bool cut)> done);
