// The lock that keeps one run of the app on an app home, and the start's check that the home
// takes files.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <cstring>
#include <set>

#include "platform/core/AppHome.h"
#include "platform/core/AppHomeLock.h"

extern char** environ;

namespace fs = std::filesystem;
using core::AppHomeLock;

namespace {
// The error the next locks are refused with, 0 to lock as the system does.
std::atomic<int> locksRefusedWith{0};
// The error the next nameless files (O_TMPFILE) are refused with, 0 to make them as the system does.
std::atomic<int> namelessFilesRefusedWith{0};

using OpenFunction = int (*)(const char*, int, ...);

int openAsAsked(OpenFunction system, const char* path, int flags, va_list arguments) {
    const bool nameless = (flags & O_TMPFILE) == O_TMPFILE;
    const mode_t mode = (flags & O_CREAT) || nameless ? va_arg(arguments, mode_t) : 0;
    if (const int error = namelessFilesRefusedWith.load(); error && nameless) {
        errno = error;
        return -1;
    }
    return system(path, flags, mode);
}
}  // namespace

// The system's open, or a refusal of nameless files with the error a case asks for: a file
// system without them (NFS, or a kernel that does not know them) is not at hand in a test.
extern "C" int open(const char* path, int flags, ...) {
    static const auto system = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
    va_list arguments;
    va_start(arguments, flags);
    const int fd = openAsAsked(system, path, flags, arguments);
    va_end(arguments);
    return fd;
}
extern "C" int open64(const char* path, int flags, ...) {
    static const auto system = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open64"));
    va_list arguments;
    va_start(arguments, flags);
    const int fd = openAsAsked(system, path, flags, arguments);
    va_end(arguments);
    return fd;
}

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

// The start's write probe leaves nothing in the home, and a probe a run before left there (under
// its process id, which repeats) never keeps a start out, whether the file system makes nameless
// files or not. Any other refusal is the home's, with its reason.
TEST(AppHomeTest, TheWriteProbeLeavesNothingAndNoProbeLeftBeforeKeepsTheHomeOut) {
    const fs::path home = core::AppHome::root();
    std::ofstream(home / (".write-probe-" + std::to_string(getpid()))) << "x";
    const auto entries = [&] {
        std::set<fs::path> names;
        for (const auto& entry : fs::directory_iterator(home)) names.insert(entry.path().filename());
        return names;
    };
    const std::set<fs::path> before = entries();
    struct Case {
        const char* name;
        int namelessRefusal;  // 0: nameless files as the system makes them
        int error;            // 0: the home takes files
    } cases[] = {
        {"nameless files", 0, 0},
        {"a file system without nameless files", EOPNOTSUPP, 0},
        {"a kernel that does not know nameless files", EISDIR, 0},
        {"no right to write in the home", EACCES, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        namelessFilesRefusedWith = c.namelessRefusal;
        const auto writable = core::AppHome::checkWritable();
        namelessFilesRefusedWith = 0;
        if (c.error) {
            ASSERT_FALSE(writable.ok());
            EXPECT_NE(writable.error().find(std::strerror(c.error)), std::string::npos) << writable.error();
        } else {
            EXPECT_TRUE(writable.ok()) << writable.error();
        }
        EXPECT_EQ(entries(), before);
    }
}
