/*
 * Puts a digits-only user id into an address template from the settings, giving an empty string
 * when either one is unusable.
 */
#include "web/MicroSiteAddress.h"

#include <algorithm>

#include "platform/core/Settings.h"

std::string microSiteAddress(const std::string& userid) {
    if (userid.empty() || !std::all_of(userid.begin(), userid.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "";
    std::string address = core::Settings::shared().string("web.microSiteAddress");
    const std::string place = "{uid}";
    const auto found = address.find(place);
    if (found == std::string::npos) return "";
    // Only the first placeholder is replaced.
    return address.replace(found, place.size(), userid);
}
