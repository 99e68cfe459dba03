/*
 * Builds the agent's site address from a setting and the user id, and adds that address to the
 * shared list of bridge hosts.
 */
#include "microsite/MicrositeSupport.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "web/WebPageSupport.h"

namespace {

constexpr const char* kUserPlace = "{userid}";

}  // namespace

std::string micrositeAddress(const std::string& userid) {
    std::string address = core::Settings::shared().string("microsite.siteAddress");
    const std::string place = kUserPlace;
    const std::string escaped = net::percentEncode(userid);
    // The search goes on behind the inserted text, at + escaped.size(), so an inserted id is not
    // scanned again and the loop ends.
    for (auto at = address.find(place); at != std::string::npos; at = address.find(place, at + escaped.size()))
        address.replace(at, place.size(), escaped);
    return address;
}

std::string micrositeAddress() { return micrositeAddress(currentUser()->userid.value_or("")); }

std::vector<std::string> micrositeBridgeHosts() {
    auto hosts = webBridgeHosts();
    // A full address counts by its host (and, where the web view checks it, scheme and port).
    hosts.push_back(micrositeAddress());
    return hosts;
}
