/*
 * Plays the Weibo side: requests are accepted and kept in lists, and returned addresses become
 * responses for the delegate. A non-empty app key must be registered before any address is
 * recognised, because the key forms the URL scheme. answerURL and handleOpenURL are two ends of
 * one format: the field names written by the first are the ones read by the second, so they must
 * change together.
 */
#include "platform/services/WeiboBridge.h"

#include <nlohmann/json.hpp>

#include "platform/net/HttpClient.h"
#include "platform/services/ReturnURL.h"
#include "platform/ui/Application.h"

namespace services {

namespace {
const char* const kWeiboApp = "com.sina.weibo";
}  // namespace

WeiboBridge& WeiboBridge::shared() { return LinuxWeiboBridge::instance(); }

LinuxWeiboBridge& LinuxWeiboBridge::instance() {
    static LinuxWeiboBridge bridge;
    return bridge;
}

void LinuxWeiboBridge::enableDebugMode(bool enabled) {
    std::lock_guard lock(mutex_);
    debugMode_ = enabled;
}

bool LinuxWeiboBridge::isCanSSOInWeiboApp() {
    std::lock_guard lock(mutex_);
    // Asking changes state: the answer is always false, but each question is counted for
    // ssoQuestions.
    ++ssoQuestions_;
    return false;
}

bool LinuxWeiboBridge::registerApp(const std::string& appKey) {
    std::lock_guard lock(mutex_);
    registeredKeys_.push_back(appKey);
    return !appKey.empty();
}

bool LinuxWeiboBridge::sendRequest(const WBSendMessageToWeiboRequest& request) {
    std::lock_guard lock(mutex_);
    // Unlike the WeChat and QQ bridges, no installed client or registration is required here, so
    // every request is kept and reported as sent.
    sent_.push_back(request);
    return true;
}

bool LinuxWeiboBridge::sendAuthorizeRequest(const WBAuthorizeRequest& request) {
    std::lock_guard lock(mutex_);
    authorizeRequests_.push_back(request);
    return true;
}

std::string LinuxWeiboBridge::urlScheme() const {
    std::lock_guard lock(mutex_);
    for (auto it = registeredKeys_.rbegin(); it != registeredKeys_.rend(); ++it) {
        // The newest non-empty key is used: "123" followed by an empty key still gives "wb123".
        if (!it->empty()) return "wb" + *it;
    }
    return {};
}

bool LinuxWeiboBridge::handleOpenURL(const std::string& url, WeiboSDKDelegate* delegate) {
    ReturnURL parsed = parseReturnURL(url);
    if (!sameScheme(parsed.scheme, urlScheme())) return false;
    if (!delegate) return true;
    // Only the action "response" carries an answer; any other action goes to the delegate as a
    // request and its fields are not read.
    if (parsed.action != "response") {
        delegate->didReceiveWeiboRequest(parsed.action);
        return true;
    }
    WBBaseResponse response;
    // These references stay valid although the later lookups may insert missing fields, because
    // std::map does not move its elements on insertion. A missing field reads as an empty string.
    const std::string& kind = parsed.fields["kind"];
    response.statusCode = fieldInt(parsed, "statusCode", -1);
    const std::string& token = parsed.fields["accessToken"];
    const std::string& user = parsed.fields["userID"];
    if (kind == "send") {
        response.kind = WBResponseKind::SendMessage;
        // For a send, the token and user travel in the nested authorisation response; the other
        // kinds put them directly on the response.
        response.authResponse = WBAuthorizeResponse{token, user};
    } else {
        // A missing or unknown kind becomes Other and is still delivered, with its status code,
        // token and user.
        response.kind = kind == "authorize" ? WBResponseKind::Authorize
                        : kind == "pay"     ? WBResponseKind::Payment
                        : kind == "recommend" ? WBResponseKind::AppRecommend
                                              : WBResponseKind::Other;
        response.accessToken = token;
        response.userID = user;
    }
    // No lock is held here, so the delegate may call back into the bridge.
    delegate->didReceiveWeiboResponse(response);
    return true;
}

bool LinuxWeiboBridge::debugMode() const {
    std::lock_guard lock(mutex_);
    return debugMode_;
}

int LinuxWeiboBridge::ssoQuestions() const {
    std::lock_guard lock(mutex_);
    return ssoQuestions_;
}

std::vector<std::string> LinuxWeiboBridge::registeredKeys() const {
    std::lock_guard lock(mutex_);
    return registeredKeys_;
}

std::vector<WBSendMessageToWeiboRequest> LinuxWeiboBridge::sentMessages() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

std::vector<WBAuthorizeRequest> LinuxWeiboBridge::authorizeRequests() const {
    std::lock_guard lock(mutex_);
    return authorizeRequests_;
}

// Registered keys, the debug flag and the question count are kept, so the scheme still works after
// a clear.
void LinuxWeiboBridge::clearRequests() {
    std::lock_guard lock(mutex_);
    sent_.clear();
    authorizeRequests_.clear();
}

std::string LinuxWeiboBridge::answerURL(const std::string& kind, int statusCode, const std::string& accessToken,
                                        const std::string& userID) const {
    return urlScheme() + "://response?kind=" + net::percentEncode(kind) + "&statusCode=" + std::to_string(statusCode) +
           "&accessToken=" + net::percentEncode(accessToken) + "&userID=" + net::percentEncode(userID);
}

bool LinuxWeiboBridge::answer(const std::string& kind, int statusCode, const std::string& accessToken,
                              const std::string& userID) {
    return ui::Application::shared().receiveOpenURL(answerURL(kind, statusCode, accessToken, userID), kWeiboApp);
}

}  // namespace services
