/*
 * Runs a UserDefaults store against plist files in the test home and checks what it answers, what
 * it writes and how it recovers. Most tests build a store on the path from defaultsFile(), change
 * it through the setters, then look either at the file itself with core::readPlist or at a second
 * store opened on the same path, which plays the part of a restart. The standard store is one
 * object shared by the whole process, so its test goes through resetStandard() and a fresh home to
 * show that the object stays while its contents change.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/core/Plist.h"
#include "platform/core/UserDefaults.h"
#include "support/TestHome.h"

namespace fs = std::filesystem;
using core::UserDefaults;

namespace {

// The path is worked out at each call, so it follows whatever home AppHome reports at that moment.
fs::path defaultsFile() { return core::AppHome::library() / "Preferences" / "test.plist"; }

}  // namespace

// Pins how one stored value reads through each typed reader. Text gives its leading number after
// any space, so " 42abc" is 42, while "YES" and "true" are 0 as integers and still true as
// booleans. A real is cut, not rounded: 3.9 gives 3. Containers have no text form and read as 0
// and false.
TEST(UserDefaultsTest, TypedReadersConvertLikeThePhone) {
    struct Case {
        const char* name;
        Json stored;
        // No value here means the reader must answer with no text at all, which differs from an
        // empty string.
        std::optional<std::string> text;
        int64_t integer;
        bool boolean;
    };
    const Case cases[] = {
        {"text", "hello", "hello", 0, false},
        {"numeric text", " 42abc", " 42abc", 42, true},
        {"negative text", "-5", "-5", -5, true},
        {"YES text", "YES", "YES", 0, true},
        {"true text", "true", "true", 0, true},
        {"zero text", "0", "0", 0, false},
        {"integer", 12, "12", 12, true},
        {"real", 3.9, "3.9", 3, true},
        {"boolean", true, "1", 1, true},
        {"array", Json::array({1}), std::nullopt, 0, false},
        {"dictionary", Json{{"a", 1}}, std::nullopt, 0, false},
        {"missing", nullptr, std::nullopt, 0, false},
    };
    // One store serves every row under the same key, so each setObject replaces the value before
    // it, and the last row's null has to clear the dictionary left by the row above.
    UserDefaults defaults(defaultsFile());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.setObject("k", c.stored);
        EXPECT_EQ(defaults.stringForKey("k"), c.text);
        EXPECT_EQ(defaults.integerForKey("k"), c.integer);
        EXPECT_EQ(defaults.boolForKey("k"), c.boolean);
        // Reading through the typed readers must not change what is stored: after integerForKey
        // gave 3, the object is still 3.9.
        EXPECT_EQ(defaults.objectForKey("k"), c.stored);
    }
}

TEST(UserDefaultsTest, ContainersDataAndNullRemoval) {
    UserDefaults defaults(defaultsFile());
    defaults.setObject("Company_ChooseDict", Json{{"c_id", 0}, {"c_name", "选择公司"}});
    defaults.setObject("myInsureTags_7", Json::array({"a", "b"}));
    defaults.setObject("blob", Json::binary({1, 2, 3}));
    EXPECT_EQ(defaults.dictionaryForKey("Company_ChooseDict")["c_name"], "选择公司");
    // The key exists but holds a dictionary; a reader for another container gives null instead of
    // converting.
    EXPECT_TRUE(defaults.arrayForKey("Company_ChooseDict").is_null());
    EXPECT_EQ(defaults.arrayForKey("myInsureTags_7").size(), 2u);
    EXPECT_EQ(defaults.dataForKey("blob"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(defaults.dataForKey("myInsureTags_7"));

    // Storing null and calling removeObject are two ways to the same result: the key then reads as
    // null.
    defaults.setObject("myInsureTags_7", nullptr);
    defaults.removeObject("blob");
    EXPECT_TRUE(defaults.objectForKey("myInsureTags_7").is_null());
    EXPECT_TRUE(defaults.objectForKey("blob").is_null());
    // The store is still open and synchronize() was not called, so this also shows that a removal
    // reaches the file by itself.
    EXPECT_FALSE(core::readPlist(defaultsFile()).value().contains("blob"));
}

TEST(UserDefaultsTest, ValuesSurviveARestartAndRegisteredOnesAreNeverWritten) {
    {
        // The inner scope ends this store before the second one opens, so the second can learn the
        // values only from the file.
        UserDefaults first(defaultsFile());
        first.registerDefaults(Json{{"enableSystemSound", true}, {"account", "registered"}});
        EXPECT_TRUE(first.boolForKey("enableSystemSound"));
        first.setString("account", "13800138000");
        first.setBool("enableSystemMessageVibrate", false);
        first.setInteger("count", 3);
        EXPECT_EQ(first.stringForKey("account"), "13800138000") << "stored beats registered";
        EXPECT_TRUE(first.synchronize());
    }
    Json onDisk = core::readPlist(defaultsFile()).value();
    // This key was registered but never set, and only set values belong in the file.
    EXPECT_FALSE(onDisk.contains("enableSystemSound"));

    UserDefaults second(defaultsFile());
    EXPECT_EQ(second.stringForKey("account"), "13800138000");
    EXPECT_EQ(second.integerForKey("count"), 3);
    EXPECT_FALSE(second.boolForKey("enableSystemMessageVibrate"));
    EXPECT_TRUE(second.objectForKey("enableSystemSound").is_null()) << "registration does not persist";
    // Registering after the load must not cover stored values: count stays 3 although 9 is
    // registered, while fresh has no stored value and so shows through.
    second.registerDefaults(Json{{"count", 9}, {"fresh", "r"}});
    EXPECT_EQ(second.integerForKey("count"), 3);
    EXPECT_EQ(second.dictionaryRepresentation()["fresh"], "r");
}

TEST(UserDefaultsTest, ACorruptFileIsKeptAsideAndDefaultsStartEmpty) {
    // An output stream does not create missing directories, so the parent has to exist before the
    // broken file is written.
    fs::create_directories(defaultsFile().parent_path());
    // The temporary stream closes at the end of the statement, so the cut-off text is fully on
    // disk before the store reads it.
    std::ofstream(defaultsFile()) << "<plist><dict><key>account</key><string>13";
    UserDefaults defaults(defaultsFile());
    EXPECT_TRUE(defaults.objectForKey("account").is_null());
    ASSERT_FALSE(defaults.movedAsidePath().empty());
    EXPECT_EQ(core::readFile(defaults.movedAsidePath()).value(), "<plist><dict><key>account</key><string>13");

    // The next write makes a new readable file at the usual path and must leave the copy set aside
    // as it was.
    defaults.setString("account", "new");
    EXPECT_EQ(core::readPlist(defaultsFile()).value()["account"], "new");
    EXPECT_EQ(core::readFile(defaults.movedAsidePath()).value(), "<plist><dict><key>account</key><string>13");
}

TEST(UserDefaultsTest, ARootThatIsNotADictionaryCountsAsCorrupt) {
    // This file is a well-formed plist, so reading it succeeds; it is the array at the root that
    // makes the store set it aside.
    ASSERT_TRUE(core::writePlistAtomically(defaultsFile(), Json::array({1})).ok());
    UserDefaults defaults(defaultsFile());
    EXPECT_FALSE(defaults.movedAsidePath().empty());
    EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
}

TEST(UserDefaultsTest, StandardDefaultsLiveInPreferencesOwnerOnlyAndResetRereads) {
    UserDefaults& standard = UserDefaults::standard();
    EXPECT_EQ(standard.path().parent_path(), core::AppHome::library() / "Preferences");
    standard.registerDefaults(Json{{"welcomeURL", "r"}});
    standard.setString("account", "13800138000");
    struct stat info {};
    ASSERT_EQ(stat(standard.path().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: 0600 is read and write for the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Another writer changes the file; a reset is a restart that sees it and forgets registration.
    UserDefaults other(standard.path());
    other.setString("account", "13900139000");
    UserDefaults::resetStandard();
    // The reset refills the same object, so references taken earlier, like the one above, stay
    // valid.
    EXPECT_EQ(&UserDefaults::standard(), &standard);
    EXPECT_EQ(standard.stringForKey("account"), "13900139000");
    EXPECT_TRUE(standard.objectForKey("welcomeURL").is_null());

    tallyo::test::freshHome();
    EXPECT_EQ(&UserDefaults::standard(), &standard);
    EXPECT_TRUE(standard.objectForKey("account").is_null()) << "a new home has its own defaults";
    EXPECT_EQ(standard.path().parent_path(), core::AppHome::library() / "Preferences");
}

// One answer nested deeper than a plist file is read back must not take the store with it.
TEST(UserDefaultsTest, AValueTheFileCannotHoldIsRefusedAndLaterWritesStillPersist) {
    // Wraps the value from the inside out, once a level: nested(2, true) gives [["leaf"]]. A loop
    // with moves builds 10,000 levels without recursion or copying.
    auto nested = [](int levels, bool arrays, Json value = "leaf") {
        for (int i = 0; i < levels; ++i) value = arrays ? Json::array({std::move(value)}) : Json{{"data", std::move(value)}};
        return value;
    };
    // The length is given because a string built from the bare literal would end at the NUL.
    const Json nulText = std::string("a\0b", 3);
    struct Case {
        const char* name;
        Json value;
        // When false, the store must refuse the value and keep the one it had under the key.
        bool kept;
    };
    // The limit is 255 levels inside the value. A null or a text with a NUL costs one more, so 254
    // arrays around a null make 255 and are kept, while a dictionary around those same 254 arrays
    // makes 256 and is refused. The last row checks that a real object with a $null member does
    // not come back as a null.
    const Case cases[] = {
        {"a login answer nested 10,000 deep", nested(10000, false), false},
        {"arrays one level past what is read back", nested(256, true), false},
        {"the deepest value read back", nested(255, true), true},
        // The file holds a null, or a text with NUL characters, as a one-member dictionary: a
        // level of its own.
        {"a login answer with a null one level past what is read back",
         Json{{"code", 0}, {"data", nested(254, true, nullptr)}}, false},
        {"the deepest null read back", nested(254, true, nullptr), true},
        {"a text with a NUL character one level past what is read back", nested(255, true, nulText), false},
        {"the deepest text with a NUL character read back", nested(254, true, nulText), true},
        {"a key with a NUL character", Json{{"data", {{std::string("a\0b", 3), 1}}}}, false},
        {"a text with a NUL character and an object shaped like a null",
         Json{{"name", std::string("a\0b", 3)}, {"extra", {{"$null", true}}}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a case would start from the values the previous case left on disk.
        fs::remove(defaultsFile());
        const Json old = {{"code", 0}};
        const Json expected = c.kept ? c.value : old;
        {
            UserDefaults defaults(defaultsFile());
            defaults.setObject("login_result_dict", old);
            defaults.setObject("login_result_dict", c.value);
            EXPECT_EQ(defaults.objectForKey("login_result_dict"), expected);
            // Written after the possible refusal, to show that a refused value does not stop later
            // writes from being saved.
            defaults.setString("account", "13800138000");
            EXPECT_TRUE(defaults.synchronize());
        }
        UserDefaults restarted(defaultsFile());
        // No path here means the file was read back whole, so nothing unreadable had been written.
        EXPECT_TRUE(restarted.movedAsidePath().empty());
        EXPECT_EQ(restarted.stringForKey("account"), "13800138000");
        EXPECT_EQ(restarted.objectForKey("login_result_dict"), expected);
    }
}
