/*
 * Plays the QQ side of sharing: accepted requests go into a list, and returned addresses become a
 * result code. An auth object must be made first, because its app id yields the URL scheme that
 * sending requires and that returned addresses are matched against. The answer path builds an
 * address in that scheme and gives it to the application; handleOpenURL stores the code it finds
 * for lastResult.
 */
#include "platform/services/QQBridge.h"

#include <charconv>
#include <cstdio>

#include "platform/core/Settings.h"
#include "platform/services/ReturnURL.h"
#include "platform/ui/Application.h"

namespace services {

namespace {
const char* const kQQApp = "com.tencent.mqq";
}

QQBridge& QQBridge::shared() { return LinuxQQBridge::instance(); }

LinuxQQBridge& LinuxQQBridge::instance() {
    static LinuxQQBridge bridge;
    return bridge;
}

QQAuthPtr LinuxQQBridge::makeAuth(const std::string& appId) {
    std::lock_guard lock(mutex_);
    authAppIds_.push_back(appId);
    return std::make_shared<QQAuth>(appId);
}

bool LinuxQQBridge::isQQInstalled() { return core::Settings::shared().boolean("services.qq.clientInstalled"); }

int LinuxQQBridge::send(const SendMessageToQQReq& request, bool toQZone) {
    // Both checks run before the lock because urlScheme locks the same mutex. A refused request is
    // not recorded.
    if (!isQQInstalled()) return EQQAPIQQNOTINSTALLED;
    if (urlScheme().empty()) return EQQAPIAPPNOTREGISTED;
    std::lock_guard lock(mutex_);
    sent_.push_back({request, toQZone});
    return EQQAPISENDSUCESS;
}

int LinuxQQBridge::sendReq(const SendMessageToQQReq& request) { return send(request, false); }
int LinuxQQBridge::sendReqToQZone(const SendMessageToQQReq& request) { return send(request, true); }

std::string LinuxQQBridge::schemeForAppId(const std::string& appId) {
    unsigned long long value = 0;
    auto [end, error] = std::from_chars(appId.data(), appId.data() + appId.size(), value);
    // The whole text must be consumed: "12a" stops early, and a number too large for 64 bits
    // reports an error; both give an empty scheme.
    if (appId.empty() || error != std::errc() || end != appId.data() + appId.size()) return {};
    char hex[32];
    // Pads to eight digits: "255" becomes "QQ000000FF". The longest result is 2 + 16 characters
    // and the terminator, which fits the buffer.
    std::snprintf(hex, sizeof hex, "QQ%08llX", value);
    return hex;
}

std::string LinuxQQBridge::urlScheme() const {
    std::lock_guard lock(mutex_);
    // The newest usable id wins: "255" followed by "abc" still gives the scheme of "255".
    for (auto it = authAppIds_.rbegin(); it != authAppIds_.rend(); ++it) {
        std::string scheme = schemeForAppId(*it);
        if (!scheme.empty()) return scheme;
    }
    return {};
}

bool LinuxQQBridge::handleOpenURL(const std::string& url) {
    ReturnURL parsed = parseReturnURL(url);
    if (!sameScheme(parsed.scheme, urlScheme())) return false;
    std::lock_guard lock(mutex_);
    // A missing or malformed "error" field counts as a failed send, not as success.
    lastResult_ = fieldInt(parsed, "error", EQQAPISENDFAILD);
    return true;
}

std::vector<std::string> LinuxQQBridge::authAppIds() const {
    std::lock_guard lock(mutex_);
    return authAppIds_;
}

std::vector<LinuxQQBridge::Sent> LinuxQQBridge::sentRequests() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

void LinuxQQBridge::clearRequests() {
    std::lock_guard lock(mutex_);
    sent_.clear();
    // The auth ids are kept, so the URL scheme survives a clear.
    lastResult_ = -1;
}

int LinuxQQBridge::lastResult() const {
    std::lock_guard lock(mutex_);
    return lastResult_;
}

std::string LinuxQQBridge::answerURL(int error) const {
    return urlScheme() + "://response_from_qq?error=" + std::to_string(error);
}

bool LinuxQQBridge::answer(int error) { return ui::Application::shared().receiveOpenURL(answerURL(error), kQQApp); }

}  // namespace services
