/*
 * Plays the WeChat side: share and pay requests are kept in lists, and returned addresses are
 * turned into delegate callbacks. Sending depends on two settings, while recognising an answer
 * depends on an app id having been registered, since that id is the URL scheme. The action part of
 * the address picks the kind of response. The purpose of a payment is not in the address, so it is
 * carried from sendPayReq to handleOpenURL in a shared field.
 */
#include "platform/services/WeChatBridge.h"

#include "platform/core/Settings.h"
#include "platform/services/ReturnURL.h"
#include "platform/ui/Application.h"

namespace services {

namespace {
const char* const kWeChatApp = "com.tencent.xin";

const char* actionOf(WXRespKind kind) {
    switch (kind) {
    case WXRespKind::SendMessage: return "sendmessage";
    case WXRespKind::Auth: return "oauth";
    case WXRespKind::Pay: return "pay";
    }
    // Reached only for a value outside the enumerators.
    return "sendmessage";
}
}  // namespace

WeChatBridge& WeChatBridge::shared() { return LinuxWeChatBridge::instance(); }

LinuxWeChatBridge& LinuxWeChatBridge::instance() {
    static LinuxWeChatBridge bridge;
    return bridge;
}

bool LinuxWeChatBridge::registerApp(const std::string& appId, const std::string& description) {
    std::lock_guard lock(mutex_);
    // An empty id is recorded as well, but the call returns false and urlScheme passes over it.
    registrations_.push_back({appId, description});
    return !appId.empty();
}

bool LinuxWeChatBridge::isWXAppInstalled() { return core::Settings::shared().boolean("services.wechat.clientInstalled"); }

bool LinuxWeChatBridge::isWXAppSupportApi() {
    return isWXAppInstalled() && core::Settings::shared().boolean("services.wechat.supportsApi");
}

bool LinuxWeChatBridge::sendReq(const SendMessageToWXReq& request) {
    // When this fails, nothing is recorded and, for payments, the remembered purpose stays as it
    // was.
    if (!isWXAppSupportApi()) return false;
    std::lock_guard lock(mutex_);
    sentMessages_.push_back(request);
    return true;
}

bool LinuxWeChatBridge::sendPayReq(const PayReq& request) {
    if (!isWXAppSupportApi()) return false;
    std::lock_guard lock(mutex_);
    payRequests_.push_back(request);
    // One purpose is remembered at a time: after sending "skin" and then "badge", a pay answer
    // carries "badge".
    lastPayPurpose_ = request.purpose;
    return true;
}

std::string LinuxWeChatBridge::urlScheme() const {
    std::lock_guard lock(mutex_);
    for (auto it = registrations_.rbegin(); it != registrations_.rend(); ++it) {
        if (!it->appId.empty()) return it->appId;
    }
    return {};
}

bool LinuxWeChatBridge::handleOpenURL(const std::string& url, WXApiDelegate* delegate) {
    ReturnURL parsed = parseReturnURL(url);
    if (!sameScheme(parsed.scheme, urlScheme())) return false;
    // An address of this app counts as handled even with no delegate to tell; the scheme test
    // comes first so that foreign addresses still return false.
    if (!delegate) return true;
    WXBaseResp response;
    if (parsed.action == "pay") {
        response.kind = WXRespKind::Pay;
        response.returnKey = parsed.fields["returnKey"];
        // The lock covers just this branch, so the delegate is called without it and may use the
        // bridge from its callback.
        std::lock_guard lock(mutex_);
        response.purpose = lastPayPurpose_;
    } else if (parsed.action == "oauth") {
        response.kind = WXRespKind::Auth;
        response.code = parsed.fields["code"];
    } else if (parsed.action == "sendmessage") {
        response.kind = WXRespKind::SendMessage;
    } else {
        // Any other action is passed on as a request, with its query fields left out.
        delegate->onReq(parsed.action);
        return true;
    }
    // A missing or unreadable code becomes the common error, so it cannot pass for success, which
    // is 0.
    response.errCode = fieldInt(parsed, "errCode", WXErrCodeCommon);
    response.errStr = parsed.fields["errStr"];
    delegate->onResp(response);
    return true;
}

std::vector<LinuxWeChatBridge::Registration> LinuxWeChatBridge::registrations() const {
    std::lock_guard lock(mutex_);
    return registrations_;
}

std::vector<SendMessageToWXReq> LinuxWeChatBridge::sentMessages() const {
    std::lock_guard lock(mutex_);
    return sentMessages_;
}

std::vector<PayReq> LinuxWeChatBridge::payRequests() const {
    std::lock_guard lock(mutex_);
    return payRequests_;
}

void LinuxWeChatBridge::clearRequests() {
    std::lock_guard lock(mutex_);
    sentMessages_.clear();
    payRequests_.clear();
    // Later pay answers carry an empty purpose until another payment is sent. Registrations stay,
    // so addresses are still recognised.
    lastPayPurpose_.clear();
}

std::string LinuxWeChatBridge::answerURL(WXRespKind kind, int errCode) const {
    std::string url = urlScheme() + "://" + actionOf(kind) + "?errCode=" + std::to_string(errCode);
    if (kind == WXRespKind::Pay) url += "&returnKey=";
    return url;
}

bool LinuxWeChatBridge::answer(WXRespKind kind, int errCode) {
    return ui::Application::shared().receiveOpenURL(answerURL(kind, errCode), kWeChatApp);
}

}  // namespace services
