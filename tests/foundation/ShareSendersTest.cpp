// The share senders of GlobalModel: what each target's bridge is handed for every share kind,
// the client checks and their alerts, and the share record the returning address reports.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/QHShareContent.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/render/Image.h"
#include "platform/services/QQBridge.h"
#include "platform/services/WeChatBridge.h"
#include "platform/services/WeiboBridge.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/test/Driver.h"

namespace {

using services::QQApiObject;
using services::WXMediaMessage;

// Expected in three tests: as the music page of an audio lesson that has no link of its own, and
// as the redirect address of both the Weibo share and the Weibo sign-on.
const char* const kHome = "http://www.tallyo.com";

// The bridges, settings and application reached here are shared instances that outlive a test,
// while the model and payload are built anew for each one. What a test leaves in a shared instance
// therefore has to be set again in SetUp or cleared in TearDown.
class ShareSendersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Switched before the window is shown, so that work put on the main run loop from here on
        // follows the virtual clock and not real time.
        core::RunLoop::main().useVirtualClock();
        window = ui::test::showInWindow(std::make_shared<ui::ViewController>());
        auto& settings = core::Settings::shared();
        // Both clients are marked as installed again for each test, because the tests for an
        // absent client switch these shared settings off and do not restore them.
        settings.set("services.wechat.clientInstalled", true);
        settings.set("services.qq.clientInstalled", true);
        // The bridges get their app ids before any test sends through them.
        services::WeChatBridge::shared().registerApp("wx7b3fd06a91c4e8d2", "demo 2.0");
        (void)services::QQBridge::shared().makeAuth("4629058372");
        services::WeiboBridge::shared().registerApp("3870264195");
        // Title, description, page, picture address and audio address all differ, so a sender that
        // puts one into another's field fails the comparison. The two Chinese texts are also the
        // halves of the joined Weibo text.
        content.title = "标题";
        content.descrip = "描述";
        content.url = "http://127.0.0.1:8765/share/cplan/1.html";
        content.thumbImageUrl = "http://127.0.0.1:8765/upload/t.png";
        content.musicDataUrl = "http://127.0.0.1:8765/audio/1.mp3";
        // A tiny one-colour picture at scale 1. The tests compare its bytes exactly, so a sender
        // that resized it or encoded it in another format would fail.
        content.thumbImage = render::Image::filled({4, 4}, 1, ui::Color::rgb(0x336699));
        // The reference for every later picture comparison. It relies on the encoder giving the
        // same bytes each time it gets the same picture.
        thumbPNG = content.thumbImage->encodePNG();
    }
    // Several tests count the recorded requests or expect none, so leftovers from an earlier test
    // would break them. Open alerts are closed one at a time through their first button until none
    // is on top.
    void TearDown() override {
        services::LinuxWeChatBridge::instance().clearRequests();
        services::LinuxQQBridge::instance().clearRequests();
        services::LinuxWeiboBridge::instance().clearRequests();
        while (auto alert = ui::test::topAlert()) alert->pressButton(0);
    }

    // Returns a copy of the newest WeChat message. With nothing sent it records a failure and
    // hands back an empty message, since calling back() on an empty list would be undefined
    // behaviour.
    WXMediaMessage lastWeChat() {
        auto sent = services::LinuxWeChatBridge::instance().sentMessages();
        EXPECT_FALSE(sent.empty());
        return sent.empty() ? WXMediaMessage{} : sent.back().message;
    }

    std::shared_ptr<ui::Window> window;
    GlobalModel model;
    QHShareContent content;
    std::string thumbPNG;
};

}  // namespace

// Uses its own payload because SetUp has already filled the fixture's. The description has a
// default text while the title is empty, and the record holds its three keys from the start, so
// readers can look them up before any share.
TEST_F(ShareSendersTest, NewPayloadAndModelStartEmpty) {
    QHShareContent fresh;
    EXPECT_EQ(fresh.title, "");
    EXPECT_EQ(fresh.descrip, "[Tallyo]保险代理人移动展业+快速增员+专业学习+同行交流,用这1个就够了");
    EXPECT_EQ(fresh.thumbImage, nullptr);
    EXPECT_EQ(model.shareDict, (Json{{"platform", ""}, {"shareUrl", ""}, {"imageUrl", ""}}));
}

TEST_F(ShareSendersTest, WeChatChatMessageByKind) {
    using Kind = WXMediaMessage::Kind;
    // The kind is the number put into shareModel, and the other fields are what the message handed
    // to the bridge must contain.
    struct Case {
        int kind;
        Kind message;
        std::string title, description, tag;
    };
    // Audio repeats the title as its description. The picture rows expect no texts at all and a
    // different tag, and 9 stands for a number without a message form of its own: it gives the
    // same picture message as 2.
    const Case cases[] = {
        {0, Kind::Webpage, "标题", "描述", "WECHAT_TAG_JUMP_SHOWRANK"},
        {1, Kind::Webpage, "标题", "描述", "WECHAT_TAG_JUMP_SHOWRANK"},
        {3, Kind::Webpage, "标题", "描述", "WECHAT_TAG_JUMP_SHOWRANK"},
        {4, Kind::Webpage, "标题", "描述", "WECHAT_TAG_JUMP_SHOWRANK"},
        {5, Kind::Music, "标题", "标题", "WECHAT_TAG_JUMP_SHOWRANK"},
        {2, Kind::Image, "", "", "WECHAT_TAG_JUMP_APP"},
        {9, Kind::Image, "", "", "WECHAT_TAG_JUMP_APP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        model.shareModel = c.kind;
        model.shareLinkToWechatSession(content);
        // Requests pile up over the loop, so the last one belongs to the current kind. It is
        // copied before the next send can change the list.
        auto sent = services::LinuxWeChatBridge::instance().sentMessages().back();
        EXPECT_EQ(sent.scene, services::WXScene::Session);
        EXPECT_FALSE(sent.bText);
        const auto& m = sent.message;
        EXPECT_EQ(m.kind, c.message);
        EXPECT_EQ(m.title, c.title);
        EXPECT_EQ(m.description, c.description);
        EXPECT_EQ(m.mediaTagName, c.tag);
        // In a chat all kinds carry the preview, pictures included; the Moments test below expects
        // a picture to go without one.
        EXPECT_EQ(m.thumbData, thumbPNG);
        if (c.message == Kind::Webpage) {
            EXPECT_EQ(m.webpage.webpageUrl, content.url);
        }
        if (c.message == Kind::Music) {
            EXPECT_EQ(m.music.musicUrl, content.url);
            EXPECT_EQ(m.music.musicDataUrl, content.musicDataUrl);
        }
        // The picture kind sends the thumbnail as both the preview and the picture.
        if (c.message == Kind::Image) {
            EXPECT_EQ(m.image.imageData, thumbPNG);
        }
        // The whole record is compared, so a stray or absent key fails too. It keeps the picture's
        // address, whereas the message carries the picture's bytes.
        EXPECT_EQ(model.shareDict, (Json{{"platform", "Wechat"}, {"shareUrl", content.url}, {"imageUrl", content.thumbImageUrl}}));
    }
}

TEST_F(ShareSendersTest, WeChatMomentsMessageByKind) {
    using Kind = WXMediaMessage::Kind;
    // Beyond the chat fields this table checks the extra text and whether a preview is attached,
    // the two points where Moments messages differ from chat ones.
    struct Case {
        int kind;
        Kind message;
        std::string title, description, ext;
        bool thumbnail;
    };
    // For web pages the description moves into the extra text and the description field stays
    // empty. A picture keeps both texts here, unlike in a chat, but has no preview.
    const Case cases[] = {
        {2, Kind::Image, "标题", "描述", "", false},
        {5, Kind::Music, "标题", "标题", "", true},
        {0, Kind::Webpage, "标题", "", "描述", true},
        {1, Kind::Webpage, "标题", "", "描述", true},
        {4, Kind::Webpage, "标题", "", "描述", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        model.shareModel = c.kind;
        model.shareLinkToWechatTimeline(content);
        auto sent = services::LinuxWeChatBridge::instance().sentMessages().back();
        EXPECT_EQ(sent.scene, services::WXScene::Timeline);
        const auto& m = sent.message;
        EXPECT_EQ(m.kind, c.message);
        EXPECT_EQ(m.title, c.title);
        EXPECT_EQ(m.description, c.description);
        EXPECT_EQ(m.messageExt, c.ext);
        EXPECT_EQ(m.mediaTagName, "WECHAT_TAG_JUMP_SHOWRANK");
        // An empty string means that no preview was set, as for kind 2, whose picture travels in
        // the image data alone.
        EXPECT_EQ(m.thumbData, c.thumbnail ? thumbPNG : "");
        if (c.message == Kind::Image) {
            EXPECT_EQ(m.image.imageData, thumbPNG);
        }
        EXPECT_EQ(model.shareDict["platform"], "WechatMoments");
    }
}

TEST_F(ShareSendersTest, AudioLessonWithoutPageUsesTheHomePage) {
    // Clearing the page separates two values that are otherwise equal: the message falls back to
    // the home page, while the record keeps the empty address it was given.
    content.url.clear();
    content.thumbImageUrl.clear();
    model.shareModel = 5;
    model.shareLinkToWechatSession(content);
    EXPECT_EQ(lastWeChat().music.musicUrl, kHome);
    EXPECT_EQ(lastWeChat().description, "标题");
    // The second send adds a newer message, so the next lastWeChat() reads the Moments one.
    model.shareLinkToWechatTimeline(content);
    EXPECT_EQ(lastWeChat().music.musicUrl, kHome);
    EXPECT_EQ(model.shareDict, (Json{{"platform", "WechatMoments"}, {"shareUrl", ""}, {"imageUrl", ""}}));
}

TEST_F(ShareSendersTest, WeChatMissingOrTooOldSendsNothing) {
    struct Case {
        bool installed, supported;
        // An absent client and one that is installed but too old give different texts. Each row
        // turns off one condition, so the alert shows which check stopped the share.
        std::string alert;
    } cases[] = {{false, true, "未检测到相关客户端！"}, {true, false, "微信版本不支持！"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alert);
        core::Settings::shared().set("services.wechat.clientInstalled", c.installed);
        core::Settings::shared().set("services.wechat.supportsApi", c.supported);
        // Filled with values that no WeChat sender would write. Had the record been empty, a
        // sender that reset it could pass unnoticed.
        model.shareDict = Json{{"platform", "QQ"}, {"shareUrl", "earlier"}, {"imageUrl", ""}};
        const Json before = model.shareDict;
        // The check is called directly first, and its alert is answered before the senders run, so
        // the text compared belongs to this call and not to a sender.
        EXPECT_FALSE(model.checkWeixinEnable());
        ASSERT_TRUE(ui::test::topAlert());
        EXPECT_EQ(ui::test::topAlert()->message(), c.alert);
        ASSERT_TRUE(ui::test::answerAlert("关闭"));
        model.shareLinkToWechatSession(content);
        model.shareLinkToWechatTimeline(content);
        // Holds over both passes, as nothing clears the list between them: one message from either
        // sender in either pass would fail here.
        EXPECT_TRUE(services::LinuxWeChatBridge::instance().sentMessages().empty());
        EXPECT_EQ(model.shareDict, before);
        while (ui::test::topAlert()) ui::test::answerAlert("关闭");
    }
}

TEST_F(ShareSendersTest, QQAndQZoneContentByKind) {
    using Kind = QQApiObject::Kind;
    // The preview travels either as an address or as bytes, never both in these rows. The last two
    // fields describe how QZone is reached: by a request of its own or by a flag on the ordinary
    // one.
    struct Case {
        int kind;
        Kind object;
        std::string description, previewURL;
        bool previewData, toQZoneRequest;
        int qzoneFlag;
    };
    // Kinds 1 and 3 pass the picture's address and the rest pass its bytes. Audio again uses the
    // title as description, as it does for WeChat.
    const Case cases[] = {
        {1, Kind::News, "描述", "http://127.0.0.1:8765/upload/t.png", false, false, 1},
        {3, Kind::News, "描述", "http://127.0.0.1:8765/upload/t.png", false, false, 1},
        {0, Kind::News, "描述", "", true, false, 1},
        {4, Kind::News, "描述", "", true, false, 1},
        // Audio goes to QZone through its own request, without the flag.
        {5, Kind::Audio, "标题", "", true, true, 0},
        {2, Kind::Image, "描述", "", true, false, 1},
    };
    auto& qq = services::LinuxQQBridge::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Cleared on each pass so that exactly two requests remain: index 0 from the QQ sender and
        // index 1 from the QZone sender.
        qq.clearRequests();
        model.shareModel = c.kind;
        model.shareLinkToQQ(content);
        model.shareLinkToQzone(content);
        auto sent = qq.sentRequests();
        ASSERT_EQ(sent.size(), 2u);
        // Both targets must receive the same content; they may differ only in the route and flag
        // checked after this loop.
        for (const auto& s : sent) {
            const auto& o = s.request.message;
            EXPECT_EQ(o.kind, c.object);
            EXPECT_EQ(o.title, "标题");
            EXPECT_EQ(o.description, c.description);
            EXPECT_EQ(o.previewImageURL, c.previewURL);
            EXPECT_EQ(o.previewImageData, c.previewData ? thumbPNG : "");
            // A picture puts its full bytes into data, while news and audio carry a page link
            // instead.
            if (c.object == Kind::Image) {
                EXPECT_EQ(o.data, thumbPNG);
            } else {
                EXPECT_EQ(o.url, content.url);
            }
        }
        EXPECT_FALSE(sent[0].toQZone);
        EXPECT_EQ(sent[0].request.message.cflag, 0);
        EXPECT_EQ(sent[1].toQZone, c.toQZoneRequest);
        EXPECT_EQ(sent[1].request.message.cflag, c.qzoneFlag);
        // QZone was shared last, so its name has replaced the one written by the QQ sender.
        EXPECT_EQ(model.shareDict["platform"], "QZone");
        EXPECT_EQ(ui::test::topAlert(), nullptr);
    }
}

TEST_F(ShareSendersTest, QQMissingOffersTheDownloadInstead) {
    core::Settings::shared().set("services.qq.clientInstalled", false);
    const Json before = model.shareDict;
    // The same alert is answered both ways. Cancelling comes first and must open nothing, which is
    // why one opened address is expected after two rounds.
    for (const char* answer : {"取消", "确定"}) {
        SCOPED_TRACE(answer);
        model.shareLinkToQzone(content);
        auto alert = ui::test::topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->message(), "您还没有安装QQ,无法使用此功能,点击确定前往下载");
        EXPECT_EQ(alert->tag(), 100);
        ASSERT_TRUE(ui::test::answerAlert(answer));
    }
    // Only "确定" opens the store page.
    const auto& opened = ui::Application::shared().openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], core::Settings::shared().string("services.qq.downloadURL"));
    EXPECT_TRUE(services::LinuxQQBridge::instance().sentRequests().empty());
    // An offered download does not count as a share, so the record is as it was before both
    // attempts.
    EXPECT_EQ(model.shareDict, before);
}

TEST_F(ShareSendersTest, QQSendResultAlerts) {
    // Codes 3, 4 and 5 share one text. Success and the codes without a text, 7 and -2 here, stay
    // silent.
    struct Case {
        int code;
        const char* message;  // nullptr: no alert
    } cases[] = {
        {0, nullptr},          {1, "未检测到相关客户端"}, {2, "API接口不支持"}, {3, "发送参数错误"},
        {4, "发送参数错误"},   {5, "发送参数错误"},       {6, "App未注册"},     {-1, "发送失败"},
        {7, nullptr},          {-2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Fed directly with the code, so each result can be tried without making the bridge
        // produce it.
        model.handleSendResult(c.code);
        auto alert = ui::test::topAlert();
        if (!c.message) {
            EXPECT_EQ(alert, nullptr);
            continue;
        }
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->message(), c.message);
        ASSERT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
        // Closes the alert so that the next code is judged by its own; otherwise a silent code
        // such as 7 would find the alert of -1 still on top.
        alert->pressButton(0);
    }
}

TEST_F(ShareSendersTest, WeiboTextAndPictureByKind) {
    struct Case {
        int kind;
        bool thumbnail;
        // No value means the request has no text at all, which is different from an empty text.
        std::optional<std::string> text;
        bool picture;
    };
    const std::string link = content.url;
    const Case cases[] = {
        {1, true, "标题,描述" + link, true},
        {1, false, "标题,描述" + link, false},
        {3, false, "标题,描述" + link, false},
        {0, true, "标题,描述" + link, true},
        {0, false, "标题,描述" + link, true},  // an empty picture: the bridge decides
        {5, true, "标题," + link, true},
        {2, true, std::nullopt, true},
        {4, true, std::nullopt, true},
    };
    auto& weibo = services::LinuxWeiboBridge::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Works on a copy, so dropping the thumbnail in one row does not affect later rows or the
        // send after the loop.
        QHShareContent payload = content;
        if (!c.thumbnail) payload.thumbImage = nullptr;
        model.shareModel = c.kind;
        model.shareLinkToSina(payload);
        auto request = weibo.sentMessages().back();
        EXPECT_EQ(request.message.text, c.text);
        EXPECT_EQ(request.message.imageData.has_value(), c.picture);
        // Bytes are compared only when there was a thumbnail; for kind 0 without one, having a
        // value is all that is required.
        if (c.picture && c.thumbnail) {
            EXPECT_EQ(request.message.imageData, thumbPNG);
        }
        EXPECT_EQ(request.authRequest.redirectURI, kHome);
        EXPECT_EQ(request.authRequest.scope, "all");
        EXPECT_EQ(model.shareDict["platform"], "SinaWeibo");
    }
    // The token of the last Weibo answer goes with the request; none before the first.
    EXPECT_EQ(weibo.sentMessages().back().accessToken, std::nullopt);
    model.weiboToken = "2.00abc";
    model.shareLinkToSina(content);
    EXPECT_EQ(weibo.sentMessages().back().accessToken, "2.00abc");
}

TEST_F(ShareSendersTest, SmsOnlyRecordsTheShare) {
    // A picture address of blanks only is recorded as an empty one, while the page address is kept
    // as given.
    content.thumbImageUrl = "  ";
    model.shareLinkToSms(content);
    EXPECT_EQ(model.shareDict, (Json{{"platform", "ShortMessage"}, {"shareUrl", content.url}, {"imageUrl", ""}}));
    EXPECT_TRUE(services::LinuxWeChatBridge::instance().sentMessages().empty());
    EXPECT_TRUE(services::LinuxQQBridge::instance().sentRequests().empty());
    EXPECT_TRUE(services::LinuxWeiboBridge::instance().sentMessages().empty());
}

TEST_F(ShareSendersTest, PanelTargetsInTheirOrder) {
    // The numbers are positions in the share panel. 5 and -1 lie just outside either end and must
    // be refused.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "Wechat"}, {1, "WechatMoments"}, {2, "QQ"}, {3, "QZone"}, {4, "SinaWeibo"}, {5, ""}, {-1, ""}};
    for (const auto& [index, platform] : cases) {
        SCOPED_TRACE(index);
        // Reset on each pass, or index 5 would still show "SinaWeibo" from index 4 and hide that
        // nothing was recorded.
        model.shareDict["platform"] = "";
        const bool taken = model.shareLinkToTarget(index, content);
        EXPECT_EQ(model.shareDict["platform"], platform);
        EXPECT_EQ(taken, index >= 0 && index <= 4) << "a target outside the panel sends nothing";
    }
    const auto& sent = services::LinuxWeChatBridge::instance().sentMessages();
    // Of the seven calls, only indexes 0 and 1 may reach WeChat, once each and in that order, told
    // apart by their scene.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].scene, services::WXScene::Session);
    EXPECT_EQ(sent[1].scene, services::WXScene::Timeline);
}

TEST_F(ShareSendersTest, WeiboSignOnRequest) {
    model.weiboSSO();
    // Sign-on requests are listed apart from shared messages, so this count is not affected by
    // shares.
    auto requests = services::LinuxWeiboBridge::instance().authorizeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].redirectURI, kHome);
    EXPECT_EQ(requests[0].scope, "all");
    // Compared as parsed values, so spacing does not matter but types do: 123 has to be a number,
    // not text.
    EXPECT_EQ(requests[0].userInfo, Json::parse(R"({"SSO_From": "SendMessageToWeiboViewController",
        "Other_Info_1": 123, "Other_Info_2": ["obj1", "obj2"], "Other_Info_3": {"key1": "obj1", "key2": "obj2"}})"));
}
