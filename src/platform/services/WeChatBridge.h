#pragma once
// The WeChat client bridge: the app registers with it at launch; share and pay requests go
// through it, and WeChat's answers come back as addresses of the scheme of the registered app
// id. On Linux there is no WeChat client: the bridge keeps every request it was given and
// answers through the app's open-URL path when asked to (tests, the desktop shell).
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services {

// --- What a share request carries.
enum class WXScene { Session = 0, Timeline = 1 };

struct WXWebpageObject {
    std::string webpageUrl;
};
struct WXMusicObject {
    std::string musicUrl;
    std::string musicDataUrl;
};
struct WXImageObject {
    std::string imageData;  // PNG bytes
};

struct WXMediaMessage {
    std::string title;
    std::string description;
    std::string thumbData;  // PNG bytes; empty without a thumbnail
    std::string mediaTagName;
    std::string messageExt;
    enum class Kind { Webpage, Music, Image } kind = Kind::Webpage;
    WXWebpageObject webpage;
    WXMusicObject music;
    WXImageObject image;
};

struct SendMessageToWXReq {
    bool bText = false;
    std::string text;
    WXMediaMessage message;
    WXScene scene = WXScene::Session;
};

// A WeChat Pay order as the pay server signs it.
struct PayReq {
    // The app the order was signed for.
    std::string appId;
    std::string partnerId;
    std::string prepayId;
    std::string nonceStr;
    uint32_t timeStamp = 0;
    std::string package;
    std::string sign;
    // What the payment buys ("skin", a certification…), for whoever handles its result; not
    // part of what WeChat is sent.
    std::string purpose;
};

// --- What comes back.
enum class WXRespKind { SendMessage, Auth, Pay };

struct WXBaseResp {
    WXRespKind kind = WXRespKind::SendMessage;
    int errCode = 0;
    std::string errStr;
    std::string code;       // Auth only
    std::string returnKey;  // Pay only
    // Pay only: the purpose of the last pay request sent, the one this answer is taken to be
    // for (WeChat itself says nothing of it).
    std::string purpose;
};

// Told of what WeChat hands back; only answers of the registered app reach it.
class WXApiDelegate {
public:
    virtual ~WXApiDelegate() = default;
    virtual void onReq(const std::string& action) {}
    virtual void onResp(const WXBaseResp& response) {}
};

// The error codes WeChat answers with.
enum WXErrCode : int {
    WXSuccess = 0,
    WXErrCodeCommon = -1,
    WXErrCodeUserCancel = -2,
    WXErrCodeSentFail = -3,
    WXErrCodeAuthDeny = -4,
    WXErrCodeUnsupport = -5,
};

class WeChatBridge {
public:
    virtual ~WeChatBridge() = default;
    // The bridge the app talks to (the Linux one).
    static WeChatBridge& shared();

    virtual bool registerApp(const std::string& appId, const std::string& description) = 0;
    virtual bool isWXAppInstalled() = 0;
    virtual bool isWXAppSupportApi() = 0;
    virtual bool sendReq(const SendMessageToWXReq& request) = 0;
    virtual bool sendPayReq(const PayReq& request) = 0;
    // Reads an address WeChat handed back and tells `delegate`; false (and nothing told) when
    // the address is not of the scheme of the registered app id.
    virtual bool handleOpenURL(const std::string& url, WXApiDelegate* delegate) = 0;
    // The scheme WeChat answers this app with (the registered app id); empty before registering.
    virtual std::string urlScheme() const = 0;
};

// Keeps every registration and request so that tests and the desktop shell can see them.
// Whether a client "is installed" comes from the settings "services.wechat.clientInstalled" and
// "services.wechat.supportsApi" (no client on Linux unless set).
class LinuxWeChatBridge final : public WeChatBridge {
public:
    static LinuxWeChatBridge& instance();

    struct Registration {
        std::string appId;
        std::string description;
    };

    bool registerApp(const std::string& appId, const std::string& description) override;
    bool isWXAppInstalled() override;
    bool isWXAppSupportApi() override;
    bool sendReq(const SendMessageToWXReq& request) override;
    bool sendPayReq(const PayReq& request) override;
    bool handleOpenURL(const std::string& url, WXApiDelegate* delegate) override;
    std::string urlScheme() const override;

    std::vector<Registration> registrations() const;
    std::vector<SendMessageToWXReq> sentMessages() const;
    std::vector<PayReq> payRequests() const;
    void clearRequests();

    // What WeChat would hand back after the user finished: an address of this app's scheme
    // ("<appId>://sendmessage?errCode=0", "<appId>://pay?errCode=-2&returnKey=").
    std::string answerURL(WXRespKind kind, int errCode) const;
    // Hands that address to the app as WeChat does (ui::Application::receiveOpenURL).
    bool answer(WXRespKind kind, int errCode);

private:
    mutable std::mutex mutex_;
    std::vector<Registration> registrations_;
    std::vector<SendMessageToWXReq> sentMessages_;
    std::vector<PayReq> payRequests_;
    std::string lastPayPurpose_;
};

}  // namespace services
