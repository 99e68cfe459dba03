// Addresses handed back by WeChat, QQ and Weibo, through the launched app: a share from the
// panel through a sender and the returning address to "NSNotification_WebView_ShareComplete",
// addresses of other schemes ignored, the invitation notice, WeChat Pay results with the silent
// re-login, and the Weibo token.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/QHShareButtonsView.h"
#include "foundation/QHShareContent.h"
#include "platform/core/Keychain.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/render/Image.h"
#include "platform/services/QQBridge.h"
#include "platform/services/WeChatBridge.h"
#include "platform/services/WeiboBridge.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/test/Driver.h"
#include "shell/AppDelegate.h"
#include "support/LoopbackServer.h"
#include "support/TestHome.h"

using tallyo::test::LoopbackServer;
using LoopReply = tallyo::test::Reply;

namespace {

// The path has no "invite" in it, so a share of this link is expected to post the completion
// notice alone and not the invitation one.
const char* const kLink = "http://127.0.0.1:8765/share/article/9.html";
const char* const kThumbUrl = "http://127.0.0.1:8765/upload/9.png";

// A sharing screen as the web pages are: it fills a payload, opens the panel as a popup and
// sends through the current model when a target is chosen.
class SharingScreen : public ui::ViewController, public QHShareButtonsViewDelegate {
public:
    // The test fills it before share(), and selectShareButton() passes the same object to
    // whichever sender is chosen.
    QHShareContent content;
    // Kept so that the test can compare it with the popup on screen and find its buttons by tag.
    // Each share() puts a new panel here.
    QHShareButtonsViewPtr panel;

    // Presents on this controller, so the screen has to be in the window first. It must also be
    // owned by a shared_ptr, because the panel's delegate is taken from shared_from_this().
    void share(int kind) {
        sharedAppDelegate()->globalModel->shareModel = kind;
        panel = QHShareButtonsView::make(
            ui::Rect{0, 0, ui::Screen::size().width - 20, QHShareButtonsView::viewForHeight()});
        // shared_from_this() is typed for the controller side of the class, and the delegate
        // interface is a separate base, so the pointer has to be cast across at run time.
        panel->delegate = std::dynamic_pointer_cast<QHShareButtonsViewDelegate>(shared_from_this());
        ui::Popup::present(*this, panel, ui::PopupAnimation::Fade, false);
    }
    // The index picks the sender: 0 and 1 go to WeChat, 2 and 3 to QQ, 4 to Weibo. Any other index
    // sends nothing but still records the link and closes the panel.
    void selectShareButton(int index) override {
        auto model = sharedAppDelegate()->globalModel;
        // Set before the send, because the returning address carries no link of its own here: the
        // completion notice takes its "shareUrl" from the model.
        model->shareUrl = content.url;
        switch (index) {
        case 0: model->shareLinkToWechatSession(content); break;
        case 1: model->shareLinkToWechatTimeline(content); break;
        case 2: model->shareLinkToQQ(content); break;
        case 3: model->shareLinkToQzone(content); break;
        case 4: model->shareLinkToSina(content); break;
        default: break;
        }
        dismissShareButtonsView();
    }
    void dismissShareButtonsView() override { ui::Popup::dismiss(*this, ui::PopupAnimation::Fade); }
};

// Launches a real delegate against a loopback server and records the four notices under test.
// Answers are then played through the service bridges, and tests read the outcome from posted, the
// model, the top alert and the server's request count.
class OpenURLTest : public ::testing::Test {
protected:
    // The order matters: the settings and the empty user defaults are in place before the launch,
    // and the observers are added only after it has settled, so nothing announced during start-up
    // ends up in posted.
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        auto& settings = core::Settings::shared();
        // Points the login request at the loopback server, which lets tests answer it or prove
        // that none was made.
        settings.set("api.mainBase", server.baseUrl());
        settings.set("services.wechat.clientInstalled", true);
        settings.set("services.qq.clientInstalled", true);
        core::UserDefaults::resetStandard();
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        ASSERT_TRUE(ui::Application::shared().launch(Json::object()));
        ui::test::settle();
        for (const char* name : {"NSNotification_WebView_ShareComplete", "NSNotification_InviteFriend_Success",
                                 "NSNotification_Mine_shimingrenzheng", "NSNotification_Mine_Activate"}) {
            // Notices are appended as they arrive, name and object together, so tests can check
            // their order as well as their content.
            observers.push_back(core::NotificationCenter::defaultCenter().addObserver(
                name, [this](const core::Notification& n) { posted.emplace_back(n.name, n.object); }));
        }
    }
    // The bridges are process-wide instances, so requests left in them would be counted by the
    // next test. Alerts are pressed away one at a time until none is on top, since a leftover one
    // would be found by a later topAlert().
    void TearDown() override {
        while (auto alert = ui::test::topAlert()) alert->pressButton(0);
        services::LinuxWeChatBridge::instance().clearRequests();
        services::LinuxQQBridge::instance().clearRequests();
        services::LinuxWeiboBridge::instance().clearRequests();
    }

    std::vector<std::string> postedNames() const {
        std::vector<std::string> names;
        for (const auto& [name, object] : posted) names.push_back(name);
        return names;
    }
    // Looks the model up on each call, so after a login it refers to whatever model the delegate
    // holds by then.
    GlobalModel& model() { return *delegate->globalModel; }

    LoopbackServer server;
    std::shared_ptr<AppDelegate> delegate;
    std::vector<std::pair<std::string, Json>> posted;
    // Declared after posted and therefore destroyed before it, while the vector that the handlers
    // append to still exists.
    std::vector<core::Observer> observers;
};

}  // namespace

// Runs the whole round trip once for each target: present the panel, tap a button, check that
// sending alone announces nothing, then play the answer and check the one notice and the cleared
// link.
TEST_F(OpenURLTest, ShareGoesFromThePanelThroughASenderToTheReturningAddress) {
    struct Case {
        int target;
        const char* platform;
        std::function<bool()> comeBack;
    };
    // The row number, the expected "platform" and the bridge that answers belong together.
    // WechatMoments answers with -2, a cancel, and still expects the same completion notice as a
    // successful share.
    const Case cases[] = {
        {0, "Wechat", [] { return services::LinuxWeChatBridge::instance().answer(services::WXRespKind::SendMessage, 0); }},
        {1, "WechatMoments", [] { return services::LinuxWeChatBridge::instance().answer(services::WXRespKind::SendMessage, -2); }},
        {2, "QQ", [] { return services::LinuxQQBridge::instance().answer(0); }},
        {3, "QZone", [] { return services::LinuxQQBridge::instance().answer(0); }},
        {4, "SinaWeibo", [] { return services::LinuxWeiboBridge::instance().answer("send", 0, "2.00t", "u1"); }},
    };
    auto screen = std::make_shared<SharingScreen>();
    screen->content.title = "文章";
    screen->content.url = kLink;
    screen->content.thumbImageUrl = kThumbUrl;
    screen->content.thumbImage = render::Image::filled({100, 100}, 1, ui::Color::rgb(0x2288cc));
    delegate->window->setRootViewController(screen);
    ui::test::settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        // One screen and one model serve all the rows, so the notices of the previous target have
        // to be dropped first.
        posted.clear();
        screen->share(0);
        ui::test::settle();
        ASSERT_EQ(ui::Popup::current(*screen), screen->panel);
        // Buttons are tagged 100 plus their index. Target 3, for example, is tag 103, which
        // reaches selectShareButton(3), then shareLinkToQzone(), and comes back as "QZone".
        ASSERT_TRUE(ui::test::tap(screen->panel->viewWithTag(100 + c.target)));
        ui::test::settle();
        EXPECT_EQ(ui::Popup::current(*screen), nullptr);
        EXPECT_EQ(model().shareUrl, kLink);
        // The send itself must stay silent, as the notice belongs to the returning address.
        EXPECT_TRUE(posted.empty());

        EXPECT_TRUE(c.comeBack());
        ASSERT_EQ(postedNames(), std::vector<std::string>{"NSNotification_WebView_ShareComplete"});
        EXPECT_EQ(posted[0].second, (Json{{"platform", c.platform}, {"shareUrl", kLink}, {"imageUrl", kThumbUrl}}));
        // The notice above still carried the link, so it is read for the notice before being
        // cleared. An empty link means that no share is in flight.
        EXPECT_EQ(model().shareUrl, "");
    }
    // Two targets share the WeChat bridge and two the QQ bridge, while Weibo has one, so each tap
    // led to exactly one send.
    EXPECT_EQ(services::LinuxWeChatBridge::instance().sentMessages().size(), 2u);
    EXPECT_EQ(services::LinuxQQBridge::instance().sentRequests().size(), 2u);
    EXPECT_EQ(services::LinuxWeiboBridge::instance().sentMessages().size(), 1u);
}

// Each address differs from a registered scheme in some way: another id, a registered id with
// extra letters after it, the wrong case, or no scheme at all. The scheme must match as a whole,
// not just by its beginning.
TEST_F(OpenURLTest, AddressesOfOtherSchemesAreIgnored) {
    const std::string urls[] = {
        "wx0000000000000000://sendmessage?errCode=0",
        "wx7b3fd06a91c4e8d2evil://pay?errCode=0",
        "QQ00000001://response_from_qq?error=0",
        "qq113E9D344://response_from_qq?error=0",  // lower case "qq" routes to Weibo
        "wb1111111111://response?kind=authorize&accessToken=stolen&userID=x",
        "tencent4629058372://qzapp",
        "http://127.0.0.1/invite",
        "",
        "wx",
    };
    // Puts an invitation share in flight, so an address accepted by mistake would show itself by
    // posting notices and emptying the link.
    model().shareUrl = "http://x/invite/1";
    model().shareDict = Json{{"platform", "QQ"}, {"shareUrl", "http://x/invite/1"}, {"imageUrl", ""}};
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        // Both entrances are tried, the application's and the delegate's own, and both have to
        // refuse.
        EXPECT_FALSE(ui::Application::shared().receiveOpenURL(url, "com.example.other"));
        EXPECT_FALSE(delegate->handleOpenURL(url));
    }
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(model().shareUrl, "http://x/invite/1");
    // The foreign "wb" address carried an access token, which must not reach the model.
    EXPECT_EQ(model().weiboToken, "");
    EXPECT_EQ(ui::test::topAlert(), nullptr);
}

TEST_F(OpenURLTest, EveryReturnOfARegisteredAppEndsTheShareInFlight) {
    // A link containing "invite" counts as an invitation unless it also matches "qashare", "cplan"
    // or "getProductInfo", which take precedence. An empty link is still completed but never
    // counts as an invitation.
    struct Case {
        std::string link;
        bool invitation;
    } cases[] = {
        {"http://h/invite?uid=7", true},
        {"http://h/qashare/invite", false},
        {"http://h/cplan?invite=1", false},
        {"http://h/getProductInfo/invite", false},
        {"http://h/weiyuedu/invite", true},  // "invite" is tested before "weiyuedu"
        {"http://h/cardinfo/1", false},
        {"", false},
    };
    auto& wechat = services::LinuxWeChatBridge::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        posted.clear();
        model().shareUrl = c.link;
        // An authorisation answer counts as a share return too.
        EXPECT_TRUE(wechat.answer(services::WXRespKind::Auth, 0));
        std::vector<std::string> expected{"NSNotification_WebView_ShareComplete"};
        if (c.invitation) expected.push_back("NSNotification_InviteFriend_Success");
        // Compares the whole list, so the completion notice must come first and the invitation
        // notice second.
        EXPECT_EQ(postedNames(), expected);
        EXPECT_EQ(model().shareUrl, "");
        // The link is gone, so a second return announces no invitation.
        posted.clear();
        EXPECT_TRUE(wechat.answer(services::WXRespKind::SendMessage, 0));
        EXPECT_EQ(postedNames(), std::vector<std::string>{"NSNotification_WebView_ShareComplete"});
    }
    // handleOpenURL only routes.
    posted.clear();
    model().shareUrl = "http://h/invite";
    // Handing the address straight to the delegate reports it as accepted, but posts nothing and
    // leaves the link in place, unlike the answers played above.
    EXPECT_TRUE(delegate->handleOpenURL(wechat.answerURL(services::WXRespKind::SendMessage, 0)));
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(model().shareUrl, "http://h/invite");
}

// Codes 0 to -5 each have their own text, while codes outside that range, such as -6 and 1, share
// the general failure text.
TEST_F(OpenURLTest, WeChatPayResultCodes) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {0, "支付成功"},          {-1, "支付过程出错!"},      {-2, "用户取消支付"}, {-3, "支付请求发送失败"},
        {-4, "支付授权失败"},     {-5, "当前版本不支持此操作"}, {-6, "支付结果：失败！"}, {1, "支付结果：失败！"},
    };
    core::Settings::shared().set("services.wechat.supportsApi", true);
    auto& wechat = services::LinuxWeChatBridge::instance();
    // A single order serves all eight answers. Its purpose, "certification", is what lets code 0
    // activate afterwards.
    services::PayReq order;
    order.purpose = "certification";
    ASSERT_TRUE(wechat.sendPayReq(order));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(wechat.answer(services::WXRespKind::Pay, c.code));
        auto alert = ui::test::topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->message(), c.text);
        ASSERT_EQ(alert->numberOfButtons(), 1);
        // Tag 9999 marks the success alert. Confirming that one posts the activation notice, while
        // the alerts of the other codes have tag 0 and post nothing.
        EXPECT_EQ(alert->tag(), c.code == 0 ? 9999 : 0);
        posted.clear();
        ASSERT_TRUE(ui::test::answerAlert("确定"));
        // Without a saved password there is no re-login; only the success alert activates.
        core::RunLoop::main().runUntil([] { return false; }, 0.1);
        // The predicate above never holds, so the loop runs for its full 0.1 seconds, which gives
        // an unwanted login notice time to appear before the comparison.
        EXPECT_EQ(postedNames(), c.code == 0 ? std::vector<std::string>{"NSNotification_Mine_Activate"}
                                             : std::vector<std::string>{});
    }
    EXPECT_EQ(server.requestCount(), 0u);
    // A share answer is not a payment: no alert.
    EXPECT_TRUE(wechat.answer(services::WXRespKind::SendMessage, -2));
    EXPECT_EQ(ui::test::topAlert(), nullptr);
}

TEST_F(OpenURLTest, OnlyAPaidCertificationActivatesAfterItsSuccessAlert) {
    core::Settings::shared().set("services.wechat.supportsApi", true);
    auto& wechat = services::LinuxWeChatBridge::instance();
    struct Case {
        const char* purpose;
        bool activates;
    } cases[] = {{"certification", true}, {"recharge", false}, {"skin", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.purpose);
        services::PayReq order;
        order.purpose = c.purpose;
        // A new order for each row, because the answer itself does not say what was paid for: the
        // purpose of the latest request decides.
        ASSERT_TRUE(wechat.sendPayReq(order));
        EXPECT_TRUE(wechat.answer(services::WXRespKind::Pay, 0));
        ASSERT_TRUE(ui::test::topAlert());
        EXPECT_EQ(ui::test::topAlert()->message(), "支付成功");
        posted.clear();
        ASSERT_TRUE(ui::test::answerAlert("确定"));
        // No run loop turn lies between the button and this check, so the activation must be
        // posted while the alert is being answered.
        EXPECT_EQ(postedNames(), c.activates ? std::vector<std::string>{"NSNotification_Mine_Activate"}
                                             : std::vector<std::string>{});
    }
}

TEST_F(OpenURLTest, PaymentSuccessLogsInAgainWithTheSavedPassword) {
    core::Settings::shared().set("services.wechat.supportsApi", true);
    services::PayReq order;
    order.purpose = "certification";
    ASSERT_TRUE(services::LinuxWeChatBridge::instance().sendPayReq(order));
    core::UserDefaults::standard().setObject("account", "13800138000");
    // The password is filed under the account name, so the "account" default and this entry must
    // agree for the silent login to find it.
    ASSERT_TRUE(core::Keychain::shared().store("com.kvt.mate", "13800138000", "secret"));
    server.on("/login", LoopReply::text(tallyo::test::readFixture("login/login_answer.json"), "application/json"));

    EXPECT_TRUE(services::LinuxWeChatBridge::instance().answer(services::WXRespKind::Pay, 0));
    // The alert does not wait for the answer.
    ASSERT_TRUE(ui::test::topAlert());
    EXPECT_EQ(ui::test::topAlert()->message(), "支付成功");
    // The login is asynchronous. Its notice, awaited here for up to 5 seconds, shows that the
    // answer has been taken into the model, so the checks below must come after it.
    ASSERT_TRUE(core::RunLoop::main().runUntil(
        [&] {
            auto names = postedNames();
            return std::find(names.begin(), names.end(), "NSNotification_Mine_shimingrenzheng") != names.end();
        },
        5));
    EXPECT_EQ(server.lastRequestTo("/login").param("password"), "secret");
    EXPECT_EQ(model().userid, "77");
    // A login may put a new model in place, and the delegate has to hold the same one as the rest
    // of the app.
    EXPECT_EQ(delegate->globalModel, GlobalModel::sharedInstance());
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    // Activation waits for the button, so it comes after the login notice and is last in the list.
    EXPECT_EQ(postedNames().back(), "NSNotification_Mine_Activate");
}

TEST_F(OpenURLTest, WeiboAnswersKeepTheirTokenAndUser) {
    // The rows run against one model and build on each other, so their order matters: "authorize"
    // without a user keeps "u-send" from the row before. The kind "other" is accepted as an answer
    // but changes neither value.
    struct Case {
        const char* kind;
        std::string token, user;
        std::string expectToken, expectUser;
    } cases[] = {
        {"send", "2.00send", "u-send", "2.00send", "u-send"},
        {"authorize", "2.00auth", "", "2.00auth", "u-send"},  // an empty value keeps the last one
        {"pay", "", "u-pay", "2.00auth", "u-pay"},
        {"recommend", "2.00rec", "u-rec", "2.00rec", "u-rec"},
        {"other", "2.00no", "u-no", "2.00rec", "u-rec"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_TRUE(services::LinuxWeiboBridge::instance().answer(c.kind, 0, c.token, c.user));
        EXPECT_EQ(model().weiboToken, c.expectToken);
        EXPECT_EQ(model().weiboUserID, c.expectUser);
    }
}

TEST_F(OpenURLTest, MangledAnswersOfRegisteredAppsNeverCrash) {
    // The last string is given an explicit length because it has a NUL inside, at which a plain
    // literal would be cut off after "userID=a". The 44 covers its 43 characters and the closing
    // NUL.
    const std::string urls[] = {
        "wx7b3fd06a91c4e8d2://", "wx7b3fd06a91c4e8d2://pay", "wx7b3fd06a91c4e8d2://pay?errCode=%%%",
        "wx7b3fd06a91c4e8d2://pay?errCode=99999999999999999999", "wx7b3fd06a91c4e8d2://unknown?x=1",
        "QQ113E9D344:", "QQ113E9D344://response_from_qq?error=-99999999999",
        "wb3870264195://response", "wb3870264195://response?kind=send&accessToken=%E4%B8%&userID=%00",
        "wb3870264195://request?x", std::string("wb3870264195://response?kind=pay&userID=a\0b", 44),
    };
    std::vector<std::string> alerts;
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        EXPECT_TRUE(ui::Application::shared().receiveOpenURL(url, ""));
        // Empties the whole stack after each address, so that a second alert for the same address
        // would be counted too.
        while (auto alert = ui::test::topAlert()) {
            alerts.push_back(alert->message());
            alert->pressButton(0);
        }
    }
    // A pay answer without a readable code is a failure, never a success.
    EXPECT_EQ(alerts, std::vector<std::string>(3, "支付过程出错!"));
    EXPECT_EQ(server.requestCount(), 0u);
}
