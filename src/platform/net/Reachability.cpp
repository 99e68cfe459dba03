/*
 * Walks the system's interface list, folds it into one record per name, and reduces those records
 * first to a status and then to a text. Nothing is kept between calls, so asking for the current
 * status or text reads the interfaces afresh. The two reducing steps work on their arguments alone
 * and can be run on made-up lists.
 */
#include "platform/net/Reachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <map>

namespace net {

std::vector<NetworkInterface> Reachability::interfaces() {
    // getifaddrs gives an entry per address, so an interface holding both IPv4 and IPv6 comes up
    // more than once. Keying by name merges these, and routable stays true once one entry has set
    // it.
    std::map<std::string, NetworkInterface> byName;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name) continue;
        auto& item = byName[entry->ifa_name];
        item.name = entry->ifa_name;
        item.up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        item.loopback = entry->ifa_flags & IFF_LOOPBACK;
        // An entry may carry no address; its interface is still listed, with its flags.
        if (!entry->ifa_addr) continue;
        if (entry->ifa_addr->sa_family == AF_INET) {
            item.routable = true;
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            auto* address = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
            if (!IN6_IS_ADDR_LINKLOCAL(&address->sin6_addr)) item.routable = true;
        }
    }
    freeifaddrs(list);
    std::vector<NetworkInterface> out;
    for (auto& [name, item] : byName) out.push_back(item);
    return out;
}

NetworkStatus Reachability::statusOf(const std::vector<NetworkInterface>& interfaces) {
    bool cellular = false;
    for (const auto& item : interfaces) {
        if (!item.up || item.loopback || !item.routable) continue;
        if (item.name.rfind("wwan", 0) != 0) return NetworkStatus::WiFi;  // Wi-Fi wins, as on the phone
        // No return yet, as a later interface may still win: wwan0 then eth0, both usable, gives
        // WiFi, wwan0 alone Cellular.
        cellular = true;
    }
    return cellular ? NetworkStatus::Cellular : NetworkStatus::NotReachable;
}

NetworkStatus Reachability::currentStatus() { return statusOf(interfaces()); }

std::string Reachability::networkTypeText(NetworkStatus status, RadioTechnology radio) {
    switch (status) {
    case NetworkStatus::NotReachable:
        return "No NetWork";
    case NetworkStatus::WiFi:
        return "WIFI";
    case NetworkStatus::Cellular:
        break;
    }
    switch (radio) {
    case RadioTechnology::GPRS:
        return "GPRS";
    case RadioTechnology::Edge:
        return "2.75G EDGE";
    case RadioTechnology::WCDMA:
        return "3G";
    case RadioTechnology::HSDPA:
        return "3.5G HSDPA";
    case RadioTechnology::HSUPA:
        return "3.5G HSUPA";
    case RadioTechnology::CDMA1x:
        return "2G";
    case RadioTechnology::CDMAEVDORev0:
    case RadioTechnology::CDMAEVDORevA:
    case RadioTechnology::CDMAEVDORevB:
        return "3G";
    case RadioTechnology::EHRPD:
        return "HRPD";
    case RadioTechnology::LTE:
        return "4G";
    case RadioTechnology::Unknown:
        break;
    }
    return "";
}

// No radio technology is passed, so a cellular link gives the empty text here.
std::string Reachability::currentNetworkTypeText() { return networkTypeText(currentStatus()); }

}  // namespace net
