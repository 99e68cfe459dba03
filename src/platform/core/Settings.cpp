/*
 * Answers every read from one merged JSON object, built from the files on first use and kept until
 * reload() drops it. Bundled files are merged first and the app home's file last, so later ones
 * win. Lookups copy the value out under the mutex; the typed getters convert that copy after the
 * lock is released.
 */
#include "platform/core/Settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/AppHome.h"
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/JsonText.h"
#include "platform/core/ValueReading.h"

namespace fs = std::filesystem;

namespace core {

namespace {

// Merges the flat object in `file` into `values`. A file that is not a JSON object is skipped
// with a note naming the file only (values may be secrets).
void mergeFile(const fs::path& file, Json& values) {
    auto bytes = readFile(file);
    if (!bytes) return;
    Json parsed = parseJson(bytes.value());
    if (!parsed.is_object()) {
        std::fprintf(stderr, "settings: %s is not a JSON object; ignored\n", file.c_str());
        return;
    }
    // Replaces whole top-level values, never merging nested ones: {"a":{"x":1}} followed by
    // {"a":{"y":2}} leaves a as {"y":2}.
    for (auto& [key, value] : parsed.items()) values[key] = std::move(value);
}

Json loadAll() {
    Json values = Json::object();
    std::vector<fs::path> files;
    std::error_code ec;
    // With `ec`, a missing directory gives an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator(Bundle::resourcesPath() / "settings", ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified, so sorting fixes which file wins. Names compare as text:
    // "10.json" merges before "9.json".
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    for (const auto& file : files) mergeFile(file, values);
    fs::path local = AppHome::root() / "settings.json";
    if (fs::exists(local, ec)) mergeFile(local, values);
    return values;
}

}  // namespace

Settings& Settings::shared() {
    static Settings instance;
    return instance;
}

Settings::Settings() = default;
Settings::~Settings() = default;

Json Settings::lookup(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (!values_) values_ = std::make_unique<Json>(loadAll());
    auto found = values_->find(key);
    return found == values_->end() ? Json() : *found;
}

std::string Settings::string(const std::string& key) const { return valueText(lookup(key)).value_or(""); }
int64_t Settings::integer(const std::string& key) const { return valueInteger(lookup(key)); }
bool Settings::boolean(const std::string& key) const { return valueBool(lookup(key)); }
Json Settings::json(const std::string& key) const { return lookup(key); }
// A key stored as null counts as absent, so set() with null hides a file's value.
bool Settings::has(const std::string& key) const { return !lookup(key).is_null(); }

void Settings::set(const std::string& key, const Json& value) {
    std::lock_guard lock(mutex_);
    // Load before writing: a non-null values_ stops later lookups from reading the files.
    if (!values_) values_ = std::make_unique<Json>(loadAll());
    (*values_)[key] = value;
}

void Settings::reload() {
    std::lock_guard lock(mutex_);
    values_.reset();
}

bool Settings::isSecretKey(const std::string& key) {
    std::string lower = key;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Matches anywhere in the name, ignoring case: "apiToken" counts, and so does "monkey".
    for (const char* word : {"secret", "key", "password", "token"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace core
