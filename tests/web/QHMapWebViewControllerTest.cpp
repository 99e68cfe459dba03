// The map page on real WebKit against a loopback server: the page kind's action, one fix handed
// to the page, the address handed back to the opener, answered addresses off the web, and the
// failures.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "web/QHMapWebViewController.h"
#include "web/WebPageFixture.h"

namespace {

using tallyo::test::Reply;
using tallyo::test::WebPageFixture;

// Follows the map page from the stored position to the address given back. The screen asks /geturl
// for the page of its type, loads the answered address, hands the page the position, and passes
// the page's choice to its delegate before it closes. AddressReceiver stands in for the opener's
// delegate and keeps what it gets. The fixture pushes the map on an opener, so closing shows as
// the opener being on top again; the refusal tests show the map by itself.
class AddressReceiver : public QHMapWebViewControllerDelegate {
public:
    std::vector<Json> addresses;
    void getMapWebViewAddress(const Json& address) override { addresses.push_back(address); }
};

class QHMapWebViewControllerTest : public WebPageFixture {
protected:
    // Position and /geturl answer must both be in place before a map opens, as it needs the one to
    // ask and the other to load. Tests that want a failure replace them afterwards.
    void SetUp() override {
        WebPageFixture::SetUp();
        core::Settings::shared().set("web.mapLocation", Json{{"latitude", 31.230416}, {"longitude", 121.473701}});
        server.on("/geturl", Reply::envelope(0, "ok", {{"url", page("web-map.html")}}));
    }

    // The opener with the map page pushed on it, the page loaded.
    std::shared_ptr<QHMapWebViewController> open(int64_t type, std::shared_ptr<AddressReceiver> receiver) {
        opener = std::make_shared<StandIn>();
        navigation = show(opener);
        auto map = std::make_shared<QHMapWebViewController>();
        map->type = type;
        map->delegate = receiver;
        navigation->pushViewController(map, false);
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns one. A failure therefore does not stop here, and the web view is
        // tested again before it is dereferenced.
        EXPECT_TRUE(waitFor([&] { return map->webView() != nullptr; }));
        if (map->webView()) {
            EXPECT_TRUE(waitForPage(*map->webView(), page("web-map.html")));
        }
        EXPECT_TRUE(waitFor([&] { return map->titleString() == "选择位置"; }));
        return map;
    }

    // An empty screen that is only compared by identity. open() can use it ahead of this
    // declaration because member function bodies see the whole class.
    class StandIn : public ui::ViewController {};
    std::shared_ptr<StandIn> opener;
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(QHMapWebViewControllerTest, AsksForThePageOfItsKindAndHandsThePageTheFix) {
    struct Case {
        int64_t type;
        std::optional<std::string> action;
    };
    // Type 7 has no action of its own: the request is still sent, but without the parameter.
    const Case cases[] = {{0, "addpoint"}, {1, "clientpoint"}, {2, "postpoint"}, {3, "locuspoint"}, {7, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case starts from a reset server so that the count of one request holds for that
        // case; the answer and the page are then registered anew.
        server.reset();
        server.on("/geturl", Reply::envelope(0, "ok", {{"url", page("web-map.html")}}));
        servePage("/pages/web-map.html", "web-map.html");
        auto map = open(c.type, nullptr);
        EXPECT_EQ(map->titleString(), "选择位置");
        EXPECT_EQ(server.requestsTo("/geturl").size(), 1u);
        EXPECT_EQ(server.requestsTo("/geturl").front().param("action"), c.action);
        // The page asks for the position when it loads.
        ASSERT_TRUE(waitFor([&] { return run(*map->webView(), "located.length") == 1; }));
        // Longitude comes first and both values are text, although the setting holds them as
        // numbers with latitude first.
        EXPECT_EQ(run(*map->webView(), "located[0]"), Json::array({"121.473701", "31.230416"}));
    }
}

TEST_F(QHMapWebViewControllerTest, ChosenAddressGoesToTheDelegateAndThePageCloses) {
    struct Case {
        const char* name;
        bool withDelegate;
        std::string script;
        std::optional<Json> handed;
        bool closes;
    };
    // Text that does not parse still closes the page but hands nothing over. Without a delegate
    // even a good choice leaves the page open.
    const Case cases[] = {
        {"page's choice", true, "choose(); 1",
         Json{{"address", "上海市黄浦区"}, {"longitude", "121.473701"}, {"latitude", "31.230416"}}, true},
        {"text that does not parse", true, "CustomJS.onGetAddress('{\"address\": '); 1", std::nullopt, true},
        {"no delegate", false, "choose(); 1", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto receiver = std::make_shared<AddressReceiver>();
        auto map = open(0, c.withDelegate ? receiver : nullptr);
        ASSERT_TRUE(waitFor([&] { return run(*map->webView(), "located.length") == 1; }));
        run(*map->webView(), c.script);
        if (c.closes) {
            ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == opener; }));
        } else {
            // Staying open has no event to wait for, so the page gets half a second in which it
            // could wrongly close.
            settle(0.5);
            EXPECT_EQ(navigation->topViewController(), map);
        }
        if (c.handed) {
            ASSERT_EQ(receiver->addresses.size(), 1u);
            EXPECT_EQ(receiver->addresses[0], *c.handed);
        } else {
            EXPECT_TRUE(receiver->addresses.empty()) << "the opener's address stays as it was";
        }
    }
}

// The page's address comes in the server's answer: only a web address is opened.
TEST_F(QHMapWebViewControllerTest, AnAnswersAddressOffTheWebOpensNothing) {
    const std::string addresses[] = {"file:///etc/passwd", "data:text/html,<title>x</title>", "javascript:alert(1)",
                                     "about:blank", "ftp://127.0.0.1/web-map.html", ""};
    for (const auto& address : addresses) {
        SCOPED_TRACE(address);
        // Takes the place of the answer registered in SetUp; the position stays valid, so only the
        // address can stop the load.
        server.on("/geturl", Reply::envelope(0, "ok", {{"url", address}}));
        auto map = std::make_shared<QHMapWebViewController>();
        show(map);
        ASSERT_TRUE(waitFor([&] { return map->webView() != nullptr; }));
        ASSERT_TRUE(waitFor([&] { return !ui::test::findByText("网页加载中", window); })) << "the refusal ends the wait";
        // The web view exists by now, but an empty address and no loading show that it was never
        // sent anywhere.
        EXPECT_EQ(map->webView()->url(), "");
        EXPECT_FALSE(map->webView()->isLoading());
    }
}

TEST_F(QHMapWebViewControllerTest, FailuresShowTheirTextAndNoPage) {
    struct Case {
        const char* name;
        Json position;
        std::optional<Reply> answer;
        std::string text;
        size_t requests;
    };
    // Without a position the screen fails before it asks, hence 0 requests; a refusal by the
    // server costs exactly 1.
    const Case cases[] = {
        {"no position", nullptr, std::nullopt, "定位失败", 0},
        {"server refuses", Json{{"latitude", 1.5}, {"longitude", 2.5}}, Reply::envelope(1, "没有权限", nullptr),
         "没有权限", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.reset();
        if (c.answer) server.on("/geturl", *c.answer);
        core::Settings::shared().set("web.mapLocation", c.position);
        auto map = std::make_shared<QHMapWebViewController>();
        show(map);
        ASSERT_TRUE(waitFor([&] { return ui::test::findByText(c.text, window) != nullptr; }));
        // The title is still the screen's own, since no page was loaded that could replace it.
        // Unlike with a refused address, there is no web view either.
        EXPECT_EQ(map->titleString(), "地图");
        EXPECT_FALSE(map->webView());
        EXPECT_EQ(server.requestsTo("/geturl").size(), c.requests);
    }
}

}  // namespace
