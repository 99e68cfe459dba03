/*
 * Checks how settings are put together and read. JSON files in the bundle's settings folder are
 * merged in name order, the home's settings.json goes over them, and set() goes over both until
 * the next reload. Most tests point the bundle at a scratch folder, write files there and call
 * reload(), since the settings object is shared and has already loaded by then. The last test
 * reads the resources that the run itself uses.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/AppHome.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"

namespace fs = std::filesystem;
using core::Settings;

namespace {

// Points the bundle at a scratch resources folder for one test.
class ScratchBundle : public ::testing::Test {
protected:
    // The order matters: the variable must name the scratch folder before the bundle is reset, and
    // the bundle must be reset before the settings reload from it. TearDown keeps the same order.
    void SetUp() override {
        if (const char* env = std::getenv("TALLYO_RESOURCES")) saved_ = env;
        root_ = core::AppHome::tmp() / "bundle";
        fs::create_directories(root_ / "settings");
        setenv("TALLYO_RESOURCES", root_.c_str(), 1);
        core::Bundle::reset();
        Settings::shared().reload();
    }
    void TearDown() override {
        // An empty saved_ stands for no earlier value, so the variable is removed rather than set
        // to an empty path.
        if (saved_.empty()) unsetenv("TALLYO_RESOURCES");
        else setenv("TALLYO_RESOURCES", saved_.c_str(), 1);
        core::Bundle::reset();
        Settings::shared().reload();
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // reload. The parent folder has to exist already.
    void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

    fs::path root_;
    std::string saved_;
};

}  // namespace

TEST_F(ScratchBundle, BundleFilesMergeInNameOrderAndTheHomeFileWins) {
    // The b file is written before the a file, so its win can come only from the name order.
    // broken.json and notes.txt both sort after it and would replace push.appId if they were not
    // skipped.
    write(root_ / "settings" / "b-services.json", R"({"push.appId": "from b", "api.mainBase": "http://b/"})");
    write(root_ / "settings" / "a-core.json", R"({"push.appId": "from a", "only.a": 1})");
    write(root_ / "settings" / "broken.json", R"({"push.appId": )");
    write(root_ / "settings" / "notes.txt", R"({"push.appId": "from txt"})");
    write(core::AppHome::root() / "settings.json", R"({"api.mainBase": "http://127.0.0.1:9999/"})");
    Settings& settings = Settings::shared();
    settings.reload();

    EXPECT_EQ(settings.string("push.appId"), "from b");
    EXPECT_EQ(settings.integer("only.a"), 1);
    EXPECT_EQ(settings.string("api.mainBase"), "http://127.0.0.1:9999/");

    // A value given to set() is seen at once but is not kept: after the reload the home file's
    // value is back.
    settings.set("api.mainBase", "http://127.0.0.1:1234/");
    EXPECT_EQ(settings.string("api.mainBase"), "http://127.0.0.1:1234/");
    settings.reload();
    EXPECT_EQ(settings.string("api.mainBase"), "http://127.0.0.1:9999/");
}

TEST_F(ScratchBundle, AHomeFileThatIsNotAnObjectLeavesTheDefaults) {
    write(root_ / "settings" / "core.json", R"({"device.name": "phone"})");
    // An array left unclosed, so it is neither valid JSON nor an object; the bundle's value must
    // survive it.
    write(core::AppHome::root() / "settings.json", "[1, 2");
    Settings::shared().reload();
    EXPECT_EQ(Settings::shared().string("device.name"), "phone");
}

TEST_F(ScratchBundle, TypedReadersAndUnknownKeys) {
    write(root_ / "settings" / "x.json",
          R"({"s": "value", "n": 8765, "t": "42", "b": true, "f": "false", "o": {"hosts": ["a"]}, "z": null})");
    Settings& settings = Settings::shared();
    settings.reload();
    struct Case {
        const char* key;
        const char* text;
        int64_t integer;
        bool boolean;
        bool present;
    };
    // Each key is read through all the typed readers, and none of them fails on a value of another
    // kind. The text "42" reads as a number, true reads as the text "1", and the text "false" is
    // false. A plain word such as "value" is 0 and false, and an object gives empty text. An
    // explicit null behaves like a missing key, even for has().
    const Case cases[] = {
        {"s", "value", 0, false, true},
        {"n", "8765", 8765, true, true},
        {"t", "42", 42, true, true},
        {"b", "1", 1, true, true},
        {"f", "false", 0, false, true},
        {"o", "", 0, false, true},
        {"z", "", 0, false, false},
        {"missing", "", 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(settings.string(c.key), c.text);
        EXPECT_EQ(settings.integer(c.key), c.integer);
        EXPECT_EQ(settings.boolean(c.key), c.boolean);
        EXPECT_EQ(settings.has(c.key), c.present);
    }
    // An object is reached through json(), which keeps its structure where string() gives empty
    // text.
    EXPECT_EQ(settings.json("o")["hosts"][0], "a");
    EXPECT_TRUE(settings.json("missing").is_null());
}

TEST(SettingsTest, SecretKeysAreRecognised) {
    // An app's secret, key, password or token counts as secret, but its appId does not.
    const std::pair<const char*, bool> cases[] = {
        {"push.appSecret", true}, {"analytics.appKey", true}, {"device.messageKey", true},
        {"test.password", true},  {"wechat.token", true},     {"api.mainBase", false},
        {"device.model", false},  {"qq.appId", false},
    };
    for (const auto& [key, secret] : cases) EXPECT_EQ(Settings::isSecretKey(key), secret) << key;
}

TEST(SettingsTest, TheBundleHoldsTheDeviceDefaults) {
    // An earlier test may have left another bundle loaded, so both are read afresh before the
    // defaults are checked.
    core::Bundle::reset();
    Settings::shared().reload();
    EXPECT_EQ(Settings::shared().string("device.model"), "iPhone8,1");
    EXPECT_EQ(Settings::shared().string("device.systemVersion"), "9.3.2");
}
