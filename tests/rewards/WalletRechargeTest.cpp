// The wallet recharge page: its address, the payment links it turns into WeChat Pay requests
// marked as a recharge, the links it refuses, and the real page on WebKit.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Crypto.h"
#include "platform/webview/WebView.h"
#include "rewards/QHAccountRechargeViewController.h"
#include "rewards/RewardsFixture.h"
#include "support/TestHome.h"

using tallyo::test::Reply;
using tallyo::test::RewardsFixture;

namespace {

// Tests how the recharge page turns a link into a payment. An order is written as JSON, packed
// into a link and given to the page's load check, which returns false for links it handles itself
// and true for addresses the web view should load. What went out is read from the WeChat bridge's
// list of requests. The last test runs the same path from a click in a served page. The order's
// timestamp is text here, although the request carries a number.
const Json kOrder = {{"appid", "wx-tallyo"},     {"partnerid", "1900000109"}, {"prepayid", "wx201612"},
                     {"noncestr", "a8f3k2"},     {"timestamp", "1797033600"}, {"package", "Sign=WXPay"},
                     {"sign", "C380BEC2BFD7"}};

// Builds the form the page reads: the scheme, then the Base64 of the whole text. The text need not
// be valid JSON, which the refusal rows use.
std::string link(const std::string& json) { return "helper://" + core::base64Encode(json); }

class WalletRecharge : public RewardsFixture {
protected:
    // Opens the page by its class name on top of a plain root. The cast gives null if another
    // screen is on top, so callers check the result before using it.
    std::shared_ptr<QHAccountRechargeViewController> open() {
        show(std::make_shared<ui::ViewController>());
        QHHelper::pushScreenNamed("QHAccountRechargeViewController", nav);
        ui::test::settle();
        return std::dynamic_pointer_cast<QHAccountRechargeViewController>(nav->topViewController());
    }
    // The bridge is a shared instance, so an exact count holds only when its list is empty as the
    // test starts.
    static std::vector<services::PayReq> sent() { return services::LinuxWeChatBridge::instance().payRequests(); }
};

}  // namespace

TEST_F(WalletRecharge, TheAddressCarriesTheAgentEscaped) {
    EXPECT_EQ(QHAccountRechargeViewController::walletAddress("77", "pw-hash"),
              server.baseUrl() + "wallet?&payType=2&uid=77&password=pw-hash");
    // Unescaped, the & would start a parameter of its own and the # would cut the address off
    // before "c". A space becomes %20, not a plus sign.
    EXPECT_EQ(QHAccountRechargeViewController::walletAddress("7&x=1", "a b#c"),
              server.baseUrl() + "wallet?&payType=2&uid=7%26x%3D1&password=a%20b%23c");
}

TEST_F(WalletRecharge, AReadableLinkBecomesOneRechargeRequest) {
    auto page = open();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->web);
    // False keeps the web view from following the link. The request is expected as soon as the
    // call returns, so nothing is waited for.
    EXPECT_FALSE(page->webViewShouldStartLoad(*page->web, {link(kOrder.dump()), ui::WebNavigationType::LinkClicked, true}));
    ASSERT_EQ(sent().size(), 1u);
    const auto request = sent()[0];
    EXPECT_EQ(request.appId, "wx-tallyo");
    EXPECT_EQ(request.partnerId, "1900000109");
    EXPECT_EQ(request.prepayId, "wx201612");
    EXPECT_EQ(request.nonceStr, "a8f3k2");
    EXPECT_EQ(request.timeStamp, 1797033600u);
    EXPECT_EQ(request.package, "Sign=WXPay");
    EXPECT_EQ(request.sign, "C380BEC2BFD7");
    // A recharge must never settle a certification when its success comes back.
    EXPECT_EQ(request.purpose, "recharge");
    EXPECT_FALSE(ui::test::topAlert());

    // Missing fields go out empty; a timestamp that is not a number is 0.
    const auto sparse = QHAccountRechargeViewController::payRequestOfLink(link(R"({"appid":"wx-tallyo","timestamp":"soon"})"));
    ASSERT_TRUE(sparse);
    EXPECT_EQ(sparse->prepayId, "");
    EXPECT_EQ(sparse->sign, "");
    EXPECT_EQ(sparse->timeStamp, 0u);
}

TEST_F(WalletRecharge, LinksThatCannotPayAreRefusedWithAnAlertAndSendNothing) {
    auto page = open();
    ASSERT_TRUE(page && page->web);
    // A copy of the good order with only the app id changed, so nothing else can be the cause of
    // the refusal.
    Json otherApp = kOrder;
    otherApp["appid"] = "wx-someone-else";
    struct Case {
        const char* what;
        std::string url;
        // The defaults describe the common refusal with a usable client, so a row names only what
        // differs.
        const char* message = "服务器返回数据错误";
        bool installed = true;  // a WeChat client on this machine
        bool supportsApi = true;
    } cases[] = {
        {"nothing after ://", "helper://"},
        {"not Base64", "helper://%%%not-base64"},
        {"not JSON", link("appid=wx-tallyo")},
        {"a JSON array", link(R"([{"appid":"wx-tallyo"}])")},
        {"a JSON text", link(R"("wx-tallyo")")},
        {"signed for another app", link(otherApp.dump())},
        {"no app id", link(R"({"prepayid":"wx201612"})")},
        // A readable order with no usable client is said not to go, as a share says it.
        {"no WeChat client", link(kOrder.dump()), "未检测到相关客户端！", false},
        {"a WeChat too old", link(kOrder.dump()), "微信版本不支持！", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both settings are written for each row, or the "no WeChat client" row would leave its
        // false behind for the next one.
        core::Settings::shared().set("services.wechat.clientInstalled", c.installed);
        core::Settings::shared().set("services.wechat.supportsApi", c.supportsApi);
        EXPECT_FALSE(page->webViewShouldStartLoad(*page->web, {c.url, ui::WebNavigationType::LinkClicked, true}));
        auto alert = ui::test::topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->message(), c.message);
        // Closes the alert, so the next row's topAlert() can't be this one.
        EXPECT_TRUE(ui::test::answerAlert(alert->buttonTitleAtIndex(0)));
        ui::test::settle();
        EXPECT_TRUE(sent().empty());
    }
    // Every other address loads in the page itself.
    EXPECT_TRUE(page->webViewShouldStartLoad(*page->web, {server.baseUrl() + "wallet/log", ui::WebNavigationType::LinkClicked, true}));
    EXPECT_TRUE(page->webViewShouldStartLoad(*page->web, {"https://example.com/helper://x", ui::WebNavigationType::Other, false}));
    EXPECT_EQ(nav->topViewController(), page);
}

TEST_F(WalletRecharge, TheServersPageLoadsForTheAgentAndItsLinksPay) {
    // An order for another app id is refused, so the app's own id must match the page's orders
    // before its link is clicked.
    core::Settings::shared().set("services.wechat.appId", "wx7b3fd06a91c4e8d2");
    server.on("/wallet", Reply::text(tallyo::test::readFixture("pages/wallet.html"), "text/html; charset=utf-8"));
    auto page = open();
    ASSERT_TRUE(page && page->web);
    // The page's first request waits on the engine's start, as its title does.
    ASSERT_TRUE(waitForRequests("/wallet", 1, kPageWait));
    const auto request = server.requestsTo("/wallet").front();
    EXPECT_EQ(request.queryValue("payType"), "2");
    EXPECT_EQ(request.queryValue("uid"), "77");
    EXPECT_EQ(request.queryValue("password"), "pw-hash");
    ASSERT_TRUE(waitFor([&] { return page->titleString() == "我的钱包"; }, kPageWait));
    // Kept from before the click, to compare with the address afterwards.
    const std::string shown = page->web->url();

    // The closing 1 gives the script a plain value to return, since click() itself returns
    // undefined.
    auto clicked = page->web->evaluateScriptAndWait("document.querySelector('a.amount').click(); 1", kPageWait);
    ASSERT_TRUE(clicked.ok());
    // The click's navigation reaches the page's load check separately from the script's result, so
    // the request is waited for.
    ASSERT_TRUE(waitFor([&] { return !sent().empty(); }));
    EXPECT_EQ(sent()[0].prepayId, "wx20261212recharge10");
    EXPECT_EQ(sent()[0].purpose, "recharge");
    // Leaves time for an unwanted navigation or reload to show in the address or in the server's
    // count.
    settle(0.3);
    EXPECT_EQ(page->web->url(), shown) << "the page stays where it was";
    EXPECT_EQ(server.requestsTo("/wallet").size(), 1u);
}
