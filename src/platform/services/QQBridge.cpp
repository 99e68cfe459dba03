#include "platform/services/QQBridge.h"

namespace services {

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

std::vector<std::string> LinuxQQBridge::authAppIds() const {
    std::lock_guard lock(mutex_);
    return authAppIds_;
}

}  // namespace services
