// The web engine keeps a page's storage in the app home of its time: once a test's home is
// removed and another made, pages store in the new one and see nothing of the old.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/AppHome.h"
#include "platform/core/RunLoop.h"
#include "platform/webview/WebView.h"
#include "support/TestHome.h"
#include "support/Waits.h"

namespace fs = std::filesystem;

namespace {

bool storedIn(const fs::path& home) {
    std::error_code ec;
    return fs::is_directory(home / "Library" / "WebKit" / "storage", ec);
}

// A page's local storage: what it held under `key` before it stored `value` there (null: nothing).
Json storeOnAPage(const std::string& key, const std::string& value) {
    auto web = std::make_shared<ui::WebView>();
    EXPECT_TRUE(web->isAvailable()) << "no display for the web engine";
    bool finished = false;
    web->didFinishLoad = [&] { finished = true; };
    web->loadHTML("<title>storage</title>", "http://127.0.0.1:9/storage.html");
    EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return finished; }, tallyo::test::kPageWait));
    auto before = web->evaluateScriptAndWait("localStorage.getItem('" + key + "')", tallyo::test::kPageWait);
    auto stored = web->evaluateScriptAndWait("localStorage.setItem('" + key + "', '" + value + "'); 1",
                                             tallyo::test::kPageWait);
    EXPECT_TRUE(before.ok() && stored.ok());
    return before.ok() ? before.value() : Json();
}

}  // namespace

TEST(EngineHome, PagesStoreInTheHomeOfTheirTimeAndSeeNothingOfAnEarlierOne) {
    const fs::path first = core::AppHome::root();
    EXPECT_EQ(storeOnAPage("kept", "first"), nullptr);
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return storedIn(first); }, tallyo::test::kPageWait));

    const fs::path second = tallyo::test::freshHome();
    EXPECT_EQ(storeOnAPage("kept", "second"), nullptr) << "a page sees the storage of a removed home";
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return storedIn(second); }, tallyo::test::kPageWait));
    EXPECT_FALSE(fs::exists(first)) << "the engine wrote into a removed home";
}
