/*
 * Finds the resources folder and reads Info.plist on first use, then answers from two file-wide
 * caches guarded by one mutex. The public calls take the lock; findResources() and info() do not,
 * and expect their caller to hold it. infoText() goes through Bundle::infoValue(), so it must run
 * without the lock, which is not recursive. reset() empties both caches together, so the next call
 * looks at the environment and the file again.
 */
#include "platform/core/Bundle.h"

#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <unistd.h>

#include "platform/core/Plist.h"
#include "platform/core/ValueReading.h"

#ifndef TALLYO_SOURCE_RESOURCES
#define TALLYO_SOURCE_RESOURCES "resources"
#endif

namespace fs = std::filesystem;

namespace core {

namespace {

std::mutex bundleMutex;
std::optional<fs::path> cachedResources;
std::optional<Json> cachedInfo;

fs::path executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

fs::path findResources() {
    if (const char* env = std::getenv("TALLYO_RESOURCES"); env && *env) return fs::path(env);
    std::error_code ec;
    if (fs::path exeDir = executableFolder(); !exeDir.empty()) {
        // An executable in /src/build/bin gives /src/build/bin/../../resources, which normalizes
        // to /src/resources.
        fs::path beside = (exeDir / ".." / ".." / "resources").lexically_normal();
        if (fs::is_directory(beside, ec)) return beside;
    }
    return fs::path(TALLYO_SOURCE_RESOURCES);
}

const Json& info() {
    if (!cachedInfo) {
        if (!cachedResources) cachedResources = findResources();
        auto read = readPlist(*cachedResources / "Info.plist");
        // An unreadable or non-object plist is cached as an empty object: lookups then find
        // nothing, and the file is not tried again until reset().
        cachedInfo = read.ok() && read.value().is_object() ? read.value() : Json::object();
    }
    return *cachedInfo;
}

std::string infoText(const std::string& key) {
    return valueText(Bundle::infoValue(key)).value_or("");
}

}  // namespace

fs::path Bundle::resourcesPath() {
    std::lock_guard lock(bundleMutex);
    if (!cachedResources) cachedResources = findResources();
    return *cachedResources;
}

fs::path Bundle::resourcePath(const std::string& name) {
    fs::path relative(name);
    if (name.empty() || relative.is_absolute()) return {};
    // Compares whole path components, so "a/../b" is refused while "a..b" passes.
    for (const auto& part : relative)
        if (part == "..") return {};
    return resourcesPath() / relative;
}

Json Bundle::infoValue(const std::string& key) {
    std::lock_guard lock(bundleMutex);
    const Json& values = info();
    auto found = values.find(key);
    // Returns a copy, because reset() may drop the cached object once the lock is gone.
    return found == values.end() ? Json() : *found;
}

std::string Bundle::shortVersion() { return infoText("CFBundleShortVersionString"); }
std::string Bundle::buildVersion() { return infoText("CFBundleVersion"); }
std::string Bundle::identifier() { return infoText("CFBundleIdentifier"); }

void Bundle::reset() {
    std::lock_guard lock(bundleMutex);
    cachedResources.reset();
    cachedInfo.reset();
}

}  // namespace core
