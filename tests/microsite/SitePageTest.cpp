// The agent's own site page on real WebKit against a loopback server: share by page command,
// by bridge call and by the bar button (the usage event only for the page's two), the report
// before each share, the text message, the customised sub-pages, unknown commands, and which
// pages get the bridge. Also the micro card page's commands.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "microsite/MicrositeFixture.h"
#include "foundation/QHShareContent.h"
#include "microsite/MicrositeSupport.h"
#include "microsite/QHMyVemoKvtViewController.h"
#include "microsite/QHVemoCodeViewController.h"
#include "platform/render/Image.h"
#include "platform/services/Analytics.h"
#include "platform/services/MessageComposer.h"
#include "platform/services/WeChatBridge.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/webview/WebView.h"
#include "web/QHCommonWebViewController.h"
#include "support/Waits.h"

using tallyo::test::MicrositeFixture;
using tallyo::test::Reply;

namespace {

// Runs the site page in a real web view and follows each share from its trigger to its effects:
// the panel, the usage event, the report to the server and the message handed to WeChat or the
// text message composer. The served page keeps what it saw of the bridge and what was posted back
// to it in script variables, which tests read by running scripts. Message stores are cleared for
// each test, but the event log is not, so events are compared with a count taken earlier. Waits
// run in real time, as pages load in WebKit.
constexpr double kWait = tallyo::test::kPageWait;

// The site as the server would render it, keeping the bridge's own share before the app
// replaces it with the command link.
const char* const kSitePage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>张晓明的移动微站</title></head>
<body><a id="custom" href="/mcustomv2/plan?uid=77">定制</a>
<script>
  var hasBridge = typeof window.CustomJS;
  var bridgeShare = window.CustomJS ? CustomJS.share : null;
  var received = [];
  function onShareComplete(text) { received.push(text); }
  function command(name) { location.href = "kvthelper:" + name; }
</script></body></html>)";

class SitePage : public MicrositeFixture {
protected:
    void SetUp() override {
        MicrositeFixture::SetUp();
        setenv("GTK_A11Y", "none", 0);
        core::Settings::shared().set("services.wechat.clientInstalled", true);
        // The bridge is one object for the process; clearing it lets each test count sent messages
        // from zero.
        services::LinuxWeChatBridge::instance().clearRequests();
        services::MessageComposeViewController::clearSentBodies();
        server.on("/site/kvt77/", Reply::text(kSitePage, "text/html; charset=utf-8"));
        server.on("/mcustomv2/plan", Reply::text("<html><body>plan</body></html>", "text/html"));
        server.on("/shareinterface", Reply::envelope(0, "ok", nullptr));
    }

    std::shared_ptr<QHMyVemoKvtViewController> open() {
        auto screen = std::make_shared<QHMyVemoKvtViewController>();
        screen->uid = "77";
        show(screen);
        EXPECT_TRUE(waitFor([&] {
            // The page counts as ready only when the address, the title and the share thumbnail
            // are all there; a share chosen before the thumbnail is held back, which would blur
            // the counts in the tests.
            return screen->web && screen->web->url() == micrositeAddress() && !screen->web->isLoading() &&
                   screen->titleString() == "张晓明的移动微站" && screen->thumbnailReady();
        }, kWait));
        return screen;
    }

    Json run(ui::WebView& web, const std::string& script) {
        auto result = web.evaluateScriptAndWait(script, tallyo::test::kPageWait);
        EXPECT_TRUE(result.ok()) << script;
        // A failed script is recorded as a failure and yields null, so value() is not read from a
        // failed result.
        return result.ok() ? result.value() : Json();
    }

    size_t events() const {
        // Counts over the log of the whole process, so only differences between two calls mean
        // something.
        size_t count = 0;
        for (const auto& event : services::LinuxAnalytics::instance().events())
            if (event.eventId == "v6_grwz_click_fx") ++count;
        return count;
    }

    bool panelShown(QHMyVemoKvtViewController& screen) {
        return waitFor([&] { return ui::Popup::current(screen) != nullptr; }, tallyo::test::kPageWait);
    }

    void closePanel(QHMyVemoKvtViewController& screen) {
        screen.dismissShareButtonsView();
        ui::test::settle();
        // ASSERT in a helper leaves only the helper; the test that called it goes on.
        ASSERT_TRUE(waitFor([&] { return ui::Popup::current(screen) == nullptr; }, tallyo::test::kPageWait));
    }

    bool tapTarget(QHMyVemoKvtViewController& screen, int index) {
        return waitFor([&] {
            // Buttons carry the tag 100 + index. The panel may not be built or ready for a tap
            // yet, so the lookup and the tap are repeated until one succeeds.
            auto button = screen.shareButtonsView ? screen.shareButtonsView->viewWithTag(100 + index) : nullptr;
            return button && ui::test::tap(button);
        }, tallyo::test::kPageWait);
    }
};

}  // namespace

TEST_F(SitePage, ThreeWaysToThePanelAndTheEventForThePagesOwn) {
    auto screen = open();
    // Opening the page sets the share kind to 3.
    EXPECT_EQ(user()->shareModel, 3);
    ASSERT_TRUE(screen->shareContent);
    // Company and real name of the logged-in agent, joined by an underscore.
    EXPECT_EQ(screen->shareContent->title, "平安人寿_张晓明的移动微站，竭诚为您服务。");
    EXPECT_EQ(screen->shareContent->url, server.baseUrl() + "site/kvt77/");

    const size_t before = events();
    struct Case {
        const char* what;
        std::function<void()> act;
        // A running total, not a change per case: the page command brings it to before + 1, the
        // bridge call to before + 2, and the bar button leaves it there.
        size_t eventsAfter;
    } cases[] = {
        {"page command", [&] { run(*screen->web, "command('share'); 1"); }, before + 1},
        {"bridge call", [&] { run(*screen->web, "bridgeShare('{\"any\":1}'); 1"); }, before + 2},
        {"bar button", [&] { ui::test::tap(screen->navBarRightBtn); }, before + 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        ASSERT_TRUE(panelShown(*screen));
        EXPECT_EQ(events(), c.eventsAfter);
        // The next case must open the panel anew; one left open would satisfy its wait at once.
        closePanel(*screen);
    }
    EXPECT_EQ(Json::parse(services::LinuxAnalytics::instance().events().back().attributes),
              (Json{{"view", "QHMyVemoKvtViewController"}}));
    EXPECT_TRUE(server.requestsTo("/shareinterface").empty()) << "a panel closed without a target reports nothing";
}

TEST_F(SitePage, TheShareKindGoesWithThePage) {
    // A plain root below, so that the site page can be popped.
    show(std::make_shared<ui::ViewController>());
    // Any value other than the page's own 3 would do; it has to be back at the end.
    user()->shareModel = 2;
    auto screen = std::make_shared<QHMyVemoKvtViewController>();
    nav->pushViewController(screen, false);
    ASSERT_TRUE(waitFor([&] { return screen->web && !screen->web->isLoading() && screen->thumbnailReady(); }, kWait));
    EXPECT_EQ(user()->shareModel, 3);
    std::weak_ptr<QHMyVemoKvtViewController> gone = screen;
    // The test's own reference goes before the pop, otherwise it would keep the screen alive.
    screen.reset();
    nav->popViewController(false);
    // Gives pending callbacks time to let go of the screen.
    settle(0.3);
    ASSERT_TRUE(gone.expired()) << gone.use_count();
    // The earlier kind is back once the screen is destroyed, so something that holds on to the
    // screen would also hold on to the 3.
    EXPECT_EQ(user()->shareModel, 2);
}

TEST_F(SitePage, EveryTargetIsReportedFirstAndTextMessagesComposeTitleAndAddress) {
    auto screen = open();
    ui::test::tap(screen->navBarRightBtn);
    ASSERT_TRUE(panelShown(*screen));
    // Target 0 hands a web page message to WeChat.
    ASSERT_TRUE(tapTarget(*screen, 0));
    ASSERT_TRUE(waitForRequests("/shareinterface", 1));
    const auto report = server.requestsTo("/shareinterface")[0];
    EXPECT_EQ(report.param("url"), micrositeAddress());
    EXPECT_EQ(report.param("userid"), "77");
    const auto sent = services::LinuxWeChatBridge::instance().sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message.webpage.webpageUrl, micrositeAddress());

    // A refused report shows "操作失败"; the share went all the same.
    server.on("/shareinterface", Reply::envelope(1, "服务器忙", nullptr));
    core::Settings::shared().set("services.sms.canSendText", true);
    // The first panel has to be gone, or the wait after the next tap would find the old one.
    ASSERT_TRUE(waitFor([&] { return ui::Popup::current(*screen) == nullptr; }, tallyo::test::kPageWait));
    ui::test::tap(screen->navBarRightBtn);
    ASSERT_TRUE(panelShown(*screen));
    // Target 5 is the text message, allowed by the setting made just before.
    ASSERT_TRUE(tapTarget(*screen, 5));
    // The composer is presented over the page and not pushed, so it is not found on the navigation
    // stack.
    auto composer = std::dynamic_pointer_cast<services::MessageComposeViewController>(screen->presentedViewController());
    ASSERT_TRUE(composer);
    // The address follows the title directly, with no separator.
    EXPECT_EQ(composer->body, "平安人寿_张晓明的移动微站，竭诚为您服务。" + micrositeAddress());
    EXPECT_EQ(user()->shareDict["platform"], "ShortMessage");
    // The count includes the report of the first share.
    ASSERT_TRUE(waitForRequests("/shareinterface", 2));
    ASSERT_TRUE(waitFor([&] { return ui::test::findByText("操作失败") != nullptr; }, tallyo::test::kPageWait));
    // The message is really sent before the page's received list is checked, so the empty list is
    // not just that of an unfinished share.
    composer->send();
    settle(0.5);
    EXPECT_TRUE(run(*screen->web, "received.length").get<int>() == 0) << "an SMS share posts nothing back";
}

TEST_F(SitePage, CustomPagesOpenApartAndUnknownCommandsDoNothing) {
    auto screen = open();
    const size_t before = events();
    run(*screen->web, "document.getElementById('custom').click(); 1");
    // A link under /mcustomv2/ opens in a screen of its own.
    ASSERT_TRUE(waitFor([&] { return topName() == "QHCommonWebViewController"; }, tallyo::test::kPageWait));
    auto page = std::static_pointer_cast<QHCommonWebViewController>(nav->topViewController());
    EXPECT_EQ(page->url, server.baseUrl() + "mcustomv2/plan?uid=77");
    EXPECT_EQ(screen->web->url(), micrositeAddress()) << "the site stays where it was";
    nav->popViewController(false);
    ui::test::settle();

    // PersonData belongs to the card page; here it has as little effect as a made-up name.
    run(*screen->web, "command('PersonData'); command('nothing'); 1");
    // Nothing is expected to happen, so there is no condition to wait for; the fixed time lets a
    // wrong reaction show itself.
    settle(0.5);
    EXPECT_FALSE(ui::Popup::current(*screen));
    // One controller means the site page alone, with nothing pushed over it.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(events(), before);
}

TEST_F(SitePage, OnlyTheServersAndTheSitesHostsGetTheBridge) {
    struct Case {
        const char* what;
        std::string siteHost;
        // Where the web view ends up, which may differ from the configured site.
        std::string visitedHost;
        // The page's typeof for the bridge object, "undefined" when it was not given one.
        const char* bridge;
    } cases[] = {
        {"site on a server base's host", "127.0.0.1", "127.0.0.1", "object"},
        {"site on a host of its own", "localhost", "localhost", "object"},
        {"another host's page", "127.0.0.1", "localhost", "undefined"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::Settings::shared().set("microsite.siteAddress",
                                     "http://" + c.siteHost + ":" + std::to_string(server.port()) + "/site/kvt{userid}/");
        auto screen = std::make_shared<QHMyVemoKvtViewController>();
        show(screen);
        ASSERT_TRUE(waitFor([&] { return screen->web && !screen->web->isLoading() && screen->web->url() == micrositeAddress(); }, kWait));
        const std::string visited = "http://" + c.visitedHost + ":" + std::to_string(server.port()) + "/site/kvt77/";
        // True only in the third case; in the other two the visited address is the site's own and
        // is already loaded.
        if (visited != micrositeAddress()) {
            screen->web->loadURL(visited);
            ASSERT_TRUE(waitFor([&] { return screen->web->url() == visited && !screen->web->isLoading(); }, kWait));
        }
        // The page stored this while loading, so it tells whether the bridge was there before its
        // scripts ran.
        EXPECT_EQ(run(*screen->web, "hasBridge"), c.bridge);
        run(*screen->web, "command('share'); 1");
        settle(0.5);
        // The command link is refused along with the bridge: on the other host the same command
        // opens no panel.
        EXPECT_EQ(ui::Popup::current(*screen) != nullptr, std::string(c.bridge) == "object");
    }
}

TEST_F(SitePage, SiteAddressEscapesTheUserId) {
    // The placeholder may stand in the host name as well as in the path.
    core::Settings::shared().set("microsite.siteAddress", "https://kvt{userid}.example.com/");
    EXPECT_EQ(micrositeAddress("77"), "https://kvt77.example.com/");
    // With its slashes as %2F and the question mark as %3F, an id cannot end the host name early
    // and turn the rest into a path or query.
    EXPECT_EQ(micrositeAddress("7/../x?y"), "https://kvt7%2F..%2Fx%3Fy.example.com/");
}

TEST_F(SitePage, CardPageCommandsOpenThePersonalSettings) {
    // Registered before any command runs, as the settings screen is opened by its class name.
    standIn("QHMineSettingViewController");
    server.on("/wCard", Reply::text("<html><head><title>微名片</title></head><body><script>"
                                    "function command(n) { location.href = 'kvthelper:' + n; }</script></body></html>",
                                    "text/html; charset=utf-8"));
    auto card = std::make_shared<QHVemoCodeViewController>();
    show(card);
    ASSERT_TRUE(waitFor([&] { return card->web && !card->web->isLoading() && card->web->url() == server.url("wCard"); }, kWait));
    settle(0.3);
    for (const char* command : {"PersonData", "buttonClick"}) {
        SCOPED_TRACE(command);
        run(*card->web, std::string("command('") + command + "'); 1");
        ASSERT_TRUE(waitFor([&] { return topName() == "QHMineSettingViewController"; }, tallyo::test::kPageWait));
        // Back to the card page; otherwise the next wait would find the settings screen of this
        // round.
        nav->popViewController(false);
        ui::test::settle();
    }
    // The page's showActivity call became the PersonData command once the page loaded.
    run(*card->web, "CustomJS.showActivity(); 1");
    EXPECT_TRUE(waitFor([&] { return topName() == "QHMineSettingViewController"; }, tallyo::test::kPageWait));
}

TEST_F(SitePage, ATargetChosenBeforeTheAvatarArrivesWaitsForIt) {
    auto picture = render::Image::filled({40, 40}, 1, ui::Color::rgb(0x0088fb));
    // The delay leaves a span in which the page can share but its picture is still on the way.
    server.on("/avatar.png", Reply::text(picture->encodePNG(), "image/png").delayed(0.8));
    // Set before the screen is made, since the share thumbnail comes from this picture.
    user()->avatar = server.url("avatar.png");
    auto screen = std::make_shared<QHMyVemoKvtViewController>();
    show(screen);
    // Waits for the buttons but deliberately not for the thumbnail, unlike open().
    ASSERT_TRUE(waitFor([&] { return screen->web && screen->shareButtonsView; }, kWait));
    // If the picture were already there, the rest of the test would prove nothing about waiting.
    ASSERT_FALSE(screen->thumbnailReady());
    screen->selectShareButton(1);
    EXPECT_TRUE(services::LinuxWeChatBridge::instance().sentMessages().empty()) << "not before the picture";
    ASSERT_TRUE(waitForRequests("/shareinterface", 1)) << "the report does not wait";
    // No second choice is made: the held share goes out by itself once the picture has arrived.
    ASSERT_TRUE(waitFor([&] { return !services::LinuxWeChatBridge::instance().sentMessages().empty(); }));
    const auto sent = services::LinuxWeChatBridge::instance().sentMessages();
    // Exactly one, so the waiting share is not sent twice.
    ASSERT_EQ(sent.size(), 1u);
    // Target 1 is the WeChat timeline.
    EXPECT_EQ(sent[0].scene, services::WXScene::Timeline);
    EXPECT_FALSE(sent[0].message.thumbData.empty());
}
