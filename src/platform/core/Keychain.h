#pragma once
// Secrets kept per (service, account) in an owner-only file of the app home, in place of the
// phone's keychain. Values are never logged. Thread-safe.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/Result.h"

namespace core {

class Keychain {
public:
    // The app's keychain: Library/Keychains/keychain.plist of the app home (0600).
    static Keychain& shared();
    explicit Keychain(std::filesystem::path path);

    std::optional<std::string> read(const std::string& service, const std::string& account) const;
    // Inserts the item, or updates its secret when it exists.
    Result<void> store(const std::string& service, const std::string& account, const std::string& secret);
    // Removing a missing item is not an error.
    Result<void> remove(const std::string& service, const std::string& account);

    std::filesystem::path path() const;

private:
    std::filesystem::path path_;
};

}  // namespace core
