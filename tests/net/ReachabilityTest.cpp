/*
 * Checks how a list of network interfaces is reduced to one status, and how a status and a radio
 * technology become a text. Both tests are tables with the expected value beside each input, so a
 * new case is one more row. statusOf and networkTypeText get their whole input as arguments, while
 * currentNetworkTypeText takes none and depends on the machine, so its check accepts several
 * answers.
 */
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using net::NetworkInterface;
using net::NetworkStatus;
using net::RadioTechnology;
using net::Reachability;

TEST(ReachabilityTest, StatusFromTheInterfaces) {
    // Read against the variable names, the three flags are up, loopback and routable address:
    // ethDown differs from eth only in the first, ethLinkLocalOnly only in the last.
    NetworkInterface lo{"lo", true, true, true};
    NetworkInterface eth{"eth0", true, false, true};
    NetworkInterface ethDown{"eth0", false, false, true};
    NetworkInterface ethLinkLocalOnly{"eth0", true, false, false};
    NetworkInterface wifi{"wlp2s0", true, false, true};
    NetworkInterface modem{"wwan0", true, false, true};
    struct Case {
        const char* name;
        std::vector<NetworkInterface> interfaces;
        NetworkStatus status;
    };
    // Cable counts as WiFi too. In the last row WiFi wins although the modem is listed first, so
    // the order of the interfaces must not decide.
    std::vector<Case> cases = {
        {"nothing", {}, NetworkStatus::NotReachable},
        {"loopback only", {lo}, NetworkStatus::NotReachable},
        {"cable down", {lo, ethDown}, NetworkStatus::NotReachable},
        {"no routable address", {lo, ethLinkLocalOnly}, NetworkStatus::NotReachable},
        {"cable", {lo, eth}, NetworkStatus::WiFi},
        {"wireless", {lo, wifi}, NetworkStatus::WiFi},
        {"modem", {lo, modem}, NetworkStatus::Cellular},
        {"modem and wireless", {modem, wifi}, NetworkStatus::WiFi},
    };
    for (const auto& c : cases) EXPECT_EQ(Reachability::statusOf(c.interfaces), c.status) << c.name;
    // Whatever this machine has, asking never fails.
    auto text = Reachability::currentNetworkTypeText();
    // The empty text is what networkTypeText gives for Cellular with an Unknown radio.
    EXPECT_TRUE(text == "WIFI" || text == "No NetWork" || text.empty()) << text;
}

TEST(ReachabilityTest, NetworkTypeTexts) {
    struct Case {
        NetworkStatus status;
        RadioTechnology radio;
        std::string text;
    };
    // The radio matters only under Cellular: the first two rows pass LTE and must not get 4G.
    std::vector<Case> cases = {
        {NetworkStatus::NotReachable, RadioTechnology::LTE, "No NetWork"},
        {NetworkStatus::WiFi, RadioTechnology::LTE, "WIFI"},
        {NetworkStatus::Cellular, RadioTechnology::GPRS, "GPRS"},
        {NetworkStatus::Cellular, RadioTechnology::Edge, "2.75G EDGE"},
        {NetworkStatus::Cellular, RadioTechnology::WCDMA, "3G"},
        {NetworkStatus::Cellular, RadioTechnology::HSDPA, "3.5G HSDPA"},
        {NetworkStatus::Cellular, RadioTechnology::HSUPA, "3.5G HSUPA"},
        {NetworkStatus::Cellular, RadioTechnology::CDMA1x, "2G"},
        {NetworkStatus::Cellular, RadioTechnology::CDMAEVDORev0, "3G"},
        {NetworkStatus::Cellular, RadioTechnology::CDMAEVDORevA, "3G"},
        {NetworkStatus::Cellular, RadioTechnology::CDMAEVDORevB, "3G"},
        {NetworkStatus::Cellular, RadioTechnology::EHRPD, "HRPD"},
        {NetworkStatus::Cellular, RadioTechnology::LTE, "4G"},
        {NetworkStatus::Cellular, RadioTechnology::Unknown, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Reachability::networkTypeText(c.status, c.radio), c.text) << static_cast<int>(c.radio);
    }
}
