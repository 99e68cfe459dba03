/*
 * Names the device and its kind, picks the launch picture to show from tmp/, and keeps two
 * reminder switches in user defaults. The device answers are lookups over a machine or model text,
 * with thin wrappers that pass in this device's own. Picking a picture also changes the disk: it
 * goes through the sorted list and deletes each file whose period does not hold now.
 */
#include "foundation/DeviceFacts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/core/AppHome.h"
#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/ValueReading.h"

namespace fs = std::filesystem;

namespace {

// A key with nothing stored counts as on, so only a stored value can turn the switch off.
bool switchValue(const char* key) {
    core::UserDefaults& defaults = core::UserDefaults::standard();
    return defaults.objectForKey(key).is_null() || defaults.boolForKey(key);
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

std::string deviceStringForMachine(const std::string& machine) {
    static const std::pair<const char*, const char*> table[] = {
        {"iPhone1,1", "iPhone 1G"},      {"iPhone1,2", "iPhone 3G"},     {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4"},       {"iPhone4,1", "iPhone 4S"},     {"iPhone5,2", "iPhone 5"},
        {"iPhone3,2", "Verizon iPhone 4"}, {"iPod1,1", "iPod Touch 1G"}, {"iPod2,1", "iPod Touch 2G"},
        {"iPod3,1", "iPod Touch 3G"},    {"iPod4,1", "iPod Touch 4G"},   {"iPad1,1", "iPad"},
        {"iPad2,1", "iPad 2 (WiFi)"},    {"iPad2,2", "iPad 2 (GSM)"},    {"iPad2,3", "iPad 2 (CDMA)"},
        {"i386", "Simulator"},           {"x86_64", "Simulator"},
    };
    for (const auto& [key, name] : table)
        if (machine == key) return name;
    return machine;
}

std::string deviceString() { return deviceStringForMachine(core::Device::machine()); }

int32_t deviceTypeForModel(const std::string& model) {
    std::string name = lower(model);
    int32_t kind = 0;
    if (name.find("iphone") != std::string::npos) kind = 4096;
    else if (name.find("ipad") != std::string::npos) kind = 8192;
    else if (name.find("ipod") != std::string::npos) kind = 12288;
    // Added to the kind, not set in its place: "iPhone Simulator" gives 4096 + 1 = 4097, and a
    // name holding only "simulator" gives 1.
    if (name.find("simulator") != std::string::npos) kind += 1;
    return kind;
}

int32_t DeviceType() { return deviceTypeForModel(core::Device::model()); }

std::vector<std::string> getLoadingAdList() {
    std::vector<std::string> names;
    fs::path tmp = core::AppHome::tmp();
    std::error_code error;
    // With an error_code, a folder that cannot be opened gives an empty list, and a failed step
    // ends the walk with the names found so far.
    for (fs::recursive_directory_iterator it(tmp, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        if (!it->is_regular_file(kindError)) continue;
        fs::path relative = it->path().lexically_relative(tmp);
        std::string name = relative.generic_string();
        size_t dot = name.rfind('.');
        size_t slash = name.rfind('/');
        // A dot before the last slash belongs to a folder, as in "a.b/c", so that file has no
        // extension.
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) continue;
        if (name.compare(dot + 1, std::string::npos, "jpg") == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> getTheAdImageToShow() {
    auto now = static_cast<int64_t>(std::floor(core::now()));
    std::optional<std::string> chosen;
    for (const std::string& name : getLoadingAdList()) {
        std::string stem = name.substr(0, name.find('.'));
        size_t dash = stem.find('-');
        int64_t start = core::leadingInteger(stem.substr(0, dash));
        // Without a dash the end is 0, which is never after now, so the file is deleted below.
        // "100-200.jpg" holds from 100 up to, but not including, 200.
        int64_t end = dash == std::string::npos ? 0 : core::leadingInteger(stem.substr(dash + 1));
        if (start <= now && now < end) {
            // A later match replaces an earlier one, whose file still stays on disk.
            chosen = name;
        } else {
            std::error_code ignored;
            fs::remove(core::AppHome::tmp() / name, ignored);
        }
    }
    return chosen;
}

bool isOpenSystemMessageSound() { return switchValue("enableSystemSound"); }
void setOpenSystemMessageSound(bool on) { core::UserDefaults::standard().setBool("enableSystemSound", on); }
bool isOpenSystemMessageVibrate() { return switchValue("enableSystemMessageVibrate"); }
void setOpenSystemMessageVibrate(bool on) { core::UserDefaults::standard().setBool("enableSystemMessageVibrate", on); }
