// The paid certification page and the Alipay page against a loopback server: the split in whole
// cents, the method rows, the WeChat order and pay request, the settlement routes, a page
// without its price, going back past the form, the payment summary's separators, and the Alipay
// checkout's address, the success page that alone settles, and its one settlement per payment.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/Money.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/services/WeChatBridge.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/webview/WebView.h"
#include "rewards/QHAlipayViewController.h"
#include "rewards/QHAuthPayViewController.h"
#include "rewards/QHCertificationViewController.h"
#include "rewards/QHTallyoActivateViewController.h"
#include "rewards/RewardsFixture.h"
#include "support/Waits.h"

using tallyo::test::Reply;
using tallyo::test::RewardsFixture;

namespace {

// The amounts are decimal text, as the page receives them. With the defaults and 30.00 in red
// packets, 50.00 comes from the balance and 20.00 is left to pay outside, the figures most tests
// below build on.
Json price(const std::string& total = "100.00", const std::string& balance = "50.00",
           const std::string& methods = "wxpay,alipay") {
    return {{"totalmoney", total}, {"accountmoney", balance}, {"paymethod", methods}};
}

// The id and the amount are text too. Only these two vary between packets; the date and the two
// descriptions are fixed filler.
Json packet(const std::string& id, const std::string& money) {
    return {{"r_id", id}, {"money", money}, {"expire_date", "2027-01-31"}, {"from_type", "新手任务"}, {"use_type", "认证可用"}};
}

// open() brings the page up with its price and packets answered, and pay() presses its button.
// `page` stays null until a test opens one, or makes its own as BackGoesPastTheCertificationForm
// does.
class PaidPage : public RewardsFixture {
protected:
    void open(const Reply& priceReply = Reply::envelope(0, "ok", price()), const Json& receive = Json()) {
        server.on("/paymoneymsg", priceReply);
        // Three objects in braces make a JSON array, not an object. Their ids, 7, 9 and 12, come
        // back joined as "7,9,12" in the orders and settlements.
        server.on("/myredpacket", Reply::envelope(0, "ok", Json{packet("7", "10"), packet("9", "10"), packet("12", "10")}));
        server.on("/activate_account", Reply::envelope(0, "激活成功", nullptr));
        server.on("/realname_certification", Reply::envelope(0, "认证已提交", nullptr));
        show(std::make_shared<ui::ViewController>());
        page = std::make_shared<QHTallyoActivateViewController>();
        // The default is a null Json, which sets nothing, so the page runs without a receive
        // dictionary. A given one is set before the push, to be there when the page loads.
        if (receive.is_object()) page->setScreenValue("receiveDict", receive);
        nav->pushViewController(page, false);
        ASSERT_TRUE(waitForRequests("/paymoneymsg", 1) && waitForRequests("/myredpacket", 1));
        // A request reaching the server does not mean that its answer has been handled. The filled
        // packet list shows that it has for the packets, and settle() lets the remaining work
        // finish.
        ASSERT_TRUE(waitFor([&] { return !page->redGoodsArray.empty(); }));
        settle();
    }

    void pay() {
        ASSERT_TRUE(ui::test::tap(page->payBtn));
        settle();
    }

    std::shared_ptr<QHTallyoActivateViewController> page;
};

// Adds nothing to the base; it only gives the summary page's test a suite name of its own.
class PaymentSummary : public RewardsFixture {};

class AlipayPage : public RewardsFixture {
protected:
    // Pushes the page with the values its opener would hand over. In the tests below type 0
    // settles through /activate_account, and type 1 settles nothing.
    std::shared_ptr<QHAlipayViewController> open(int64_t type) {
        server.on("/activate_account", Reply::envelope(0, "激活成功", nullptr));
        show(std::make_shared<ui::ViewController>());
        auto page = std::make_shared<QHAlipayViewController>();
        page->setScreenValue("type", type);
        // The figures belong together: 20.00 is paid through Alipay and 30.00 comes from the
        // stored balance, so settling takes the user's 50.00 down to 20.00. The packet id is given
        // both here and in `redIDstring`.
        page->setScreenValue("dict", {{"money", "20.00"}, {"r_id", "7"}, {"uid", "77"}});
        page->setScreenValue("redIDstring", "7");
        page->setScreenValue("accountUseMoney", "30.00");
        nav->pushViewController(page, false);
        settle();
        return page;
    }
};

// Stands for the screen that opened the payment page and counts how often it is told of a success.
class Opener : public QHAlipayDelegate {
public:
    void paySuccess() override { ++reports; }
    int reports = 0;
};

}  // namespace

TEST(PaymentSplit, RedPacketsThenBalanceThenOutside) {
    // Amounts are whole cents, and `expected` is the part from the balance followed by the part
    // paid outside. In the first case 10000 less 3000 leaves 7000; the balance gives its 5000 and
    // 2000 remains. Packets above the price bring the rest to 0, not below it. In the last case
    // 0.1 + 0.2 is slightly more than 0.3 as a double, and centsOf must still make it 30.
    struct Case {
        const char* what;
        int64_t total, red, balance;
        PaymentSplit expected;
    } cases[] = {
        {"the example", 10000, 3000, 5000, {5000, 2000}},
        {"balance covers the rest", 10000, 3000, 9000, {7000, 0}},
        {"packets above the price", 10000, 12000, 5000, {0, 0}},
        {"no price", 0, 0, 5000, {0, 0}},
        {"0.1 + 0.2 against 0.30", 30, centsOf(0.1 + 0.2), 0, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(splitPayment(c.total, c.red, c.balance), c.expected);
    }
}

TEST(PaidPageMethods, RowsFollowTheOfferedMethods) {
    using Page = QHTallyoActivateViewController;
    // The rows come in a fixed order, Alipay first, whichever way round the server names them. A
    // single unknown method still gives one row, with tag 0, while an empty text or three methods
    // give no rows.
    struct Case {
        const char* paymethod;
        std::vector<int64_t> tags;
    } cases[] = {
        {"alipay,wxpay", {Page::kAlipayTag, Page::kWeChatTag}},
        {"wxpay,alipay", {Page::kAlipayTag, Page::kWeChatTag}},
        {"alipay", {Page::kAlipayTag}},
        {"wxpay", {Page::kWeChatTag}},
        {"unionpay", {0}},
        {"", {}},
        {"alipay,wxpay,unionpay", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Page::methodTags(c.paymethod), c.tags) << c.paymethod;
}

TEST_F(PaidPage, WeChatOrderCarriesTheRestAndTheChosenIds) {
    open();
    // 100.00 less 30.00 in packets leaves 70.00; the balance covers 50.00 of it, so 2000 cents
    // stay for an outside payment.
    page->selectRedArray(page->redGoodsArray, 30.0);
    EXPECT_EQ(page->accountUseCents, 5000);
    EXPECT_EQ(page->valueUseCents, 2000);
    EXPECT_EQ(page->numberOfSections(*page->table), 3);
    EXPECT_TRUE(ui::test::findByText("本次使用50.00元"));

    // Something is left to pay outside but no method is chosen yet, so the first press only asks
    // for one.
    pay();
    ASSERT_TRUE(ui::test::topAlert());
    EXPECT_EQ(ui::test::topAlert()->message(), "请选择支付方式");
    ASSERT_TRUE(ui::test::answerAlert("确定"));

    // The order's answer carries this object under `ios_sign`. The time stamp is text here and has
    // to reach WeChat as a number, which the check on `timeStamp` covers.
    const Json sign = {{"appid", "wx-tallyo"}, {"partnerid", "1900000109"}, {"prepayid", "wx20261212"},
                       {"noncestr", "5K8264ILTKCH16CQ"}, {"timestamp", "1797000000"}, {"package", "Sign=WXPay"},
                       {"sign", "C380BEC2BFD727A4"}};
    server.on("/rest.php?r=rindex/Wxpaymentorder2", Reply::envelope(0, "ok", {{"ios_sign", sign}}));
    page->selectMethod(QHTallyoActivateViewController::kWeChatTag);
    // Another row's tap keeps the chosen method's look.
    page->didSelectRow(*page->table, ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(page->selectedTag, QHTallyoActivateViewController::kWeChatTag);
    pay();
    // The pay request can follow only once the order has been answered, so when it appears the
    // order is already at the server and can be read.
    ASSERT_TRUE(waitFor([] { return !services::LinuxWeChatBridge::instance().payRequests().empty(); }));
    const auto order = server.lastRequestTo("/rest.php");
    // The order is for the outside part alone, 20.00, not for the full price or for what is left
    // after the packets.
    EXPECT_EQ(order.param("money"), "20.00");
    EXPECT_EQ(order.param("r_id"), "7,9,12");
    const auto request = services::LinuxWeChatBridge::instance().payRequests().back();
    EXPECT_EQ(request.appId, "wx-tallyo");
    EXPECT_EQ(request.prepayId, "wx20261212");
    EXPECT_EQ(request.timeStamp, 1797000000u);
    EXPECT_EQ(request.purpose, "certification");
    EXPECT_TRUE(page->payBtn->isEnabled());

    // Where no usable WeChat client is, no order goes out, and the person is told so as a share
    // says it.
    struct Unusable {
        bool installed;
        const char* message;
    };
    // supportsApi is false in both cases, so the installed flag alone picks the message: a missing
    // client is reported before an unsupported one.
    for (const Unusable c : {Unusable{false, "未检测到相关客户端！"}, Unusable{true, "微信版本不支持！"}}) {
        SCOPED_TRACE(c.message);
        core::Settings::shared().set("services.wechat.clientInstalled", c.installed);
        core::Settings::shared().set("services.wechat.supportsApi", false);
        // Both counts are taken afresh in each round, because the successful order above is
        // already in them.
        const size_t orders = server.requestsTo("/rest.php").size();
        const size_t paid = services::LinuxWeChatBridge::instance().payRequests().size();
        pay();
        ASSERT_TRUE(waitFor([&] { return ui::test::topAlert() != nullptr; }));
        EXPECT_EQ(ui::test::topAlert()->message(), c.message);
        ASSERT_TRUE(ui::test::answerAlert(ui::test::topAlert()->buttonTitleAtIndex(0)));
        // Neither under way nor answered.
        EXPECT_EQ(net::HttpClient::shared().activeCount(), 0u);
        EXPECT_EQ(server.requestsTo("/rest.php").size(), orders);
        EXPECT_FALSE(ui::test::findByText("正在提交订单"));
        EXPECT_EQ(services::LinuxWeChatBridge::instance().payRequests().size(), paid);
        EXPECT_TRUE(page->payBtn->isEnabled());
    }
    // The two settings are put back, or the next press would stop at the client check and never
    // send the order that is to be refused.
    core::Settings::shared().set("services.wechat.clientInstalled", true);
    core::Settings::shared().set("services.wechat.supportsApi", true);

    // A refused order is kept quiet and the page can pay again.
    server.on("/rest.php?r=rindex/Wxpaymentorder2", Reply::envelope(1, "下单失败", nullptr));
    const size_t orders = server.requestsTo("/rest.php").size();
    pay();
    // Both conditions are needed: the count shows that the order arrived, and the enabled button
    // that its refusal has been handled.
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/rest.php").size() == orders + 1 && page->payBtn->isEnabled(); }));
    settle();
    EXPECT_FALSE(ui::test::findByText("下单失败"));
    EXPECT_FALSE(ui::test::findByText("正在提交订单"));
    EXPECT_EQ(server.requestsTo("/activate_account").size(), 0u);
}

TEST_F(PaidPage, SettlesOnceNothingIsLeftToPayOutside) {
    const Json person = {{"name", "张晓明"}, {"idcard", "330102199001011234"}};
    // `red` is the packets' total and `money` the balance expected at the end. With 60 in packets,
    // 40.00 of the 100.00 is left and the balance falls from 50.00 to 10.00; with 120 nothing is
    // left and it stays at 50.00. With a receive dictionary the stored balance and the user's type
    // are unchanged by the answer.
    struct Case {
        const char* what;
        Json receive;
        double red;
        bool weChat;  // WeChat Pay pays the rest first
        const char* route;
        const char* money;  // the stored balance afterwards
        int64_t type;
    } cases[] = {
        {"balance pays the rest", Json(), 60, false, "/activate_account", "10.00", 2},
        {"packets above the price", Json(), 120, false, "/activate_account", "50.00", 2},
        {"with a receive dictionary", person, 60, false, "/realname_certification", "50.00", 0},
        // The WeChat order carries neither the name nor the ID number: they go once it is paid,
        // as after an Alipay payment.
        {"with a receive dictionary, after WeChat Pay", person, 30, true, "/realname_certification", "50.00", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case counts requests from zero and needs the user as first logged in: the first
        // case leaves a balance of 10.00 and type 2, while later ones expect to start from 50.00.
        server.reset();
        logIn();
        open(Reply::envelope(0, "ok", price()), c.receive);
        Json chosen = Json::array();
        for (const auto& record : page->redGoodsArray) chosen.push_back(record);
        // The page takes the total as given and does not add up the packets: the three chosen are
        // worth 10 each, yet the cases pass 60 or 120 to reach the split they need.
        page->selectRedArray(chosen, c.red);
        if (c.weChat) {
            EXPECT_EQ(page->valueUseCents, 2000);
            server.on("/rest.php?r=rindex/Wxpaymentorder2",
                      Reply::envelope(0, "ok", {{"ios_sign", {{"appid", "wx-tallyo"}, {"prepayid", "wx20261212"}}}}));
            page->selectMethod(QHTallyoActivateViewController::kWeChatTag);
            // The bridge is one shared instance that keeps its requests, so the wait is for one
            // more than before.
            const size_t paid = services::LinuxWeChatBridge::instance().payRequests().size();
            pay();
            ASSERT_TRUE(waitFor([&] { return services::LinuxWeChatBridge::instance().payRequests().size() > paid; }));
            // Handing over to WeChat settles nothing yet; the settlement goes out only after the
            // notification posted below.
            EXPECT_EQ(server.requestsTo(c.route).size(), 0u);
            EXPECT_EQ(server.lastRequestTo("/rest.php").param("name"), std::nullopt);
            // The agent dismissed WeChat Pay's success alert.
            core::NotificationCenter::defaultCenter().post("NSNotification_Mine_Activate");
        } else {
            EXPECT_EQ(page->valueUseCents, 0);
            pay();
        }
        ASSERT_TRUE(waitForRequests(c.route, 1));
        // The button is enabled again once the settlement's answer has been handled, so the user's
        // balance and type can be read after this.
        ASSERT_TRUE(waitFor([&] { return page->payBtn->isEnabled(); }));
        const auto sent = server.lastRequestTo(c.route);
        EXPECT_EQ(sent.param("r_id"), "7,9,12");
        EXPECT_EQ(sent.param("userid"), "77");
        if (c.receive.is_object()) {
            EXPECT_EQ(sent.param("name"), "张晓明");
            EXPECT_EQ(sent.param("idcard"), "330102199001011234");
            // The certification route gets the name and ID number but no `method`, which only the
            // activation route carries.
            EXPECT_EQ(sent.param("method"), std::nullopt);
            EXPECT_EQ(server.requestsTo("/activate_account").size(), 0u);
        } else {
            EXPECT_EQ(sent.param("method"), "cash");
            EXPECT_EQ(sent.param("action"), "activation");
        }
        EXPECT_EQ(user()->money, c.money);
        EXPECT_EQ(user()->type, c.type);
    }
}

TEST_F(PaidPage, WithoutItsPricePayAsksForItAgain) {
    // Only the price is refused. The packets are still answered, so open() gets past its wait for
    // them.
    open(Reply::envelope(1, "系统繁忙", nullptr));
    EXPECT_TRUE(ui::test::findByText("激活所需信息获取失败,请稍后重试"));
    EXPECT_FALSE(page->priceLoaded());
    ui::test::advance(2.5);
    server.on("/paymoneymsg", Reply::envelope(0, "ok", price()));
    // Without a price this press pays nothing and only fetches the price again. The count of 2
    // below includes the request made on opening.
    pay();
    ASSERT_TRUE(waitForRequests("/paymoneymsg", 2));
    ASSERT_TRUE(waitFor([&] { return page->priceLoaded(); }));
    EXPECT_EQ(server.requestsTo("/activate_account").size(), 0u);
    // No packet is chosen, so of the 100.00 the balance pays 50.00 and the other 50.00 is left to
    // pay outside.
    EXPECT_EQ(page->valueUseCents, 5000);
    EXPECT_EQ(page->accountUseCents, 5000);
}

TEST_F(PaidPage, BackGoesPastTheCertificationForm) {
    // open() is not used here because the certification form has to lie between the root and this
    // page.
    server.on("/paymoneymsg", Reply::envelope(0, "ok", price()));
    server.on("/myredpacket", Reply::envelope(0, "ok", Json::array()));
    show(std::make_shared<ui::ViewController>());
    nav->pushViewController(std::make_shared<QHCertificationViewController>(), false);
    page = std::make_shared<QHTallyoActivateViewController>();
    nav->pushViewController(page, false);
    ui::test::settle();
    page->navigationBarLeftButtonPressed(nullptr);
    ui::test::settle();
    // The root is a plain ui::ViewController, known by this name. Finding it on top shows that one
    // press removed both this page and the form beneath it.
    EXPECT_EQ(topName(), "UIViewController");
}

TEST_F(PaymentSummary, SeparatorsRunEdgeToEdge) {
    show(std::make_shared<ui::ViewController>());
    auto summary = std::make_shared<QHAuthPayViewController>();
    nav->pushViewController(summary, false);
    settle();
    const double width = ui::Screen::size().width;
    for (int64_t section = 0; section < 2; ++section) {
        for (int64_t row = 0; row < 3; ++row) {
            SCOPED_TRACE(std::to_string(section) + "," + std::to_string(row));
            auto cell = summary->table->cellForRow({section, row});
            ASSERT_TRUE(cell);
            // The separator's frame is read only after layout, when it follows the cell's present
            // width.
            cell->layoutIfNeeded();
            const ui::Rect line = cell->separatorView()->frame();
            EXPECT_DOUBLE_EQ(line.x, 0);
            EXPECT_DOUBLE_EQ(line.width, width);
        }
    }
}

TEST(AlipayCheckout, AddressKeepsThePairsShapeAndEscapesThem) {
    // Only the text of the address is built and nothing is requested, so no server needs to listen
    // there.
    core::Settings::shared().set("api.legacyBase", "http://127.0.0.1:9/rest.php?r=");
    const Json order = {{"a", 1}, {"b", "x&y=z"}, {"c", "中"}, {"d", "4"}};
    // The single and doubled ampersands between the pairs are part of the expected form and must
    // be kept exactly. Within a value "&" becomes %26 and "=" becomes %3D, so "x&y=z" stays one
    // value, and the Chinese character is written as its three UTF-8 bytes.
    EXPECT_EQ(QHAlipayViewController::checkoutAddress(order),
              "http://127.0.0.1:9/rest.php?r=rindex/alipaypaymentorder&a=1&&b=x%26y%3Dz&&c=%E4%B8%AD&d=4");
    // This test has no fixture to tidy up after it, so it drops the changed address itself.
    core::Settings::shared().reload();
}

TEST_F(AlipayPage, OnlyThePayBasesSuccessPathCounts) {
    const std::string base = server.baseUrl();
    // The port is needed by itself to write addresses that reach the same server under another
    // host name, scheme or spelling.
    const std::string port = std::to_string(server.port());
    // Another host the pages trust is still not the pay server.
    core::Settings::shared().set("web.allowedHosts", Json::array({"http://localhost:" + port}));
    // Scheme and host are matched whatever their case and the path with its case. The path must be
    // the whole match: a trailing slash, a longer name, a prefix or a query makes it another
    // address.
    struct Case {
        std::string url;
        bool success;
    } cases[] = {
        {base + "zhifu/success", true},
        {"HTTP://127.0.0.1:" + port + "/zhifu/success", true},
        {base + "zhifu/success#paid", true},  // the fragment never reaches the server
        {base + "zhifu/success?order=1", false},
        {base + "zhifu/success?paid=0", false},
        {base + "zhifu/successNOT", false},
        {base + "zhifu/success/", false},
        {base + "zhifu/success/x", false},
        {base + "zhifu/%73uccess", true},  // the same path: an escaped "s" is an "s" to the server
        {base + "ZHIFU/success", false},
        {base + "x/zhifu/success", false},
        {base + "pay/result?next=zhifu/success", false},
        {base + "rest.php?r=zhifu/success", false},
        {"http://localhost:" + port + "/zhifu/success", false},
        {"https://127.0.0.1:" + port + "/zhifu/success", false},
        {"http://127.0.0.1:1/zhifu/success", false},
        {"http://pay.example.com/zhifu/success", false},
        {"zhifu/success", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(QHAlipayViewController::isPaySuccessAddress(c.url), c.success) << c.url;
}

// The checkout is another site's page: what it, its frames or its windows make the web view ask
// for or load settles nothing, nor does a page script's report when no opener asked to be told.
// Only the main frame committing the pay server's success page, answered 2xx, does.
TEST_F(AlipayPage, OnlyTheCommittedSuccessPageSettles) {
    const std::string success = server.baseUrl() + "zhifu/success";
    // The same server under another host name, which makes the checkout a foreign site to the pay
    // server at 127.0.0.1.
    const std::string checkout = "http://localhost:" + std::to_string(server.port()) + "/checkout";
    const auto html = [](const std::string& body) { return Reply::text(body, "text/html; charset=utf-8"); };
    // Two links lead to the success page: `pay` in the same window, used for the real payment at
    // the end, and `blank` in a new one, used by the second case.
    server.on("/checkout", html("<title>收银台</title><a id='pay' href='" + success + "'>确认付款</a>"
                                "<a id='blank' target='_blank' href='" + success + "'>新窗口</a>"));
    // The order page hands over to the checkout on its own site.
    Reply handOver = Reply::withStatus(302);
    handOver.headers = {{"Location", checkout}};
    server.on("/rest.php?r=rindex/alipaypaymentorder", handOver);
    server.on("/zhifu/successNOT", html("<title>near</title>"));
    server.on("/zhifu/elsewhere", html("<title>elsewhere</title>"));
    // Used as an answer of the success path itself: that address is requested, but the page
    // finally committed is the other one.
    Reply away = Reply::withStatus(302);
    away.headers = {{"Location", server.baseUrl() + "zhifu/elsewhere"}};
    // A page of the pay server, so its script has the bridge.
    const std::string reporting = server.baseUrl() + "zhifu/reported";
    server.on("/zhifu/reported", html("<title>已付款</title><script>CustomJS.activatedSuccess()</script>"));

    auto page = open(0);
    auto& web = *page->web;
    // The address alone is not enough, as it may already be the new one while the page is still
    // loading.
    auto shows = [&](const std::string& url) { return web.url() == url && !web.isLoading(); };
    ASSERT_TRUE(waitFor([&] { return shows(checkout); }, tallyo::test::kPageWait));
    // The scripts' reports, counted once the page has taken them.
    auto reports = std::make_shared<int>(0);
    // The handler already in place is kept and called first, so once the count rises the page has
    // dealt with the report. The counter is shared because the handler can outlive this test's
    // local variables.
    web.onBridgeCall = [reports, pass = web.onBridgeCall](const std::string& method, const Json& arguments) {
        if (pass) pass(method, arguments);
        if (method == "activatedSuccess") ++*reports;
    };
    // `landed` is the address the main frame must reach, query included. When it is empty the main
    // frame stays on the checkout, and another sign has to show that the attempt is over.
    struct Case {
        const char* name;
        Reply answer;  // of the success path
        std::string script;
        std::string landed;  // where the main frame ends up; empty: it stays on the checkout
        bool reports = false;  // the landed page's script reports the payment finished
    };
    const Case cases[] = {
        {"a frame of the checkout", html("<title>ok</title>"),
         "var f = document.createElement('iframe'); f.onload = function () { document.title = 'framed'; }; "
         "f.src = '" + success + "'; document.body.appendChild(f)", ""},
        {"a new window", html("<title>ok</title>"), "document.getElementById('blank').click()", success},
        {"a look-alike path", html("<title>ok</title>"), "location.href = '" + success + "NOT'", success + "NOT"},
        {"a query the pay server never sends", html("<title>ok</title>"), "location.href = '" + success + "?paid=0'",
         success + "?paid=0"},
        {"answered 404", Reply::withStatus(404, "<title>missing</title>"), "location.href = '" + success + "'", success},
        {"answered 500", Reply::withStatus(500, "<title>broken</title>"), "location.href = '" + success + "'", success},
        {"answered 204, nothing committed", Reply::withStatus(204), "location.href = '" + success + "'", ""},
        {"sent on elsewhere", away, "location.href = '" + success + "'", server.baseUrl() + "zhifu/elsewhere"},
        {"a script's report, no opener told", html("<title>ok</title>"), "location.href = '" + reporting + "'",
         reporting, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("/zhifu/success", c.answer);
        // Both counts are taken before the script runs, so that only what this case causes can end
        // the waits below.
        const size_t before = server.requestsTo("/zhifu/success").size();
        const int reportsBefore = *reports;
        // The added "; 1" makes the script end in a plain number, whatever its last statement
        // would otherwise return.
        auto ran = web.evaluateScriptAndWait(c.script + "; 1", 10);
        ASSERT_TRUE(ran.ok()) << ran.error();
        if (!c.landed.empty()) {
            ASSERT_TRUE(waitFor([&] { return shows(c.landed); }, tallyo::test::kPageWait)) << web.url();
            if (c.reports) {
                ASSERT_TRUE(waitFor([&] { return *reports > reportsBefore; }, tallyo::test::kPageWait));
            }
        } else {
            // The frame has loaded (the checkout says so), or the answer that brings no page has
            // come and gone.
            const bool framed = c.script.find("iframe") != std::string::npos;
            // The framed page's load handler sets the checkout's title to "framed". For the 204
            // there is no page to look for, so the wait is for one more request to the success
            // path and an idle web view.
            ASSERT_TRUE(waitFor([&] {
                if (framed) return web.title() == "framed";
                return server.requestsTo("/zhifu/success").size() > before && !web.isLoading();
            }, tallyo::test::kPageWait));
        }
        EXPECT_FALSE(page->settled());
        // Loading the checkout again gives each case the same start and also clears the title that
        // the frame case changed.
        web.loadURL(checkout);
        ASSERT_TRUE(waitFor([&] { return shows(checkout); }, tallyo::test::kPageWait));
    }
    // Checked once after the whole loop, so a settlement sent late by an earlier case is caught as
    // well.
    EXPECT_TRUE(server.requestsTo("/activate_account").empty());

    // The checkout's own link to the success page, committed with 200, is the payment.
    server.on("/zhifu/success", html("<title>支付成功</title>"));
    ASSERT_TRUE(web.evaluateScriptAndWait("document.getElementById('pay').click(); 1", 10).ok());
    // Same address as in the 404 and 500 cases; what differs is the 200 it is answered with.
    ASSERT_TRUE(waitFor([&] { return shows(success); }, tallyo::test::kPageWait));
    EXPECT_TRUE(page->settled());
    ASSERT_TRUE(waitForRequests("/activate_account", 1));
    EXPECT_EQ(server.requestsTo("/activate_account").back().param("r_id"), "7");
}

TEST_F(AlipayPage, OnePaymentSettlesOnce) {
    auto page = open(0);
    // The commit is handed to the page directly, so the test does not depend on a real load. The
    // address and the status of 200 are what make it count as a success.
    const ui::WebCommit success{server.baseUrl() + "zhifu/success", 200, false};
    page->webViewDidCommitLoad(*page->web, success);
    page->webViewDidCommitLoad(*page->web, success);
    // With no opener set, the script's report must not add a second settlement after the commits.
    page->activatedSuccess();
    ASSERT_TRUE(waitForRequests("/activate_account", 1));
    // Leaves time for a wrongly repeated settlement to reach the server before the count is taken.
    settle(0.5);
    EXPECT_EQ(server.requestsTo("/activate_account").size(), 1u);
    EXPECT_EQ(server.lastRequestTo("/activate_account").param("r_id"), "7");
    EXPECT_EQ(user()->money, "20.00") << "50.00 less the 30.00 the balance paid";
}

TEST_F(AlipayPage, TheBridgeReportGoesToTheOpenerOnce) {
    auto page = open(0);
    auto opener = std::make_shared<Opener>();
    // With an opener set, the script's report is passed on to it, and the page sends no settlement
    // of its own.
    page->setAlipayDelegate(opener);
    page->activatedSuccess();
    page->activatedSuccess();
    // The success page arriving after the report must neither tell the opener again nor start a
    // settlement.
    page->webViewDidCommitLoad(*page->web, {server.baseUrl() + "zhifu/success", 200, false});
    settle(0.3);
    EXPECT_EQ(opener->reports, 1);
    EXPECT_EQ(server.requestsTo("/activate_account").size(), 0u);
}

TEST_F(AlipayPage, ASkinPageSettlesNothing) {
    // Type 1 is the only difference from the tests above; the same commit and the same report now
    // lead to no request.
    auto page = open(1);
    page->webViewDidCommitLoad(*page->web, {server.baseUrl() + "zhifu/success", 200, false});
    page->activatedSuccess();
    settle(0.3);
    // The two counts are added so that one check covers both settlement routes.
    EXPECT_EQ(server.requestsTo("/activate_account").size() + server.requestsTo("/realname_certification").size(), 0u);
}
