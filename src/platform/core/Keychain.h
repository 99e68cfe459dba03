#pragma once
// Secrets kept per (service, account), in place of the phone's keychain: in the desktop's Secret
// Service where the session offers one, else in an owner-only file of the app home. Values are
// never logged. Thread-safe.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/Result.h"

namespace core {

class Keychain {
public:
    // Where the items are kept.
    enum class Store {
        File,           // the owner-only plist file
        SecretService,  // the desktop's Secret Service (items tagged with the app home)
    };

    // The app's keychain: the Secret Service when one answers on the session bus (and the
    // environment variable TALLYO_KEYCHAIN_STORE is not "file"), else
    // Library/Keychains/keychain.plist of the app home (0600). Items still in that file when
    // the Secret Service is in use move there once, and leave the file.
    static Keychain& shared();
    // A keychain kept in the file `path` alone.
    explicit Keychain(std::filesystem::path path);

    std::optional<std::string> read(const std::string& service, const std::string& account) const;
    // Inserts the item, or updates its secret when it exists.
    Result<void> store(const std::string& service, const std::string& account, const std::string& secret);
    // Removing a missing item is not an error.
    Result<void> remove(const std::string& service, const std::string& account);

    // The file of the file store (and the one items move out of).
    std::filesystem::path path() const;
    // Where this keychain keeps its items now.
    Store store() const;

private:
    std::filesystem::path path_;
    bool mayUseSecretService_ = false;
};

}  // namespace core
