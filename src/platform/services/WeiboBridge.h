#pragma once
// The Weibo client bridge: debug mode, the single-sign-on question and the app key registered
// at launch; share and authorisation requests go through it and its answers come back as
// addresses of the scheme "wb" + the app key. On Linux there is no Weibo client: sign-on is
// never possible, the bridge keeps what it was given and answers through the app's open-URL
// path when asked to (tests, the desktop shell).
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"

namespace services {

struct WBAuthorizeRequest {
    std::string redirectURI;
    std::string scope;
    Json userInfo;
};

struct WBMessageObject {
    std::optional<std::string> text;
    std::optional<std::string> imageData;  // PNG bytes
};

struct WBSendMessageToWeiboRequest {
    WBMessageObject message;
    WBAuthorizeRequest authRequest;
    std::optional<std::string> accessToken;
};

enum class WBResponseKind { SendMessage, Authorize, Payment, AppRecommend, Other };

struct WBAuthorizeResponse {
    std::string accessToken;
    std::string userID;
};

struct WBBaseResponse {
    WBResponseKind kind = WBResponseKind::Other;
    int statusCode = 0;
    // The response's own token and user (authorisation, payment, recommendation).
    std::string accessToken;
    std::string userID;
    // A send-message response carries the authorisation it was made with.
    std::optional<WBAuthorizeResponse> authResponse;
};

class WeiboSDKDelegate {
public:
    virtual ~WeiboSDKDelegate() = default;
    virtual void didReceiveWeiboRequest(const std::string& action) {}
    virtual void didReceiveWeiboResponse(const WBBaseResponse& response) {}
};

class WeiboBridge {
public:
    virtual ~WeiboBridge() = default;
    static WeiboBridge& shared();

    virtual void enableDebugMode(bool enabled) = 0;
    virtual bool isCanSSOInWeiboApp() = 0;
    virtual bool registerApp(const std::string& appKey) = 0;
    virtual bool sendRequest(const WBSendMessageToWeiboRequest& request) = 0;
    virtual bool sendAuthorizeRequest(const WBAuthorizeRequest& request) = 0;
    // Reads an address Weibo handed back; false (and nothing told) when it is not of the
    // scheme of the registered app key.
    virtual bool handleOpenURL(const std::string& url, WeiboSDKDelegate* delegate) = 0;
    // "wb" + the registered app key; empty before registering.
    virtual std::string urlScheme() const = 0;
};

class LinuxWeiboBridge final : public WeiboBridge {
public:
    static LinuxWeiboBridge& instance();

    void enableDebugMode(bool enabled) override;
    bool isCanSSOInWeiboApp() override;
    bool registerApp(const std::string& appKey) override;
    bool sendRequest(const WBSendMessageToWeiboRequest& request) override;
    bool sendAuthorizeRequest(const WBAuthorizeRequest& request) override;
    bool handleOpenURL(const std::string& url, WeiboSDKDelegate* delegate) override;
    std::string urlScheme() const override;

    bool debugMode() const;
    int ssoQuestions() const;
    std::vector<std::string> registeredKeys() const;
    std::vector<WBSendMessageToWeiboRequest> sentMessages() const;
    std::vector<WBAuthorizeRequest> authorizeRequests() const;
    void clearRequests();

    // "wb<key>://response?kind=send&statusCode=0&accessToken=…&userID=…", handed to the app
    // as Weibo does. `kind` is "send", "authorize", "pay" or "recommend".
    std::string answerURL(const std::string& kind, int statusCode, const std::string& accessToken,
                          const std::string& userID) const;
    bool answer(const std::string& kind, int statusCode, const std::string& accessToken,
                const std::string& userID);

private:
    mutable std::mutex mutex_;
    bool debugMode_ = false;
    int ssoQuestions_ = 0;
    std::vector<std::string> registeredKeys_;
    std::vector<WBSendMessageToWeiboRequest> sent_;
    std::vector<WBAuthorizeRequest> authorizeRequests_;
};

}  // namespace services
