#pragma once
// The Weibo client bridge: debug mode, the single-sign-on question and the app key registered
// at launch. On Linux there is no Weibo client: sign-on is never possible and the bridge keeps
// what it was given.
#include <mutex>
#include <string>
#include <vector>

namespace services {

class WeiboBridge {
public:
    virtual ~WeiboBridge() = default;
    static WeiboBridge& shared();

    virtual void enableDebugMode(bool enabled) = 0;
    virtual bool isCanSSOInWeiboApp() = 0;
    virtual bool registerApp(const std::string& appKey) = 0;
};

class LinuxWeiboBridge final : public WeiboBridge {
public:
    static LinuxWeiboBridge& instance();

    void enableDebugMode(bool enabled) override;
    bool isCanSSOInWeiboApp() override;
    bool registerApp(const std::string& appKey) override;

    bool debugMode() const;
    int ssoQuestions() const;
    std::vector<std::string> registeredKeys() const;

private:
    mutable std::mutex mutex_;
    bool debugMode_ = false;
    int ssoQuestions_ = 0;
    std::vector<std::string> registeredKeys_;
};

}  // namespace services
