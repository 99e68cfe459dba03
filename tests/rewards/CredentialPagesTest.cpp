// The pages whose address carries the agent's password (the shell shop, the wallet) on WebKit:
// no file the engine writes holds that address, and every file it writes is the owner's alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/QHHelper.h"
#include "platform/core/AppHome.h"
#include "platform/webview/WebView.h"
#include "rewards/QHAccountRechargeViewController.h"
#include "rewards/QHShellPages.h"
#include "rewards/RewardsFixture.h"
#include "web/QHWebBaseViewController.h"

namespace fs = std::filesystem;
using tallyo::test::Reply;
using tallyo::test::RewardsFixture;

namespace {

class CredentialPages : public RewardsFixture {
protected:
    // The folders the web engine writes in the app home: its data (cookies, storage and the
    // like) and its cache.
    static std::vector<fs::path> engineFolders() {
        return {core::AppHome::library() / "WebKit", core::AppHome::caches() / "WebKit"};
    }
    // Every entry under the engine's folders; only regular files when `filesOnly`.
    static std::vector<fs::path> engineEntries(bool filesOnly) {
        std::vector<fs::path> entries;
        for (const auto& folder : engineFolders()) {
            std::error_code ec;
            for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
                if (!filesOnly || it->is_regular_file(ec)) entries.push_back(it->path());
        }
        return entries;
    }
    static bool holds(const fs::path& file, const std::string& text) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return bytes.find(text) != std::string::npos;
    }
    static bool engineHolds(const std::string& text) {
        for (const auto& file : engineEntries(true))
            if (holds(file, text)) return true;
        return false;
    }
};

}  // namespace

TEST_F(CredentialPages, AnAddressCarryingThePasswordIsWrittenNowhereByTheEngineWhoseFilesAreTheOwnersAlone) {
    Reply picture = Reply::text(std::string("\x89PNG\r\n\x1a\n", 8), "image/png");
    picture.headers.push_back({"Cache-Control", "max-age=3600"});
    server.on("/shell-logo.png", picture);
    const std::string page = "<!DOCTYPE html><meta charset='utf-8'><title>积分页面</title><img src='/shell-logo.png'>";
    server.on("/conchshop", Reply::text(page, "text/html; charset=utf-8"));
    server.on("/wallet", Reply::text(page, "text/html; charset=utf-8"));
    const std::string plainPage = "<!DOCTYPE html><title>plain</title><img src='/shell-logo.png'>";
    server.on("/plain.html", Reply::text(plainPage, "text/html; charset=utf-8"));
    show(std::make_shared<ui::ViewController>());
    struct Case {
        const char* screen;
        const char* path;
    } cases[] = {{"QHMyShellShopWebViewController", "/conchshop"}, {"QHAccountRechargeViewController", "/wallet"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        QHHelper::pushScreenNamed(c.screen, nav);
        ui::test::settle();
        auto screen = std::dynamic_pointer_cast<QHWebBaseViewController>(nav->topViewController());
        ASSERT_TRUE(screen);
        ASSERT_TRUE(waitForRequests(c.path, 1, kPageWait));
        EXPECT_EQ(server.lastRequestTo(c.path).queryValue("password"), "pw-hash");
        ASSERT_TRUE(waitFor([&] { return screen->titleString() == "积分页面"; }, kPageWait));
        // The engine writes its record of the subresources a page loaded once the next page of
        // its frame starts: the same web view goes on to another page.
        auto web = screen->jsContext.lock();
        ASSERT_TRUE(web);
        bool finished = false;
        web->didFinishLoad = [&] { finished = true; };
        web->loadURL(server.url("plain.html?after=1"));
        ASSERT_TRUE(waitFor([&] { return finished; }, kPageWait));
        web->didFinishLoad = nullptr;
        nav->popViewController(false);
        ui::test::settle();
    }

    // A page of no credential, loaded after, is kept, with its picture. The engine writes its
    // records one after another in the order it is given them: once this page's is there, every
    // record of what came before it is too.
    auto plain = std::make_shared<ui::WebView>();
    bool finished = false;
    plain->didFinishLoad = [&] { finished = true; };
    plain->loadURL(server.url("plain.html"));
    ASSERT_TRUE(waitFor([&] { return finished; }, kPageWait));
    ASSERT_TRUE(waitFor([&] { return engineHolds("plain.html"); }, kPageWait)) << "the engine keeps no disk cache";
    EXPECT_TRUE(engineHolds("shell-logo.png")) << "the page's picture was not kept";

    for (const auto& file : engineEntries(true)) {
        SCOPED_TRACE(file.string());
        EXPECT_FALSE(holds(file, "pw-hash")) << "the agent's password is kept in the clear";
        EXPECT_FALSE(holds(file, "conchshop")) << "the shop's address is kept";
        EXPECT_FALSE(holds(file, "wallet")) << "the wallet's address is kept";
    }
    for (const auto& entry : engineEntries(false)) {
        struct stat info {};
        ASSERT_EQ(::lstat(entry.c_str(), &info), 0) << entry;
        EXPECT_EQ(info.st_mode & (S_IRWXG | S_IRWXO), 0u) << entry << " is open to others";
    }
}
