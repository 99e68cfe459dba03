#include "platform/core/Keychain.h"

#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/core/Plist.h"

namespace fs = std::filesystem;

namespace core {

namespace {

// One lock for every keychain file: items are few and operations rare.
std::mutex keychainMutex;

// The file holds {"<service>": {"<account>": "<secret>"}}. It is read on every call, so
// every Keychain on the same file sees the same items.
Json loadItems(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return Json::object();
    auto read = readPlist(path);
    if (read.ok() && read.value().is_object()) return std::move(read.value());
    fs::path aside = moveAside(path);
    std::fprintf(stderr, "keychain: %s is unreadable; kept as %s\n", path.c_str(), aside.c_str());
    return Json::object();
}

}  // namespace

Keychain& Keychain::shared() {
    // An empty path: the file of the current app home, resolved on every call, so that a
    // test's new app home gets a new keychain and the reference never goes stale.
    static Keychain instance{fs::path()};
    return instance;
}

fs::path Keychain::path() const {
    return path_.empty() ? AppHome::library() / "Keychains" / "keychain.plist" : path_;
}

Keychain::Keychain(fs::path path) : path_(std::move(path)) {}

std::optional<std::string> Keychain::read(const std::string& service, const std::string& account) const {
    std::lock_guard lock(keychainMutex);
    Json items = loadItems(path());
    auto group = items.find(service);
    if (group == items.end() || !group->is_object()) return std::nullopt;
    auto item = group->find(account);
    if (item == group->end() || !item->is_string()) return std::nullopt;
    return item->get<std::string>();
}

Result<void> Keychain::store(const std::string& service, const std::string& account, const std::string& secret) {
    std::lock_guard lock(keychainMutex);
    Json items = loadItems(path());
    if (!items[service].is_object()) items[service] = Json::object();
    items[service][account] = secret;
    return writePlistAtomically(path(), items);
}

Result<void> Keychain::remove(const std::string& service, const std::string& account) {
    std::lock_guard lock(keychainMutex);
    Json items = loadItems(path());
    auto group = items.find(service);
    if (group == items.end() || !group->is_object() || !group->contains(account)) return {};
    group->erase(account);
    if (group->empty()) items.erase(service);
    return writePlistAtomically(path(), items);
}

}  // namespace core
