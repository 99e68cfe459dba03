#pragma once
// Values the app would otherwise build in (service ids and keys, server bases, device facts):
// defaults from resources/settings/*.json, merged in file-name order, overridden by the app
// home's settings.json. Thread-safe.
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/core/Json.h"

namespace core {

class Settings {
public:
    static Settings& shared();

    // The value of `key`; unknown keys give "", 0, false or null.
    std::string string(const std::string& key) const;
    int64_t integer(const std::string& key) const;
    bool boolean(const std::string& key) const;
    Json json(const std::string& key) const;
    bool has(const std::string& key) const;

    // Sets a value for this run only, over both files (tests, command-line options).
    void set(const std::string& key, const Json& value);
    // Reads the files again and drops values given with set().
    void reload();

    // True for keys whose values must never be logged or shown.
    static bool isSecretKey(const std::string& key);

    Settings();
    ~Settings();

private:
    Json lookup(const std::string& key) const;

    mutable std::mutex mutex_;
    mutable std::unique_ptr<Json> values_;
};

}  // namespace core
