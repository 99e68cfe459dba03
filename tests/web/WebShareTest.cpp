// A page's share on real WebKit, end to end: the page's share data opens the panel with its
// targets and thumbnail, the chosen sender hands the message to its bridge, the bridge's
// returning address goes through the app's open-URL routing, and the page's "onShareComplete"
// gets the share record. Also the failures and the text-message target.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/QHShareContent.h"
#include "platform/render/Image.h"
#include "platform/services/MessageComposer.h"
#include "platform/services/WeChatBridge.h"
#include "platform/ui/Popup.h"
#include "shell/AppDelegate.h"
#include "web/QHCommonWebViewController.h"
#include "web/WebPageFixture.h"

namespace {

using tallyo::test::Reply;
using tallyo::test::WebPageFixture;

const char* const kShareData =
    R"({"platfrom":"0,1","title":"标题","content":"内容","imgUrl":"thumb.png","shortlink":"http://example.com/s"})";

class WebShareTest : public WebPageFixture {
protected:
    void SetUp() override {
        WebPageFixture::SetUp();
        auto& settings = core::Settings::shared();
        settings.set("services.wechat.clientInstalled", true);
        settings.set("services.wechat.supportsApi", true);
        app = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(app);
        app->addAppShareMessage();
        services::LinuxWeChatBridge::instance().clearRequests();
        GlobalModel::parseGlobalModelWithLoginDictionary(loginAnswer()["data"]);
        auto picture = render::Image::filled({40, 40}, 1, ui::Color::rgb(0x0088fb));
        server.on("/thumb.png", Reply::text(picture->encodePNG(), "image/png"));
    }

    std::shared_ptr<QHCommonWebViewController> open() {
        auto screen = std::make_shared<QHCommonWebViewController>();
        screen->url = page("web-bridge.html");
        show(screen);
        web = screen->jsContext.lock();
        EXPECT_TRUE(web && waitForPage(*web, screen->url));
        EXPECT_TRUE(waitFor([&] { return screen->titleString() == "网页桥接"; }));
        return screen;
    }

    // The page calls CustomJS.share with `data`; waits for the panel.
    bool shareFromPage(QHCommonWebViewController& screen, const std::string& data) {
        run(*web, "CustomJS.share(" + Json(data).dump() + "); 1");
        return waitFor([&] { return ui::Popup::current(screen) != nullptr; });
    }

    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<ui::WebView> web;
};

TEST_F(WebShareTest, ShareFromAPageComesBackToItsOnShareComplete) {
    auto screen = open();
    ASSERT_TRUE(shareFromPage(*screen, kShareData));
    // The relative picture came from the main REST base; only the listed targets are offered.
    EXPECT_EQ(server.requestsTo("/thumb.png").size(), 1u);
    ASSERT_TRUE(screen->shareContent);
    EXPECT_TRUE(screen->shareContent->thumbImage);
    EXPECT_EQ(screen->shareContent->thumbImageUrl, server.url("thumb.png"));
    EXPECT_TRUE(ui::test::findByText("朋友圈", window));
    EXPECT_FALSE(ui::test::findByText("QQ好友", window));

    ASSERT_TRUE(tapTarget(*screen, 0));
    auto sent = services::LinuxWeChatBridge::instance().sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message.webpage.webpageUrl, "http://example.com/s");
    EXPECT_EQ(sent[0].message.title, "标题");
    EXPECT_EQ(sent[0].message.description, "内容");
    EXPECT_FALSE(sent[0].message.thumbData.empty());
    EXPECT_EQ(currentUser()->shareUrl, "http://example.com/s");
    ASSERT_TRUE(waitFor([&] { return ui::Popup::current(*screen) == nullptr; })) << "the panel closes";

    ASSERT_TRUE(services::LinuxWeChatBridge::instance().answer(services::WXRespKind::SendMessage, 0));
    ASSERT_TRUE(waitFor([&] { return run(*web, "received.length") == 1; }));
    Json record = Json::parse(run(*web, "received[0]").get<std::string>());
    EXPECT_EQ(record, (Json{{"platform", "Wechat"},
                            {"shareUrl", "http://example.com/s"},
                            {"imageUrl", server.url("thumb.png")}}));
    EXPECT_EQ(currentUser()->shareUrl, "") << "the share in flight is over";

    // The panel is made once and kept for the next share of the screen.
    auto panel = screen->shareButtonsView;
    ASSERT_TRUE(shareFromPage(*screen, kShareData));
    EXPECT_EQ(screen->shareButtonsView, panel);
}

TEST_F(WebShareTest, ShareDataThatIsNotJsonShowsTheFailureAndNoPanel) {
    auto screen = open();
    run(*web, "CustomJS.share('{not json'); 1");
    ASSERT_TRUE(waitFor([] { return ui::test::topAlert() != nullptr; }));
    EXPECT_EQ(ui::test::topAlert()->title(), "提示");
    EXPECT_EQ(ui::test::topAlert()->message(), "分享数据获取失败");
    EXPECT_TRUE(ui::test::answerAlert("确定"));
    settle();
    EXPECT_FALSE(ui::Popup::current(*screen));
    EXPECT_TRUE(server.requestsTo("/thumb.png").empty());
}

TEST_F(WebShareTest, TextMessageTargetComposesOrSaysTheDeviceCannot) {
    auto screen = open();
    const std::string data =
        R"({"platfrom":"5","title":"标题","content":"内容","imgUrl":"http://127.0.0.1:1/none.png","shortlink":"http://example.com/m"})";

    // Without text messaging: the alert, and the panel closes.
    ASSERT_TRUE(shareFromPage(*screen, data));
    EXPECT_FALSE(screen->shareContent->thumbImage) << "a picture that cannot be had leaves none";
    ASSERT_TRUE(tapTarget(*screen, 5));
    ASSERT_TRUE(ui::test::topAlert());
    EXPECT_EQ(ui::test::topAlert()->message(), "设备不支持短信功能");
    EXPECT_TRUE(ui::test::answerAlert("确定"));
    ASSERT_TRUE(waitFor([&] { return ui::Popup::current(*screen) == nullptr; }));

    // With it: the composer with title, description and link, and a sent message counts as a
    // share return.
    core::Settings::shared().set("services.sms.canSendText", true);
    services::MessageComposeViewController::clearSentBodies();
    ASSERT_TRUE(shareFromPage(*screen, data));
    ASSERT_TRUE(tapTarget(*screen, 5));
    auto composer = std::dynamic_pointer_cast<services::MessageComposeViewController>(screen->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->body, "标题内容http://example.com/m");
    composer->send();
    ASSERT_TRUE(waitFor([&] { return run(*web, "received.length") == 1; }));
    EXPECT_EQ(Json::parse(run(*web, "received[0]").get<std::string>())["platform"], "ShortMessage");
    EXPECT_TRUE(waitFor([&] { return screen->presentedViewController() == nullptr; }));
}

}  // namespace
