// Where WebKit's sandbox cannot start, web views fail their loads with the cause instead of
// letting the engine abort the process; the setting that allows running without it is honoured.
#include <gtest/gtest.h>
#include <glib.h>

#include <optional>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/webview/Sandbox.h"
#include "platform/webview/WebView.h"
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
