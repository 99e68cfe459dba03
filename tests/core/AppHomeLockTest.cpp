// The lock that keeps one run of the app on an app home.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "platform/core/AppHome.h"
#include "platform/core/AppHomeLock.h"

extern char** environ;

namespace fs = std::filesystem;
using core::AppHomeLock;

TEST(AppHomeLockTest, OneHolderAtATimeUntilItLetsGo) {
    const fs::path home = core::AppHome::root();
    EXPECT_FALSE(AppHomeLock::isHeld(home));
    AppHomeLock first;
    auto taken = AppHomeLock::acquire(home, first);
    ASSERT_TRUE(taken.ok()) << taken.error();
    EXPECT_EQ(taken.value(), AppHomeLock::Outcome::Taken);
    EXPECT_TRUE(first.holds());
    EXPECT_TRUE(AppHomeLock::isHeld(home));
    EXPECT_TRUE(AppHomeLock::isHeld(home));  // looking does not take it

    AppHomeLock second;
    auto refused = AppHomeLock::acquire(home, second);
    ASSERT_TRUE(refused.ok()) << refused.error();
    EXPECT_EQ(refused.value(), AppHomeLock::Outcome::HeldElsewhere);
    EXPECT_FALSE(second.holds());

    // Moved, it still holds; let go, the home is free.
    AppHomeLock moved = std::move(first);
    EXPECT_FALSE(first.holds());
    EXPECT_TRUE(AppHomeLock::isHeld(home));
    moved.release();
    EXPECT_FALSE(AppHomeLock::isHeld(home));
    auto again = AppHomeLock::acquire(home, second);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), AppHomeLock::Outcome::Taken);

    // Another home is another lock.
    const fs::path other = home / "other";
    fs::create_directories(other);
    AppHomeLock elsewhere;
    auto separate = AppHomeLock::acquire(other, elsewhere);
    ASSERT_TRUE(separate.ok());
    EXPECT_EQ(separate.value(), AppHomeLock::Outcome::Taken);
}

TEST(AppHomeLockTest, AHomeThatCannotBeOpenedIsAnErrorNotARunningApp) {
    const fs::path root = core::AppHome::root();
    const fs::path file = root / "plain-file";
    std::ofstream(file) << "x";
    for (const fs::path& home : {root / "missing", file}) {
        SCOPED_TRACE(home.string());
        AppHomeLock lock;
        auto outcome = AppHomeLock::acquire(home, lock);
        EXPECT_FALSE(outcome.ok());
        EXPECT_FALSE(lock.holds());
        EXPECT_FALSE(AppHomeLock::isHeld(home));
    }
}

TEST(AppHomeLockTest, NothingPlantedInTheHomeTurnsTheGuardOff) {
    const fs::path root = core::AppHome::root();
    struct Plant {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Plant plants[] = {
        {"a link to a file elsewhere", [&](const fs::path& at) { fs::create_symlink(root / "elsewhere.lock", at); }},
        {"a link to itself", [](const fs::path& at) { fs::create_symlink(at, at); }},
        {"a directory", [](const fs::path& at) { fs::create_directories(at / "inside"); }},
        {"a file no one may open", [](const fs::path& at) {
             std::ofstream(at) << "x";
             fs::permissions(at, fs::perms::none, fs::perm_options::replace);
         }},
    };
    int n = 0;
    for (const auto& plant : plants) {
        SCOPED_TRACE(plant.name);
        const fs::path home = root / ("home" + std::to_string(n++));
        fs::create_directories(home);
        plant.make(home / "tallyo.lock");
        AppHomeLock first, second;
        auto taken = AppHomeLock::acquire(home, first);
        ASSERT_TRUE(taken.ok()) << taken.error();
        EXPECT_EQ(taken.value(), AppHomeLock::Outcome::Taken);
        EXPECT_TRUE(AppHomeLock::isHeld(home));
        auto refused = AppHomeLock::acquire(home, second);
        ASSERT_TRUE(refused.ok()) << refused.error();
        EXPECT_EQ(refused.value(), AppHomeLock::Outcome::HeldElsewhere);
    }
    EXPECT_FALSE(fs::exists(root / "elsewhere.lock"));  // a planted link is not followed
}

TEST(AppHomeLockTest, AProcessTheAppStartsDoesNotInheritTheLock) {
    const fs::path home = core::AppHome::root();
    AppHomeLock lock;
    ASSERT_TRUE(AppHomeLock::acquire(home, lock).ok());
    // A helper that lives on after the app lets go: it echoes its input until the input ends.
    int input[2], output[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::string program = "cat";
    char* argv[] = {program.data(), nullptr};
    pid_t helper = -1;
    ASSERT_EQ(posix_spawnp(&helper, "cat", &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    // Its echo says it runs the program: the start of a process is done with what it inherits.
    ASSERT_EQ(write(input[1], "x", 1), 1);
    char echo = 0;
    ASSERT_EQ(read(output[0], &echo, 1), 1);

    lock.release();
    EXPECT_FALSE(AppHomeLock::isHeld(home));

    close(input[1]);
    close(output[0]);
    waitpid(helper, nullptr, 0);
}
