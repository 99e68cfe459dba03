/*
 * Checks the device facts, the vendor identifier and the UUID helpers. The first case overrides
 * entries in the shared settings and reloads them before and after, the second spoils the
 * identifier's file and then moves to a fresh home, and the third draws fifty UUIDs and tries
 * malformed ones. Settings and home are shared by the whole process, so what one case leaves
 * behind is what the next one starts from.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/core/AppHome.h"
#include "platform/core/Device.h"
#include "platform/core/Settings.h"
#include "support/TestHome.h"

using core::Device;

TEST(DeviceTest, FactsComeFromSettings) {
    core::Settings::shared().reload();
    EXPECT_EQ(Device::machine(), "iPhone8,1");
    EXPECT_EQ(Device::model(), "iPhone");
    EXPECT_EQ(Device::systemName(), "iOS");
    EXPECT_EQ(Device::systemVersion(), "9.3.2");
    EXPECT_EQ(Device::localeIdentifier(), "zh_CN");

    // The last row, x86_64, names no device family and is expected to come out as iPhone.
    const std::pair<const char*, const char*> models[] = {
        {"iPhone4,1", "iPhone"}, {"iPad2,1", "iPad"}, {"iPod4,1", "iPod touch"}, {"x86_64", "iPhone"}};
    for (const auto& [machine, model] : models) {
        core::Settings::shared().set("device.model", machine);
        EXPECT_EQ(Device::machine(), machine);
        EXPECT_EQ(Device::model(), model) << machine;
    }
    core::Settings::shared().set("device.systemVersion", "10");
    EXPECT_EQ(Device::systemVersion(), "10");
    // Reloaded so that the machine and version set above do not reach later cases.
    core::Settings::shared().reload();
}

TEST(DeviceTest, IdentifierForVendorIsMadeOnceAndKeptInTheHome) {
    std::string first = Device::identifierForVendor();
    EXPECT_TRUE(core::isUuidString(first));
    EXPECT_EQ(Device::identifierForVendor(), first);

    // A damaged file gives a new identifier rather than garbage.
    std::ofstream(core::AppHome::library() / "identifierForVendor") << "not-a-uuid";
    std::string replaced = Device::identifierForVendor();
    EXPECT_TRUE(core::isUuidString(replaced));
    EXPECT_NE(replaced, first);

    tallyo::test::freshHome();
    EXPECT_NE(Device::identifierForVendor(), replaced) << "another install, another identifier";
}

TEST(DeviceTest, UuidsAreUpperCaseAndNew) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::string uuid = core::uuidString();
        ASSERT_TRUE(core::isUuidString(uuid)) << uuid;
        for (char c : uuid) EXPECT_FALSE(c >= 'a' && c <= 'f') << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 50u);
    // In turn: nothing, one digit short, a G that is not hexadecimal, and a missing first hyphen
    // made up for by an extra digit, so that its length is still 36 and only the hyphen positions
    // give it away.
    const char* malformed[] = {"", "12345678-1234-1234-1234-12345678901", "12345678-1234-1234-1234-12345678901G",
                               "123456781234-1234-1234-1234567890123"};
    for (const char* text : malformed) EXPECT_FALSE(core::isUuidString(text)) << text;
}
