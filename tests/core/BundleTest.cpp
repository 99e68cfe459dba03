/*
 * Checks that version values are read from Info.plist, that resource names resolve inside the
 * bundle, and that TALLYO_RESOURCES selects another one. Bundle's state is shared across the
 * process. The cases therefore call reset() before relying on a changed environment, and again
 * after restoring it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/core/AppHome.h"
#include "platform/core/Bundle.h"
#include "platform/core/Plist.h"

namespace fs = std::filesystem;
using core::Bundle;

TEST(BundleTest, VersionsComeFromInfoPlist) {
    Bundle::reset();
    EXPECT_EQ(Bundle::shortVersion(), "6.0.0");
    EXPECT_EQ(Bundle::buildVersion(), "600");
    EXPECT_EQ(Bundle::identifier(), "com.kvt.mate");
    EXPECT_EQ(Bundle::infoValue("CFBundleVersion"), "600");
    EXPECT_TRUE(Bundle::infoValue("NoSuchKey").is_null());
    EXPECT_TRUE(fs::exists(Bundle::resourcePath("Info.plist")));
}

TEST(BundleTest, ResourceNamesCannotLeaveTheBundle) {
    // A refusal is an empty path. The last name starts inside the bundle but climbs one level
    // above it.
    const char* refused[] = {"", "/etc/passwd", "../secret", "images/../../x"};
    for (const char* name : refused) EXPECT_TRUE(Bundle::resourcePath(name).empty()) << name;
    EXPECT_EQ(Bundle::resourcePath("settings/core.json"), Bundle::resourcesPath() / "settings" / "core.json");
}

TEST(BundleTest, TheEnvironmentPointsAtAnotherBundle) {
    fs::path other = core::AppHome::tmp() / "bundle";
    ASSERT_TRUE(core::writePlistAtomically(other / "Info.plist", Json{{"CFBundleVersion", 701}}).ok());
    // Copied before setenv, which may invalidate getenv's pointer. An unset variable is saved as
    // empty and unset again below.
    std::string saved = std::getenv("TALLYO_RESOURCES") ? std::getenv("TALLYO_RESOURCES") : "";
    setenv("TALLYO_RESOURCES", other.c_str(), 1);
    Bundle::reset();
    EXPECT_EQ(Bundle::resourcesPath(), other);
    EXPECT_EQ(Bundle::buildVersion(), "701") << "a number is read as its text";
    EXPECT_EQ(Bundle::shortVersion(), "");
    if (saved.empty()) unsetenv("TALLYO_RESOURCES");
    else setenv("TALLYO_RESOURCES", saved.c_str(), 1);
    Bundle::reset();
}
