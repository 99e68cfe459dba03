#include "foundation/Contacts.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "foundation/InputChecks.h"
#include "platform/core/AppHome.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/services/AddressBook.h"

namespace fs = std::filesystem;

namespace {

// Pictures are handed on as files in the caches, named by their content, so image views load
// them like any other local picture.
std::string photoPath(const std::string& bytes, const fs::path& caches = core::AppHome::caches()) {
    char name[32];
    std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}(bytes));
    fs::path path = caches / "ContactPhotos" / name;
    std::error_code error;
    if (!fs::exists(path, error)) {
        core::makeOwnerOnlyDirectories(path.parent_path());
        if (!core::writeFileAtomically(path, bytes).ok()) return "";
    }
    return path.string();
}

}  // namespace

bool isCanVisitAddressBook() {
    bool granted = false;
    services::AddressBook::shared().requestAccess([&](bool answer) { granted = answer; });
    return granted;
}

Json getPersonItemByPhone(const std::string& phone) {
    Json item = Json::object();
    if (!isCanVisitAddressBook()) return item;
    for (const services::Contact& contact : services::AddressBook::shared().contacts()) {
        for (std::string number : contact.phones) {
            std::erase(number, '-');
            if (number != phone) continue;
            item["phone"] = phone;
            if (!contact.photo.empty()) item["avatar"] = photoPath(contact.photo);
        }
    }
    return item;
}

namespace {

// What the list keeps of each picture as the book is read: the file it is written to in `caches`.
services::AddressBook::PhotoKeeper photoFiles(const fs::path& caches) {
    return [caches](std::string bytes) { return photoPath(bytes, caches); };
}

// The items of getPersonItem() for these contacts, whose pictures were kept as files.
Json personItems(const std::vector<services::Contact>& contacts) {
    Json items = Json::array();
    for (const services::Contact& contact : contacts) {
        Json phones = Json::array();
        for (const std::string& number : contact.phones) {
            std::string digits;
            for (char c : number)
                if (c >= '0' && c <= '9') digits += c;
            if (digits.size() < 11) continue;
            digits = digits.substr(digits.size() - 11);
            if (checkPhone(digits)) phones.push_back(digits);
        }
        if (phones.empty()) continue;
        const std::string name = services::contactName(contact, phones[0].get<std::string>());
        Json item;
        item["avatar"] = contact.photo;
        item["name"] = name;
        item["phone"] = std::move(phones);
        item["static"] = 0;
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

Json getPersonItem() {
    isCanVisitAddressBook();
    return personItems(services::AddressBook::shared().contacts(photoFiles(core::AppHome::caches())));
}

void readPersonItems(std::function<void(Json items)> done) {
    if (!isCanVisitAddressBook()) {
        dispatch::main([done = std::move(done)] { done(Json::array()); });
        return;
    }
    // The home's places are asked here: a worker never follows the home to another one.
    dispatch::global([file = services::AddressBook::path(), caches = core::AppHome::caches(), done = std::move(done)]() mutable {
        auto items = std::make_shared<Json>(personItems(services::AddressBook::contactsIn(file, photoFiles(caches))));
        dispatch::main([items, done = std::move(done)] { done(std::move(*items)); });
    });
}
