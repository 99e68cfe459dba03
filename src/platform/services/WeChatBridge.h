#pragma once
// The WeChat client bridge: the app registers with it at launch; share and pay requests go
// through it. On Linux there is no WeChat client, so the bridge keeps what it was given.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace services {

class WeChatBridge {
public:
    virtual ~WeChatBridge() = default;
    // The bridge the app talks to (the Linux one).
    static WeChatBridge& shared();

    virtual bool registerApp(const std::string& appId, const std::string& description) = 0;
};

// Keeps every registration so that tests and the desktop shell can see it.
class LinuxWeChatBridge final : public WeChatBridge {
public:
    static LinuxWeChatBridge& instance();

    struct Registration {
        std::string appId;
        std::string description;
    };

    bool registerApp(const std::string& appId, const std::string& description) override;

    std::vector<Registration> registrations() const;

private:
    mutable std::mutex mutex_;
    std::vector<Registration> registrations_;
};

}  // namespace services
