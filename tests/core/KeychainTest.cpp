#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/AppHome.h"
#include "platform/core/Keychain.h"
#include "support/TestHome.h"

namespace fs = std::filesystem;
using core::Keychain;

TEST(KeychainTest, StoreInsertsThenUpdatesAndRemoveDeletes) {
    Keychain& keychain = Keychain::shared();
    EXPECT_FALSE(keychain.read("com.kvt.mate", "13800138000"));
    ASSERT_TRUE(keychain.store("com.kvt.mate", "13800138000", "first").ok());
    ASSERT_TRUE(keychain.store("com.kvt.mate", "13800138000", "second").ok());
    ASSERT_TRUE(keychain.store("com.kvt.mate", "13900139000", "other account").ok());
    ASSERT_TRUE(keychain.store("other.service", "13800138000", "other service").ok());
    EXPECT_EQ(keychain.read("com.kvt.mate", "13800138000"), "second");
    EXPECT_EQ(keychain.read("other.service", "13800138000"), "other service");

    ASSERT_TRUE(keychain.remove("com.kvt.mate", "13800138000").ok());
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

    tallyo::test::freshHome();
    EXPECT_FALSE(Keychain::shared().read("com.kvt.mate", "a"));
}

TEST(KeychainTest, ACorruptFileIsKeptAsideAndReadsAsEmpty) {
    Keychain keychain(core::AppHome::library() / "Keychains" / "keychain.plist");
    fs::create_directories(keychain.path().parent_path());
    std::ofstream(keychain.path()) << "garbage";
    EXPECT_FALSE(keychain.read("com.kvt.mate", "a"));
    ASSERT_TRUE(keychain.store("com.kvt.mate", "a", "x").ok());
    EXPECT_EQ(keychain.read("com.kvt.mate", "a"), "x");
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(keychain.path().parent_path()))
        keptAside |= entry.path().filename().string().starts_with("keychain.plist.corrupt-");
    EXPECT_TRUE(keptAside);
}

namespace {

// A private session bus (dbus-daemon) for one test: it answers, but nobody on it keeps secrets.
class PrivateSessionBus {
public:
    PrivateSessionBus() {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        address_ = line;
    }
    ~PrivateSessionBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

// Sets an environment variable for one scope and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

// Headless runs and sessions whose bus has no Secret Service keep the owner-only file.
TEST(KeychainTest, WithoutASecretServiceTheFileKeepsTheItems) {
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    ScopedVariable store("TALLYO_KEYCHAIN_STORE", nullptr);
    struct Case {
        const char* name;
        const char* busAddress;
    };
    const Case cases[] = {
        {"no session bus", nullptr},
        {"a session bus where nobody keeps secrets", bus.address().c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tallyo::test::freshHome();
        ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", c.busAddress);
        Keychain& keychain = Keychain::shared();
        EXPECT_EQ(keychain.store(), Keychain::Store::File);
        ASSERT_TRUE(keychain.store("com.kvt.mate", "13800138000", "secret").ok());
        EXPECT_EQ(keychain.read("com.kvt.mate", "13800138000"), "secret");
        struct stat info {};
        ASSERT_EQ(stat(keychain.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

// Runs only in a desktop session that offers a Secret Service, and only when asked for with
// TALLYO_TEST_SECRET_SERVICE=1, since it writes into that keyring (items of the test home).
TEST(KeychainTest, ItemsOfTheOldFileMoveToTheSecretServiceOnce) {
    if (!std::getenv("TALLYO_TEST_SECRET_SERVICE")) GTEST_SKIP() << "set TALLYO_TEST_SECRET_SERVICE=1 in a desktop session";
    ScopedVariable store("TALLYO_KEYCHAIN_STORE", nullptr);
    tallyo::test::freshHome();
    Keychain& keychain = Keychain::shared();
    if (keychain.store() != Keychain::Store::SecretService) GTEST_SKIP() << "no Secret Service answers";

    // What a run without the Secret Service left behind (a keychain on a file keeps to it).
    Keychain file(keychain.path());
    ASSERT_TRUE(file.store("com.kvt.mate", "13800138000", "old secret").ok());
    ASSERT_TRUE(fs::exists(keychain.path()));

    EXPECT_EQ(keychain.read("com.kvt.mate", "13800138000"), "old secret");
    EXPECT_FALSE(fs::exists(keychain.path())) << "the file copy is gone";
    ASSERT_TRUE(keychain.store("com.kvt.mate", "13800138000", "new secret").ok());
    EXPECT_EQ(keychain.read("com.kvt.mate", "13800138000"), "new secret");
    EXPECT_FALSE(fs::exists(keychain.path()));
    ASSERT_TRUE(keychain.remove("com.kvt.mate", "13800138000").ok());
    EXPECT_FALSE(keychain.read("com.kvt.mate", "13800138000"));
}
