// The lock that keeps one run of the app on an app home.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <cstring>

#include "platform/core/AppHome.h"
#include "platform/core/AppHomeLock.h"

extern char** environ;

namespace fs = std::filesystem;
using core::AppHomeLock;

namespace {
// The error the next locks are refused with, 0 to lock as the system does.
std::atomic<int> locksRefusedWith{0};
}  // namespace

// The system's flock, or a refusal with the error a case asks for: the file systems that refuse
// locks (one without locks, NFS refusing a directory opened for reading) are not at hand in a
// test, so their answer stands in for them where the lock is taken.
extern "C" int flock(int fd, int operation) noexcept {
    if (const int error = locksRefusedWith.load()) {
        errno = error;
        return -1;
    }
    static const auto system = reinterpret_cast<int (*)(int, int)>(dlsym(RTLD_NEXT, "flock"));
    return system(fd, operation);
}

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

// A file system that has no locks for the home should not keep a person from the app: it runs
// unguarded (and says so). Another refusal is an error with its reason.
TEST(AppHomeLockTest, AFileSystemWithoutLocksForTheHomeRunsUnguardedAndOtherRefusalsAreErrors) {
    const fs::path home = core::AppHome::root();
    struct Case {
        const char* name;
        int error;
        std::optional<AppHomeLock::Outcome> outcome;  // none: an error
    } cases[] = {
        {"no locks on this file system", ENOLCK, AppHomeLock::Outcome::NoLocks},
        {"locks not supported", EOPNOTSUPP, AppHomeLock::Outcome::NoLocks},
        {"NFS: no lock on a directory opened for reading", EBADF, AppHomeLock::Outcome::NoLocks},
        {"held by another run", EWOULDBLOCK, AppHomeLock::Outcome::HeldElsewhere},
        {"an input/output error", EIO, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppHomeLock lock;
        locksRefusedWith = c.error;
        auto outcome = AppHomeLock::acquire(home, lock);
        locksRefusedWith = 0;
        EXPECT_FALSE(lock.holds());
        ASSERT_EQ(outcome.ok(), c.outcome.has_value());
        if (c.outcome) {
            EXPECT_EQ(outcome.value(), *c.outcome);
        } else {
            EXPECT_NE(outcome.error().find(std::strerror(c.error)), std::string::npos) << outcome.error();
        }
        EXPECT_FALSE(AppHomeLock::isHeld(home)) << "nothing left holding the home";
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
