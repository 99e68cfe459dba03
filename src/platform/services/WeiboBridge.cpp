#include "platform/services/WeiboBridge.h"

namespace services {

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
    ++ssoQuestions_;
    return false;
}

bool LinuxWeiboBridge::registerApp(const std::string& appKey) {
    std::lock_guard lock(mutex_);
    registeredKeys_.push_back(appKey);
    return !appKey.empty();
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

}  // namespace services
