/*
 * Checks that a keychain holds one secret for each pair of service and account, in a file that
 * only its owner can read, and that it recovers from a corrupt file. The tests go through the
 * shared keychain or one opened on an explicit path. They need an app home without earlier items,
 * since reads before the first store expect nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "platform/core/AppHome.h"
#include "platform/core/Keychain.h"
#include "support/TestHome.h"

namespace fs = std::filesystem;
using core::Keychain;

TEST(KeychainTest, StoreInsertsThenUpdatesAndRemoveDeletes) {
    Keychain& keychain = Keychain::shared();
    EXPECT_FALSE(keychain.read("com.kvt.mate", "13800138000"));
    // Storing twice under one pair must leave only the later text. The two stores after that
    // change one half of the pair each, so a lookup that ignored the service or the account could
    // return the wrong text.
    ASSERT_TRUE(keychain.store("com.kvt.mate", "13800138000", "first").ok());
    ASSERT_TRUE(keychain.store("com.kvt.mate", "13800138000", "second").ok());
    ASSERT_TRUE(keychain.store("com.kvt.mate", "13900139000", "other account").ok());
    ASSERT_TRUE(keychain.store("other.service", "13800138000", "other service").ok());
    EXPECT_EQ(keychain.read("com.kvt.mate", "13800138000"), "second");
    EXPECT_EQ(keychain.read("other.service", "13800138000"), "other service");

    ASSERT_TRUE(keychain.remove("com.kvt.mate", "13800138000").ok());
    // Removing an item that is not there counts as success, so a caller need not look first.
    EXPECT_TRUE(keychain.remove("com.kvt.mate", "never stored").ok());
    EXPECT_FALSE(keychain.read("com.kvt.mate", "13800138000"));
    EXPECT_EQ(keychain.read("com.kvt.mate", "13900139000"), "other account");

    // A second keychain on the same file sees the same items (a restart).
    Keychain again(keychain.path());
    EXPECT_EQ(again.read("other.service", "13800138000"), "other service");
}

TEST(KeychainTest, TheFileIsOwnerOnlyAndFollowsTheAppHome) {
    Keychain& keychain = Keychain::shared();
    ASSERT_TRUE(keychain.store("com.kvt.mate", "a", "p@ss 密码").ok());
    struct stat info {};
    ASSERT_EQ(stat(keychain.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(keychain.read("com.kvt.mate", "a"), "p@ss 密码");

    // The shared keychain must not go on serving items it read from the earlier home.
    tallyo::test::freshHome();
    EXPECT_FALSE(Keychain::shared().read("com.kvt.mate", "a"));
}

TEST(KeychainTest, ACorruptFileIsKeptAsideAndReadsAsEmpty) {
    Keychain keychain(core::AppHome::library() / "Keychains" / "keychain.plist");
    // An ofstream makes no folders, so without this the garbage would silently not be written.
    fs::create_directories(keychain.path().parent_path());
    std::ofstream(keychain.path()) << "garbage";
    EXPECT_FALSE(keychain.read("com.kvt.mate", "a"));
    ASSERT_TRUE(keychain.store("com.kvt.mate", "a", "x").ok());
    EXPECT_EQ(keychain.read("com.kvt.mate", "a"), "x");
    bool keptAside = false;
    // The rest of the new name is not known here, so the search goes by its start.
    for (const auto& entry : fs::directory_iterator(keychain.path().parent_path()))
        keptAside |= entry.path().filename().string().starts_with("keychain.plist.corrupt-");
    EXPECT_TRUE(keptAside);
}

