// The general web base on real WebKit: every bridge method reaches the native side, values the
// page reads back, no bridge for pages elsewhere, page commands through the screen's table,
// injected scripts, the share return into the page and the user-agent suffix.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "web/JoDes.h"
#include "web/QHWebBaseViewController.h"
#include "web/WebPageFixture.h"

namespace {

using tallyo::test::WebPageFixture;

// Checks the traffic between a page and its screen in both directions. RecordingPage notes bridge
// calls as Call entries, addresses the page wants to load, and failed loads, while page commands
// run through a table the test fills. The fixture opens it on a served page, and tests then run
// scripts there and read both sides. Two plain tests cover the host list and the splitting of
// command addresses without a page. Settings, user defaults and the notification centre are shared
// by the whole process.
struct Call {
    std::string method;
    Json value;
};

// A page of the maker's site in a screen that records what the page asks of it.
class RecordingPage : public QHWebBaseViewController {
public:
    // Has to be set before the screen is shown, because viewDidLoad loads it.
    std::string address;
    std::vector<Call> calls;
    // Holds every address put to webViewShouldStartLoad, the page's own first load included.
    std::vector<std::string> asked;
    // Handed out afresh through pageCommands(), so a test can add commands after the page has
    // loaded.
    std::map<std::string, PageCommandHandler> commands;
    int failures = 0;
    std::shared_ptr<ui::WebView> web;

    void viewDidLoad() override {
        QHWebBaseViewController::viewDidLoad();
        web = makeWebView(webPageFrame());
        // Delegate and bridge are set before loadURL, so the first load already meets both: it is
        // recorded in asked, and the page's scripts find the bridge.
        setWebViewDelegate(web, weakDelegate());
        setCustomJS(web);
        web->loadURL(address);
        view()->addSubview(web);
    }
    // Each override records its own name with the argument as it came; methods without an argument
    // record null, so one table can compare them all.
    void share(const std::string& text) override { calls.push_back({"share", text}); }
    void getLocation() override { calls.push_back({"getLocation", nullptr}); }
    void onGetAddress(const std::string& text) override { calls.push_back({"onGetAddress", text}); }
    void showActivity(const Json& value) override { calls.push_back({"showActivity", value}); }
    void setReadingInfo(const Json& value) override { calls.push_back({"setReadingInfo", value}); }
    void setWebReadingInfo(const Json& value) override { calls.push_back({"setWebReadingInfo", value}); }
    void setCanShare() override { calls.push_back({"setCanShare", nullptr}); }
    void isComment(const Json& value) override { calls.push_back({"isComment", value}); }
    void activatedSuccess() override { calls.push_back({"activatedSuccess", nullptr}); }
    std::map<std::string, PageCommandHandler> pageCommands() override { return commands; }
    bool webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) override {
        // Noted before the decision, so commands that are then stopped are listed too.
        asked.push_back(navigation.url);
        // A command that ran must not load as an address as well, hence the negation; anything
        // else goes on to the engine.
        return !runPageCommand(navigation.url);
    }
    void webViewDidFailLoad(ui::WebView& webView, const ui::WebError& error) override {
        // Counted on top of the base class's handling, which still runs.
        ++failures;
        QHWebBaseViewController::webViewDidFailLoad(webView, error);
    }
};

class QHWebBaseViewControllerTest : public WebPageFixture {
protected:
    std::shared_ptr<RecordingPage> open(const std::string& url) {
        auto screen = std::make_shared<RecordingPage>();
        screen->address = url;
        show(screen);
        EXPECT_TRUE(waitForPage(*screen->web, url)) << url;
        EXPECT_TRUE(waitFor([&] { return screen->titleString() == "网页桥接"; }));
        return screen;
    }
};

TEST_F(QHWebBaseViewControllerTest, EveryBridgeMethodReachesTheNativeSideWithItsArgument) {
    auto screen = open(page("web-bridge.html"));
    EXPECT_EQ(run(*screen->web, "hasBridge"), "object");
    // The page's function returns how many bridge methods it called. The calls reach the screen
    // later, which is why they are waited for.
    EXPECT_EQ(run(*screen->web, "callEach()"), 9);
    ASSERT_TRUE(waitFor([&] { return screen->calls.size() >= 9; }));
    // Listed in the order the page calls them. Arguments keep their JSON type: an object for
    // setReadingInfo, a string for showActivity, the number 1 for isComment. share and
    // onGetAddress get JSON as unparsed text.
    const Call expected[] = {
        {"share", R"({"platfrom":"0,1","title":"标题","content":"内容","imgUrl":"thumb.png","shortlink":"http://example.com/s"})"},
        {"getLocation", nullptr},
        {"onGetAddress", R"({"address":"上海市","longitude":"121.47","latitude":"31.23"})"},
        {"showActivity", "WebViewActivity"},
        {"setReadingInfo", {{"id", 7}}},
        {"setWebReadingInfo", "reading"},
        {"setCanShare", nullptr},
        {"isComment", 1},
        {"activatedSuccess", nullptr},
    };
    // The wait above accepts nine or more, so this catches a surplus call. It also keeps the loop
    // from indexing past the end of calls.
    ASSERT_EQ(screen->calls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(screen->calls[i].method, expected[i].method);
        EXPECT_EQ(screen->calls[i].value, expected[i].value) << expected[i].method;
    }
}

TEST_F(QHWebBaseViewControllerTest, PageReadsTheStoredLoginAnswerAndTheEncodedDeviceMessage) {
    auto screen = open(page("web-bridge.html"));
    EXPECT_EQ(run(*screen->web, "readUserInfo()"), nullptr) << "no login stored";

    // Storing the answer and announcing the login are two steps. The page reads the stored answer,
    // but the test waits for it only after the announcement.
    HTTPManager::saveLoginResultDict(loginAnswer());
    GlobalModel::parseGlobalModelWithLoginDictionary(loginAnswer()["data"]);  // announces the login
    ASSERT_TRUE(waitFor([&] { return run(*screen->web, "readUserInfo()").is_string(); }));
    // The page receives the answer as JSON text, not as an object, so it is parsed before it is
    // compared with the stored one.
    Json read = Json::parse(run(*screen->web, "readUserInfo()").get<std::string>());
    EXPECT_EQ(read, core::UserDefaults::standard().objectForKey("login_result_dict"));
    EXPECT_EQ(read["message"], "登录成功");
    EXPECT_EQ(read["data"]["userid"], "77");

    Json cipher = run(*screen->web, "readDeviceMsg()");
    ASSERT_TRUE(cipher.is_string());
    EXPECT_EQ(cipher.get<std::string>().find_first_of("+/"), std::string::npos);
    // The device message uses the JoDes text form, with "+" and "/" replaced, so decode is the
    // matching way back, not doCipher.
    auto plain = JoDes::decode(cipher.get<std::string>(), "5902k315");
    ASSERT_TRUE(plain.has_value());
    Json message = Json::parse(*plain);
    EXPECT_EQ(message, (Json{{"devicetype", GlobalModel::deviceString()},
                             {"system_version", "9.3"},
                             {"nettype", GlobalModel::getNetWorkType()}}));
}

TEST_F(QHWebBaseViewControllerTest, PageOnAnotherHostGetsNoBridgeAndItsCommandsDoNothing) {
    HTTPManager::saveLoginResultDict(loginAnswer());
    auto screen = std::make_shared<RecordingPage>();
    // The same page from the same server, only under another host name, which is enough to lose
    // the bridge.
    screen->address = page("web-bridge.html", "localhost");
    int ran = 0;
    screen->commands["share"] = [&](const std::string&) { ++ran; };
    show(screen);
    ASSERT_TRUE(waitForPage(*screen->web, screen->address));
    EXPECT_EQ(run(*screen->web, "hasBridge"), "undefined");
    EXPECT_EQ(run(*screen->web, "readUserInfo()"), "no bridge");
    run(*screen->web, "command('share'); handOver('e30='); 1");
    // Nothing is expected to happen, so there is no condition to wait for; the pause leaves time
    // for a command to run wrongly.
    settle(0.5);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(screen->calls.empty());
    // Only the first load was ever put to the screen: neither the command nor the hand-over got as
    // far as the delegate.
    EXPECT_EQ(screen->asked, std::vector<std::string>{screen->address});
}

// No server or page needed: the hosts come from the settings alone. An entry that names no
// scheme is reached as the servers are, over their schemes only.
TEST(WebBridgeHostsTest, AllowedHostsFollowTheServerBasesAndTheSetting) {
    struct Case {
        const char* name;
        std::string mainBase;
        std::vector<std::string> hosts;
    };
    // A bare "m.example.com" takes the schemes of the servers: one entry when all use http, two
    // when https is among them, each with its default port, 80 or 443. An entry with a scheme
    // keeps it and its port but loses its path and capitals. The two www bases give one entry
    // between them.
    const Case cases[] = {
        {"servers over http", "http://Api.Example.com/",
         {"http://api.example.com:80", "http://www.example.com:80", "http://m.example.com:80",
          "https://cdn.example.com:8443", "http://m.example.com:8080"}},
        {"servers over http and https", "https://Api.Example.com/",
         {"https://api.example.com:443", "http://www.example.com:80", "https://m.example.com:443",
          "http://m.example.com:80", "https://cdn.example.com:8443", "https://m.example.com:8080",
          "http://m.example.com:8080"}},
    };
    auto& settings = core::Settings::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.set("api.mainBase", c.mainBase);
        settings.set("api.legacyBase", "http://www.example.com/rest.php?r=");
        settings.set("api.payBase", "http://www.example.com/zhifu");
        settings.set("web.allowedHosts",
                     Json::array({"m.example.com", "https://Cdn.Example.com:8443/x", "m.example.com:8080", 7, ""}));
        EXPECT_EQ(webBridgeHosts(), c.hosts);
        // The root follows the www bases, not the main one, and keeps neither path nor query.
        EXPECT_EQ(webSiteRoot(), "http://www.example.com/");
    }
    // The settings object outlives this test, so it is reloaded once the last case has run.
    settings.reload();
}

TEST_F(QHWebBaseViewControllerTest, PageCommandsRunThroughTheScreensTableAndUnknownOnesDoNothing) {
    auto screen = open(page("web-bridge.html"));
    std::vector<std::string> closed;
    screen->commands["closeCurrentPage"] = [&](const std::string& argument) { closed.push_back(argument); };
    screen->commands["share"] = [&](const std::string& argument) { closed.push_back("share " + argument); };

    run(*screen->web, "command('closeCurrentPage')");
    ASSERT_TRUE(waitFor([&] { return !closed.empty(); }));
    // The handler gets the whole command address, not just what follows the name.
    EXPECT_EQ(closed, std::vector<std::string>{"kvthelper:closeCurrentPage"});

    // Scripts the base injects make the page's functions issue the commands.
    QHWebBaseViewController::addShareToShowShareView(*screen->web);
    // After the injection, share() issues the page command instead of calling the bridge, so it
    // ends in the screen's table as the second entry.
    run(*screen->web, "CustomJS.share(); 1");
    ASSERT_TRUE(waitFor([&] { return closed.size() == 2; }));
    EXPECT_EQ(closed[1], "share kvthelper:share");
    EXPECT_TRUE(screen->calls.empty()) << "the injected function replaced the bridge method";

    // A command the screen does not have (nor the invalid pay script's) loads as any address:
    // the engine cannot load it, and nothing runs.
    QHWebBaseViewController::addAcountPayByWeiXinJsToWebView(*screen->web);
    run(*screen->web, "command('payByWeiXin'); 1");
    // An unknown command is let through as a load, and its failure is the sign that the engine has
    // dealt with it. Only then does it mean something that no handler ran and the address is
    // unchanged.
    ASSERT_TRUE(waitFor([&] { return screen->failures > 0; }));
    settle();
    EXPECT_EQ(closed.size(), 2u);
    EXPECT_EQ(screen->web->url(), page("web-bridge.html"));
}

TEST(PageCommandTest, AddressesSplitIntoNameAndArgument) {
    struct Case {
        const char* url;
        std::optional<std::string> name;
        std::string argument;
    };
    // The name ends at the next colon and stays as written, while the argument is the whole
    // address with its percent escapes decoded: "x%20y" becomes "x y". If an escape is malformed,
    // as in "bad%ZZ", the text stays as it is. An empty name or another scheme gives no command.
    const Case cases[] = {
        {"kvthelper:share", "share", "kvthelper:share"},
        {"kvthelper:closeCurrentPage:x%20y", "closeCurrentPage", "kvthelper:closeCurrentPage:x y"},
        {"kvthelper:PersonData?a=%E4%BF%9D", "PersonData?a=%E4%BF%9D", "kvthelper:PersonData?a=保"},
        {"kvthelper", std::nullopt, ""},
        {"kvthelper:", std::nullopt, ""},
        {"http://kvthelper/share", std::nullopt, ""},
        {"helper://e30=", std::nullopt, ""},
        {"kvthelper:bad%ZZ", "bad%ZZ", "kvthelper:bad%ZZ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto command = parsePageCommand(c.url);
        // Stops the test when only one side has a value, so the lines below never dereference an
        // empty optional.
        ASSERT_EQ(command.has_value(), c.name.has_value());
        if (!command) continue;
        EXPECT_EQ(command->name, *c.name);
        EXPECT_EQ(command->argument, c.argument);
    }
}

TEST_F(QHWebBaseViewControllerTest, ShareReturnReachesThePageAsJsonText) {
    auto screen = open(page("web-bridge.html"));
    // The single quotes in the link would end a carelessly built script literal, so this also
    // checks the escaping on the way into the page.
    const Json shareDict = {{"platform", "Wechat"}, {"shareUrl", "http://example.com/s?a='1'"}, {"imageUrl", ""}};
    core::NotificationCenter::defaultCenter().post(kWebViewShareCompleteNotification, shareDict);
    ASSERT_TRUE(waitFor([&] { return run(*screen->web, "received.length") == 1; }));
    EXPECT_EQ(Json::parse(run(*screen->web, "received[0]").get<std::string>()), shareDict);
}

TEST_F(QHWebBaseViewControllerTest, InjectedUserInfoKeepsAnyStoredTextInsideItsLiteral) {
    auto screen = open(page("web-bridge.html"));
    // Each text tries to leave the literal in its own way: quotes and backslashes, a closing quote
    // followed by code, a script end tag, and line breaks. The last one is not a raw literal, so
    // it holds real breaks, including U+2028 and U+2029, which older JavaScript did not allow
    // inside string literals.
    const std::string texts[] = {
        R"({"code":0,"data":{"realname":"O'Brien \"Q\" \\ end"}})",
        "'; window.injected = 1; '",
        "</script><script>window.injected = 2</script>",
        "line\nbreak\r\u2028\u2029",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        run(*screen->web, QHWebBaseViewController::userInfoScript(text) + "; 1");
        EXPECT_EQ(run(*screen->web, "CustomJS.getUserInfo()"), text);
        // window.injected would exist if any part of the text had run as code.
        EXPECT_EQ(run(*screen->web, "typeof window.injected"), "undefined");
    }
}

TEST_F(QHWebBaseViewControllerTest, UserAgentSuffixIsRegisteredOnceAndSentByPageWebViews) {
    registerWebUserAgentSuffix();
    auto first = core::UserDefaults::standard().stringForKey("UserAgent");
    ASSERT_TRUE(first.has_value());
    // Registering again must leave the stored value alone; appending to it would repeat the
    // suffix.
    registerWebUserAgentSuffix();
    auto second = core::UserDefaults::standard().stringForKey("UserAgent");
    EXPECT_EQ(second, first);
    EXPECT_EQ(*first, ui::WebView::defaultUserAgent() + " / Tallyo Browser");
    EXPECT_EQ(core::UserDefaults::standard().stringForKey("User-Agent"), first);

    // Opened only after the registration, so that its web view is made with the suffix in place.
    auto screen = open(page("web-bridge.html"));
    EXPECT_EQ(run(*screen->web, "navigator.userAgent"), *first);
    // The script's view and the request header are checked apart, as the server sees only the
    // header.
    EXPECT_EQ(server.lastRequestTo("/pages/web-bridge.html").header("User-Agent"), *first);
}

}  // namespace
