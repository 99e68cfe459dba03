// Where WebKit's sandbox cannot start, web views fail their loads with the cause instead of
// letting the engine abort the process; the setting that allows running without it is honoured.
#include <gtest/gtest.h>
#include <glib.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/webview/Sandbox.h"
#include "platform/webview/WebView.h"
#include "support/TestHome.h"
#include "support/TestHygiene.h"

using tallyo::test::inOwnProcess;

namespace {

// A new view, which finds no usable engine, asked for `address`: the failure it reports (none
// within five seconds: nullopt).
std::optional<ui::WebError> failureOfALoadWithoutTheEngine(const std::string& address = "http://127.0.0.1:1/page.html") {
    auto web = std::make_shared<ui::WebView>(ui::Rect{0, 0, 320, 480});
    EXPECT_FALSE(web->isAvailable());
    std::optional<ui::WebError> failure;
    web->didFailLoad = [&](const ui::WebError& error) { failure = error; };
    web->loadURL(address);
    core::RunLoop::main().runUntil([&] { return failure.has_value(); }, 5);
    return failure;
}

}  // namespace

TEST(WebSandbox, TheProbeReportsWhyBubblewrapCannotStart) {
    EXPECT_NE(ui::probeBubblewrap("/bin/false"), "");
    EXPECT_NE(ui::probeBubblewrap("/nonexistent/bwrap").find("did not run"), std::string::npos);
}

// The engine's sandbox leaves a folder per web process; the app clears those of processes gone,
// and its own as it ends, and nothing else.
TEST(WebSandbox, TheFoldersTheEngineLeavesForEachWebProcessGoWithTheProcessThatMadeThem) {
    namespace fs = std::filesystem;
    const fs::path cache = tallyo::test::freshHome();
    const fs::path flatpak = cache / ".flatpak";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string ended = std::to_string(child), alive = std::to_string(getppid()),
                      own = std::to_string(getpid());
    struct Row {
        std::string name;
        bool goneAtStart, goneAtEnd;
    };
    const Row rows[] = {
        {"webkit-" + ended + "-4", true, true},     // its app ended without clearing it
        {"webkit-" + alive + "-1", false, false},   // another app's, still running
        {"webkit-" + own + "-2", false, true},      // this app's own, while it runs
        {"webkit-" + ended, false, false},          // not a name the engine gives
        {"webkit-x-1", false, false},
        {"org.example.App-" + ended + "-1", false, false},
    };
    const auto plant = [&] {
        for (const Row& row : rows) {
            fs::create_directories(flatpak / row.name);
            std::ofstream(flatpak / row.name / "bwrapinfo.json") << "{}";
        }
    };
    for (bool ending : {false, true}) {
        plant();
        ui::sweepSandboxFolders(cache.string(), ending);
        for (const Row& row : rows)
            EXPECT_EQ(!fs::exists(flatpak / row.name), ending ? row.goneAtEnd : row.goneAtStart)
                << row.name << (ending ? " as the app ends" : " as the engine starts");
    }
    ui::sweepSandboxFolders((cache / "nothing-here").string(), true);  // no cache folder: nothing to do
}

TEST(WebSandbox, ASandboxThatCannotStartFailsLoadsWithItsCause) {
    inOwnProcess([] {
        g_setenv("TALLYO_BWRAP", "/bin/false", TRUE);
        g_unsetenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
        std::optional<ui::WebError> failure = failureOfALoadWithoutTheEngine();
        ASSERT_TRUE(failure);
        EXPECT_NE(failure->message.find("sandbox"), std::string::npos) << failure->message;
        EXPECT_FALSE(ui::webSandbox().usable);
        EXPECT_EQ(g_getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"), nullptr) << "never turned off by itself";
    });
}

TEST(WebSandbox, TheSettingLetsAPersonRunWithoutIt) {
    inOwnProcess([] {
        g_setenv("TALLYO_BWRAP", "/bin/false", TRUE);
        g_unsetenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
        core::Settings::shared().set("web.allowUnsandboxed", true);
        EXPECT_TRUE(ui::webSandbox().usable);
        EXPECT_NE(g_getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"), nullptr);
    });
}

TEST(WebEngine, WithoutADisplayWebViewsFailTheirLoadsInsteadOfAbortingTheProcess) {
    inOwnProcess([] {
        g_unsetenv("DISPLAY");
        g_unsetenv("WAYLAND_DISPLAY");
        EXPECT_EQ(ui::WebView::defaultUserAgent(), "");
        std::optional<ui::WebError> failure = failureOfALoadWithoutTheEngine();
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->code, ui::kWebViewUnavailable);
        // No address, or one that is no web page, is refused as such all the same: its screen
        // says what is wrong with the address.
        for (const char* address : {"", "javascript:alert(1)"}) {
            std::optional<ui::WebError> refused = failureOfALoadWithoutTheEngine(address);
            ASSERT_TRUE(refused.has_value()) << address;
            EXPECT_EQ(refused->code, ui::kWebViewNotAWebAddress) << address;
        }
    });
}
