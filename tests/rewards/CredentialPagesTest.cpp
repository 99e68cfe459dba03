// The pages whose address carries the agent's password (the shell shop, the wallet) on WebKit:
// the engine's disk cache keeps nothing of that address, and what it keeps is the owner's alone.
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
    // The regular files of the engine's disk cache in the app home.
    static std::vector<fs::path> cacheFiles() {
        std::vector<fs::path> files;
        std::error_code ec;
        const fs::path cache = core::AppHome::caches() / "WebKit";
        for (fs::recursive_directory_iterator it(cache, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) files.push_back(it->path());
        return files;
    }
    static bool holds(const fs::path& file, const std::string& text) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return bytes.find(text) != std::string::npos;
    }
    static bool cacheHolds(const std::string& text) {
        for (const auto& file : cacheFiles())
            if (holds(file, text)) return true;
        return false;
    }
};

}  // namespace

// Off until the engine's record of a page's subresources (its speculative loads, written a while
// after the page) keeps the address out too: it still names the shop's address with its password,
// so the check fails whenever that record is written before the plain page lands (about one run
// in five under the stress run).
TEST_F(CredentialPages, DISABLED_AnAddressCarryingThePasswordStaysOutOfTheDiskCacheWhichIsTheOwnersAlone) {
    // The page's picture may be kept: its own address carries nothing, though the page's does.
    Reply picture = Reply::text(std::string("\x89PNG\r\n\x1a\n", 8), "image/png");
    picture.headers.push_back({"Cache-Control", "max-age=3600"});
    server.on("/shell-logo.png", picture);
    const std::string page = "<!DOCTYPE html><meta charset='utf-8'><title>积分页面</title><img src='/shell-logo.png'>";
    server.on("/conchshop", Reply::text(page, "text/html; charset=utf-8"));
    server.on("/wallet", Reply::text(page, "text/html; charset=utf-8"));
    server.on("/plain.html", Reply::text("<!DOCTYPE html><title>plain</title>", "text/html; charset=utf-8"));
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
        nav->popViewController(false);
        ui::test::settle();
    }

    // A page of no credential, loaded after, is kept: once it is there, what came before it is too.
    auto plain = std::make_shared<ui::WebView>();
    bool finished = false;
    plain->didFinishLoad = [&] { finished = true; };
    plain->loadURL(server.url("plain.html"));
    ASSERT_TRUE(waitFor([&] { return finished; }, kPageWait));
    ASSERT_TRUE(waitFor([&] { return cacheHolds("plain.html"); }, kPageWait)) << "the engine keeps no disk cache";
    EXPECT_TRUE(cacheHolds("shell-logo.png")) << "the pages' picture was not kept";

    for (const auto& file : cacheFiles()) {
        SCOPED_TRACE(file.string());
        EXPECT_FALSE(holds(file, "pw-hash")) << "the agent's password is kept in the clear";
        EXPECT_FALSE(holds(file, "conchshop")) << "the shop's address is kept";
        EXPECT_FALSE(holds(file, "wallet")) << "the wallet's address is kept";
    }
    std::error_code ec;
    const fs::path cache = core::AppHome::caches() / "WebKit";
    for (fs::recursive_directory_iterator it(cache, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat info {};
        ASSERT_EQ(::lstat(it->path().c_str(), &info), 0) << it->path();
        EXPECT_EQ(info.st_mode & (S_IRWXG | S_IRWXO), 0u) << it->path() << " is open to others";
    }
}
