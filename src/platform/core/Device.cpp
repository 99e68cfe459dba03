/*
 * Answers questions about the device from the settings, with a fixed fallback for each, and keeps
 * one generated identifier in a file of the app home. The settings are asked on each call, so a
 * changed setting shows in the next answer. The identifier is read back from its file each time
 * and made anew when the file is missing or does not hold a UUID.
 */
#include "platform/core/Device.h"

#include <cctype>
#include <cstdio>
#include <glib.h>
#include <mutex>

#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/core/Settings.h"

namespace fs = std::filesystem;

namespace core {

namespace {

std::string setting(const char* key, const char* fallback) {
    std::string value = Settings::shared().string(key);
    // A setting that is present but empty counts as unset.
    return value.empty() ? fallback : value;
}

}  // namespace

std::string Device::machine() { return setting("device.model", "iPhone8,1"); }

std::string Device::model() {
    std::string id = machine();
    if (id.starts_with("iPad")) return "iPad";
    if (id.starts_with("iPod")) return "iPod touch";
    // Any machine identifier without one of the two prefixes counts as an iPhone.
    return "iPhone";
}

std::string Device::systemName() { return setting("device.systemName", "iOS"); }
std::string Device::systemVersion() { return setting("device.systemVersion", "9.3.2"); }
std::string Device::name() { return setting("device.name", "iPhone"); }
std::string Device::localeIdentifier() { return setting("device.locale", "zh_CN"); }

std::string Device::identifierForVendor() {
    static std::mutex mutex;
    // Held from the read to the write, so two threads on first use cannot each make an identifier.
    std::lock_guard lock(mutex);
    fs::path file = AppHome::library() / "identifierForVendor";
    if (auto stored = readFile(file); stored.ok()) {
        std::string text = stored.value();
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        if (isUuidString(text)) return text;
    }
    std::string made = uuidString();
    // Unkept, the identifier still serves this run; the next launch makes another.
    if (auto kept = writeFileAtomically(file, made); !kept)
        std::fprintf(stderr, "device: the identifier cannot be kept: %s\n", kept.error().c_str());
    return made;
}

std::string uuidString() {
    gchar* random = g_uuid_string_random();
    std::string text(random);
    // GLib hands over the string, so it is freed once copied.
    g_free(random);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool isUuidString(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // The dashes follow 8, 4, 4 and 4 digits, which puts them at 8, 13, 18 and 23.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace core
