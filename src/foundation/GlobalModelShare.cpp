// The share senders of GlobalModel: each turns a share payload into the message its target's
// client bridge takes, by the current share kind, and records the share in shareDict.
#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareContent.h"
#include "platform/core/Settings.h"
#include "platform/render/Image.h"
#include "platform/services/QQBridge.h"
#include "platform/services/WeChatBridge.h"
#include "platform/services/WeiboBridge.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"

namespace {

// Tags put on the WeChat messages. Links and music carry the first in both scenes; the second goes
// only on a picture sent to a chat, while a picture for the timeline keeps the first.
const char* const kTagShowRank = "WECHAT_TAG_JUMP_SHOWRANK";
const char* const kTagApp = "WECHAT_TAG_JUMP_APP";
// Set on the download alert and tested again in its click handler, so both must keep using this
// one constant.
constexpr int64_t kQQDownloadAlertTag = 100;

// A null image gives an empty string, so the senders can pass a missing thumbnail without testing
// it first.
std::string png(const ui::ImagePtr& image) { return image ? image->encodePNG() : std::string(); }

// The maker's home page: the music address of an audio lesson without a page, and the Weibo
// redirect address.
std::string homePage() { return core::Settings::shared().string("services.share.homePage"); }

// The model is the delegate of its own QQ download alert: any button but the cancel button
// opens the store page of the QQ app.
void qqDownloadAlertClicked(ui::AlertView& alert, int64_t index) {
    // Both tests must hold: the cancel button only closes the alert, and an alert with another tag
    // never opens the store page.
    if (index != alert.cancelButtonIndex() && alert.tag() == kQQDownloadAlertTag) {
        ui::Application::shared().openURL(core::Settings::shared().string("services.qq.downloadURL"));
    }
}

// A gate for both QQ senders. False means the alert is already on screen and the caller must stop,
// so nothing is sent and nothing is recorded for that share.
bool qqInstalledOrOfferDownload() {
    if (services::QQBridge::shared().isQQInstalled()) return true;
    auto alert = std::make_shared<ui::AlertView>("提示", "您还没有安装QQ,无法使用此功能,点击确定前往下载",
                                                 std::weak_ptr<ui::AlertViewDelegate>(), "取消",
                                                 std::vector<std::string>{"确定"});
    alert->setTag(kQQDownloadAlertTag);
    // The click arrives through this callback, since the alert was made with an empty delegate.
    alert->onClick = qqDownloadAlertClicked;
    alert->show();
    return false;
}

// Builds the request shared by the QQ chat and Qzone senders. The link, title and description are
// filled in first, and each share kind then sets the object kind and preview, overriding what does
// not suit it.
services::SendMessageToQQReq qqRequest(const QHShareContent& content, int32_t shareModel) {
    services::QQApiObject object;
    object.url = content.url;
    object.title = content.title;
    object.description = content.descrip;
    switch (shareModel) {
    case 1:
    // Kinds 1 and 3 hand over the address of the thumbnail; kinds 0 and 4 make the same news
    // object but embed the picture's PNG bytes.
    case 3:
        object.kind = services::QQApiObject::Kind::News;
        object.previewImageURL = content.thumbImageUrl;
        break;
    case 0:
    case 4:
        object.kind = services::QQApiObject::Kind::News;
        object.previewImageData = png(content.thumbImage);
        break;
    case 5:
        object.kind = services::QQApiObject::Kind::Audio;
        // An audio share shows its title twice: the description set above is replaced here.
        object.description = content.title;
        object.previewImageData = png(content.thumbImage);
        break;
    default:
        // Kind 2 and unknown kinds go out as a bare picture. The link is cleared, and the PNG is
        // encoded once and used both as the picture and as its own preview.
        object.kind = services::QQApiObject::Kind::Image;
        object.url.clear();
        object.data = png(content.thumbImage);
        object.previewImageData = object.data;
        break;
    }
    return {object};
}

// Replaces the whole of shareDict, so it describes just the latest share. The senders call it
// after handing the request over, whatever the outcome, so an entry here does not prove that the
// share succeeded. A blank thumbnail address is stored as an empty string.
void recordShare(GlobalModel& model, const char* platform, const QHShareContent& content) {
    model.shareDict = Json{{"platform", platform},
                     {"shareUrl", content.url},
                     {"imageUrl", notEmpty(content.thumbImageUrl) ? content.thumbImageUrl : std::string()}};
}

}  // namespace

// Tells the user itself why WeChat cannot be used, so callers just return on false. Presence is
// tested before API support, which gives a missing app its own message instead of the one about
// the version.
bool GlobalModel::checkWeixinEnable() {
    auto& wechat = services::WeChatBridge::shared();
    if (!wechat.isWXAppInstalled()) {
        HdMsgBox::sharedInstance()->showAlertText(std::string("未检测到相关客户端！"));
        return false;
    }
    if (!wechat.isWXAppSupportApi()) {
        HdMsgBox::sharedInstance()->showAlertText(std::string("微信版本不支持！"));
        return false;
    }
    return true;
}

// A failed WeChat check returns before anything is built or recorded. After that the bridge's
// answer is returned unchanged, and the share is recorded even when that answer is false.
bool GlobalModel::shareLinkToWechatSession(const QHShareContent& content) {
    if (!checkWeixinEnable()) return false;
    services::SendMessageToWXReq request;
    request.bText = false;
    request.scene = services::WXScene::Session;
    auto& message = request.message;
    switch (shareModel) {
    case 0:
    case 1:
    case 3:
    case 4:
        message.kind = services::WXMediaMessage::Kind::Webpage;
        message.title = content.title;
        message.description = content.descrip;
        message.thumbData = png(content.thumbImage);
        message.webpage.webpageUrl = content.url;
        message.mediaTagName = kTagShowRank;
        break;
    case 5:
        message.kind = services::WXMediaMessage::Kind::Music;
        message.title = content.title;
        message.description = content.title;
        message.thumbData = png(content.thumbImage);
        // A lesson without a page still needs an address to open, so a blank one falls back to the
        // home page. The sound itself is addressed separately by musicDataUrl.
        message.music.musicUrl = notEmpty(content.url) ? content.url : homePage();
        message.music.musicDataUrl = content.musicDataUrl;
        message.mediaTagName = kTagShowRank;
        break;
    default:
        message.kind = services::WXMediaMessage::Kind::Image;
        message.thumbData = png(content.thumbImage);
        // Reuses the bytes just encoded, so the thumbnail and the full picture are identical.
        message.image.imageData = message.thumbData;
        message.mediaTagName = kTagApp;
        break;
    }
    const bool taken = services::WeChatBridge::shared().sendReq(request);
    recordShare(*this, "Wechat", content);
    return taken;
}

// Follows the same steps as the chat sender but treats unknown kinds differently: kind 7, say,
// becomes a web page here and a picture in a chat. The picture case is therefore named explicitly
// as 2.
bool GlobalModel::shareLinkToWechatTimeline(const QHShareContent& content) {
    if (!checkWeixinEnable()) return false;
    services::SendMessageToWXReq request;
    request.bText = false;
    request.scene = services::WXScene::Timeline;
    auto& message = request.message;
    message.mediaTagName = kTagShowRank;
    switch (shareModel) {
    case 2:
        message.kind = services::WXMediaMessage::Kind::Image;
        message.title = content.title;
        message.description = content.descrip;
        message.image.imageData = png(content.thumbImage);
        break;
    case 5:
        message.kind = services::WXMediaMessage::Kind::Music;
        message.title = content.title;
        message.description = content.title;
        message.thumbData = png(content.thumbImage);
        message.music.musicUrl = notEmpty(content.url) ? content.url : homePage();
        message.music.musicDataUrl = content.musicDataUrl;
        break;
    default:
        message.kind = services::WXMediaMessage::Kind::Webpage;
        message.title = content.title;
        // For a web page in the timeline the descriptive text travels in messageExt and the
        // description field stays unset, unlike in the chat sender.
        message.messageExt = content.descrip;
        message.thumbData = png(content.thumbImage);
        message.webpage.webpageUrl = content.url;
        break;
    }
    const bool taken = services::WeChatBridge::shared().sendReq(request);
    recordShare(*this, "WechatMoments", content);
    return taken;
}

// Success is code 0. Known failure codes raise an alert through handleSendResult before the share
// is recorded; unknown ones return false without an alert.
bool GlobalModel::shareLinkToQQ(const QHShareContent& content) {
    if (!qqInstalledOrOfferDownload()) return false;
    const int code = services::QQBridge::shared().sendReq(qqRequest(content, shareModel));
    handleSendResult(code);
    recordShare(*this, "QQ", content);
    return code == 0;
}

bool GlobalModel::shareLinkToQzone(const QHShareContent& content) {
    if (!qqInstalledOrOfferDownload()) return false;
    auto request = qqRequest(content, shareModel);
    auto& qq = services::QQBridge::shared();
    int code;
    // Audio has its own Qzone call. The other kinds use the ordinary send, and cflag must be set
    // before it because it is what sets this request apart from the one shareLinkToQQ sends.
    if (shareModel == 5) {
        code = qq.sendReqToQZone(request);
    } else {
        request.message.cflag = 1;
        code = qq.sendReq(request);
    }
    handleSendResult(code);
    recordShare(*this, "QZone", content);
    return code == 0;
}

// Starts without an installed check, unlike the WeChat and QQ senders. Kinds 2 and 4 reach the
// default case and post the picture with no text.
bool GlobalModel::shareLinkToSina(const QHShareContent& content) {
    services::WBMessageObject message;
    switch (shareModel) {
    case 1:
    case 3:
        message.text = content.title + "," + content.descrip + content.url;
        if (content.thumbImage) message.imageData = png(content.thumbImage);
        break;
    case 0:
        message.text = content.title + "," + content.descrip + content.url;
        message.imageData = png(content.thumbImage);
        break;
    case 5:
        message.text = content.title + "," + content.url;
        message.imageData = png(content.thumbImage);
        break;
    default:
        message.imageData = png(content.thumbImage);
        break;
    }
    services::WBSendMessageToWeiboRequest request;
    request.message = std::move(message);
    request.authRequest.redirectURI = homePage();
    request.authRequest.scope = "all";
    // A blank token is left out, so the request then carries only the authorization part filled in
    // above.
    if (notEmpty(weiboToken)) request.accessToken = weiboToken;
    const bool taken = services::WeiboBridge::shared().sendRequest(request);
    recordShare(*this, "SinaWeibo", content);
    return taken;
}

// The index picks the target, while the member shareModel picks the form of the message; the two
// are independent. An index outside 0 to 4 returns false with nothing sent or recorded.
bool GlobalModel::shareLinkToTarget(int64_t index, const QHShareContent& content) {
    switch (index) {
        case 0: return shareLinkToWechatSession(content);
        case 1: return shareLinkToWechatTimeline(content);
        case 2: return shareLinkToQQ(content);
        case 3: return shareLinkToQzone(content);
        case 4: return shareLinkToSina(content);
        default: return false;
    }
}

// Just leaves the record; no message is sent from here.
void GlobalModel::shareLinkToSms(const QHShareContent& content) { recordShare(*this, "ShortMessage", content); }

// Turns a QQ send code into an alert. Codes 3, 4 and 5 share one text, and the early return in the
// default case guarantees that `text` is set by the time the alert is built.
void GlobalModel::handleSendResult(int code) {
    const char* text = nullptr;
    switch (code) {
    case 1: text = "未检测到相关客户端"; break;
    case 2: text = "API接口不支持"; break;
    case 3:
    case 4:
    case 5: text = "发送参数错误"; break;
    case 6: text = "App未注册"; break;
    case -1: text = "发送失败"; break;
    default: return;  // 0 (sent) and unknown codes
    }
    auto alert = std::make_shared<ui::AlertView>("提示", text, std::weak_ptr<ui::AlertViewDelegate>(), "取消");
    alert->show();
}

// Asks for authorization alone, with the same redirect address and scope that shareLinkToSina puts
// into its own request.
void GlobalModel::weiboSSO() {
    services::WBAuthorizeRequest request;
    request.redirectURI = homePage();
    request.scope = "all";
    request.userInfo = Json{{"SSO_From", "SendMessageToWeiboViewController"},
                            {"Other_Info_1", 123},
                            {"Other_Info_2", Json::array({"obj1", "obj2"})},
                            {"Other_Info_3", Json{{"key1", "obj1"}, {"key2", "obj2"}}}};
    services::WeiboBridge::shared().sendAuthorizeRequest(request);
}
