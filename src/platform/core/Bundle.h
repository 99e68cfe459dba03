#pragma once
// The app's bundle: the resources folder and the Info values (versions, identifier).
#include <filesystem>
#include <string>

#include "platform/core/Json.h"

namespace core {

class Bundle {
public:
    // $TALLYO_RESOURCES when set; else <executable folder>/../../resources when it exists
    // (a build folder inside the source tree); else the source tree's resources folder.
    static std::filesystem::path resourcesPath();
    // resources/<name>; names are relative paths inside the bundle ("settings/core.json").
    // Empty when `name` is absolute or climbs out with "..".
    static std::filesystem::path resourcePath(const std::string& name);

    // A value of resources/Info.plist (null when missing).
    static Json infoValue(const std::string& key);
    // CFBundleShortVersionString, CFBundleVersion, CFBundleIdentifier as texts.
    static std::string shortVersion();
    static std::string buildVersion();
    static std::string identifier();

    // Reads the environment and Info.plist again (tests).
    static void reset();
};

}  // namespace core
