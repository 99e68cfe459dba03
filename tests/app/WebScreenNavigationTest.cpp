// Every web screen the app can open by name opens a screen or a page from its page only for a
// navigation a person made: a page that moves by itself, every way and to every address a screen
// routes, opens nothing; a tap on a link opens at most one, and a screen that routes the link's
// address opens exactly one, as it does for a button whose click handler sets the location; a
// link aimed at a frame opens none, whoever clicks it. A tapped link off the web is answered alike
// on every one: a dial link asks to dial what it can dial, a mail link goes to the mail program
// with its addresses, cc, subject and body only, another scheme says it cannot open; clicked by
// the page itself, none does anything. Opened without an address, each shows its own page or keeps
// saying why it shows none. Another program's text pasted into an editable place lands there on every
// one.
#include <X11/keysym.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/screens/AppScreens.h"
#include "desktop/DesktopWindowTest.h"
#include "foundation/GlobalModel.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/core/Settings.h"
#include "platform/desktop/Window.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Popup.h"
#include "platform/ui/ViewController.h"
#include "platform/webview/WebView.h"
#include "shell/AppDelegate.h"
#include "support/InParts.h"
#include "support/ScreenFixture.h"
#include "support/WebScreenWalk.h"
#include "support/WindowSight.h"
#include "support/XInput.h"
#include "web/QHWebBaseViewController.h"

namespace {

using tallyo::test::Reply;

// Where the pages move: every address a screen routes (under "storm/", so the test keeps the
// page where it is whatever the screen answers), and one no screen routes.
const char* const kRoutes[] = {
    "storm/feedback",        "storm/site/kvt77/", "storm/mcustomv2",     "storm/userlevelInfo",
    "storm/correctProduct",  "storm/weiyuedu_info/9_1.html",             "storm/getAllCompany",
    "storm/getProductInfo",  "storm/getProductsByCid?cid=1",             "storm/getMyProducts",
    "storm/other.html",
};

// The page every web screen shows. Told to move (by the app's script, which runs with the
// engine's user gesture), it moves by itself to each route in each way, one way a turn, then to
// "storm-done". It lets the test tap a link (whose handler clicks a link to every route a moment
// later), press a button whose handler sets the location or clicks a link it adds, and tap links
// aimed at a target, also under a base target; it holds a frame named "fr".
std::string pageText(const std::string& base) {
    std::string routes = "[";
    for (const char* route : kRoutes) routes += "'" + base + route + "',";
    routes += "]";
    return "<!DOCTYPE html><meta charset='utf-8'><title>页</title><body><iframe name='fr'></iframe><script>\n"
           "var routes = " + routes + ";\n"
           "function link(address) { var a = document.createElement('a'); a.href = address; "
           "a.textContent = address; document.body.appendChild(a); return a; }\n"
           "function clickEveryRoute() { routes.forEach(function (r) { link(r).click(); }); }\n"
           "function tap(address) { var a = link(address); "
           "a.onclick = function () { setTimeout(clickEveryRoute, 0); }; a.click(); }\n"
           "function press(address) { var b = document.createElement('button'); "
           "b.onclick = function () { location.href = address; }; document.body.appendChild(b); b.click(); }\n"
           "function aimed(address, target) { var a = link(address); a.target = target; return a; }\n"
           "function pressAdding(address, target) { var b = document.createElement('button'); "
           "b.onclick = function () { aimed(address, target).click(); }; document.body.appendChild(b); b.click(); }\n"
           "function underBase(target, act) { var b = document.createElement('base'); b.target = target; "
           "document.head.appendChild(b); act(); b.remove(); }\n"
           "var ways = [\n"
           "  function (r, next) { link(r).click(); next(); },\n"
           "  function (r, next) { var f = document.createElement('iframe'); f.src = r; "
           "document.body.appendChild(f); next(); },\n"
           "  function (r, next) { var f = document.createElement('iframe'); f.onload = next; "
           "f.srcdoc = \"<a id=l href='\" + r + \"'>l</a><script>document.getElementById('l').click()<\\/script>\"; "
           "document.body.appendChild(f); },\n"
           "  function (r, next) { window.open(r); next(); },\n"
           "  function (r, next) { var f = document.createElement('form'); f.action = r; f.method = 'post'; "
           "document.body.appendChild(f); f.submit(); next(); },\n"
           "  function (r, next) { location.href = r; next(); },\n"
           "];\n"
           "function move(i) {\n"
           "  if (i === routes.length * ways.length) { location.href = '" + base + "storm-done'; return; }\n"
           "  ways[i % ways.length](routes[Math.floor(i / ways.length)], function () { setTimeout(function () { move(i + 1); }, 0); });\n"
           "}\n"
           "</script></body>";
}

// The screens that route an address: what a tap on a link to it opens, and whether a button
// that sets the location opens it too (screens that route by the link's type open only for a
// clicked link).
struct Routed {
    const char* route;
    bool pressOpens;
};
const std::map<std::string, Routed> kRouted = {
    {"QHPlanPreViewViewController", {"storm/feedback", true}},
    {"QHTLHelpWebViewController", {"storm/feedback", true}},
    {"QHMyVemoKvtViewController", {"storm/mcustomv2", true}},
    {"QHNewhandViewController", {"storm/userlevelInfo", true}},
    {"QHGetProductInfoWebViewController", {"storm/correctProduct", true}},
    {"QHReadWebViewController", {"storm/weiyuedu_info/9_1.html", true}},
    {"QHMyProductWebViewController", {"storm/getAllCompany", true}},
    {"QHgetAllCompanyWebViewController", {"storm/getProductsByCid?cid=1", true}},
    {"QHSelectProdectWebViewController", {"storm/getMyProducts", true}},
    {"QHCommonWebViewController", {"storm/other.html", false}},
    {"QHIndustryDataViewController", {"storm/other.html", false}},
    {"QHEliteListWebViewController", {"storm/other.html", false}},
    {"QHMyShellShopWebViewController", {"storm/other.html", false}},
};

// A link off the web a person taps, and what every web screen answers: the dial question (the
// number, answered 拨打), the address handed to the desktop, and the alert that follows (the test's
// desktop has neither dialler nor mail program).
struct OffTheWeb {
    const char* name;
    std::string address;
    std::string question;
    std::string handed;
    std::string told;  // title, a line break, message
    bool engineAsks = true;  // false: the engine refuses it in the page's process without asking
};
const OffTheWeb kOffTheWeb[] = {
    // A bidi override and a zero-width space stay out of the number shown and dialled.
    {"a dial link", "tel:+86%20138%E2%80%AE0013%E2%80%8B8000", "+86 13800138000", "tel://+86%2013800138000",
     "无法拨打电话\n本机没有拨打电话的应用，请用其他方式拨打：+86 13800138000"},
    // Mail first, though its address holds "me"; only the addresses, cc, subject and body go.
    {"a mail link", "mailto:name@b.cn?subject=a%0D%0Ab&attach=/etc/passwd&bcc=storm@example.com&body=hi",
     "", "mailto:name@b.cn?subject=ab&body=hi", "无法发送邮件\n本机没有发送邮件的应用，请用其他方式发送：name@b.cn"},
    {"a link of another scheme", "sms:10086", "", "", "提示\n无法打开该链接"},
    {"a WeChat link", "weixin://dl/chat", "", "", "提示\n无法打开该链接"},
    // Never asked about by the engine, answered all the same.
    {"a local file's link", "file:///etc/passwd", "", "", "提示\n无法打开该链接", false},
};

class WebScreenNavigation : public tallyo::test::ScreenFixture {
protected:
    void SetUp() override {
        setenv("GTK_A11Y", "none", 0);
        pointBasesAtServer();
        core::Settings::shared().set("microsite.siteAddress", server.baseUrl() + "storm/site/kvt{userid}/");
        servePages(pageText(server.baseUrl()));
        registerAppScreens();
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        GlobalModel::parseGlobalModelWithLoginDictionary(Json{{"userid", "77"}, {"password", "pw"}, {"realname", "张三"}});
    }
    // Pages are asked for as HTML, each answered with `page`; every other request gets an empty
    // success.
    void servePages(std::string page) {
        server.otherwise([page = std::move(page)](const tallyo::test::ReceivedRequest& request) {
            if (request.header("Accept").find("text/html") == std::string::npos)
                return Reply::envelope(0, "ok", Json::array());
            return Reply::text(page, "text/html; charset=utf-8");
        });
    }
};

// The screens opened by name, walked in parts.
class WebScreenParts : public tallyo::test::InParts<WebScreenNavigation, 4> {
protected:
    void TearDown() override {
        input.reset();
        desk.reset();
        WebScreenNavigation::TearDown();
    }
    // Shows an empty screen in a desktop window and opens the X input to it; the caller returns
    // when this skipped or failed.
    void presentWithInput() {
        show(std::make_shared<ui::ViewController>());
        tallyo::test::presentWithInput(window, desk, input);
    }
    std::unique_ptr<desktop::Window> desk;
    std::unique_ptr<tallyo::test::XInput> input;

    // The names of the screens in this test's part.
    std::vector<std::string> partOfNames() const {
        const auto names = ui::ScreenRegistry::shared().names();
        std::vector<std::string> part;
        for (size_t n = 0; n < names.size(); ++n)
            if (inPart(n)) part.push_back(names[n]);
        return part;
    }
    // Opens the web screen `name` on the test server's page for it: its web view, or null (and
    // the screen popped) where the screen shows no page of the server's.
    std::shared_ptr<ui::WebView> openOnPage(const std::string& name, const std::shared_ptr<ui::ViewController>& screen) {
        if (window->rootViewController() != nav) window->setRootViewController(nav);
        setScreenValue(screen, "url", server.url("page/" + name));
        nav->pushViewController(screen, false);
        waitFor([] { return net::HttpClient::shared().activeCount() == 0; });
        ui::AlertView::removeAll();
        ui::ActionSheet::removeAll();
        auto web = std::dynamic_pointer_cast<ui::WebView>(ui::test::findByClass("UIWebView", screen->view()));
        if (web) waitFor([&] { return !web->isLoading(); }, kPageWait);
        if (nav->topViewController() != screen || !web || web->url().rfind(server.baseUrl(), 0) != 0) {
            nav->popToRootViewController(false);
            return nullptr;
        }
        return web;
    }
    // Whether the page is in the window with nothing over it, its loading word gone.
    bool pageShown(desktop::Window& shown, ui::WebView& web, const std::shared_ptr<ui::ViewController>& screen) {
        return waitFor([&] {
            tallyo::test::showNextFrame(shown);
            ui::Rect placed;
            if (!shown.webViewPlacement(web.nativeWidget(), placed) || !hudText(screen->view()).empty()) return false;
            auto complete = web.evaluateScriptAndWait("document.readyState === 'complete'", kPageWait);
            return complete.ok() && complete.value() == Json(true);
        }, kPageWait);
    }
};

TEST_P(WebScreenParts, EveryWebScreenOpensOnlyForAPersonsNavigationAndOneForEach) {
    // What a person does on a page, with the address it leads to.
    enum class Opens { One, AsPressed, None };  // AsPressed: one where the screen opens for a press
    struct Act {
        const char* name;
        std::function<std::string(const std::string& address)> script;
        Opens opens;
        bool lateClicks = false;  // its handler clicks a link to every route a moment later
    };
    const Act acts[] = {
        {"a tap on a link", [](const std::string& a) { return "tap('" + a + "')"; }, Opens::One, true},
        {"a press on a button that sets the location", [](const std::string& a) { return "press('" + a + "')"; },
         Opens::AsPressed},
        {"a tap on a link aimed at a frame", [](const std::string& a) { return "aimed('" + a + "', 'fr').click()"; },
         Opens::None},
        {"a press on a button whose handler adds a link aimed at a frame and clicks it",
         [](const std::string& a) { return "pressAdding('" + a + "', 'fr')"; }, Opens::None},
        {"a tap on a link of a page whose base target is a frame",
         [](const std::string& a) { return "underBase('fr', function () { link('" + a + "').click(); })"; }, Opens::None},
        {"a tap on a link aimed at the top", [](const std::string& a) { return "aimed('" + a + "', '_top').click()"; },
         Opens::One},
        {"a tap on a _self link of a page whose base target is a frame",
         [](const std::string& a) { return "underBase('fr', function () { aimed('" + a + "', '_self').click(); })"; },
         Opens::One},
    };
    auto root = std::make_shared<ui::ViewController>();
    show(root);
    std::vector<std::string> tested;
    const std::vector<std::string> part = partOfNames();
    for (const auto& name : part) {
        auto screen = ui::ScreenRegistry::shared().make(name);
        if (!std::dynamic_pointer_cast<WebPageDelegate>(screen)) continue;
        SCOPED_TRACE(name);
        // Opened by name, on its page once the loads it starts with have answered.
        auto web = tallyo::test::pushOnPage(*nav, screen, server.url("page/" + name), server.baseUrl());
        if (!web) {
            EXPECT_EQ(kRouted.count(name), 0u) << "a screen that routes addresses shows no page from the server";
            nav->popToRootViewController(false);
            continue;
        }
        tested.push_back(name);
        // The screen answers as it does; the test keeps the page where it is.
        std::vector<ui::WebNavigation> asked;
        auto answer = web->shouldStartLoad;
        web->shouldStartLoad = [&asked, answer](const ui::WebNavigation& navigation) {
            asked.push_back(navigation);
            const bool loads = !answer || answer(navigation);
            const bool offTheWeb = std::any_of(std::begin(kOffTheWeb), std::end(kOffTheWeb),
                                               [&](const OffTheWeb& link) { return link.address == navigation.url; });
            return loads && !offTheWeb && navigation.url.find("storm") == std::string::npos;
        };
        auto askedTo = [&](const std::string& address) {
            return std::count_if(asked.begin(), asked.end(),
                                 [&](const ui::WebNavigation& n) { return n.url == address; });
        };
        web->evaluateScript("move(0)");
        ASSERT_TRUE(waitFor([&] { return askedTo(server.url("storm-done")) > 0; }, kPageWait)) << "the page did not move";
        EXPECT_EQ(nav->viewControllers().back(), screen) << "opened by the page: " << nav->topViewController()->className();
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        EXPECT_EQ(ui::test::topAlert(), nullptr);
        for (const auto& n : asked) EXPECT_FALSE(n.madeByPerson) << n.url;

        // A person's acts: a tap, and a press, each open at most one, a routed one exactly one; a
        // link aimed at a frame, by its target or the base target, opens none, whoever clicks it.
        const auto found = kRouted.find(name);
        const std::string route = found != kRouted.end() ? found->second.route : "storm/other.html";
        for (const Act& act : acts) {
            SCOPED_TRACE(act.name);
            const std::string address = server.url(route);
            const bool pressOpens = found == kRouted.end() || found->second.pressOpens;
            const size_t opens = act.opens == Opens::One || (act.opens == Opens::AsPressed && pressOpens) ? 1 : 0;
            asked.clear();
            auto ran = web->evaluateScriptAndWait(act.script(address) + "; 1", kPageWait);
            ASSERT_TRUE(ran.ok()) << ran.error();
            ASSERT_TRUE(waitFor([&] { return askedTo(address) > 0; }, kPageWait)) << "nothing moved";
            // The tap's late clicks, on every route, the last one last.
            const std::string last = server.url(kRoutes[std::size(kRoutes) - 1]);
            if (act.lateClicks) {
                ASSERT_TRUE(waitFor([&] { return askedTo(last) >= 1 + (address == last); }, kPageWait));
            }
            ASSERT_TRUE(web->evaluateScriptAndWait("1").ok());
            const size_t pushed = nav->viewControllers().size() - 2;
            if (found != kRouted.end()) EXPECT_EQ(pushed, opens);
            else EXPECT_LE(pushed, opens);
            if (act.opens == Opens::None) {
                for (const auto& n : asked) EXPECT_FALSE(n.madeByPerson) << n.url;
                EXPECT_EQ(screen->presentedViewController(), nullptr);
                EXPECT_EQ(ui::test::topAlert(), nullptr);
            }
            if (pushed) nav->popToViewController(screen, false);
            if (auto presented = screen->presentedViewController()) screen->dismissViewController(false);
            ui::AlertView::removeAll();
        }
        // Links off the web: the page's own click does nothing, a person's tap is answered alike
        // on every screen and opens no screen.
        const auto& handed = ui::Application::shared().openedURLs();
        for (const OffTheWeb& link : kOffTheWeb) {
            SCOPED_TRACE(link.name);
            for (const bool person : {false, true}) {
                SCOPED_TRACE(person ? "tapped" : "clicked by the page");
                asked.clear();
                const size_t handedBefore = handed.size();
                const std::string click = "link('" + link.address + "').click(); 1";
                if (person) {
                    auto ran = web->evaluateScriptAndWait(click, kPageWait);
                    ASSERT_TRUE(ran.ok()) << ran.error();
                } else {
                    // The page's click, and a mark it leaves once what the click queued has run:
                    // the script that acts for the person below must not meet it.
                    web->evaluateScript(click + "; setTimeout(function () { setTimeout(function () { "
                                                "document.title = 'clicked'; }, 0); }, 0)");
                    ASSERT_TRUE(waitFor([&] { return web->title() == "clicked"; }, kPageWait));
                    ASSERT_TRUE(web->evaluateScriptAndWait("document.title = '页'").ok());
                }
                if (link.engineAsks || person) {
                    ASSERT_TRUE(waitFor([&] { return askedTo(link.address) > 0; }, kPageWait))
                        << "the link was not asked about";
                }
                ASSERT_TRUE(web->evaluateScriptAndWait("1").ok());
                const auto tapped = std::find_if(asked.begin(), asked.end(),
                                                 [&](const ui::WebNavigation& n) { return n.url == link.address; });
                if (tapped != asked.end()) {
                    EXPECT_EQ(tapped->madeByPerson, person);
                }
                EXPECT_LE(askedTo(link.address), 1) << "asked twice";
                EXPECT_EQ(nav->viewControllers().back(), screen) << "opened " << nav->topViewController()->className();
                EXPECT_EQ(screen->presentedViewController(), nullptr);
                if (!person) {
                    EXPECT_EQ(handed.size(), handedBefore);
                    EXPECT_EQ(ui::test::topAlert(), nullptr);
                    continue;
                }
                if (!link.question.empty()) {
                    auto question = ui::test::topAlert();
                    ASSERT_TRUE(question) << "no dial question";
                    EXPECT_EQ(question->title(), link.question);
                    ASSERT_TRUE(ui::test::answerAlert("拨打"));
                }
                ASSERT_EQ(handed.size(), handedBefore + (link.handed.empty() ? 0 : 1));
                if (!link.handed.empty()) {
                    EXPECT_EQ(handed.back(), link.handed);
                }
                auto told = ui::test::topAlert();
                EXPECT_EQ(told ? told->title() + "\n" + told->message() : "", link.told);
                ui::AlertView::removeAll();
            }
        }
        nav->popToViewController(screen, false);
        nav->popToRootViewController(false);
        ui::AlertView::removeAll();
    }
    for (const auto& [name, route] : kRouted)
        if (std::find(part.begin(), part.end(), name) != part.end()) {
            EXPECT_NE(std::find(tested.begin(), tested.end(), name), tested.end()) << name << " was not tried";
        }
}

// The web screens with no address of their own, and what each says opened by name without one:
// those that make a page's address out of the one they were given make no web address of none.
const std::map<std::string, std::string> kWithoutAnAddress = {
    {"QHCarInsurancePreViewViewController", "网页地址为空"},
    {"QHCommonWebViewController", "网页地址为空"},
    {"QHCorrectProdectWebViewController", "网页地址为空"},
    {"QHCustomerDataViewController", "网页地址为空"},
    {"QHEliteWebViewController", "网页地址为空"},
    {"QHGetProductInfoWebViewController", "无法打开该链接"},
    {"QHGuideAdWebViewController", "网页地址为空"},
    {"QHHomeAdWebViewController", "网页地址为空"},
    {"QHIndustryDataWebViewController", "网页地址为空"},
    {"QHInsuranceVideoWebViewController", "网页地址为空"},
    {"QHMapWebViewController", "网页地址为空"},
    {"QHMicroReadWebViewController", "网页地址为空"},
    {"QHNearCustomersViewController", "网页地址为空"},
    {"QHNewPlanViewController", "网页地址为空"},
    {"QHPlanPreViewViewController", "网页地址为空"},
    {"QHReadWebViewController", "无法打开该链接"},
    {"QHSelectProdectWebViewController", "网页地址为空"},
    {"QHSendRemindViewController", "无法打开该链接"},
    {"QHVemoPermissionViewController", "网页地址为空"},
    {"QHgetAllCompanyWebViewController", "网页地址为空"},
};

// Every web screen opened by name without an address: one with an address of its own shows its
// page; one without says why over its empty page, and still says it after a passing word shown
// later has gone.
TEST_P(WebScreenParts, EveryWebScreenOpenedWithoutAnAddressShowsItsPageOrKeepsSayingWhy) {
    struct Saying {
        std::string name;
        ui::ViewControllerPtr screen;
        std::string told;
    };
    std::vector<Saying> saying;
    std::vector<std::shared_ptr<ui::Window>> windows;  // the sayers' windows stay up to the end
    const auto part = partOfNames();
    for (const auto& name : part) {
        auto screen = ui::ScreenRegistry::shared().make(name);
        if (!std::dynamic_pointer_cast<WebPageDelegate>(screen)) continue;
        SCOPED_TRACE(name);
        auto shown = ui::test::showInWindow(std::make_shared<ui::NavigationController>(screen));
        auto pageShown = [&] {
            auto web = std::dynamic_pointer_cast<ui::WebView>(ui::test::findByClass("UIWebView", screen->view()));
            return web && web->url().rfind(server.baseUrl(), 0) == 0 && !web->isLoading();
        };
        auto told = [&] {
            for (const char* word : {"网页地址为空", "无法打开该链接"})
                if (ui::test::findByText(word, screen->view())) return std::string(word);
            return std::string();
        };
        ASSERT_TRUE(waitFor([&] { return !told().empty() || pageShown(); }, kPageWait)) << "neither its page nor a word";
        const auto found = kWithoutAnAddress.find(name);
        if (pageShown()) {
            EXPECT_EQ(found, kWithoutAnAddress.end()) << "shows a page without an address";
            shown->setRootViewController(nullptr);
            continue;
        }
        ASSERT_NE(found, kWithoutAnAddress.end()) << "has an address of its own, yet says " << told();
        EXPECT_EQ(told(), found->second);
        EXPECT_EQ(ui::test::topAlert(), nullptr);
        saying.push_back({name, screen, found->second});
        windows.push_back(shown);
    }
    for (const auto& [name, word] : kWithoutAnAddress) {
        if (std::find(part.begin(), part.end(), name) != part.end()) {
            EXPECT_TRUE(std::any_of(saying.begin(), saying.end(), [&](const Saying& s) { return s.name == name; }))
                << name << " did not say " << word;
        }
    }
    // A passing word, shown after all of theirs, goes; theirs stay.
    auto passing = std::make_shared<QHBaseViewController>();
    windows.push_back(ui::test::showInWindow(passing));
    passing->showHttpRequestFailMessage("网络请求失败");
    ASSERT_EQ(hudText(passing->view()), "网络请求失败");
    ASSERT_TRUE(waitFor([&] { return hudText(passing->view()).empty(); }));
    for (const auto& s : saying) EXPECT_EQ(hudText(s.screen->view()), s.told) << s.name << ": the word went";
}

// Each part of the walk checks the screens of its own part: a screen the tables name that left
// the registry would be in none, so the whole registry is checked once here.
TEST_F(WebScreenNavigation, EveryScreenTheWalkNamesIsARegisteredWebScreen) {
    std::set<std::string> named;
    for (const auto& [name, route] : kRouted) named.insert(name);
    for (const auto& [name, word] : kWithoutAnAddress) named.insert(name);
    for (const auto& name : named) {
        SCOPED_TRACE(name);
        auto screen = ui::ScreenRegistry::shared().make(name);
        EXPECT_TRUE(screen) << "not registered";
        EXPECT_TRUE(std::dynamic_pointer_cast<WebPageDelegate>(screen)) << "no web screen";
    }
}

// The views of a window drawn after `web`: the later siblings of the page and of each view that
// holds it, each with what it holds.
void collectLater(const ui::View& web, std::vector<ui::View*>& later) {
    for (const ui::View* child = &web; child->superview(); child = child->superview().get()) {
        const auto& siblings = child->superview()->subviews();
        auto at = std::find_if(siblings.begin(), siblings.end(), [&](const ui::ViewPtr& v) { return v.get() == child; });
        for (++at; at != siblings.end(); ++at) later.push_back(at->get());
    }
}

// Every screen that shows a page, in the real window, as it first shows and with the panel of
// its bar's right button open: each view drawn after the page and over it shows there, and a
// click where the window's hit test reaches it goes to the drawing, not to the page; the page
// takes the clicks where the hit test reaches the page itself.
TEST_P(WebScreenParts, EveryViewDrawnOverAScreensPageShowsOverItAndTakesTheClickThere) {
    if (!desktop::initialise()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
    // Every page is one colour, which nothing drawn by the app is.
    const uint32_t pageColour = 0xFFFF00FF;
    servePages("<body style='margin:0;background:#f0f;min-height:2000px'></body>");
    std::set<std::string> tested;  // the screens whose pages were checked
    auto root = std::make_shared<ui::ViewController>();
    show(root);
    desktop::Window shown(window);
    shown.present();
    ASSERT_TRUE(waitFor([&] { return shown.isOpen(); }));

    // Checks the pages in the window now; `state` names the moment for the failures.
    auto check = [&](const std::string& state) {
        tallyo::test::showNextFrame(shown);
        std::vector<std::shared_ptr<ui::WebView>> pages;
        for (const auto& found : ui::test::findAllByClass("UIWebView", window))
            if (auto web = std::dynamic_pointer_cast<ui::WebView>(found); web && ui::test::isVisible(*web)) pages.push_back(web);
        for (const auto& web : pages) {
            SCOPED_TRACE(state);
            // A view whose engine shows nothing (no address it could load) is drawn as any view.
            ui::Rect placed;
            if (!shown.webViewPlacement(web->nativeWidget(), placed)) continue;
            const ui::Rect page = web->convertRectTo(web->bounds(), window.get()).intersection(window->bounds());
            if (page.width < 1 || page.height < 1) continue;
            // A spot of the page the hit test reaches: once loaded, the page shows and takes it.
            std::optional<ui::Point> open;
            for (double y = page.y + 2; y < page.maxY() && !open; y += 8)
                for (double x = page.x + 2; x < page.maxX() && !open; x += 8)
                    if (window->hitTest({x, y}).get() == web.get()) open = ui::Point{x, y};
            waitFor([&] { return !web->isLoading(); }, kPageWait);
            // Only the test's own pages are known by their colour.
            const bool ours = web->url().rfind(server.baseUrl(), 0) == 0;
            if (open && ours) {
                uint32_t colour = 0;
                EXPECT_TRUE(waitFor([&] {
                    tallyo::test::showNextFrame(shown);
                    colour = tallyo::test::composedPicture(shown).at(int(open->x), int(open->y));
                    return tallyo::test::sameColour(colour, pageColour);
                }, kPageWait)) << "the page does not show where nothing covers it: " << std::hex << colour << " at ("
                               << std::dec << open->x << ", " << open->y << ") " << web->url();
            }
            if (open) {
                EXPECT_TRUE(tallyo::test::pageTakesPointerAt(shown, *web, *open)) << "the page does not take a click";
            }
            // The two pictures are of one moment: a caret's blink or an animation's step between
            // them is waited out.
            tallyo::test::Picture drawn, seen;
            for (int tries = 0; tries < 5; ++tries) {
                tallyo::test::showNextFrame(shown);
                drawn = tallyo::test::drawnPicture(*window);
                seen = tallyo::test::composedPicture(shown);
                ASSERT_GE(seen.width, drawn.width);
                ASSERT_GE(seen.height, drawn.height);
                if (tallyo::test::hiddenPixels(drawn, seen, page, 0) == 0) break;
            }
            std::vector<ui::View*> later;
            collectLater(*web, later);
            std::function<void(ui::View&)> visit = [&](ui::View& v) {
                if (!ui::test::isVisible(v)) return;
                const ui::Rect over = v.convertRectTo(v.bounds(), window.get()).intersection(page);
                if (over.width >= 1 && over.height >= 1) {
                    // Seen: what the drawing puts there is what the window shows (a glyph's edge
                    // may be smoothed a little differently).
                    EXPECT_EQ(tallyo::test::hiddenPixels(drawn, seen, over, 40), 0)
                        << v.className() << " over the page: pixels drawn that do not show";
                    // Touched: where the hit test reaches this view itself, the drawing takes the click.
                    for (double y = over.y + 1; y < over.maxY(); y += 6) {
                        bool tried = false;
                        for (double x = over.x + 1; x < over.maxX() && !tried; x += 6) {
                            if (window->hitTest({x, y}).get() != &v) continue;
                            tried = true;
                            EXPECT_EQ(tallyo::test::pointerTakerAt(shown, {x, y}), tallyo::test::PointerTaker::Drawing)
                                << v.className() << " over the page at (" << x << ", " << y << ")";
                        }
                        if (tried) break;
                    }
                }
                for (const auto& sub : std::vector<ui::ViewPtr>(v.subviews())) visit(*sub);
            };
            for (ui::View* v : later) visit(*v);
            tested.insert(nav->topViewController() ? nav->topViewController()->className() : "");
        }
    };
    const std::vector<std::string> part = partOfNames();
    for (const auto& name : part) {
        auto screen = ui::ScreenRegistry::shared().make(name);
        if (!screen) continue;
        SCOPED_TRACE(name);
        if (window->rootViewController() != nav) window->setRootViewController(nav);
        setScreenValue(screen, "url", server.url("page/" + name));
        nav->pushViewController(screen, false);
        waitFor([] { return net::HttpClient::shared().activeCount() == 0; });
        ui::AlertView::removeAll();
        ui::ActionSheet::removeAll();
        if (root->presentedViewController()) root->dismissViewController(false);
        if (nav->topViewController() == screen) {
            check("as it first shows");
            // The bar's right button, where it opens something over this screen.
            const ui::Point rightSpot{window->bounds().width - 22, 42};
            if (!ui::test::findAllByClass("UIWebView", screen->view()).empty() &&
                dynamic_cast<ui::Control*>(window->hitTest(rightSpot).get())) {
                window->tap(rightSpot);
                waitFor([] { return net::HttpClient::shared().activeCount() == 0; });
                if (nav->topViewController() == screen && !root->presentedViewController() &&
                    !screen->presentedViewController())
                    check("with its bar's right button pressed");
            }
        }
        ui::AlertView::removeAll();
        ui::ActionSheet::removeAll();
        if (root->presentedViewController()) root->dismissViewController(false);
        ui::Popup::dismiss(*screen, ui::PopupAnimation::Fade);
        if (window->rootViewController() != nav) window->setRootViewController(nav);
        nav->popToRootViewController(false);
    }
    if (std::find(part.begin(), part.end(), "QHMyTeamMovementWebController") != part.end()) {
        EXPECT_TRUE(tested.count("QHMyTeamMovementWebController")) << "the team's work-track page was not reached";
    }
    // Some 40 screens show a page, about as many in each part.
    EXPECT_GE(tested.size(), 16u / kParts) << testing::PrintToString(tested);
}

// Every screen that shows a page, in the real window: a person's real click on a link off the web
// (a WeChat link, a local file's the engine never asks about, a dial or mail link) is answered in
// the window's next frames after the page's navigation question, however busy the machine: the
// answer is up, drawn and takes the pointer over the page by the second turn of a frame-rate
// ticker. A frame is 16 ms, as the window checks for a redraw, counted on the main loop, so a
// starved loop counts the same.
TEST_P(WebScreenParts, EveryWebScreenAnswersAPersonsRealTapOnALinkOffTheWebInItsNextFrames) {
    if (!desktop::initialise()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
    constexpr double kLinksTop = 120, kBand = 36;
    // Each link a band across the page below what a screen may lay over its top (a strip of
    // tabs), the page's height beyond the window.
    std::string links;
    for (const OffTheWeb& link : kOffTheWeb)
        links += "<a href='" + link.address + "' style='display:block;height:" + std::to_string(int(kBand)) + "px'>" +
                 link.name + "</a>";
    const std::string page = "<!DOCTYPE html><meta charset='utf-8'><body style='margin:0;padding-top:" +
                             std::to_string(int(kLinksTop)) + "px;min-height:2000px'>" + links + "</body>";
    servePages(page);
    presentWithInput();
    if (IsSkipped() || HasFatalFailure()) return;
    desktop::Window& shown = *desk;
    // The frame-rate ticker: it counts frames, and notes the first one by which the window asked to
    // draw again after the screen's answer.
    struct Frames {
        desktop::Window* shown = nullptr;
        uint64_t ticks = 0;
        std::optional<uint64_t> askedAt;       // the tick of the question
        uint64_t redrawsAtAnswer = 0;          // the window's redraws when the screen had answered
        std::optional<uint64_t> drawnAt;       // the tick by which it asked to draw again
    } frames{&shown};
    const guint ticker = g_timeout_add(16, +[](gpointer data) -> gboolean {
        auto* f = static_cast<Frames*>(data);
        ++f->ticks;
        if (f->askedAt && !f->drawnAt && f->shown->redrawRequests() > f->redrawsAtAnswer) f->drawnAt = f->ticks;
        return G_SOURCE_CONTINUE;
    }, &frames);
    struct Stop {
        guint source;
        ~Stop() { g_source_remove(source); }
    } stopTicker{ticker};
    // The question's tick, the frame it is in, the one the window draws the answer in and the one
    // the ticker sees that in.
    constexpr uint64_t kFrameBudget = 3;
    const auto& handed = ui::Application::shared().openedURLs();
    std::set<std::string> tested;
    for (const auto& name : partOfNames()) {
        auto screen = ui::ScreenRegistry::shared().make(name);
        if (!std::dynamic_pointer_cast<WebPageDelegate>(screen)) continue;
        SCOPED_TRACE(name);
        auto web = openOnPage(name, screen);
        if (!web) continue;
        ASSERT_TRUE(pageShown(shown, *web, screen)) << "the page never showed";
        // The screen answers; the test notes the frame of its question.
        std::vector<ui::WebNavigation> asked;
        auto answer = web->shouldStartLoad;
        web->shouldStartLoad = [&asked, &frames, answer](const ui::WebNavigation& navigation) {
            asked.push_back(navigation);
            const uint64_t tick = frames.ticks;
            const bool loads = !answer || answer(navigation);
            if (!frames.askedAt) {
                frames.redrawsAtAnswer = frames.shown->redrawRequests();
                frames.askedAt = tick;
            }
            return loads;
        };
        for (size_t row = 0; row < std::size(kOffTheWeb); ++row) {
            const OffTheWeb& link = kOffTheWeb[row];
            SCOPED_TRACE(link.name);
            // A spot along the middle of the link's band where the page takes the pointer.
            std::optional<ui::Point> spot;
            for (double x = 10; x < web->bounds().width && !spot; x += 20) {
                const ui::Point at = web->convertPointTo({x, kLinksTop + kBand * double(row) + kBand / 2}, window.get());
                if (tallyo::test::pageTakesPointerAt(shown, *web, at)) spot = at;
            }
            ASSERT_TRUE(spot) << "the link cannot be reached";
            asked.clear();
            frames.askedAt.reset();
            frames.drawnAt.reset();
            const size_t handedBefore = handed.size();
            input->click(*spot);
            ASSERT_TRUE(waitFor([&] { return frames.drawnAt.has_value(); }, kPageWait))
                << "not answered in the window: " << asked.size() << " asked";
            EXPECT_LE(*frames.drawnAt - *frames.askedAt, kFrameBudget) << "answered late, in frames";
            ASSERT_TRUE(ui::test::topAlert()) << "no answer up";
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].url, link.address);
            EXPECT_TRUE(asked[0].madeByPerson);
            // Up in front, it takes the click over the page.
            auto answered = ui::test::topAlert();
            const ui::Point middle = answered->convertPointTo(
                {answered->bounds().width / 2, answered->bounds().height / 2}, window.get());
            EXPECT_EQ(tallyo::test::pointerTakerAt(shown, middle), tallyo::test::PointerTaker::Drawing);
            if (!link.question.empty()) {
                EXPECT_EQ(answered->title(), link.question);
                ASSERT_TRUE(ui::test::answerAlert("拨打"));
            }
            EXPECT_EQ(handed.size(), handedBefore + (link.handed.empty() ? 0 : 1));
            auto told = ui::test::topAlert();
            EXPECT_EQ(told ? told->title() + "\n" + told->message() : "", link.told);
            EXPECT_EQ(nav->topViewController(), screen);
            ui::AlertView::removeAll();
            tallyo::test::showNextFrame(shown);
        }
        tested.insert(name);
        web->shouldStartLoad = answer;
        nav->popToRootViewController(false);
    }
    const std::vector<std::string> part = partOfNames();
    for (const auto& [name, route] : kRouted)
        if (std::find(part.begin(), part.end(), name) != part.end()) {
            EXPECT_TRUE(tested.count(name)) << name << " was not tried";
        }
}

// Another program's text pasted into an editable place of every web screen's page lands there:
// the app reads the selection itself on every page (the engine, reading through GDK, would find
// nothing of it in an editable element).
TEST_P(WebScreenParts, EveryWebScreenTakesAnotherProgramsTextPastedIntoItsPage) {
    if (!desktop::initialise()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
    constexpr double kFieldTop = 120, kFieldHeight = 80;
    const std::string page = "<!DOCTYPE html><meta charset='utf-8'><body style='margin:0;padding-top:" +
                             std::to_string(int(kFieldTop)) + "px'><div id='ed' contenteditable style='height:" +
                             std::to_string(int(kFieldHeight)) + "px'></div></body>";
    servePages(page);
    presentWithInput();
    if (IsSkipped() || HasFatalFailure()) return;
    desktop::Window& shown = *desk;
    const std::string copied = "另一个程序复制的文字 \"引号\" </script>";
    input->setClipboard(copied);
    std::set<std::string> tested;
    for (const auto& name : partOfNames()) {
        auto screen = ui::ScreenRegistry::shared().make(name);
        if (!std::dynamic_pointer_cast<WebPageDelegate>(screen)) continue;
        SCOPED_TRACE(name);
        auto web = openOnPage(name, screen);
        if (!web) continue;
        ASSERT_TRUE(pageShown(shown, *web, screen)) << "the page never showed";
        std::optional<ui::Point> spot;
        for (double x = 10; x < web->bounds().width && !spot; x += 20) {
            const ui::Point at = web->convertPointTo({x, kFieldTop + kFieldHeight / 2}, window.get());
            if (tallyo::test::pageTakesPointerAt(shown, *web, at)) spot = at;
        }
        ASSERT_TRUE(spot) << "the field cannot be reached";
        input->click(*spot);
        ASSERT_TRUE(waitFor([&] {
            auto focused = web->evaluateScriptAndWait("document.activeElement.id", kPageWait);
            return focused.ok() && focused.value() == Json("ed");
        }, kPageWait)) << "the field took no focus";
        input->key(XK_v, false, true);
        std::string landed;
        EXPECT_TRUE(waitFor([&] {
            auto text = web->evaluateScriptAndWait("document.getElementById('ed').textContent", kPageWait);
            landed = text.ok() && text.value().is_string() ? text.value().get<std::string>() : "";
            return landed == copied;
        }, kPageWait)) << "the page holds \"" << landed << "\"";
        tested.insert(name);
        nav->popToRootViewController(false);
    }
    const std::vector<std::string> part = partOfNames();
    for (const auto& [name, route] : kRouted)
        if (std::find(part.begin(), part.end(), name) != part.end()) {
            EXPECT_TRUE(tested.count(name)) << name << " was not tried";
        }
}

INSTANTIATE_TEST_SUITE_P(Parts, WebScreenParts, ::testing::Range(0, WebScreenParts::kParts), tallyo::test::partName);

}  // namespace
