#pragma once
// The app's stored preferences: a plist file in Library/Preferences of the app home, read once
// and written through on every change, over a registration domain of defaults that is never
// written. Thread-safe.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Result.h"

namespace core {

class UserDefaults {
public:
    // The app's defaults, in Library/Preferences/<bundle identifier>.plist of the app home.
    // The reference stays valid; when the app home changes, it holds the new home's defaults.
    static UserDefaults& standard();
    // Forgets what standard() holds, registration domain included, and reads its file again on
    // next use (for tests: a restart of the app, or a new app home).
    static void resetStandard();

    // Defaults kept in `path`; the file is read now (a corrupt file is moved aside).
    explicit UserDefaults(std::filesystem::path path);
    ~UserDefaults();

    // The stored value, else the registered default, else null.
    Json objectForKey(const std::string& key) const;
    // A string as is, a number as its decimal text; nullopt for anything else.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // Numbers truncated, booleans 0/1, texts by their leading integer; else 0.
    int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    // Booleans, non-zero numbers, and texts starting with Y, y, T, t or a digit 1-9 are true.
    bool boolForKey(const std::string& key) const;
    // The value when it is an array / an object, else null.
    Json arrayForKey(const std::string& key) const;
    Json dictionaryForKey(const std::string& key) const;
    std::optional<std::vector<uint8_t>> dataForKey(const std::string& key) const;

    // Stores `value` (null removes the key) and writes the file. A value the file cannot hold
    // (nested too deeply) is refused: the key keeps its old value and one line says so.
    void setObject(const std::string& key, const Json& value);
    void setString(const std::string& key, const std::string& value);
    void setInteger(const std::string& key, int64_t value);
    void setDouble(const std::string& key, double value);
    void setBool(const std::string& key, bool value);
    void removeObject(const std::string& key);

    // Adds to the registration domain: read when a key was never stored, never written.
    void registerDefaults(const Json& dictionary);

    // Writes the file if a previous write failed; true when the file holds every change.
    bool synchronize();

    // The stored values merged over the registered ones.
    Json dictionaryRepresentation() const;
    const std::filesystem::path& path() const { return path_; }
    // Where a corrupt file found at load was moved (empty when none).
    const std::filesystem::path& movedAsidePath() const { return movedAside_; }

private:
    void load();
    Json lookup(const std::string& key) const;
    // Writes the file; a failure is logged and leaves the defaults dirty, so the next change or
    // synchronize() writes them again.
    bool persist();

    std::filesystem::path path_;
    std::filesystem::path movedAside_;
    mutable std::mutex mutex_;
    std::unique_ptr<Json> stored_;
    std::unique_ptr<Json> registered_;
    bool dirty_ = false;
};

}  // namespace core
