#include "platform/services/WeChatBridge.h"

namespace services {

WeChatBridge& WeChatBridge::shared() { return LinuxWeChatBridge::instance(); }

LinuxWeChatBridge& LinuxWeChatBridge::instance() {
    static LinuxWeChatBridge bridge;
    return bridge;
}

bool LinuxWeChatBridge::registerApp(const std::string& appId, const std::string& description) {
    std::lock_guard lock(mutex_);
    registrations_.push_back({appId, description});
    return !appId.empty();
}

std::vector<LinuxWeChatBridge::Registration> LinuxWeChatBridge::registrations() const {
    std::lock_guard lock(mutex_);
    return registrations_;
}

}  // namespace services
