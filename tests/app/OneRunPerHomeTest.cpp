// One run of the app per app home: a second start of the tallyo program on a home in use says
// so and leaves, on another home it starts, and a home a crashed run held is free again. Each
// start is a real tallyo process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <linux/capability.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gio/gio.h>

#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/AppHome.h"
#include "platform/core/AppHomeLock.h"
#include "platform/core/RunLoop.h"
#include "platform/desktop/AppInstance.h"
#include "support/Waits.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// How a run starts.
struct Start {
    bool makeHome = true;  // an owner-only folder at the home's place, when there is nothing
    // Without the power to write where the folder's mode forbids it: what a home that cannot be
    // written is to a user, also when the tests run as root. False when it cannot be dropped.
    bool withoutOverride = false;
    // With a write probe in the home, under the name it had when probes were named by process
    // id, left by a start that was killed: one under this run's own id, as happens where ids
    // repeat (in a container every start gets the same one).
    bool probeUnderItsId = false;
};

// A tallyo process on a home of its own, its standard error read back.
class TallyoRun {
public:
    TallyoRun(const fs::path& home, const std::vector<std::string>& arguments, std::map<std::string, std::string> overrides,
              Start start = {}) {
        const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "tallyo";
        if (start.makeHome) {
            fs::create_directories(home.parent_path());
            ::mkdir(home.c_str(), 0700);
        }
        overrides["TALLYO_HOME"] = home.string();
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!overrides.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
        }
        for (const auto& [name, value] : overrides)
            if (!value.empty()) env.push_back(name + "=" + value);  // an empty value removes it
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = {program.string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        int err[2];
        if (pipe2(err, O_CLOEXEC) != 0) return;
        if (start.withoutOverride || start.probeUnderItsId) {
            // The run waits for its probe, which needs its id, until the gate closes.
            int gate[2];
            if (pipe2(gate, O_CLOEXEC) != 0) return;
            // Only what may run between fork and exec in a process with threads.
            pid_ = fork();
            if (pid_ == 0) {
                close(gate[1]);
                char none;
                while (read(gate[0], &none, 1) < 0 && errno == EINTR) {
                }
                dup2(err[1], STDERR_FILENO);
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, STDOUT_FILENO);
                if (null != STDOUT_FILENO) close(null);
                if (geteuid() == 0 && prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0) _exit(kCannotDrop);
                execve(program.c_str(), argv.data(), envp.data());
                _exit(127);
            }
            close(gate[0]);
            if (start.probeUnderItsId && pid_ > 0)
                ::close(::open((home / (".write-probe-" + std::to_string(pid_))).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
            close(gate[1]);
            close(err[1]);
            errors_ = err[0];
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(err[1]);
        errors_ = err[0];
    }
    ~TallyoRun() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (errors_ >= 0) close(errors_);
    }

    // The exit code of a run that could not drop the power to write anywhere.
    static constexpr int kCannotDrop = 125;

    bool started() const { return pid_ > 0; }
    void signal(int number) const {
        if (pid_ > 0) kill(pid_, number);
    }

    // Reads standard error until the run ends and returns its exit code; nothing when it did
    // not end within `seconds` (then it is ended here) or ended by a signal. The end is heard
    // on a process descriptor, since a helper process may hold the error pipe open longer.
    std::optional<int> finish(double seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        const int exited = int(syscall(SYS_pidfd_open, pid_, 0));
        char buffer[512];
        bool ended = false;
        while (!ended) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd entries[2] = {{exited, POLLIN, 0}, {errors_, POLLIN, 0}};
            if (poll(entries, 2, int(left.count())) <= 0) continue;
            if (entries[1].revents) {
                const ssize_t n = read(errors_, buffer, sizeof buffer);
                if (n > 0) stderr_.append(buffer, size_t(n));
                if (n <= 0) {
                    close(errors_);
                    errors_ = -1;
                    ended = exited < 0;  // without a process descriptor, the pipe's end stands for it
                }
            }
            if (entries[0].revents) ended = true;
        }
        if (exited >= 0) close(exited);
        if (!ended) {
            kill(pid_, SIGKILL);
            ADD_FAILURE() << "tallyo did not end";
        }
        // What it wrote just before it ended.
        if (errors_ >= 0) {
            fcntl(errors_, F_SETFL, O_NONBLOCK);
            for (ssize_t n; (n = read(errors_, buffer, sizeof buffer)) > 0;) stderr_.append(buffer, size_t(n));
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        if (!WIFEXITED(status)) return std::nullopt;
        return WEXITSTATUS(status);
    }
    const std::string& errorText() const { return stderr_; }

private:
    pid_t pid_ = -1;
    int errors_ = -1;
    std::string stderr_;
};

class OneRunPerHome : public ::testing::Test {
protected:
    void SetUp() override {
        root = core::AppHome::root();
        // No session bus unless a case starts one: then the home's lock alone decides.
        fs::create_directories(root / "run");
        fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
        env = {{"DBUS_SESSION_BUS_ADDRESS", ""}, {"XDG_RUNTIME_DIR", (root / "run").string()},
               {"GTK_A11Y", "none"}, {"GDK_BACKEND", "x11"}, {"NO_AT_BRIDGE", "1"}};
    }

    // Waits until a run holds `home` (it takes the lock before anything else).
    static bool heldSoon(const fs::path& home, const TallyoRun& run) {
        return run.started() && core::RunLoop::main().runUntil([&] { return core::AppHomeLock::isHeld(home); }, tallyo::test::kPageWait);
    }

    fs::path root;
    std::map<std::string, std::string> env;
};

}  // namespace

TEST_F(OneRunPerHome, ASecondStartOnAHomeInUseSaysSoAndAnotherHomeStarts) {
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    // What a home may hold at the name an earlier lock file had: it must not switch the guard off.
    enum class Planted { Nothing, Link, Directory };
    struct First {
        const char* name;
        std::vector<std::string> arguments;
        bool needsDisplay;
        Planted planted;
    };
    const First firsts[] = {{"window", {}, true, Planted::Nothing},
                            {"headless", {"--headless"}, false, Planted::Nothing},
                            {"window-link", {}, true, Planted::Link},
                            {"headless-directory", {"--headless"}, false, Planted::Directory}};
    for (const auto& first : firsts) {
        SCOPED_TRACE(first.name);
        if (first.needsDisplay && !display) continue;
        const fs::path home = root / first.name, other = root / (std::string(first.name) + "-other");
        fs::create_directories(home);
        fs::permissions(home, fs::perms::owner_all, fs::perm_options::replace);
        if (first.planted == Planted::Link) fs::create_symlink(root / "elsewhere.lock", home / "tallyo.lock");
        if (first.planted == Planted::Directory) fs::create_directories(home / "tallyo.lock");
        TallyoRun running(home, first.arguments, env);
        ASSERT_TRUE(heldSoon(home, running));

        struct Second {
            const char* name;
            std::vector<std::string> arguments;
        };
        const fs::path shot = root / "shot.png";
        const Second seconds[] = {{"window", {}}, {"headless", {"--headless"}}, {"screenshot", {"--screenshot", "blank", shot.string()}}};
        for (const auto& second : seconds) {
            SCOPED_TRACE(second.name);
            TallyoRun again(home, second.arguments, env);
            EXPECT_EQ(again.finish(), 1);
            EXPECT_NE(again.errorText().find("tallyo: already running on " + home.string()), std::string::npos)
                << again.errorText();
            EXPECT_FALSE(fs::exists(shot));  // nothing drawn from a home in use
        }
        EXPECT_TRUE(core::AppHomeLock::isHeld(home));  // the first still runs

        // Another home is another app.
        TallyoRun elsewhere(other, {"--screenshot", "blank", shot.string()}, env);
        EXPECT_EQ(elsewhere.finish(), 0) << elsewhere.errorText();
        EXPECT_TRUE(fs::exists(shot));
        fs::remove(shot);

        // A crash leaves no lock behind: the kernel lets it go with the process.
        running.signal(SIGKILL);
        EXPECT_EQ(running.finish(), std::nullopt);
        TallyoRun after(home, {"--screenshot", "blank", shot.string()}, env);
        EXPECT_EQ(after.finish(), 0) << after.errorText();
        EXPECT_TRUE(fs::exists(shot));
        fs::remove(shot);
    }
}

// A home is used only when it can keep the person's files, and keep them to the person: the
// start refuses, with the reason, a home nothing can be written in, one that is not the user's
// and one that its group or others may write. A home that is there keeps its mode, a link to a
// folder included; a missing one is made owner-only.
TEST_F(OneRunPerHome, AHomeThatCannotKeepThePersonsFilesKeepsTheAppFromStartingWithTheReason) {
    const fs::path shot = root / "shot.png";
    const fs::path shared = root / "shared";
    struct Case {
        const char* name;
        fs::path home;
        std::function<void(const fs::path&)> make;  // nothing: no home there
        std::optional<std::string> refusal;        // the reason said, or none: it starts
        fs::path folder = {};                       // where the mode is checked: the home itself when empty
        fs::perms mode = fs::perms::owner_all;      // the folder's mode after the run
        Start start = {};
    };
    auto folderWith = [](fs::perms mode) {
        return [mode](const fs::path& at) {
            fs::create_directories(at);
            fs::permissions(at, mode, fs::perm_options::replace);
        };
    };
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec;
    const fs::perms groupWrites = fs::perms::owner_all | fs::perms::group_all;
    const fs::perms everyoneWrites = fs::perms::all | fs::perms::sticky_bit;
    std::vector<Case> cases = {
        {"a missing home", root / "missing" / "home", nullptr, std::nullopt, {}, fs::perms::owner_all, {false}},
        {"an owner-only home", root / "own", folderWith(fs::perms::owner_all), std::nullopt},
        {"a home holding the probe a killed start left under this start's process id", root / "probed",
         folderWith(fs::perms::owner_all), std::nullopt, {}, fs::perms::owner_all, {true, false, true}},
        {"a home nothing can be written in", root / "read-only", folderWith(readOnly),
         "cannot write in the home " + (root / "read-only").string() + ": " + std::strerror(EACCES), {}, readOnly,
         {false, true}},
        {"a home its group may write", root / "group", folderWith(groupWrites),
         "the home " + (root / "group").string() + " can be written by its group (mode 0770); it must be the user's alone (chmod 700)", {}, groupWrites},
        {"a link to a folder everyone may write", root / "linked",
         [&](const fs::path& at) {
             folderWith(everyoneWrites)(shared);
             fs::create_symlink(shared, at);
         },
         "the home " + (root / "linked").string() + " can be written by others (mode 1777); it must be the user's alone (chmod 700)", shared, everyoneWrites},
        {"a link to an owner-only folder", root / "linked-own",
         [&](const fs::path& at) {
             folderWith(fs::perms::owner_all)(root / "own-elsewhere");
             fs::create_symlink(root / "own-elsewhere", at);
         },
         std::nullopt, root / "own-elsewhere"},
    };
    // Another user's folder: one made so as root, else the file system's root.
    if (geteuid() == 0) {
        cases.push_back({"another user's home", root / "theirs",
                         [&](const fs::path& at) {
                             folderWith(fs::perms::owner_all)(at);
                             ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
                         },
                         "the home " + (root / "theirs").string() + " belongs to another user (uid 65534)"});
    } else {
        cases.push_back({"another user's home", "/", [](const fs::path&) {}, "the home / belongs to another user (uid 0)", {},
                         fs::status("/").permissions()});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.make) c.make(c.home);
        TallyoRun run(c.home, {"--screenshot", "blank", shot.string()}, env, c.start);
        const std::optional<int> exit = run.finish();
        if (exit == TallyoRun::kCannotDrop) {
            ADD_FAILURE() << "could not run without the power to write anywhere";
            continue;
        }
        if (c.refusal) {
            EXPECT_EQ(exit, 1);
            EXPECT_NE(run.errorText().find("tallyo: " + *c.refusal + "\n"), std::string::npos) << run.errorText();
            EXPECT_FALSE(fs::exists(shot)) << "nothing drawn";
        } else {
            EXPECT_EQ(exit, 0) << run.errorText();
            EXPECT_TRUE(fs::exists(shot));
        }
        const fs::path folder = c.folder.empty() ? c.home : c.folder;
        EXPECT_EQ(fs::symlink_status(folder).permissions(), c.mode) << "the mode is never changed";
        if (c.folder != c.home && !c.folder.empty()) {
            EXPECT_TRUE(fs::is_symlink(c.home)) << "the link is kept";
        }
        if (c.refusal && c.home != "/") {
            EXPECT_TRUE(fs::is_empty(c.home)) << "nothing written in a refused home, no probe left";
        }
        fs::remove(shot);
    }
}

TEST_F(OneRunPerHome, ASecondWindowStartPresentsTheRunningWindowThroughTheSessionBus) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    // A session bus of this test's own.
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    const std::string fd = std::to_string(out[1]);
    std::string config = "--session", nofork = "--nofork", print = "--print-address=" + fd, name = "dbus-daemon";
    char* argv[] = {name.data(), config.data(), nofork.data(), print.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Kept open across the exec (dup2 onto itself clears close-on-exec) for the address.
    posix_spawn_file_actions_adddup2(&actions, out[1], out[1]);
    pid_t bus = -1;
    const bool spawned = posix_spawnp(&bus, "dbus-daemon", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string address;
    char c;
    while (spawned && read(out[0], &c, 1) == 1 && c != '\n') address.push_back(c);
    close(out[0]);
    if (!spawned || address.empty()) {
        if (spawned) {
            kill(bus, SIGTERM);
            waitpid(bus, nullptr, 0);
        }
        GTEST_SKIP() << "no dbus-daemon";
    }
    env["DBUS_SESSION_BUS_ADDRESS"] = address;

    const fs::path home = root / "home";
    {
        TallyoRun running(home, {}, env);
        ASSERT_TRUE(heldSoon(home, running));
        // Waits for the running window's application to appear on the bus.
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        ASSERT_NE(connection, nullptr);
        bool appeared = false;
        const guint watch = g_bus_watch_name_on_connection(
            connection, desktop::applicationId(home).c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, gpointer seen) { *static_cast<bool*>(seen) = true; },
            nullptr, &appeared, nullptr);
        EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return appeared; }, tallyo::test::kPageWait));
        g_bus_unwatch_name(watch);
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);

        TallyoRun again(home, {}, env);
        EXPECT_EQ(again.finish(), 0) << again.errorText();
        EXPECT_NE(again.errorText().find("its window was brought forward"), std::string::npos) << again.errorText();
        // A run without a window has nothing to present, even with the bus there.
        TallyoRun headless(home, {"--headless"}, env);
        EXPECT_EQ(headless.finish(), 1) << headless.errorText();

        running.signal(SIGTERM);  // closes as the window's close does
        EXPECT_EQ(running.finish(), 0) << running.errorText();
    }
    kill(bus, SIGTERM);
    waitpid(bus, nullptr, 0);
}
