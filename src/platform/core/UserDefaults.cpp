/*
 * Keeps preferences as two JSON objects, the stored values and the registered defaults, and
 * answers each read from the first, then the second. Typed getters take a copy through lookup()
 * and convert it with the ValueReading functions; typed setters go through setObject(). Each
 * accepted change marks the object dirty and writes the whole file, and only a successful write
 * clears the mark. mutex_ guards the values, while a separate mutex guards the creation and
 * resetting of the shared instance, which is reset in place when the app home moves.
 */
#include "platform/core/UserDefaults.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/core/AppHome.h"
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Plist.h"
#include "platform/core/ValueReading.h"

namespace fs = std::filesystem;

namespace core {

namespace {

fs::path standardPath() {
    std::string name = Bundle::identifier();
    // The identifier comes from our own bundle, but it names a file: keep it a plain name.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") name = "tallyo";
    return AppHome::library() / "Preferences" / (name + ".plist");
}

// Where both are held, this is locked before the object's own mutex_, as resetStandard() does; the
// opposite order elsewhere could deadlock.
std::mutex standardMutex;
std::unique_ptr<UserDefaults> standardDefaults;
fs::path standardHome;  // the app home standardDefaults was read from

}  // namespace

UserDefaults& UserDefaults::standard() {
    bool moved = false;
    {
        // The lock ends with this block because resetStandard() takes the same mutex, which is not
        // recursive.
        std::lock_guard lock(standardMutex);
        if (!standardDefaults) {
            standardHome = AppHome::root();
            standardDefaults = std::make_unique<UserDefaults>(standardPath());
            return *standardDefaults;
        }
        moved = standardHome != AppHome::root();
    }
    // A new app home (a test's fresh home) starts with that home's defaults.
    if (moved) resetStandard();
    return *standardDefaults;
}

void UserDefaults::resetStandard() {
    std::lock_guard lock(standardMutex);
    // Nothing was read yet, so the first standard() call will load the file anyway.
    if (!standardDefaults) return;
    standardHome = AppHome::root();
    // The object stays (callers may hold the reference); only what it holds starts over.
    UserDefaults& defaults = *standardDefaults;
    // Held until the load is done, so a reader with an old reference never sees the new path with
    // the old values.
    std::lock_guard inner(defaults.mutex_);
    defaults.path_ = standardPath();
    // load() sets this only when it finds a broken file, so a path from the previous home would
    // otherwise remain.
    defaults.movedAside_.clear();
    defaults.registered_ = std::make_unique<Json>(Json::object());
    // A change that never reached the old file is dropped here, not carried into the new one.
    defaults.dirty_ = false;
    defaults.load();
}

UserDefaults::UserDefaults(fs::path path)
    : path_(std::move(path)),
      stored_(std::make_unique<Json>(Json::object())),
      registered_(std::make_unique<Json>(Json::object())) {
    std::lock_guard lock(mutex_);
    load();
}

UserDefaults::~UserDefaults() = default;

// Replaces the stored values with those in path_; the caller holds mutex_. A missing file just
// leaves them empty, with no message.
void UserDefaults::load() {
    *stored_ = Json::object();
    std::error_code ec;
    if (!fs::exists(path_, ec)) return;
    auto read = readPlist(path_);
    // A plist whose root is not a dictionary counts as broken too, since values are looked up by
    // key.
    if (read.ok() && read.value().is_object()) {
        *stored_ = std::move(read.value());
        return;
    }
    // Keep the broken file for inspection and start from empty defaults.
    movedAside_ = moveAside(path_);
    std::fprintf(stderr, "user defaults: %s is unreadable; kept as %s\n", path_.c_str(), movedAside_.c_str());
}

// Returns a copy, so the result stays usable after the lock is released and another thread changes
// the key.
Json UserDefaults::lookup(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (auto found = stored_->find(key); found != stored_->end()) return *found;
    if (auto found = registered_->find(key); found != registered_->end()) return *found;
    return nullptr;
}

Json UserDefaults::objectForKey(const std::string& key) const { return lookup(key); }

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const { return valueText(lookup(key)); }

int64_t UserDefaults::integerForKey(const std::string& key) const { return valueInteger(lookup(key)); }

double UserDefaults::doubleForKey(const std::string& key) const { return valueDouble(lookup(key)); }

bool UserDefaults::boolForKey(const std::string& key) const { return valueBool(lookup(key)); }

Json UserDefaults::arrayForKey(const std::string& key) const {
    Json value = lookup(key);
    return value.is_array() ? value : Json();
}

Json UserDefaults::dictionaryForKey(const std::string& key) const {
    Json value = lookup(key);
    return value.is_object() ? value : Json();
}

std::optional<std::vector<uint8_t>> UserDefaults::dataForKey(const std::string& key) const {
    Json value = lookup(key);
    // Only binary values count as data; a string is not converted to bytes.
    if (!value.is_binary()) return std::nullopt;
    return std::vector<uint8_t>(value.get_binary().begin(), value.get_binary().end());
}

void UserDefaults::setObject(const std::string& key, const Json& value) {
    std::lock_guard lock(mutex_);
    // A value the file cannot hold is refused here: kept in memory, it would make every later
    // write of the file fail too.
    if (!value.is_null() && (key.find('\0') != std::string::npos || !fitsInPlist(value, 1))) {
        std::fprintf(stderr,
                     "user defaults: the value for \"%s\" cannot be stored (nested too deeply, or a NUL in a key); "
                     "the key keeps its old value\n",
                     key.c_str());
        return;
    }
    // Erasing lets the registered default show through again, whereas a stored false or 0 would
    // hide it.
    if (value.is_null()) stored_->erase(key);
    else (*stored_)[key] = value;
    // Set before the write, so that a failed one leaves the change pending for synchronize().
    dirty_ = true;
    persist();
}

void UserDefaults::setString(const std::string& key, const std::string& value) { setObject(key, Json(value)); }
void UserDefaults::setInteger(const std::string& key, int64_t value) { setObject(key, Json(value)); }
void UserDefaults::setDouble(const std::string& key, double value) { setObject(key, Json(value)); }
void UserDefaults::setBool(const std::string& key, bool value) { setObject(key, Json(value)); }

void UserDefaults::removeObject(const std::string& key) {
    std::lock_guard lock(mutex_);
    // An absent key needs no write, unless an earlier write failed: then this call tries it again.
    if (stored_->erase(key) == 0 && !dirty_) return;
    dirty_ = true;
    persist();
}

void UserDefaults::registerDefaults(const Json& dictionary) {
    if (!dictionary.is_object()) return;
    std::lock_guard lock(mutex_);
    // Registering again replaces the same keys and keeps the others; stored values still win.
    for (const auto& [key, value] : dictionary.items()) (*registered_)[key] = value;
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    return !dirty_ || persist();
}

Json UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    Json merged = *registered_;
    // Merged by top-level key only: registered {a: 1, b: 2} under stored {b: 3} gives {a: 1, b:
    // 3}, and a stored dictionary replaces a registered one whole.
    for (const auto& [key, value] : stored_->items()) merged[key] = value;
    return merged;
}

// The caller holds mutex_. All stored values are written each time, so one success also covers
// changes whose own write failed.
bool UserDefaults::persist() {
    auto written = writePlistAtomically(path_, *stored_);
    if (written.ok()) dirty_ = false;
    else std::fprintf(stderr, "user defaults: %s\n", written.error().c_str());
    return written.ok();
}

}  // namespace core
