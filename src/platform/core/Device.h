#pragma once
// Facts about the phone the app believes it runs on. Each comes from a setting, so tests and
// users can describe another device: "device.model" (the kernel's machine identifier),
// "device.systemName", "device.systemVersion", "device.name", "device.locale".
#include <string>

namespace core {

class Device {
public:
    // The machine identifier, e.g. "iPhone8,1".
    static std::string machine();
    // The kind of device as the phone names it: "iPhone", "iPad" or "iPod touch".
    static std::string model();
    static std::string systemName();
    // e.g. "9.3.2".
    static std::string systemVersion();
    // The name the owner gave the device.
    static std::string name();
    // The locale dates and texts are formatted for, e.g. "zh_CN".
    static std::string localeIdentifier();
    // A UUID made on first use and kept in the app home, the same on every later call and run.
    static std::string identifierForVendor();
};

// A new random UUID in the phone's text form: 8-4-4-4-12 upper-case hexadecimal digits.
std::string uuidString();
// True for text in that form (either case).
bool isUuidString(const std::string& text);

}  // namespace core
