// The skin purchase against a loopback server: the split in whole cents, both loads in either
// order, buying with red packets and balance, an apply refused and retried without a second buy,
// the outside payments (WeChat order refused, unusable signs, the Alipay page's order) and a
// purchase without a price that asks for it again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "microsite/MicrositeSupport.h"
#include "microsite/QHBuySkinViewController.h"
#include "microsite/MicrositeFixture.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/WeChatBridge.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/QHRedGoodsSelectControllerDelegate.h"

using tallyo::test::MicrositeFixture;
using tallyo::test::NamedScreen;
using tallyo::test::Reply;

namespace {

// themetype 0 and a price of 30.00 make this a skin still to be bought. The id is a number here
// but is compared as the text "2" in request parameters.
const Json kSkin = {{"theme_id", 2}, {"name", "中国红"}, {"price", "30.00"}, {"themetype", 0}};
// The two packets add up to 15.00, half the price, and their ids are joined as "12,15" when both
// are spent.
const Json kPackets = Json::parse(R"([{"r_id": "12", "money": "10.00"}, {"r_id": "15", "money": "5.00"}])");

// Builds the body of a price answer, with the amounts as text. The packet count is separate from
// the packet list served by the other load, so a test can set the two independently.
Json price(const std::string& total, const std::string& balance, const std::string& methods = "alipay,wxpay",
           int count = 2) {
    return {{"totalmoney", total}, {"accountmoney", balance}, {"paymethod", methods}, {"redpackagecount", count}};
}

// Stands where the skin preview would be beneath the purchase and counts how often it is told of
// success. That call must come once, and only after the apply has succeeded.
class Preview : public ui::ViewController, public QHBuySkinViewControllerDelegate {
public:
    int successes = 0;
    void buySkinSuccess() override { ++successes; }
};

// The red-packet chooser's stand-in: keeps its values and its opener.
class Chooser : public NamedScreen, public QHRedGoodsSelectDelegateTaker {
public:
    Chooser() : NamedScreen("QHRedGoodsSelectController") {}
    // The opener is held weakly, so the chooser does not keep the purchase screen alive; choose()
    // has to lock it before answering.
    void setRedGoodsSelectDelegate(std::weak_ptr<QHRedGoodsSelectControllerDelegate> taken) override { opener = taken; }
    std::weak_ptr<QHRedGoodsSelectControllerDelegate> opener;
};

class SkinPurchase : public MicrositeFixture {
protected:
    void SetUp() override {
        MicrositeFixture::SetUp();
        core::RunLoop::main().useVirtualClock();
        // The bridge and the settings are shared by the whole process, so pay requests and the
        // client flag left by another test are put right here.
        services::LinuxWeChatBridge::instance().clearRequests();
        core::Settings::shared().set("services.wechat.clientInstalled", true);
        standIn("QHAlipayViewController");
        // The factory stores the chooser it makes in the fixture, which lets choose() reach the
        // screen that the purchase opened by name.
        ui::ScreenRegistry::shared().add("QHRedGoodsSelectController", [this] {
            chooser = std::make_shared<Chooser>();
            return chooser;
        });
        server.on("/setmytheme", Reply::envelope(0, "ok", nullptr));
        server.on("/activate_account", Reply::envelope(0, "购买成功", nullptr));
    }
    void TearDown() override {
        // The factory captures this fixture, so it has to leave the shared registry before the
        // fixture is destroyed.
        ui::ScreenRegistry::shared().remove("QHRedGoodsSelectController");
        MicrositeFixture::TearDown();
    }

    // Opens the purchase over a preview and waits for both loads.
    void open(const Reply& priceReply = Reply::envelope(0, "ok", price("30.00", "25.00")),
              const Reply& redReply = Reply::envelope(0, "ok", kPackets)) {
        // Both routes are set before the screen is pushed, since its two loads must find them. The
        // skin and the delegate are also set before the push.
        server.on("/paymoneymsg", priceReply);
        server.on("/myredpacket", redReply);
        preview = std::make_shared<Preview>();
        show(preview);
        buy = std::make_shared<QHBuySkinViewController>();
        buy->dict = kSkin;
        buy->delegate = preview;
        nav->pushViewController(buy, false);
        ASSERT_TRUE(waitForRequests("/paymoneymsg", 1) && waitForRequests("/myredpacket", 1));
        // The wait above ends when the requests arrive, not when they are answered. 0.4 s is
        // longer than the 0.3 s delay the either-order test puts on one of the replies.
        settle(0.4);
    }

    // Chooses red packets through the chooser, as its "结算" answers.
    void choose(const Json& packets, double sum) {
        ASSERT_TRUE(ui::test::tap(buy->countButton));
        ui::test::settle();
        ASSERT_TRUE(chooser);
        // The purchase must hand the chooser the packets it has loaded and the full price. The
        // 30.0 below is fixed, so this helper only suits a price of 30.00.
        EXPECT_EQ(chooser->values["redArray"], buy->redGoodsArray);
        EXPECT_DOUBLE_EQ(chooser->values["totleMoney"].get<double>(), 30.0);
        auto opener = chooser->opener.lock();
        ASSERT_TRUE(opener);
        // The chooser is popped before the answer is given, so the purchase screen is on top again
        // when it receives the selection.
        nav->popViewController(false);
        opener->selectRedArray(packets, sum);
    }

    // Returns whether the button took the tap, and gives the reply 0.3 s to be handled. Callers
    // assert the result, so a hidden or covered button does not pass as "nothing was sent".
    bool tapPay() {
        bool tapped = ui::test::tap(buy->actionBtn);
        settle(0.3);
        return tapped;
    }

    std::shared_ptr<Preview> preview;
    std::shared_ptr<QHBuySkinViewController> buy;
    std::shared_ptr<Chooser> chooser;
};

}  // namespace

TEST(SkinPurchaseSplit, RedPacketsThenBalanceThenOutsideInWholeCents) {
    using Split = QHBuySkinViewController::Split;
    // All amounts are cents, and the expected pair is what the balance pays and what is left for
    // an outside payment. For 3000 due with 1000 in packets, 2000 remain; a balance of 500 pays
    // 500 and leaves 1500. Packets above the price leave zero, not a negative rest, and a balance
    // of -500 counts as 0, so the whole 2000 goes outside.
    struct Case {
        const char* what;
        int64_t total, red, balance;
        Split expected;
    } cases[] = {
        {"balance covers the rest", 3000, 1000, 2500, {2000, 0}},
        {"balance short", 3000, 1000, 500, {500, 1500}},
        {"packets above the price", 3000, 4000, 2500, {0, 0}},
        {"packets exactly the price", 3000, 3000, 0, {0, 0}},
        {"balance exactly the rest", 3000, 0, 3000, {3000, 0}},
        {"nothing to pay with", 3000, 0, 0, {0, 3000}},
        // 0.1 + 0.2 yuan chosen against 0.30 due: equal in cents, though not as doubles.
        {"tenth-yuan sums", centsOf(Json("0.30")), centsOf(0.1 + 0.2), 0, {0, 0}},
        {"0.1 + 0.2 short of 0.31", 31, centsOf(0.1 + 0.2), 0, {0, 1}},
        {"negative balance pays nothing", 3000, 1000, -500, {0, 2000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QHBuySkinViewController::split(c.total, c.red, c.balance), c.expected);
    }
}

TEST_F(SkinPurchase, AnswersInEitherOrderGiveTheSameAmounts) {
    for (bool priceFirst : {true, false}) {
        SCOPED_TRACE(priceFirst ? "price first" : "red packets first");
        // One reply is held back by 0.3 s in each pass, so whichever load comes second has to
        // bring the amounts up to date without losing what the first one set.
        open(Reply::envelope(0, "ok", price("30.00", "25.00")).delayed(priceFirst ? 0 : 0.3),
             Reply::envelope(0, "ok", kPackets).delayed(priceFirst ? 0.3 : 0));
        ASSERT_TRUE(waitFor([&] { return buy->priceLoaded() && !buy->redGoodsArray.empty(); }));
        EXPECT_EQ(buy->priceLabel->text(), "30.00元");
        // The packets are loaded but none is chosen, so they take nothing off the price: 30.00
        // less the balance of 25.00 leaves 5.00 to pay outside.
        EXPECT_EQ(buy->countLabel->text(), "请选择红包");
        EXPECT_EQ(buy->accountLabel->text(), "25.00元");
        EXPECT_EQ(buy->actionLabel->text(), "本次使用余额25.00元");
        EXPECT_FALSE(buy->otherView->isHidden()) << "5.00 remains";
        EXPECT_EQ(user()->money, "25.00") << "the balance answered becomes the user's";
        // Clears the recorded requests too; otherwise the waits in open() would be met at once by
        // the first pass's requests.
        server.reset();
    }
}

TEST_F(SkinPurchase, PacketsAndBalanceBuyThenApplyThenGoBack) {
    int moneyNotices = 0;
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_Mine_MoneyChanged", [&](const core::Notification&) { ++moneyNotices; });
    open();
    // Both packets take 15.00 off the 30.00, and the balance of 25.00 covers the other 15.00.
    // Nothing is left to pay outside, so the payment rows are hidden and the purchase goes
    // straight to the server.
    choose(kPackets, 15.0);
    EXPECT_EQ(buy->countLabel->text(), "15.00元");
    EXPECT_EQ(buy->actionLabel->text(), "本次使用余额15.00元");
    EXPECT_TRUE(buy->otherView->isHidden());

    ASSERT_TRUE(tapPay());
    // Success is reported only after both the purchase and the apply have been answered, so both
    // request lists are complete from here on.
    ASSERT_TRUE(waitFor([&] { return preview->successes == 1; }));
    const auto bought = server.requestsTo("/activate_account");
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0].param("r_id"), "12,15");
    EXPECT_EQ(bought[0].param("method"), "cash");
    EXPECT_EQ(bought[0].param("action"), "buyskin");
    EXPECT_EQ(bought[0].param("theme_id"), "2");
    EXPECT_FALSE(bought[0].param("type")) << "the red-packet list's own key";
    const auto applied = server.requestsTo("/setmytheme");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].param("theme_id"), "2");
    // EXPECT_FALSE on a parameter checks that it is absent. The purchase ran just before, so keys
    // left over from it would show up in this request.
    for (const char* key : {"action", "method", "r_id", "type"})
        EXPECT_FALSE(applied[0].param(key)) << key << ": each request carries only its own keys";
    EXPECT_EQ(user()->money, "10.00") << "25.00 less the 15.00 the balance paid";
    EXPECT_EQ(user()->skin_name, "中国红");
    EXPECT_EQ(moneyNotices, 2) << "once for the answered balance, once for the purchase";
    ui::test::settle();
    EXPECT_EQ(nav->topViewController(), preview);
}

TEST_F(SkinPurchase, AnApplyRefusedIsRetriedWithoutASecondBuy) {
    // A balance of 40.00 covers the whole price without packets, so a single tap buys and then
    // tries to apply.
    open(Reply::envelope(0, "ok", price("30.00", "40.00")));
    server.on("/setmytheme", Reply::envelope(1, "皮肤设置失败", nullptr));
    ASSERT_TRUE(tapPay());
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/setmytheme").size() == 1; }));
    settle(0.3);
    EXPECT_TRUE(ui::test::findByText("皮肤设置失败"));
    // The purchase is remembered although the apply failed. That is what sends the next tap to the
    // apply alone; without it the user would pay again.
    EXPECT_TRUE(buy->bought());
    EXPECT_EQ(user()->money, "10.00") << "40.00 less the price";
    EXPECT_EQ(preview->successes, 0);

    server.on("/setmytheme", Reply::envelope(0, "ok", nullptr));
    ui::test::advance(2.5);
    ASSERT_TRUE(tapPay());
    ASSERT_TRUE(waitFor([&] { return preview->successes == 1; }));
    // One purchase against two applies: the first apply was refused and only that step was
    // repeated.
    EXPECT_EQ(server.requestsTo("/activate_account").size(), 1u);
    EXPECT_EQ(server.requestsTo("/setmytheme").size(), 2u);
    EXPECT_EQ(user()->money, "10.00") << "the money is taken once";
}

TEST_F(SkinPurchase, WeChatOrderRefusedUnusableOrSent) {
    // The app id is read from the settings so that the sign matches whatever this build is set up
    // with. The foreign copy differs in that one field alone, so its rejection can only be due to
    // the id.
    const std::string appId = core::Settings::shared().string("services.wechat.appId");
    Json sign = {{"appid", appId},       {"partnerid", "1900000109"}, {"prepayid", "wx2026"}, {"noncestr", "n0nce"},
                 {"timestamp", "1797103845"}, {"package", "Sign=WXPay"}, {"sign", "C380BE"}};
    Json foreign = sign;
    foreign["appid"] = "wx0000000000000000";
    // The defaults describe a machine that can pay, so most rows give only the order's answer. A
    // refused order expects no alert, unlike a sign that cannot be used.
    struct Case {
        const char* what;
        Reply order;
        const char* alert;  // nullptr: none
        bool paid;
        bool installed = true;  // a WeChat client on this machine
        bool supportsApi = true;
        bool byTitle = false;  // WeChat Pay chosen by a tap on its row's title, not its radio
    } cases[] = {
        {"refused order", Reply::envelope(1, "下单失败", nullptr), nullptr, false},
        {"no ios_sign", Reply::envelope(0, "ok", Json::object()), "服务器返回数据错误", false},
        {"another app's sign", Reply::envelope(0, "ok", {{"ios_sign", foreign}}), "服务器返回数据错误", false},
        {"sign for this app", Reply::envelope(0, "ok", {{"ios_sign", sign}}), nullptr, true},
        {"chosen by the row's title", Reply::envelope(0, "ok", {{"ios_sign", sign}}), nullptr, true, true, true, true},
        // A machine that cannot pay is told so, as a share is, before any order is placed.
        {"no WeChat client", Reply::envelope(0, "ok", {{"ios_sign", sign}}), "未检测到相关客户端！", false, false},
        {"a WeChat too old", Reply::envelope(0, "ok", {{"ios_sign", sign}}), "微信版本不支持！", false, true, false},
    };
    // Each case opens its own screens and starts from cleared pay requests, so the counts at the
    // end of the loop belong to that case alone.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        services::LinuxWeChatBridge::instance().clearRequests();
        core::Settings::shared().set("services.wechat.clientInstalled", c.installed);
        core::Settings::shared().set("services.wechat.supportsApi", c.supportsApi);
        server.on("/rest.php?r=rindex/Wxpaymentorder2", c.order);
        open(Reply::envelope(0, "ok", price("30.00", "5.00")));
        // One packet of 10.00 and the balance of 5.00 leave 30.00 - 10.00 - 5.00 = 15.00, the sum
        // the order must carry.
        choose(Json::array({kPackets[0]}), 10.0);
        ASSERT_FALSE(buy->otherView->isHidden());
        if (c.byTitle) {
            // Where a person sees "微信支付": the row beneath the text takes the tap.
            auto title = ui::test::findByText("微信支付", buy->actionView);
            ASSERT_TRUE(title);
            // The middle of the title is converted to window coordinates and tapped there, so the
            // usual hit testing decides who receives it. Tapping the row's view directly would not
            // show that the text lets the tap through.
            window->tap(title->convertPointTo({title->bounds().midX(), title->bounds().midY()}, nullptr));
            EXPECT_TRUE(std::static_pointer_cast<ui::Button>(buy->actionView->viewWithTag(101))->isSelected());
            EXPECT_FALSE(std::static_pointer_cast<ui::Button>(buy->actionView->viewWithTag(100))->isSelected());
        } else {
            ASSERT_TRUE(ui::test::tap(buy->actionView->viewWithTag(101))) << "WeChat Pay row";
        }
        EXPECT_EQ(buy->selectIndex, 1);
        ASSERT_TRUE(tapPay());
        // Both flags must hold for an order to be placed. When either is false the alert has to
        // come first and no request may reach the server.
        const bool ordered = c.installed && c.supportsApi;
        if (ordered) {
            ASSERT_TRUE(waitFor([&] { return !server.requestsTo("/rest.php").empty(); }));
            settle(0.3);
            const auto order = server.lastRequestTo("/rest.php");
            EXPECT_EQ(order.param("money"), "15.00");
            EXPECT_EQ(order.param("r_id"), "12");
            EXPECT_EQ(order.param("action"), "buyskin");
        } else {
            EXPECT_TRUE(server.requestsTo("/rest.php").empty()) << "no order is placed";
        }
        EXPECT_FALSE(made.count("QHAlipayViewController")) << "the Alipay checkout stays closed";
        EXPECT_FALSE(ui::test::findByText("正在提交订单")) << "the order's HUD is down";
        EXPECT_FALSE(ui::test::findByText("下单失败")) << "a refused order is kept quiet";
        auto alert = ui::test::topAlert();
        if (c.alert) {
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->message(), c.alert);
            // Closes the alert so that it is not still on top when the next case looks for one.
            ui::test::answerAlert("确定");
        } else {
            EXPECT_FALSE(alert);
        }
        const auto paid = services::LinuxWeChatBridge::instance().payRequests();
        ASSERT_EQ(paid.size(), c.paid ? 1u : 0u);
        if (c.paid) {
            EXPECT_EQ(paid[0].partnerId, "1900000109");
            EXPECT_EQ(paid[0].prepayId, "wx2026");
            // The timestamp arrives as text in the sign and must reach the bridge as a number.
            EXPECT_EQ(paid[0].timeStamp, 1797103845u);
            EXPECT_EQ(paid[0].purpose, "skin");
        }
        // With money still to be paid outside, the balance purchase must not be sent, not even
        // once WeChat has been handed its request.
        EXPECT_TRUE(server.requestsTo("/activate_account").empty());
        server.reset();
        // The reset also removes the routes made in SetUp, so the apply route is put back for the
        // next case.
        server.on("/setmytheme", Reply::envelope(0, "ok", nullptr));
    }
}

TEST_F(SkinPurchase, AlipayPageGetsTheOrder) {
    open(Reply::envelope(0, "ok", price("30.00", "0.80", "wxpay,alipay", 1)));
    // The answer names wxpay first, yet the rows come out as 0 for Alipay and 1 for WeChat, so the
    // server's order does not decide which is selected.
    EXPECT_EQ(buy->actionView->methods(), (std::vector<int64_t>{0, 1})) << "Alipay first, selected";
    EXPECT_TRUE(std::static_pointer_cast<ui::Button>(buy->actionView->viewWithTag(100))->isSelected());
    ASSERT_TRUE(tapPay());
    auto page = made["QHAlipayViewController"];
    ASSERT_TRUE(page);
    EXPECT_EQ(page->values["type"], 1);
    const Json& order = page->values["dict"];
    // 30.00 less the balance of 0.80. The balance still lowers the sum although isusedaccount is 0
    // for a balance this small.
    EXPECT_EQ(order["money"], "29.20");
    EXPECT_EQ(order["isusedaccount"], 0) << "a balance under 1 yuan";
    EXPECT_EQ(order["isusedred"], 1) << "packets exist, though none was chosen";
    // No packet was chosen, so the id list is empty even though isusedred is 1; the flag does not
    // mean that a packet is being spent.
    EXPECT_EQ(order["r_id"], "");
    EXPECT_EQ(order["theme_id"], 2);
    EXPECT_EQ(order["uid"], "77");
    EXPECT_EQ(order["pwd"], "pw-hash");
    EXPECT_TRUE(server.requestsTo("/activate_account").empty());
}

TEST_F(SkinPurchase, WithoutAPriceConfirmAsksForItAgainAndNeverBuys) {
    open(Reply::envelope(1, "查询失败", nullptr), Reply::envelope(0, "ok", Json::array()));
    // The label falls back to 0.00 when the price is refused. That zero must not be taken for a
    // free skin, which is why the tap below may only ask for the price again.
    EXPECT_EQ(buy->priceLabel->text(), "0.00元");
    EXPECT_EQ(buy->countLabel->text(), "暂无可用红包");
    EXPECT_TRUE(buy->countButton->isHidden());
    ui::test::advance(2.5);
    ASSERT_TRUE(tapPay());
    // The first request was the failed load in open(); the second comes from the tap.
    ASSERT_TRUE(waitForRequests("/paymoneymsg", 2));
    settle(0.3);
    EXPECT_TRUE(server.requestsTo("/activate_account").empty());
    EXPECT_EQ(preview->successes, 0);

    server.on("/paymoneymsg", Reply::envelope(0, "ok", price("30.00", "40.00")));
    ui::test::advance(2.5);
    ASSERT_TRUE(tapPay());
    ASSERT_TRUE(waitFor([&] { return buy->priceLoaded(); }));
    // The new price is split as soon as it arrives: the balance of 40.00 covers all of the 30.00.
    // Buying takes another tap, made after the user has seen the amount.
    EXPECT_EQ(buy->actionLabel->text(), "本次使用余额30.00元");
    EXPECT_TRUE(server.requestsTo("/activate_account").empty()) << "the tap only fetched the price";
}

TEST(SkinPurchaseMoney, AmountsReadAndWrittenInWholeCents) {
    // No amount is nullopt and never 0, so unreadable input cannot pass as a free price. Leading
    // blanks and a trailing "元" are ignored. Fractions of a cent are rounded, not cut: 12.345
    // gives 1235. "1e400" is too large for a double and "nan" is not a number, so both give
    // nothing.
    struct Read {
        Json value;
        std::optional<int64_t> cents;
    } reads[] = {
        {"30.00", 3000}, {"19.9", 1990}, {" 5", 500},       {"-1", -100},          {12.345, 1235},
        {0.1 + 0.2, 30}, {"0.80元", 80},  {"abc", std::nullopt}, {"", std::nullopt}, {nullptr, std::nullopt},
        {Json::array(), std::nullopt}, {"1e400", std::nullopt}, {"nan", std::nullopt},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.value.dump());
        EXPECT_EQ(centsFrom(r.value), r.cents);
    }
    // The -5 row guards the sign: its whole-yuan part is 0, which has no sign of its own, so the
    // minus has to be written separately to get "-0.05". The 5 row checks that the cents are
    // padded to two digits.
    struct Write {
        int64_t cents;
        const char* text;
    } writes[] = {{0, "0.00"}, {5, "0.05"}, {-5, "-0.05"}, {123456, "1234.56"}, {-12800, "-128.00"}};
    for (const auto& w : writes) EXPECT_EQ(yuanText(w.cents), w.text);
}
