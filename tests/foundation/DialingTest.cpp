// Calls go to the desktop's own handler for tel: addresses, the number as it was written; where
// the desktop has none, the person is told and shown the number.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Dialing.h"
#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"

extern "C" char** environ;

namespace fs = std::filesystem;

namespace {

struct Outcome {
    std::string output;
    int status = -1;
};

// Runs the app's call path in a process of its own, with the desktop's places under `desktop`.
Outcome callInOwnProcess(const std::string& text, const fs::path& desktop) {
    std::vector<std::string> settings = {"XDG_DATA_HOME=" + (desktop / "data").string(),
                                         "XDG_DATA_DIRS=" + (desktop / "none").string(),
                                         "XDG_CONFIG_HOME=" + (desktop / "config").string(),
                                         "XDG_CONFIG_DIRS=" + (desktop / "none").string(),
                                         // No session bus: a launch must start no bus of its own.
                                         "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (desktop / "no-bus").string()};
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string name = std::string(*entry).substr(0, std::string(*entry).find('='));
        if (!name.starts_with("XDG_DATA_") && !name.starts_with("XDG_CONFIG_") && name != "DBUS_SESSION_BUS_ADDRESS")
            environment.push_back(*entry);
    }
    for (std::string& setting : settings) environment.push_back(setting.data());
    environment.push_back(nullptr);

    Outcome run;
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::string program = TALLYO_CALL;
    std::string argument = text;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned == 0) {
        char buffer[4096];
        for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, size_t(n));
        waitpid(child, &run.status, 0);
    }
    close(output[0]);
    return run;
}

// A desktop whose handler for tel: addresses writes the address it was given to `called`.
void installDialler(const fs::path& desktop, const fs::path& called) {
    const fs::path handler = desktop / "dialler.sh";
    std::ofstream(handler) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << called.string() << ".part' && mv '"
                           << called.string() << ".part' '" << called.string() << "'\n";
    fs::permissions(handler, fs::perms::owner_all);
    fs::create_directories(desktop / "data" / "applications");
    std::ofstream(desktop / "data" / "applications" / "tallyo-test-dialler.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test dialler\nExec=" << handler.string()
        << " %u\nMimeType=x-scheme-handler/tel;\n";
    fs::create_directories(desktop / "config");
    std::ofstream(desktop / "config" / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/tel=tallyo-test-dialler.desktop\n";
}

}  // namespace

TEST(Dialing, TheDesktopsDiallerGetsTheNumberAsWrittenOrThePersonIsToldWithTheNumber) {
    struct Case {
        const char* label;
        bool dialler;                          // the desktop has a handler for tel:
        std::string text;                      // the number as saved
        std::optional<std::string> address;    // the address of the call
        std::string shown;                     // what the app showed (alerts: title, message)
    } cases[] = {
        {"a mobile number", true, "13812345678", "tel://13812345678", ""},
        {"a number with an extension", true, "021-1234 转8", "tel://021-1234%20%E8%BD%AC8", ""},
        {"a number in brackets", true, "(021)62345678", "tel://(021)62345678", ""},
        {"signs that would end the address", true, "138;rm&x#1", "tel://138%3Brm%26x%231", ""},
        {"no dialler on this desktop", false, "021-1234 转8", "tel://021-1234%20%E8%BD%AC8",
         "无法拨打电话\n本机没有拨打电话的应用，请用其他方式拨打：021-1234 转8\n"},
        {"only spaces", true, "   ", std::nullopt, "no number\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path desktop = core::AppHome::root() / "desktop";
        const fs::path called = desktop / "called";
        fs::create_directories(desktop / "none");
        if (c.dialler) installDialler(desktop, called);

        const Outcome run = callInOwnProcess(c.text, desktop);
        ASSERT_TRUE(WIFEXITED(run.status));
        EXPECT_EQ(WEXITSTATUS(run.status), 0);
        EXPECT_EQ(run.output, c.shown);
        if (c.dialler && c.address) {
            ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return fs::exists(called); }, 30)) << "the dialler never ran";
            auto got = core::readFile(called);
            ASSERT_TRUE(got.ok());
            EXPECT_EQ(got.value(), *c.address) << "the dialler got the address";
        } else {
            EXPECT_FALSE(fs::exists(called));
        }
        EXPECT_EQ(callAddress(c.text), c.address);
        fs::remove_all(desktop);
    }
}
