// The share and pay bridges' side of returning addresses: only the scheme registered for each
// bridge is read, anything else is refused untouched, and no address crashes a reader. Also the
// text-message composer's two answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/services/MessageComposer.h"
#include "platform/services/QQBridge.h"
#include "platform/services/ReturnURL.h"
#include "platform/services/WeChatBridge.h"
#include "platform/services/WeiboBridge.h"
#include "platform/ui/Application.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "support/ReferencePicture.h"

namespace {

// Keeps answers and requests in separate lists, so a test can count the calls as well as read
// them.
struct WeChatHeard : services::WXApiDelegate {
    std::vector<services::WXBaseResp> responses;
    std::vector<std::string> requests;
    void onReq(const std::string& action) override { requests.push_back(action); }
    void onResp(const services::WXBaseResp& response) override { responses.push_back(response); }
};

struct WeiboHeard : services::WeiboSDKDelegate {
    std::vector<services::WBBaseResponse> responses;
    void didReceiveWeiboResponse(const services::WBBaseResponse& response) override { responses.push_back(response); }
};

// Hostile and malformed addresses: none may crash a reader.
const std::vector<std::string> kOdd = {
    "", ":", "://", "wx", "wx7b3fd06a91c4e8d2", "wx7b3fd06a91c4e8d2:", "wx7b3fd06a91c4e8d2://",
    "wx7b3fd06a91c4e8d2://pay?errCode=", "wx7b3fd06a91c4e8d2://pay?errCode=99999999999999999999",
    "wx7b3fd06a91c4e8d2://pay?errCode=%", "wx7b3fd06a91c4e8d2://pay?%zz=%4&&=&errCode=-2%",
    "wb3870264195://response?kind=send&accessToken=%E4%B8%", "QQ113E9D344://?error=abc",
    std::string("wx7b3fd06a91c4e8d2://pay?errCode=0\0x", 36), std::string(20000, '%'),
};

// The bridges are process-wide instances, so the fixture registers the same ids before each test,
// and the addresses in the tests are built around those ids.
class ShareBridgesTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        wechat.registerApp("wx7b3fd06a91c4e8d2", "demo 2.0");
        (void)qq.makeAuth("4629058372");
        weibo.registerApp("3870264195");
    }
    services::LinuxWeChatBridge& wechat = services::LinuxWeChatBridge::instance();
    services::LinuxQQBridge& qq = services::LinuxQQBridge::instance();
    services::LinuxWeiboBridge& weibo = services::LinuxWeiboBridge::instance();
};

}  // namespace

TEST_F(ShareBridgesTest, EachBridgeAnswersWithTheSchemeOfItsRegisteredId) {
    EXPECT_EQ(wechat.urlScheme(), "wx7b3fd06a91c4e8d2");
    // The QQ scheme is the app id in upper-case hexadecimal: 4629058372 is 113E9D344, nine digits,
    // so the id does not fit in 32 bits.
    EXPECT_EQ(qq.urlScheme(), "QQ113E9D344");
    EXPECT_EQ(weibo.urlScheme(), "wb3870264195");
    // Shorter values are padded with zeros to eight digits: 100424468 is 5FC5B14 in hexadecimal
    // and becomes 05FC5B14.
    EXPECT_EQ(services::LinuxQQBridge::schemeForAppId("100424468"), "QQ05FC5B14");
    // An id that is not a decimal number has no scheme, and the empty result says so.
    EXPECT_EQ(services::LinuxQQBridge::schemeForAppId("abc"), "");
    EXPECT_EQ(services::LinuxQQBridge::schemeForAppId(""), "");
}

TEST_F(ShareBridgesTest, WeChatReadsOnlyItsOwnScheme) {
    // The handled cases show that the scheme is compared without regard to case and that a slash
    // after the action is ignored. The refused ones are near misses: another id, the right id with
    // one character more, the bare prefix, and the id placed where a host belongs.
    struct Case {
        std::string url;
        bool handled;
        services::WXRespKind kind;
        int errCode;
    } cases[] = {
        {"wx7b3fd06a91c4e8d2://pay?errCode=-2&returnKey=", true, services::WXRespKind::Pay, -2},
        {"WX7B3FD06A91C4E8D2://pay/?errCode=0", true, services::WXRespKind::Pay, 0},
        {"wx7b3fd06a91c4e8d2://sendmessage?errCode=0", true, services::WXRespKind::SendMessage, 0},
        {"wx7b3fd06a91c4e8d2://oauth?code=abc&errCode=-4", true, services::WXRespKind::Auth, -4},
        // A pay answer without a readable code is a failure, never a success.
        {"wx7b3fd06a91c4e8d2://pay?errCode=zero", true, services::WXRespKind::Pay, -1},
        {"wx7b3fd06a91c4e8d2://pay", true, services::WXRespKind::Pay, -1},
        {"wx0000000000000000://pay?errCode=0", false, {}, 0},
        {"wx7b3fd06a91c4e8d2x://pay?errCode=0", false, {}, 0},
        {"wx://pay?errCode=0", false, {}, 0},
        {"http://wx7b3fd06a91c4e8d2/pay?errCode=0", false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A new listener for each address, so the count below covers that address alone: one
        // answer if handled, none if refused.
        WeChatHeard heard;
        EXPECT_EQ(wechat.handleOpenURL(c.url, &heard), c.handled);
        ASSERT_EQ(heard.responses.size(), c.handled ? 1u : 0u);
        // A refused address leaves the list empty, so there is no first response to read.
        if (!c.handled) continue;
        EXPECT_EQ(heard.responses[0].kind, c.kind);
        EXPECT_EQ(heard.responses[0].errCode, c.errCode);
    }
    // Each odd address goes to all three bridges. The return value is left unchecked, because some
    // of these carry a registered scheme and may rightly be handled; what counts is that nothing
    // is thrown.
    for (const auto& odd : kOdd) {
        WeChatHeard heard;
        EXPECT_NO_THROW(wechat.handleOpenURL(odd, &heard));
        EXPECT_NO_THROW(qq.handleOpenURL(odd));
        WeiboHeard weiboHeard;
        EXPECT_NO_THROW(weibo.handleOpenURL(odd, &weiboHeard));
    }
}

TEST_F(ShareBridgesTest, WeiboResponsesCarryTheirTokenWhereTheirKindPutsIt) {
    struct Case {
        std::string kind;
        services::WBResponseKind expected;
        // True for the kind whose token and user id come in the nested authResponse; the others
        // carry them in the response itself.
        bool inAuthPart;
    } cases[] = {
        {"send", services::WBResponseKind::SendMessage, true},
        {"authorize", services::WBResponseKind::Authorize, false},
        {"pay", services::WBResponseKind::Payment, false},
        {"recommend", services::WBResponseKind::AppRecommend, false},
        {"other", services::WBResponseKind::Other, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        WeiboHeard heard;
        // The bridge writes the address that it then reads. The token holds & and = and the user
        // id a space and a Chinese word, so they come back whole only if the fields are escaped on
        // the way out and decoded on the way in.
        const std::string url = weibo.answerURL(c.kind, 0, "2.00tok&en=", "用户 1");
        ASSERT_TRUE(weibo.handleOpenURL(url, &heard));
        ASSERT_EQ(heard.responses.size(), 1u);
        const auto& r = heard.responses[0];
        EXPECT_EQ(r.kind, c.expected);
        if (c.inAuthPart) {
            // The nested part may be absent, so it is checked before the lines below read through
            // it.
            ASSERT_TRUE(r.authResponse);
            EXPECT_EQ(r.authResponse->accessToken, "2.00tok&en=");
            EXPECT_EQ(r.authResponse->userID, "用户 1");
        } else {
            EXPECT_EQ(r.accessToken, "2.00tok&en=");
            EXPECT_EQ(r.userID, "用户 1");
        }
    }
    WeiboHeard none;
    EXPECT_FALSE(weibo.handleOpenURL("wb999://response?kind=authorize&accessToken=x", &none));
    EXPECT_TRUE(none.responses.empty());
}

TEST_F(ShareBridgesTest, QQRecordsTheResultOfItsOwnAnswersOnly) {
    // -1 stands for no result yet. It has to differ from 0, the success recorded at the end of
    // this test.
    EXPECT_EQ(qq.lastResult(), -1);
    // The scheme belongs to another app id, so the error=0 it carries must not be recorded as a
    // success.
    EXPECT_FALSE(qq.handleOpenURL("QQ00000001://response_from_qq?error=0"));
    EXPECT_EQ(qq.lastResult(), -1);
    EXPECT_TRUE(qq.handleOpenURL(qq.answerURL(0)));
    EXPECT_EQ(qq.lastResult(), 0);
}

TEST_F(ShareBridgesTest, ClientsAreMissingUnlessTheSettingsSayOtherwise) {
    EXPECT_FALSE(wechat.isWXAppInstalled());
    EXPECT_FALSE(wechat.sendReq({}));
    EXPECT_FALSE(qq.isQQInstalled());
    // QQ answers a send with a code where WeChat answers with a bool, so a missing client shows as
    // a code of its own here.
    EXPECT_EQ(qq.sendReq({}), services::EQQAPIQQNOTINSTALLED);
    EXPECT_FALSE(services::MessageComposeViewController::canSendText());
    // The same bridge instances change their answer without a new registration, so the setting is
    // read when a request is made.
    core::Settings::shared().set("services.wechat.clientInstalled", true);
    core::Settings::shared().set("services.qq.clientInstalled", true);
    EXPECT_TRUE(wechat.sendReq({}));
    EXPECT_EQ(qq.sendReq({}), services::EQQAPISENDSUCESS);
}

TEST_F(ShareBridgesTest, ReturnURLReader) {
    // The slash after the action is dropped, the first of two equal names wins (a stays 1),
    // %E4%BD%A0%20 decodes to 你 and a space, and a name without = is kept with an empty value. The
    // pair without a name does not turn its value into a field.
    auto url = services::parseReturnURL("wx1://pay/?a=1&b=%E4%BD%A0%20&a=2&c&=x#frag");
    EXPECT_EQ(url.scheme, "wx1");
    EXPECT_EQ(url.action, "pay");
    EXPECT_EQ(url.fields["a"], "1");
    EXPECT_EQ(url.fields["b"], "你 ");
    EXPECT_EQ(url.fields["c"], "");
    EXPECT_EQ(url.fields.count("x"), 0u);
    // Only a % followed by two hex digits is decoded. In %4%41%zz% the first % is followed by 4
    // and %, so it stays; %41 becomes A; %zz and the last % stay as they are.
    EXPECT_EQ(services::percentDecode("%4%41%zz%"), "%4A%zz%");
}

// ---- The text-message composer.

namespace {
// Results are appended and not overwritten, so a second answer from the same composer would show.
struct ComposeHeard : services::MessageComposeViewControllerDelegate {
    std::vector<services::MessageComposeResult> results;
    void messageComposeViewControllerDidFinishWithResult(services::MessageComposeViewController&,
                                                         services::MessageComposeResult result) override {
        results.push_back(result);
    }
};
}  // namespace

TEST_F(ShareBridgesTest, ComposerAnswersSentOrCancelledOnce) {
    struct Case {
        const char* button;
        services::MessageComposeResult result;
        // The bodies expected in the sent list; cancelling leaves it empty.
        std::vector<std::string> sent;
    } cases[] = {
        {"发送", services::MessageComposeResult::Sent, {"标题描述http://x/1"}},
        {"取消", services::MessageComposeResult::Cancelled, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The sent list is static and shared by all composers, so without this the cancel case
        // would still find the message sent in the case before.
        services::MessageComposeViewController::clearSentBodies();
        auto composer = std::make_shared<services::MessageComposeViewController>();
        composer->body = "标题描述http://x/1";
        // Empty data and an empty file name are each refused, so of the three attachments only the
        // last can travel with the message.
        EXPECT_FALSE(composer->addAttachmentData("", "image/jpg", "empty.jpg"));
        EXPECT_FALSE(composer->addAttachmentData("bytes", "image/jpg", ""));
        EXPECT_TRUE(composer->addAttachmentData("\xff\xd8 card", "image/jpg", "res.jpg"));
        auto heard = std::make_shared<ComposeHeard>();
        composer->messageComposeDelegate = heard;
        auto window = ui::test::showInWindow(composer);
        EXPECT_TRUE(ui::test::findByText("标题描述http://x/1", composer->view()));
        ASSERT_TRUE(ui::test::tapText(c.button, composer->view()));
        // The second tap still finds the button, but the composer has answered already and must
        // not report again.
        ASSERT_TRUE(ui::test::tapText(c.button, composer->view()));
        EXPECT_EQ(heard->results, std::vector<services::MessageComposeResult>{c.result});
        EXPECT_EQ(services::MessageComposeViewController::sentBodies(), c.sent);
        // A sent message keeps its attachments with its body.
        const auto sent = services::MessageComposeViewController::sentMessages();
        // In the cancel case both sizes are 0 and the loop below has nothing to visit.
        ASSERT_EQ(sent.size(), c.sent.size());
        for (const auto& message : sent) {
            ASSERT_EQ(message.attachments.size(), 1u);
            EXPECT_EQ(message.attachments[0].data, "\xff\xd8 card");
            EXPECT_EQ(message.attachments[0].type, "image/jpg");
            EXPECT_EQ(message.attachments[0].fileName, "res.jpg");
        }
    }
}

TEST_F(ShareBridgesTest, ComposerDrawsAsTheStoredPicture) {
    auto composer = std::make_shared<services::MessageComposeViewController>();
    composer->body = "分享标题分享描述http://127.0.0.1:8765/share/9.html";
    auto window = ui::test::showInWindow(composer);
    ui::test::settle();
    // Layout is brought up to date before the snapshot, which is taken at scale 2 and has to match
    // the scale of the stored picture.
    window->layoutIfNeeded();
    auto outcome =
        tallyo::test::compareWithReference(render::snapshot(*window, 2), "services/reference/message_composer.png");
    // Only a picture that differs from the stored one leaves a screenshot behind.
    ui::test::screenshotIfFailed(outcome == tallyo::test::ReferenceOutcome::Differs, "message_composer", window);
}
