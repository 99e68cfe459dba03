#pragma once
// Whether the machine can reach a network, and the network type text the web pages' device
// message carries. Read from the network interfaces: cheap, no traffic.
#include <string>
#include <vector>

namespace net {

enum class NetworkStatus { NotReachable, WiFi, Cellular };

// Radio access technologies a cellular link may report.
enum class RadioTechnology {
    Unknown,
    GPRS,
    Edge,
    WCDMA,
    HSDPA,
    HSUPA,
    CDMA1x,
    CDMAEVDORev0,
    CDMAEVDORevA,
    CDMAEVDORevB,
    EHRPD,
    LTE,
};

struct NetworkInterface {
    std::string name;
    bool up = false;        // administratively up and running
    bool loopback = false;
    bool routable = false;  // holds an IPv4 address or a non-link-local IPv6 address
};

class Reachability {
public:
    // The status now, from the machine's interfaces.
    static NetworkStatus currentStatus();
    // Reachable when a non-loopback interface is up with a routable address: through a
    // mobile broadband modem ("wwan…") that is cellular, through anything else (Ethernet
    // counts here) Wi-Fi.
    static NetworkStatus statusOf(const std::vector<NetworkInterface>& interfaces);
    static std::vector<NetworkInterface> interfaces();

    // "No NetWork", "WIFI", or the cellular texts by radio technology ("4G" for LTE…; the
    // empty text when the technology is not known).
    static std::string networkTypeText(NetworkStatus status, RadioTechnology radio = RadioTechnology::Unknown);
    static std::string currentNetworkTypeText();
};

}  // namespace net
