// Calls go to the desktop's own handler for tel: addresses, the number as it was written, and a
// page's mail links to its handler for mailto: addresses, with what a mail link may carry; where
// the desktop has none, the person is told and shown the number or the addresses.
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
#include "support/Waits.h"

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

// A desktop whose handler for `scheme` addresses writes the address it was given to `called`.
void installHandler(const fs::path& desktop, const fs::path& called, const std::string& scheme) {
    const fs::path handler = desktop / "handler.sh";
    std::ofstream(handler) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << called.string() << ".part' && mv '"
                           << called.string() << ".part' '" << called.string() << "'\n";
    fs::permissions(handler, fs::perms::owner_all);
    fs::create_directories(desktop / "data" / "applications");
    std::ofstream(desktop / "data" / "applications" / "tallyo-test-handler.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test handler\nExec=" << handler.string()
        << " %u\nMimeType=x-scheme-handler/" << scheme << ";\n";
    fs::create_directories(desktop / "config");
    std::ofstream(desktop / "config" / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/" << scheme << "=tallyo-test-handler.desktop\n";
}

}  // namespace

TEST(Dialing, TheDesktopsHandlerGetsTheAddressAsWrittenOrThePersonIsToldWithTheNumber) {
    struct Case {
        const char* label;
        bool handler;                          // the desktop has a handler for the scheme
        std::string text;                      // the number as saved, or a page's mail link
        std::optional<std::string> address;    // the address handed over
        std::string shown;                     // what the app showed (alerts: title, message)
    } cases[] = {
        {"a mobile number", true, "13812345678", "tel://13812345678", ""},
        {"a number with an extension", true, "021-1234 转8", "tel://021-1234%20%E8%BD%AC8", ""},
        {"a number in brackets", true, "(021)62345678", "tel://(021)62345678", ""},
        {"signs that would end the address", true, "138;rm&x#1", "tel://138%3Brm%26x%231", ""},
        {"no dialler on this desktop", false, "021-1234 转8", "tel://021-1234%20%E8%BD%AC8",
         "无法拨打电话\n本机没有拨打电话的应用，请用其他方式拨打：021-1234 转8\n"},
        // A number goes without its controls; the person is shown it so.
        {"controls in a number", true, "138\t1234\n5678\x7f", "tel://13812345678", ""},
        {"no dialler, a number ending in a line break", false, "021-1234\r\n", "tel://021-1234",
         "无法拨打电话\n本机没有拨打电话的应用，请用其他方式拨打：021-1234\n"},
        // White space, controls and invisible characters alone are no number.
        {"only spaces", true, "   ", std::nullopt, "no number\n"},
        {"only a tab", true, "\t", std::nullopt, "no number\n"},
        {"an ideographic space", true, "\u3000", std::nullopt, "no number\n"},
        {"no-break and line separator spaces", true, "\u00a0\u2028", std::nullopt, "no number\n"},
        {"line breaks and controls", true, "\r\n\x01\x1b\xc2\x85", std::nullopt, "no number\n"},
        {"a zero-width space", true, "\u200b", std::nullopt, "no number\n"},
        // A page's mail link goes to the desktop's mail program with its addresses, cc, subject
        // and body; the rest of it (attachments, a hidden copy, a second subject) stays behind,
        // and so do line breaks in a header and invisible characters in an address.
        {"a mail link", true, "mailto:li@example.cn?subject=%E4%BD%A0%E5%A5%BD",
         "mailto:li@example.cn?subject=%E4%BD%A0%E5%A5%BD", ""},
        {"a mail link carrying more than a mail", true,
         "mailto:li@example.cn,%E2%80%AEwang@example.cn?To=zhao@example.cn&subject=Hi%0D%0ABcc:%20x@evil.cn"
         "&attach=/etc/passwd&attachment=%2Fetc%2Fshadow&bcc=x@evil.cn&cc=qian@example.cn&body=a%0D%0Ab&subject=2",
         "mailto:li@example.cn,wang@example.cn,zhao@example.cn?cc=qian@example.cn&subject=HiBcc%3A%20x%40evil.cn"
         "&body=a%0D%0Ab",
         ""},
        // A bidi control would show the subject's text in another order than it is.
        {"a mail link whose subject turns its text around", true,
         "mailto:li@example.cn?subject=%E2%80%AE%E2%81%A6fdp.exe%E2%81%A9%E2%80%8F",
         "mailto:li@example.cn?subject=fdp.exe", ""},
        {"no mail program on this desktop", false, "mailto:%E6%9D%8E@example.cn?subject=x",
         "mailto:%E6%9D%8E@example.cn?subject=x", "无法发送邮件\n本机没有发送邮件的应用，请用其他方式发送：李@example.cn\n"},
        {"no mail program, several recipients", false, "mailto:li@example.cn?cc=qian@example.cn&attach=x",
         "mailto:li@example.cn?cc=qian@example.cn",
         "无法发送邮件\n本机没有发送邮件的应用，请用其他方式发送：li@example.cn, qian@example.cn\n"},
        // With no address the mail program lets the person write one in.
        {"a mail link with no address", true, "mailto:?subject=x&body=y", "mailto:?subject=x&body=y", ""},
        {"no mail program, a mail link with no address", false, "mailto:%E2%80%8B", "mailto:",
         "无法发送邮件\n本机没有发送邮件的应用，该链接也没有写明收件人\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const bool mail = c.text.starts_with("mailto:");
        const fs::path desktop = core::AppHome::root() / "desktop";
        const fs::path called = desktop / "called";
        fs::create_directories(desktop / "none");
        if (c.handler) installHandler(desktop, called, mail ? "mailto" : "tel");

        const Outcome run = callInOwnProcess(c.text, desktop);
        ASSERT_TRUE(WIFEXITED(run.status));
        EXPECT_EQ(WEXITSTATUS(run.status), 0);
        EXPECT_EQ(run.output, c.shown);
        if (c.handler && c.address) {
            ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return fs::exists(called); }, tallyo::test::kPageWait)) << "the handler never ran";
            auto got = core::readFile(called);
            ASSERT_TRUE(got.ok());
            EXPECT_EQ(got.value(), *c.address) << "the handler got the address";
        } else {
            EXPECT_FALSE(fs::exists(called));
        }
        if (!mail) {
            EXPECT_EQ(callAddress(c.text), c.address);
        }
        fs::remove_all(desktop);
    }
}
