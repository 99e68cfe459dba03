// ui::WebView on real WebKit (under Xvfb), with pages served by a loopback server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/core/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/Alert.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"
#include "platform/webview/WebView.h"
#include "support/TestHome.h"
#include "support/Waits.h"

namespace {

using ui::WebNavigation;
using ui::WebNavigationType;
using ui::WebView;

constexpr double kWait = tallyo::test::kPageWait;

// Serves fixtures/pages on 127.0.0.1 and remembers every path asked for.
class PageServer {
public:
    PageServer() {
        server_.Get(R"(/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex_);
                paths_.push_back(request.path);
                userAgents_.push_back(request.get_header_value("User-Agent"));
            }
            // "?slow=1" holds the answer back, so a test can act while the page is on its way.
            if (request.has_param("slow")) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            // "?redirectTo=<address>" answers with a redirect there, whatever the address is.
            if (request.has_param("redirectTo")) {
                response.status = 302;
                response.set_header("Location", request.get_param_value("redirectTo"));
                return;
            }
            std::string name = request.matches[1];
            if (name.find("..") != std::string::npos || name.find('/') != std::string::npos) {
                response.status = 404;
                return;
            }
            auto path = tallyo::test::fixturePath("pages/" + name);
            if (!std::filesystem::is_regular_file(path)) {
                response.status = 404;
                return;
            }
            response.set_content(tallyo::test::readFixture("pages/" + name), "text/html; charset=utf-8");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~PageServer() {
        server_.stop();
        thread_.join();
    }
    // `host` "localhost" reaches the same server under a host name the bridge does not allow.
    std::string url(const std::string& page, const std::string& host = "127.0.0.1") const {
        return "http://" + host + ":" + std::to_string(port_) + "/" + page;
    }
    int port() const { return port_; }
    std::vector<std::string> paths() {
        std::lock_guard lock(mutex_);
        return paths_;
    }
    std::vector<std::string> userAgents() {
        std::lock_guard lock(mutex_);
        return userAgents_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> paths_;
    std::vector<std::string> userAgents_;
};

// A loopback port nobody listens on: bound once by the system's choice, then closed.
int unusedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

struct BridgeCall {
    std::string method;
    Json args;
};

// Each expected navigation paired with one asked to its address, in any order, and the rest.
struct Paired {
    bool complete = true;
    std::vector<WebNavigation> found;
    std::vector<WebNavigation> rest;
};
Paired pairAsked(const std::vector<WebNavigation>& expected, std::vector<WebNavigation> asked) {
    Paired paired;
    for (const auto& wanted : expected) {
        auto found = std::find_if(asked.begin(), asked.end(), [&](const WebNavigation& n) { return n.url == wanted.url; });
        if (found == asked.end()) {
            paired.complete = false;
            paired.found.push_back({});
            continue;
        }
        paired.found.push_back(*found);
        asked.erase(found);
    }
    paired.rest = std::move(asked);
    return paired;
}

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("GTK_A11Y", "none", 0);
        web = std::make_shared<WebView>();
        ASSERT_TRUE(web->isAvailable()) << "no display for the web engine";
        web->setAllowedHosts({server.url("")});
        web->setBridgeMethods({"share", "showActivity", "setCanShare", "onGetAddress", "pageReady"});
        web->shouldStartLoad = [this](const WebNavigation& navigation) {
            navigations.push_back(navigation);
            return refuse.empty() || navigation.url.find(refuse) == std::string::npos;
        };
        web->didStartLoad = [this] { ++started; };
        web->didFinishLoad = [this] { ++finished; };
        web->didFailLoad = [this](const ui::WebError& error) { failures.push_back(error); };
        web->onBridgeCall = [this](const std::string& method, const Json& args) {
            EXPECT_TRUE(core::RunLoop::main().isMainThread());
            calls.push_back({method, args});
        };
        web->onBridgeDenied = [this](const std::string& page, const std::string& what) {
            denied.emplace_back(page, what);
        };
    }

    bool waitFor(const std::function<bool()>& done) { return core::RunLoop::main().runUntil(done, kWait); }

    void load(const std::string& url) {
        int before = finished;
        web->loadURL(url);
        ASSERT_TRUE(waitFor([&] { return finished > before; })) << "no finish for " << url;
    }

    Json run(const std::string& script) {
        auto result = web->evaluateScriptAndWait(script, kWait);
        EXPECT_TRUE(result.ok()) << script << ": " << (result.ok() ? "" : result.error());
        return result.ok() ? result.value() : Json();
    }

    // Lets messages and navigations already under way arrive.
    void settle() {
        run("1");
        core::RunLoop::main().runUntil([] { return false; }, 0.3);
    }

    int pageRequests(const std::string& page) {
        int count = 0;
        for (auto& path : server.paths())
            if (path == "/" + page) ++count;
        return count;
    }

    PageServer server;
    std::shared_ptr<WebView> web;
    std::vector<WebNavigation> navigations;
    std::string refuse;
    int started = 0;
    int finished = 0;
    std::vector<ui::WebError> failures;
    std::vector<BridgeCall> calls;
    std::vector<std::pair<std::string, std::string>> denied;
};

TEST_F(WebViewTest, LoadsAServedPageAndReportsStartAndFinish) {
    load(server.url("webview-second.html"));
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(waitFor([&] { return web->title() == "Second"; }));
    EXPECT_EQ(web->url(), server.url("webview-second.html"));
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(navigations[0].type, WebNavigationType::Other);
    EXPECT_FALSE(web->isLoading());
}

TEST_F(WebViewTest, LoadsHTMLTextAsIfServedFromItsBase) {
    web->loadHTML("<title>本地</title><p>x</p>", server.url("anything.html"));
    ASSERT_TRUE(waitFor([&] { return finished == 1; }));
    EXPECT_EQ(run("document.title"), "本地");
    EXPECT_EQ(run("location.href"), server.url("anything.html"));
    EXPECT_EQ(run("typeof CustomJS"), "object");  // the base's host decides the bridge
    EXPECT_EQ(pageRequests("anything.html"), 0);
}

TEST_F(WebViewTest, FailedLoadReportsTheErrorAndNoFinish) {
    load(server.url("webview-second.html"));
    int closedPort = unusedPort();
    web->loadURL("http://127.0.0.1:" + std::to_string(closedPort) + "/gone.html");
    ASSERT_TRUE(waitFor([&] { return !failures.empty(); }));
    settle();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(failures[0].cancelled);
    EXPECT_NE(failures[0].url.find("/gone.html"), std::string::npos);
    EXPECT_FALSE(failures[0].message.empty());
    EXPECT_EQ(run("document.title"), "Second");  // no engine error page replaces the page shown
    EXPECT_EQ(web->url(), server.url("webview-second.html"));
}

TEST_F(WebViewTest, AsksBeforeEveryNavigationWithItsType) {
    struct Case {
        const char* name;
        const char* script;
        const char* expectedPage;
        WebNavigationType type;
    };
    const Case cases[] = {
        {"link click", "document.getElementById('link').click()", "webview-second.html", WebNavigationType::LinkClicked},
        {"new-window link", "document.getElementById('blank').click()", "webview-second.html?blank=1",
         WebNavigationType::LinkClicked},
        {"form", "document.getElementById('form').submit()", "webview-second.html?q=x", WebNavigationType::FormSubmitted},
        {"script", "go('webview-second.html?script=1')", "webview-second.html?script=1", WebNavigationType::Other},
        {"reload", "location.reload()", "webview-links.html", WebNavigationType::Reload},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(server.url("webview-links.html"));
        navigations.clear();
        int before = finished;
        run(std::string(c.script) + "; 1");  // as a person's tap
        ASSERT_TRUE(waitFor([&] { return finished > before; }));
        ASSERT_EQ(navigations.size(), 1u) << "asked once";
        EXPECT_EQ(navigations[0].url, server.url(c.expectedPage));
        EXPECT_EQ(navigations[0].type, c.type);
        EXPECT_EQ(web->url(), server.url(c.expectedPage));  // new-window links open in place
    }
}

// WebKit calls a script's a.click() and form.submit() a clicked link and a submitted form, and
// gives the user gesture to whatever runs while a person acts (or while the app runs a script).
// A navigation is a person's only with the gesture while the main document answers a person's
// input (here the test driver's evaluateScriptAndWait), only when it is the main document's own
// (never a frame's), and only the first one of that input: one input opens at most one page. A
// person's navigation alone is a tap.
TEST_F(WebViewTest, OnlyAPersonsInputMakesANavigationTheirsAndEachInputMakesOne) {
    const std::string clicker = server.url("webview-clicker.html");
    const std::string copy = clicker + "?copy=1";
    const std::string tel = "tel:10086";
    const std::string form = server.url("webview-second.html?q=x");
    const std::string all = server.url("webview-second.html?all=1");
    const std::string click = "document.getElementById('copy').click()";
    // A frame named "fr" in the page, a function that adds a link aimed at a target (none when
    // not given), and one that adds a base target for what `act` does.
    const std::string aiming =
        "var fr = document.createElement('iframe'); fr.name = 'fr'; document.body.appendChild(fr); "
        "function aimed(address, target) { var a = document.createElement('a'); a.href = address; "
        "if (target) a.target = target; a.textContent = address; document.body.appendChild(a); return a; } "
        "function underBase(target, act) { var b = document.createElement('base'); b.target = target; "
        "document.head.appendChild(b); act(); b.remove(); } ";
    using T = WebNavigationType;
    struct Case {
        const char* name;
        std::string page;
        std::function<void()> act;
        // What was asked after the page's own load, in any order; whatever else was asked is the
        // page's own navigation.
        std::vector<WebNavigation> asked;
    };
    const Case cases[] = {
        {"the page clicks by itself", clicker + "?auto=1", [] {},
         {{copy, T::Other, false}, {tel, T::Other, false}, {form, T::Other, false}}},
        {"the page clicks from its load handler", clicker + "?onload=1", [] {},
         {{copy, T::Other, false}, {tel, T::Other, false}, {form, T::Other, false}}},
        {"the page moves every other way by itself", clicker + "?everyWay=1", [] {},
         {{copy, T::Other, false},
          {server.url("webview-second.html?location=1"), T::Other, false},
          {server.url("webview-second.html?sent=1"), T::Other, false},
          {copy, T::Other, false}}},  // the second one the frame's
        {"a tap on a link", clicker, [&] { run(click + "; 1"); }, {{copy, T::LinkClicked, true}}},
        {"a tap on a dial link", clicker, [&] { run("document.getElementById('tel').click(); 1"); },
         {{tel, T::LinkClicked, true}}},
        {"a tap on a form", clicker, [&] { run("document.getElementById('form').submit(); 1"); },
         {{form, T::FormSubmitted, true}}},
        {"a tap on a button whose handler sets the location", clicker,
         [&] { run("document.getElementById('button').click(); 1"); },
         {{server.url("webview-second.html?button=1"), T::Other, true}}},
        {"a tap whose handler clicks everything", clicker, [&] { run("document.getElementById('all').click(); 1"); },
         {{copy, T::LinkClicked, true}, {tel, T::Other, false}, {all, T::Other, false}}},
        // A frame's navigation is never the person's, whoever in the page started it, and it
        // leaves the tap to the main document's own.
        {"a tap whose handler clicks the frame's link", clicker,
         [&] { run("document.getElementById('intoFrame').click(); 1"); },
         {{server.url("webview-second.html?framed=1"), T::Other, false},
          {server.url("webview-second.html?outer=1"), T::LinkClicked, true}}},
        {"a tap on a button whose handler moves the frame", clicker,
         [&] { run("document.getElementById('frameMover').click(); 1"); },
         {{server.url("webview-second.html?movedFrame=1"), T::Other, false}}},
        // A link of the main document aimed at a frame, by its target or the base target, moves
        // the frame; one aimed at the main document is a tap, whatever the base target says.
        {"a tap on a link aimed at a frame", clicker,
         [&] { run(aiming + "aimed('webview-second.html?fr=1', 'fr').click(); 1"); },
         {{server.url("webview-second.html?fr=1"), T::Other, false}}},
        {"a tap whose handler adds a link aimed at a frame and clicks it", clicker,
         [&] {
             run(aiming + "var outer = aimed('webview-second.html?outer=1'); "
                          "outer.onclick = function () { aimed('webview-second.html?fr=2', 'fr').click(); }; "
                          "outer.click(); 1");
         },
         {{server.url("webview-second.html?fr=2"), T::Other, false},
          {server.url("webview-second.html?outer=1"), T::LinkClicked, true}}},
        {"a tap on a link of a page whose base target is a frame", clicker,
         [&] { run(aiming + "underBase('fr', function () { aimed('webview-second.html?base=1').click(); }); 1"); },
         {{server.url("webview-second.html?base=1"), T::Other, false}}},
        {"a tap on a link aimed at the top", clicker,
         [&] { run(aiming + "aimed('webview-second.html?top=1', '_top').click(); 1"); },
         {{server.url("webview-second.html?top=1"), T::LinkClicked, true}}},
        {"a tap on a _self link of a page whose base target is a frame", clicker,
         [&] { run(aiming + "underBase('fr', function () { aimed('webview-second.html?self=1', '_SELF').click(); }); 1"); },
         {{server.url("webview-second.html?self=1"), T::LinkClicked, true}}},
        {"the app's own script clicks", clicker,
         [&] { web->evaluateScript(click + "; document.getElementById('tel').click()"); },
         {{copy, T::Other, false}, {tel, T::Other, false}}},
        {"the app's script clicks after a tap that moved nothing", clicker,
         [&] {
             run("1");
             web->evaluateScript(click);
         },
         {{copy, T::Other, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WebNavigation> asked;
        // The page's own load, and its frames', go on; everything after it stays where it is.
        web->shouldStartLoad = [&](const WebNavigation& navigation) {
            if (navigation.url == c.page && asked.empty()) return true;
            if (navigation.url.find("frame=1") != std::string::npos || navigation.url.rfind("about:", 0) == 0)
                return true;
            asked.push_back(navigation);
            return false;
        };
        const int before = finished;
        web->loadURL(c.page);
        ASSERT_TRUE(waitFor([&] { return finished > before; }));
        c.act();
        ASSERT_TRUE(waitFor([&] { return pairAsked(c.asked, asked).complete; })) << asked.size() << " asked";
        settle();
        const auto paired = pairAsked(c.asked, asked);
        for (size_t i = 0; i < c.asked.size(); ++i) {
            EXPECT_EQ(paired.found[i].type, c.asked[i].type) << c.asked[i].url;
            EXPECT_EQ(paired.found[i].madeByPerson, c.asked[i].madeByPerson) << c.asked[i].url;
        }
        // A form the handler submits while its link's own navigation starts may be dropped by
        // the engine unasked; if asked, it is the page's own navigation, as is all else asked.
        for (const auto& other : paired.rest) {
            EXPECT_EQ(other.type, T::Other) << other.url;
            EXPECT_FALSE(other.madeByPerson) << other.url;
        }
        EXPECT_EQ(web->url(), c.page);
    }
}

TEST_F(WebViewTest, RefusedNavigationKeepsThePageAndNeverReachesTheServer) {
    load(server.url("webview-links.html"));
    refuse = "webview-second.html";
    for (const char* script : {"document.getElementById('link').click()", "document.getElementById('blank').click()",
                               "go('webview-second.html?x=1')"}) {
        SCOPED_TRACE(script);
        size_t asked = navigations.size();
        web->evaluateScript(script);
        ASSERT_TRUE(waitFor([&] { return navigations.size() > asked; }));
    }
    settle();
    EXPECT_EQ(web->url(), server.url("webview-links.html"));
    EXPECT_EQ(finished, 1);
    for (auto& path : server.paths()) EXPECT_EQ(path.find("webview-second"), std::string::npos) << path;
}

TEST_F(WebViewTest, PageCommandsAreAskedAboutAndNeverLoadedFromTheNetwork) {
    load(server.url("webview-bridge.html"));
    // Standard Base64 with '+', '/' and '=' must arrive as the page wrote it.
    const std::string handOver = "eyJwYXJhbXMiOnsiYSI6Ij4/PiJ9fQ+/==";
    struct Case {
        std::string script;
        std::string url;
        bool allow;
    };
    const Case cases[] = {
        {"command('share')", "kvthelper:share", false},
        {"command('closeCurrentPage')", "kvthelper:closeCurrentPage", true},
        {"handOver('" + handOver + "')", "helper://" + handOver, false},
        {"handOver('" + handOver + "')", "helper://" + handOver, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + (c.allow ? " allowed" : " refused"));
        navigations.clear();
        failures.clear();
        refuse = c.allow ? "" : c.url;
        web->evaluateScript(c.script);
        ASSERT_TRUE(waitFor([&] { return !navigations.empty(); }));
        EXPECT_EQ(navigations[0].url, c.url);
        EXPECT_EQ(navigations[0].type, WebNavigationType::Other);
        if (c.allow) {
            // Let through, it fails locally, like any address the engine cannot load.
            ASSERT_TRUE(waitFor([&] { return !failures.empty(); }));
            EXPECT_EQ(failures[0].url, c.url);
        }
        settle();
        EXPECT_EQ(web->url(), server.url("webview-bridge.html"));
        EXPECT_EQ(web->title(), "桥接页");
    }
    auto paths = server.paths();
    EXPECT_EQ(paths, std::vector<std::string>{"/webview-bridge.html"});
    EXPECT_TRUE(denied.empty());
}

TEST_F(WebViewTest, BridgeCallsArriveWithTheirArgumentsInOrder) {
    load(server.url("webview-bridge.html"));
    EXPECT_EQ(run("bridgeAtParse"), "object");  // installed before the page's own scripts
    run("callAll()");
    ASSERT_TRUE(waitFor([&] { return calls.size() >= 5; }));
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].method, "pageReady");
    EXPECT_EQ(calls[0].args, Json::array({"parse"}));
    EXPECT_EQ(calls[1].method, "share");
    EXPECT_EQ(calls[1].args, Json::array({R"({"title":"标题","shortlink":"http://example.com/a?b=1&c=\"q\""})"}));
    EXPECT_EQ(calls[2].method, "showActivity");
    EXPECT_EQ(calls[2].args, Json::array({3}));
    EXPECT_EQ(calls[3].method, "setCanShare");
    EXPECT_EQ(calls[3].args, Json::array());
    EXPECT_EQ(calls[4].method, "onGetAddress");
    EXPECT_EQ(calls[4].args, Json::parse(R"([{"city":"上海","list":[1,null,null]},"second"])"));
    EXPECT_TRUE(denied.empty());
}

TEST_F(WebViewTest, MethodsNotOfferedAreMissingInThePage) {
    web->setBridgeMethods({"share"});
    load(server.url("webview-bridge.html"));
    EXPECT_EQ(run("typeof CustomJS.share"), "function");
    EXPECT_EQ(run("typeof CustomJS.getLocation"), "undefined");
    auto thrown = web->evaluateScriptAndWait("CustomJS.getLocation()");
    EXPECT_FALSE(thrown.ok());  // a script error in the page, nothing on the native side
    settle();
    EXPECT_TRUE(calls.empty());
}

TEST_F(WebViewTest, SynchronousValuesReadBackExactlyAndRefreshInThePageShown) {
    load(server.url("webview-bridge.html"));
    EXPECT_EQ(run("typeof CustomJS.getUserInfo"), "undefined");

    web->setSynchronousValue("getUserInfo", std::nullopt);
    load(server.url("webview-bridge.html"));
    EXPECT_EQ(run("readUserInfo()"), nullptr);

    const std::string texts[] = {
        R"({"code":"0","message":"登录成功","data":{"uid":"12"}})",
        "quote ' double \" backslash \\ </script> <!--",
        "lines\nand\r\ttabs \u2028 \u2029 end",
        "",
        "emoji 😀 and NUL-free text",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        web->setSynchronousValue("getUserInfo", text);
        EXPECT_EQ(run("readUserInfo()"), text) << "refreshed in the page shown";
        load(server.url("webview-bridge.html"));
        EXPECT_EQ(run("readUserInfo()"), text) << "installed with the object at the next load";
        EXPECT_EQ(run("bridgeAtParse"), "object");
    }
}

TEST_F(WebViewTest, EvaluatesScriptsToJsonOrAnError) {
    load(server.url("webview-second.html"));
    struct Case {
        const char* script;
        Json expected;
    };
    const Case cases[] = {
        {"1 + 1", 2},
        {"'文本'", "文本"},
        {"({a: [1, null, 'x'], b: true})", Json::parse(R"({"a":[1,null,"x"],"b":true})")},
        {"undefined", nullptr},
        {"null", nullptr},
        {"document.title", "Second"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), c.expected);
    }
    // Errors thrown, bad syntax, and results JSON cannot carry (functions, promises).
    for (const char* bad : {"throw new Error('boom')", "this is not a script", "undefinedName.x", "(function () {})",
                            "Promise.resolve(1)"}) {
        SCOPED_TRACE(bad);
        std::optional<std::string> error;
        bool done = false;
        web->evaluateScript(bad, [&](const Json& value, const std::optional<std::string>& e) {
            EXPECT_TRUE(value.is_null());
            error = e;
            done = true;
        });
        ASSERT_TRUE(waitFor([&] { return done; }));
        EXPECT_TRUE(error.has_value());
    }
}

TEST_F(WebViewTest, CallsPageFunctionsWithLiteralArguments) {
    load(server.url("webview-bridge.html"));
    const std::string text = R"({"platform":"Wechat","shareUrl":"http://x/?a='1'&b=\"2\"","imageUrl":""})";
    bool done = false;
    Json result;
    web->callFunction("onShareComplete", Json::array({text}), [&](const Json& value, const std::optional<std::string>& error) {
        EXPECT_FALSE(error.has_value());
        result = value;
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(run("received[0]"), text);

    for (const char* name : {"", "alert(1);x", "a..b", "1abc", "x)"}) {
        SCOPED_TRACE(name);
        std::optional<std::string> error;
        web->callFunction(name, Json::array(), [&](const Json&, const std::optional<std::string>& e) { error = e; });
        ASSERT_TRUE(waitFor([&] { return error.has_value(); }));
    }
    EXPECT_EQ(run("received.length"), 1);
}

TEST_F(WebViewTest, PagesOnOtherHostsGetNoBridgeAndTheirCommandsAreDenied) {
    web->setSynchronousValue("getUserInfo", R"({"data":"secret"})");
    load(server.url("webview-bridge.html", "localhost"));
    EXPECT_EQ(run("bridgeAtParse"), "undefined");
    EXPECT_EQ(run("typeof CustomJS"), "undefined");
    EXPECT_EQ(run("readUserInfo()"), "no bridge");

    // A page that makes its own object gets no native values pushed into it.
    run("window.CustomJS = {}");
    web->setSynchronousValue("getUserInfo", R"({"data":"changed"})");
    settle();
    EXPECT_EQ(run("typeof CustomJS.getUserInfo"), "undefined");

    // Commands are refused before the owner is asked; posting straight to the engine's
    // channel reaches no handler either. One at a time: a page's later navigation replaces
    // one not yet started.
    const char* attempts[] = {
        "command('share')",
        "handOver('e30=')",
        "window.webkit.messageHandlers.tallyoBridge.postMessage(JSON.stringify({token: 'x', method: 'share', args: []})); 1",
    };
    for (const char* attempt : attempts) {
        size_t before = denied.size();
        run(attempt);
        ASSERT_TRUE(waitFor([&] { return denied.size() > before; })) << attempt;
    }
    settle();
    EXPECT_TRUE(navigations.size() == 1) << "only the page itself was asked about";
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(denied.size(), 3u);
    EXPECT_EQ(denied[0].first, server.url("webview-bridge.html", "localhost"));
    EXPECT_EQ(denied[0].second, "kvthelper:share");
    EXPECT_EQ(denied[1].second, "helper://e30=");
    EXPECT_EQ(denied[2].second, "bridge message");
}

TEST_F(WebViewTest, ForgedMessagesOnAnAllowedPageAreDenied) {
    load(server.url("webview-bridge.html"));
    const char* forged[] = {
        "window.webkit.messageHandlers.tallyoBridge.postMessage(JSON.stringify({token: 'guess', method: 'share', args: []}))",
        "window.webkit.messageHandlers.tallyoBridge.postMessage('not json')",
        "window.webkit.messageHandlers.tallyoBridge.postMessage({method: 'share'})",
        // The page's own bridge, with arguments nested deeper than any message is read.
        "(function () { var v = []; for (var i = 0; i < 600; ++i) v = [v]; CustomJS.share(v); })()",
    };
    calls.clear();  // the page's own call at load
    for (const char* call : forged) run(std::string(call) + "; 1");
    ASSERT_TRUE(waitFor([&] { return denied.size() >= std::size(forged); }));
    settle();
    EXPECT_TRUE(calls.empty());
}

// Addresses reach loadURL from answers, pushes and pages: only web addresses are opened; any
// other is refused before the engine sees it, and the page shown stays.
TEST_F(WebViewTest, OnlyWebAddressesAreOpened) {
    const std::string shown = server.url("webview-second.html");
    load(shown);
    const std::string port = std::to_string(server.port());
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {server.url("webview-links.html"), true},
        {"HTTP://127.0.0.1:" + port + "/webview-links.html?upper=1", true},
        // Asked about and tried (this server speaks no TLS, so it fails on the way).
        {"https://127.0.0.1:" + port + "/webview-links.html", true},
        {"file:///etc/passwd", false},
        {"file://" + tallyo::test::fixturePath("pages/webview-links.html").string(), false},
        {"FILE:///etc/hostname", false},
        {"data:text/html,<title>data</title>", false},
        {"javascript:document.title='script'", false},
        {"about:blank", false},
        {"ftp://127.0.0.1:" + port + "/webview-links.html", false},
        {"kvthelper:share", false},
        {"helper://e30=", false},
        {"webkit://gpu", false},
        {"webview-links.html", false},
        {"//127.0.0.1:" + port + "/webview-links.html", false},
        {"http://", false},
        {"http:///etc/passwd", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        navigations.clear();
        failures.clear();
        const int startedBefore = started;
        web->loadURL(c.url);
        if (c.opened) {
            ASSERT_TRUE(waitFor([&] { return !navigations.empty(); }));
            EXPECT_EQ(navigations[0].url.find("http"), 0u);
            ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
            load(shown);
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return !failures.empty(); }));
        EXPECT_EQ(failures[0].url, c.url);
        EXPECT_EQ(failures[0].domain, "WebView");
        EXPECT_FALSE(failures[0].cancelled);
        settle();
        EXPECT_TRUE(navigations.empty()) << "never reached the engine";
        EXPECT_EQ(started, startedBefore);
        EXPECT_EQ(web->url(), shown);
        EXPECT_EQ(run("document.title"), "Second");
    }
}

TEST_F(WebViewTest, AllowedEntriesMatchSchemeHostAndPort) {
    const std::vector<std::string> http = {"http"}, https = {"https"}, both = {"http", "https"}, none;
    struct Case {
        std::vector<std::string> hosts;
        // The schemes an entry without one takes (the servers' own, in the app).
        std::vector<std::string> schemes;
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        // A bare host stands for the default port of each scheme given.
        {{"127.0.0.1"}, http, "http://127.0.0.1/p", true},
        {{"127.0.0.1"}, http, "https://127.0.0.1/p", false},
        {{"127.0.0.1"}, http, "http://127.0.0.1:8765/p", false},
        {{"Example.COM"}, https, "https://example.com/a", true},
        {{"Example.COM"}, https, "http://example.com/a", false},
        {{" example.com "}, both, "http://example.com:80/", true},
        {{" example.com "}, both, "https://example.com:443/", true},
        {{"example.com"}, none, "http://example.com/", false},
        {{"example.com"}, {"ftp"}, "http://example.com/", false},
        // "host:port" is that port over each scheme given.
        {{"example.com:8080"}, both, "http://example.com/a", false},
        {{"example.com:8080"}, both, "https://example.com:8080/a", true},
        {{"example.com:8080"}, http, "http://example.com:8080/a", true},
        {{"example.com:8080"}, http, "https://example.com:8080/a", false},
        {{"[::1]:8080"}, http, "http://[::1]:8080/", true},
        {{"[::1]:80"}, http, "http://[::1]:8080/", false},
        // A full address is its own scheme, host and port, whatever the schemes given.
        {{"http://127.0.0.1:8765/"}, http, "http://127.0.0.1:8765/p?q", true},
        {{"http://127.0.0.1:8765/"}, http, "http://127.0.0.1:8766/p", false},
        {{"http://127.0.0.1:8765/"}, both, "https://127.0.0.1:8765/p", false},
        {{"http://example.com/base/"}, none, "http://example.com:80/x", true},
        {{"http://example.com/base/"}, both, "https://example.com/x", false},
        {{"https://example.com/"}, http, "https://example.com/x", true},
        {{"https://example.com/"}, https, "https://example.com:8443/x", false},
        // Never by a look-alike, nor off http(s).
        {{"example.com"}, both, "http://sub.example.com/", false},
        {{"example.com"}, both, "http://example.com.evil.net/", false},
        {{"example.com"}, both, "http://evil.net/?example.com", false},
        {{"example.com"}, both, "http://example.com@evil.net/", false},
        {{"example.com"}, both, "file://example.com/etc/passwd", false},
        {{"example.com"}, both, "kvthelper:share", false},
        {{"example.com"}, both, "about:blank", false},
        {{"example.com"}, both, "", false},
        {{"example.com:x"}, both, "http://example.com/", false},
        {{"example.com:0"}, both, "http://example.com:0/", false},
        {{"ftp://example.com/"}, both, "http://example.com/", false},
        {{""}, both, "http://example.com/", false},
        {{}, both, "http://127.0.0.1/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        web->setAllowedHosts(c.hosts, c.schemes);
        EXPECT_EQ(web->isBridgeAllowed(c.url), c.allowed);
    }
}

// The same host at another port is another site: it gets no bridge, its values or commands.
TEST_F(WebViewTest, APageOnAnAllowedHostAtAnotherPortIsOutside) {
    PageServer other;
    web->setSynchronousValue("getUserInfo", R"({"data":"secret"})");
    load(other.url("webview-bridge.html"));
    EXPECT_EQ(run("typeof CustomJS"), "undefined");
    EXPECT_EQ(run("readUserInfo()"), "no bridge");
    run("command('share')");
    ASSERT_TRUE(waitFor([&] { return !denied.empty(); }));
    EXPECT_EQ(denied[0].second, "kvthelper:share");

    // Named with its port, that site is allowed; back to the first one, it is outside again.
    web->setAllowedHosts({"127.0.0.1:" + std::to_string(other.port())}, {"http"});
    load(other.url("webview-bridge.html?again=1"));
    EXPECT_EQ(run("readUserInfo()"), R"({"data":"secret"})");
    web->setAllowedHosts({server.url("")});
    load(other.url("webview-bridge.html?again=2"));
    EXPECT_EQ(run("readUserInfo()"), "no bridge");
}

// Commands count only from the page itself: not from a frame of another site inside it, not
// from a server's redirect, and not from a page that is being replaced.
TEST_F(WebViewTest, CommandsFromOutsideFramesOrAReplacedPageAreRefused) {
    auto frame = [](const std::string& url) { return "<iframe src='" + url + "'></iframe>"; };
    // Another site that answers with a redirect to `command`.
    auto redirecting = [&](const std::string& command) {
        return server.url("moved.html?redirectTo=" + command, "localhost");
    };
    struct Case {
        const char* name;
        std::string body;
        // Run once the page has loaded; empty when the page acts by itself.
        std::string then;
        std::string command;
        bool asked;
    };
    const Case cases[] = {
        {"frame of another site", frame(server.url("webview-frame-command.html", "localhost")), "",
         "kvthelper:fromFrame", false},
        {"frame of the page's own site", frame(server.url("webview-frame-command.html")), "", "kvthelper:fromFrame",
         true},
        {"frame redirected to a command", frame(redirecting("kvthelper:PersonData:7")), "", "kvthelper:PersonData:7",
         false},
        {"frame redirected to a data address", frame(redirecting("helper://eyJvcmRlciI6IjcifQ")), "",
         "helper://eyJvcmRlciI6IjcifQ", false},
        {"link of the page to a command", "<a id='command' href='kvthelper:PersonData:7'>command</a>",
         "document.getElementById('command').click(); 1", "kvthelper:PersonData:7", true},
        {"link of the page to another site that redirects to a command",
         "<a id='away' href='" + redirecting("helper://eyJvcmRlciI6IjcifQ") + "'>away</a>",
         "document.getElementById('away').click(); 1", "helper://eyJvcmRlciI6IjcifQ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        navigations.clear();
        denied.clear();
        failures.clear();
        int before = finished;
        web->loadHTML("<p>page</p>" + c.body, server.url("framed.html"));
        ASSERT_TRUE(waitFor([&] { return finished > before; }));
        if (!c.then.empty()) run(c.then);
        ASSERT_TRUE(waitFor([&] {
            for (const auto& n : navigations)
                if (n.url == c.command) return true;
            for (const auto& d : denied)
                if (d.second == c.command) return true;
            return false;
        }));
        if (c.asked && !c.then.empty()) {
            // The page's own command, let through, fails locally; until then it could still
            // replace the next page asked for.
            ASSERT_TRUE(waitFor([&] { return !failures.empty() && failures.back().url == c.command; }));
        }
        settle();
        bool asked = false;
        for (const auto& n : navigations) asked |= n.url == c.command;
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(denied.empty(), c.asked);
        for (const auto& d : denied) EXPECT_EQ(d.first, server.url("framed.html"));
        EXPECT_TRUE(calls.empty());
    }
    // Once the page with the outside frame is gone, the next page's commands count again.
    load(server.url("webview-bridge.html"));
    navigations.clear();
    failures.clear();
    run("command('share')");
    ASSERT_TRUE(waitFor([&] { return !navigations.empty(); }));
    EXPECT_EQ(navigations[0].url, "kvthelper:share");
    // Let through, it fails locally; until then it could still replace the next page asked for.
    ASSERT_TRUE(waitFor([&] { return !failures.empty(); }));

    // A page of another site opens an allowed page in a new window; until that page commits,
    // the old page still runs, and its commands and messages stay its own.
    const std::string slowPage = server.url("webview-bridge.html?slow=1");
    web->loadHTML("<a id='blank' target='_blank' href='" + slowPage + "'>open</a>"
                  "<script>function command(n) { location.href = 'kvthelper:' + n; }</script>",
                  server.url("opener.html", "localhost"));
    ASSERT_TRUE(waitFor([&] { return web->url() == server.url("opener.html", "localhost") && !web->isLoading(); }));
    navigations.clear();
    denied.clear();
    run("document.getElementById('blank').click(); 1");
    ASSERT_TRUE(waitFor([&] { return web->url() == slowPage; }));
    run("command('share'); 1");
    ASSERT_TRUE(waitFor([&] { return !denied.empty(); }));
    run("window.webkit.messageHandlers.tallyoBridge.postMessage('{}'); 1");
    ASSERT_TRUE(waitFor([&] { return denied.size() >= 2; }));
    EXPECT_EQ(denied[0].first, server.url("opener.html", "localhost"));
    EXPECT_EQ(denied[0].second, "kvthelper:share");
    EXPECT_EQ(denied[1].second, "bridge message");
    ASSERT_EQ(navigations.size(), 1u) << "only the new-window link was asked about";
    EXPECT_EQ(navigations[0].url, slowPage);
    // The allowed page, once it runs, gets the bridge.
    ASSERT_TRUE(waitFor([&] { return web->url() == slowPage && !web->isLoading(); }));
    EXPECT_EQ(run("bridgeAtParse"), "object");
}

// A page that comes back (a step back in its history) is loaded afresh with its frames, so a
// frame from elsewhere inside it is seen again and its commands stay refused.
TEST_F(WebViewTest, AFrameFromElsewhereStaysOutsideWhenItsPageComesBack) {
    auto frameCommandArrived = [&] {
        for (const auto& n : navigations)
            if (n.url == "kvthelper:fromFrame") return true;
        for (const auto& d : denied)
            if (d.second == "kvthelper:fromFrame") return true;
        return false;
    };
    const std::string framed = server.url("webview-outside-frame.html");
    load(framed);
    ASSERT_TRUE(waitFor(frameCommandArrived));
    load(server.url("webview-second.html"));
    navigations.clear();
    denied.clear();
    run("history.back(); 1");  // the allowed page's own script
    ASSERT_TRUE(waitFor([&] { return web->url() == framed && frameCommandArrived(); }));
    settle();
    for (const auto& n : navigations) EXPECT_NE(n.url, "kvthelper:fromFrame") << "the frame's command was taken";
    ASSERT_FALSE(denied.empty());
    EXPECT_EQ(denied.back().first, framed);
    EXPECT_EQ(denied.back().second, "kvthelper:fromFrame");
    EXPECT_TRUE(calls.empty());
}

// Each commit of the main frame tells its document, the status it was answered with, and
// whether it is a new window the page asked for (opened in place).
TEST_F(WebViewTest, CommitsTellTheDocumentItsAnswerAndWhetherANewWindowBroughtIt) {
    std::vector<ui::WebCommit> commits;
    web->didCommitLoad = [&](const ui::WebCommit& commit) { commits.push_back(commit); };
    const std::string links = server.url("webview-links.html");
    struct Case {
        const char* name;
        std::function<void()> act;
        std::string url;
        int status;
        bool newWindow;
    };
    const Case cases[] = {
        {"served page", [&] { web->loadURL(links); }, links, 200, false},
        {"new-window link", [&] { web->evaluateScript("document.getElementById('blank').click()"); },
         server.url("webview-second.html?blank=1"), 200, true},
        {"served page again", [&] { web->loadURL(links + "?again=1"); }, links + "?again=1", 200, false},
        {"link in the page", [&] { web->evaluateScript("document.getElementById('link').click()"); },
         server.url("webview-second.html"), 200, false},
        {"missing page", [&] { web->loadURL(server.url("missing.html")); }, server.url("missing.html"), 404, false},
        {"HTML text", [&] { web->loadHTML("<p>text</p>", server.url("text.html")); }, server.url("text.html"), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        commits.clear();
        const int before = finished;
        c.act();
        ASSERT_TRUE(waitFor([&] { return finished > before; }));
        ASSERT_EQ(commits.size(), 1u);
        EXPECT_EQ(commits[0].url, c.url);
        EXPECT_EQ(commits[0].status, c.status);
        EXPECT_EQ(commits[0].newWindow, c.newWindow);
    }
}

// With page scripts off, none of the forms a page's script can take runs (a form aimed at a
// script is sent to the page's own address instead); the app's own evaluation still reads the
// page. With them on, each form runs: the table is of real scripts.
TEST_F(WebViewTest, WithPageScriptsOffNoScriptOfThePageRuns) {
    struct Case {
        const char* name;
        std::string body;
        // The element the user clicks, if any.
        const char* clicked;
    };
    const Case cases[] = {
        {"script element", "<script>document.title = 'ran';</script>", nullptr},
        {"load handler", "<body onload=\"document.title = 'ran'\"></body>", nullptr},
        {"error handler", "<img src='missing.png' onerror=\"document.title = 'ran'\">", nullptr},
        {"click handler", "<button id='x' onclick=\"document.title = 'ran'\">x</button>", "x"},
        {"script address", "<a id='x' href=\"javascript:void(document.title = 'ran')\">x</a>", "x"},
        {"script form", "<form action=\"javascript:void(document.title = 'ran')\"><button id='x'>x</button></form>", "x"},
        {"script in a picture", "<svg><script>document.title = 'ran';</script></svg>", nullptr},
        {"frame of text", "<iframe srcdoc=\"<script>parent.document.title = 'ran';</script>\"></iframe>", nullptr},
    };
    for (bool enabled : {true, false}) {
        web->setPageScriptsEnabled(enabled);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (enabled ? " on" : " off"));
            const int before = finished;
            web->loadHTML("<title>shown</title>" + c.body, server.url("scripted.html"));
            ASSERT_TRUE(waitFor([&] { return finished > before; }));
            if (c.clicked) run(std::string("document.getElementById('") + c.clicked + "').click(); 1");
            if (enabled) {
                EXPECT_TRUE(waitFor([&] { return web->title() == "ran"; }));
                continue;
            }
            settle();
            EXPECT_NE(run("document.title"), "ran");
        }
    }
}

TEST_F(WebViewTest, CustomUserAgentIsSentAndReadExactly) {
    const std::string engine = WebView::defaultUserAgent();
    ASSERT_FALSE(engine.empty());
    load(server.url("webview-second.html"));
    EXPECT_EQ(run("navigator.userAgent"), engine);
    EXPECT_EQ(server.userAgents().back(), engine);

    // Not a list of product tokens, which WebKit alone would refuse.
    const std::string custom = engine + " / Tallyo Browser";
    ASSERT_TRUE(web->setCustomUserAgent(custom));
    EXPECT_EQ(web->userAgent(), custom);
    load(server.url("webview-second.html?ua=1"));
    EXPECT_EQ(run("navigator.userAgent"), custom);
    EXPECT_EQ(run("navigator.appVersion"), custom.substr(std::string("Mozilla/").size()));
    run("fetch('webview-second.html?fetch=1'); 1");
    ASSERT_TRUE(waitFor([&] { return pageRequests("webview-second.html") == 3; }));
    for (auto& agent : server.userAgents()) EXPECT_TRUE(agent == engine || agent == custom) << agent;
    EXPECT_EQ(server.userAgents().back(), custom);

    const std::string unsafe[] = {"agent\r\nX-Injected: 1", "agent\n", std::string("a\0b", 3), "a\x7f"};
    for (const auto& bad : unsafe) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(web->setCustomUserAgent(bad));
        EXPECT_EQ(web->userAgent(), custom);
    }

    ASSERT_TRUE(web->setCustomUserAgent(""));
    EXPECT_EQ(web->userAgent(), engine);
    load(server.url("webview-second.html?ua=2"));
    EXPECT_EQ(run("navigator.userAgent"), engine);
    EXPECT_EQ(server.userAgents().back(), engine);
}

// A page whose address carries a credential runs where nothing is written to disk, which takes a
// new engine view: the web view's agent and bridge go with it, and the cookies such pages set
// last for the run, in this view's later pages and in other views of such pages.
TEST_F(WebViewTest, AnAddressCarryingACredentialKeepsTheViewsAgentAndBridgeAndItsCookiesForTheRun) {
    const std::string custom = WebView::defaultUserAgent() + " / Tallyo Browser";
    ASSERT_TRUE(web->setCustomUserAgent(custom));
    load(server.url("webview-second.html"));
    // The cookies' names are this test's own: the engine of an earlier test may have left others.
    const std::string tag = "c" + std::to_string(server.port());
    const char* pages[] = {"webview-bridge.html?uid=7&password=p%20w", "webview-bridge.html?access_token=t",
                           "webview-bridge.html?after=1"};
    std::vector<std::string> set;
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        load(server.url(page));
        EXPECT_EQ(server.userAgents().back(), custom);
        EXPECT_EQ(run("navigator.userAgent"), custom);
        const size_t shares = std::count_if(calls.begin(), calls.end(), [](const BridgeCall& c) { return c.method == "share"; });
        run("CustomJS.share('{}'); 1");
        EXPECT_TRUE(waitFor([&] {
            return size_t(std::count_if(calls.begin(), calls.end(),
                                        [](const BridgeCall& c) { return c.method == "share"; })) == shares + 1;
        })) << "the bridge is gone";
        const std::string cookies = run("document.cookie").get<std::string>();
        for (const auto& name : set) EXPECT_NE(cookies.find(name + "=1"), std::string::npos) << name << " in " << cookies;
        set.push_back(tag + "n" + std::to_string(set.size()));
        run("document.cookie = '" + set.back() + "=1; max-age=3600'; 1");
    }

    auto other = std::make_shared<WebView>();
    bool otherFinished = false;
    other->didFinishLoad = [&] { otherFinished = true; };
    other->loadURL(server.url("webview-second.html?pwd=x"));
    ASSERT_TRUE(waitFor([&] { return otherFinished; }));
    auto cookies = other->evaluateScriptAndWait("document.cookie", kWait);
    ASSERT_TRUE(cookies.ok());
    for (const auto& name : set)
        EXPECT_NE(cookies.value().get<std::string>().find(name + "=1"), std::string::npos) << name;
}

TEST_F(WebViewTest, PagesOutsideAWindowGetTheViewsSizeAsViewport) {
    web->setFrame(ui::Rect{0, 64, 375, 603});
    load(server.url("webview-second.html"));
    EXPECT_EQ(run("[innerWidth, innerHeight]"), Json::array({375, 603}));
    web->setFrame(ui::Rect{0, 0, 320, 480});
    EXPECT_TRUE(waitFor([&] { return run("innerWidth") == Json(320); }));
    EXPECT_EQ(run("innerHeight"), 480);
}

TEST_F(WebViewTest, DrawingsOfTheViewTreeShowThePageOnceItsPictureIsTaken) {
    web->setFrame(ui::Rect{0, 0, 200, 100});
    EXPECT_TRUE(ui::PendingContent::allDrawn());
    web->loadHTML("<body style='margin:0;background:#ff0000'></body>", server.url("red.html"));
    // From the moment the load is asked for, long before the engine says it started.
    EXPECT_FALSE(ui::PendingContent::allDrawn());
    ASSERT_TRUE(waitFor([&] { return finished == 1; }));
    // A screenshot taken now would wait for the picture.
    ASSERT_TRUE(waitFor([] { return ui::PendingContent::allDrawn(); }));
    auto drawn = render::snapshot(*web, 1);
    ASSERT_TRUE(drawn);
    auto centre = drawn->pixel(100, 50);
    EXPECT_GT(centre.r, 240);
    EXPECT_LT(centre.g, 16);
    EXPECT_LT(centre.b, 16);

    // What the app asks the page is awaited too: a screen shows its answer (the page's title).
    bool answered = false;
    bool drawnAtAnswer = false;
    web->evaluateScript("document.title", [&](const Json&, const std::optional<std::string>&) {
        answered = true;
        drawnAtAnswer = ui::PendingContent::allDrawn();
    });
    EXPECT_FALSE(ui::PendingContent::allDrawn());
    ASSERT_TRUE(waitFor([&] { return answered; }));
    EXPECT_TRUE(drawnAtAnswer);

    // A load its owner refuses never starts: nothing is left to wait for.
    refuse = "webview-second.html";
    navigations.clear();
    web->loadURL(server.url("webview-second.html"));
    EXPECT_FALSE(ui::PendingContent::allDrawn());
    ASSERT_TRUE(waitFor([&] { return !navigations.empty(); }));
    EXPECT_TRUE(ui::PendingContent::allDrawn());
}

// A page's alert, confirm and prompt are the app's alerts, titled with the page's host; the page
// waits for the person's answer, which reaches it. A long message ends in "…"; a prompt's default
// fills its one-line field only as far as such a field holds, with a word. A dialog that comes at
// once after the document's last one offers to stop its dialogs: stopped, that one and every
// later one of the document is answered unshown, as a browser answers them.
TEST_F(WebViewTest, PageDialogsAreTheAppsAlertsAndThePersonsAnswerReachesThePage) {
    // The alerts' window, where a cut default is told.
    auto shownIn = std::make_shared<ui::Window>();
    shownIn->makeKeyAndVisible();
    const std::string stop = "禁止此页面继续弹窗";
    struct Case {
        const char* name;
        std::string script;
        std::string message;
        std::vector<std::string> buttons;  // by index
        std::optional<std::string> preset;  // the prompt's field as it shows
        std::optional<std::string> typed;
        std::string pressed;
        Json answer;  // what the script ends with
        const char* notice = nullptr;  // told over the window
        int earlier = 0;  // the page's alerts answered just before, in the same document
        std::string after;  // run after the answer: its dialogs show nothing
        Json afterAnswer = nullptr;
    } cases[] = {
        {"an alert", "alert('保存成功'); 'on'", "保存成功", {"确定"}, {}, {}, "确定", "on"},
        {"a confirm, confirmed", "confirm('确认删除？')", "确认删除？", {"取消", "确定"}, {}, {}, "确定", true},
        {"a confirm, cancelled", "confirm('确认删除？')", "确认删除？", {"取消", "确定"}, {}, {}, "取消", false},
        {"a prompt, answered", "prompt('姓名', '张三')", "姓名", {"取消", "确定"}, "张三", "李四", "确定", "李四"},
        {"a prompt, cancelled", "prompt('姓名', '张三')", "姓名", {"取消", "确定"}, "张三", "李四", "取消", nullptr},
        {"a long alert", "alert('长'.repeat(5000)); 'on'", [] {
             std::string shown;
             for (int i = 0; i < 1000; ++i) shown += "长";
             return shown + "…";
         }(), {"确定"}, {}, {}, "确定", "on"},
        {"a prompt whose default passes what a one-line field holds", "prompt('粘贴', 'x'.repeat(1 << 20))", "粘贴",
         {"取消", "确定"}, std::string(ui::kMaxOneLineUnits, 'x'), {}, "确定", std::string(ui::kMaxOneLineUnits, 'x'),
         ui::kInsertionCutNotice},
        {"a second alert at once offers to stop the page's dialogs", "alert('又来了'); 'on'", "又来了", {"确定", stop}, {},
         {}, "确定", "on", nullptr, 1},
        {"a second confirm, the page's dialogs stopped: false, and later ones answered unshown",
         "confirm('确认删除？')", "确认删除？", {"取消", "确定", stop}, {}, {}, stop, false, nullptr, 1,
         "[alert('一'), confirm('二'), prompt('三', '四')]", Json::array({nullptr, false, nullptr})},
        {"a second prompt, the page's dialogs stopped: null", "prompt('姓名', '张三')", "姓名", {"取消", "确定", stop},
         "张三", "李四", stop, nullptr, nullptr, 1, "confirm('再来')", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a document of its own, which showed no dialog before but its own.
        load(server.url("webview-second.html"));
        for (int i = 0; i < c.earlier; ++i) {
            bool went = false;
            web->evaluateScript("alert('先'); 1", [&](const Json&, const std::optional<std::string>&) { went = true; });
            ASSERT_TRUE(waitFor([] { return !ui::AlertView::visibleAlerts().empty(); })) << "no earlier alert";
            ui::AlertView::visibleAlerts().back()->pressButton(0);
            ASSERT_TRUE(waitFor([&] { return went; }));
        }
        std::optional<Json> answered;
        web->evaluateScript(c.script, [&](const Json& result, const std::optional<std::string>& error) {
            EXPECT_FALSE(error) << *error;
            answered = result;
        });
        ASSERT_TRUE(waitFor([] { return !ui::AlertView::visibleAlerts().empty(); })) << "no alert";
        auto alert = ui::AlertView::visibleAlerts().back();
        EXPECT_EQ(alert->title(), "127.0.0.1");
        EXPECT_EQ(alert->message(), c.message);
        std::vector<std::string> buttons;
        for (int64_t i = 0; i < alert->numberOfButtons(); ++i) buttons.push_back(alert->buttonTitleAtIndex(i));
        EXPECT_EQ(buttons, c.buttons);
        auto field = alert->textFieldAtIndex(0);
        EXPECT_EQ(field ? std::optional<std::string>(field->text()) : std::nullopt, c.preset);
        if (field && c.typed) field->setText(*c.typed);
        // The page waits for the answer.
        EXPECT_FALSE(answered);
        const auto pressed = std::find(buttons.begin(), buttons.end(), c.pressed);
        ASSERT_NE(pressed, buttons.end());
        alert->pressButton(pressed - buttons.begin());
        ASSERT_TRUE(waitFor([&] { return answered.has_value(); })) << "the page never went on";
        EXPECT_EQ(*answered, c.answer);
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
        const auto notices = ui::ProgressHUD::allForView(shownIn);
        EXPECT_EQ(notices.empty() ? "" : notices.back()->detailsLabelText().value_or(""), c.notice ? c.notice : "");
        for (const auto& notice : notices) notice->hide(false);
        if (!c.after.empty()) {
            auto later = web->evaluateScriptAndWait(c.after, kWait);
            ASSERT_TRUE(later.ok()) << later.error();
            EXPECT_EQ(later.value(), c.afterAnswer);
            EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "a later dialog showed";
        }
    }

    // A page that asks before it is left is left without a question: the app leaves pages so.
    run("window.onbeforeunload = function (e) { e.preventDefault(); e.returnValue = '离开？'; return '离开？'; }; "
        "document.body.click(); 1");
    load(server.url("webview-bridge.html"));
    EXPECT_EQ(web->url(), server.url("webview-bridge.html"));
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

    // A web view that goes while its page waits takes its alert along.
    web->evaluateScript("alert('还在吗'); 1");
    ASSERT_TRUE(waitFor([] { return !ui::AlertView::visibleAlerts().empty(); }));
    web.reset();
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

// A frame's dialog is titled with the frame's own host, the top page's dialog with the page's:
// from another host, from the page's own, and from a blank frame the page wrote, which has none.
TEST_F(WebViewTest, AFramesDialogIsTitledWithTheFramesOwnHost) {
    const std::string elsewhere = server.url("webview-asking-frame.html", "localhost");
    struct Case {
        const char* name;
        std::string script;  // run in the top page
        std::string title;
    } cases[] = {
        {"a frame from another host", "var f = document.createElement('iframe'); f.src = '" + elsewhere +
             "'; document.body.appendChild(f); 1", "localhost"},
        {"a frame from the page's host", "var f = document.createElement('iframe'); f.src = '" +
             server.url("webview-asking-frame.html") + "'; document.body.appendChild(f); 1", "127.0.0.1"},
        {"a blank frame the page wrote", "var f = document.createElement('iframe'); document.body.appendChild(f);"
             " f.contentWindow.setTimeout(function () { f.contentWindow.alert('框架里'); }, 0); 1", "127.0.0.1"},
        {"the top page after a frame's", "setTimeout(function () { alert('框架里'); }, 0); 1", "127.0.0.1"},
    };
    load(server.url("webview-second.html"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not waited for: the page waits on its dialog.
        web->evaluateScript(c.script);
        ASSERT_TRUE(waitFor([] { return !ui::AlertView::visibleAlerts().empty(); })) << "no alert";
        auto alert = ui::AlertView::visibleAlerts().back();
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->message(), "框架里");
        alert->pressButton(0);
        ASSERT_TRUE(waitFor([] { return ui::AlertView::visibleAlerts().empty(); }));
    }
}

TEST_F(WebViewTest, ReleasedWebViewCallsNothingBack) {
    load(server.url("webview-bridge.html"));
    calls.clear();
    bool called = false;
    web->evaluateScript("callAll(); 1", [&](const Json&, const std::optional<std::string>&) { called = true; });
    web->loadURL(server.url("webview-second.html"));
    web.reset();
    core::RunLoop::main().runUntil([] { return false; }, 1.0);
    EXPECT_FALSE(called);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(finished, 1);
}

}  // namespace

