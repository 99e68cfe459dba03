#pragma once
// The remote-push service client: started at launch with the app's id, key and secret; the
// device is bound to an alias and tags at login; payloads arrive through the delegate. On
// Linux no push server is reachable: the client keeps what it was given, and payloads come in
// through deliverPayload (the desktop shell and tests).
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace services {

// Callbacks of the push client, on the thread it calls back on.
class PushServiceDelegate {
public:
    virtual ~PushServiceDelegate() = default;
    virtual void pushServiceDidRegisterClient(const std::string& clientId) {}
    virtual void pushServiceDidReceivePayload(const std::string& payloadId) {}
};

class PushService {
public:
    virtual ~PushService() = default;
    static PushService& shared();

    virtual core::Result<void> startSdk(const std::string& appId, const std::string& appKey, const std::string& appSecret,
                                        std::weak_ptr<PushServiceDelegate> delegate) = 0;
    virtual void runBackgroundEnable(bool enabled) = 0;
    virtual void resume() = 0;
    virtual void registerDeviceToken(const std::string& deviceToken) = 0;
    virtual void bindAlias(const std::string& alias) = 0;
    virtual void unbindAlias(const std::string& alias) = 0;
    virtual void setTags(const std::vector<std::string>& tags) = 0;
    // The bytes of a delivered payload; nullopt when the client holds none under that id.
    virtual std::optional<std::string> retrievePayload(const std::string& payloadId) = 0;
};

class LinuxPushService final : public PushService {
public:
    static LinuxPushService& instance();

    struct Start {
        std::string appId;
        std::string appKey;
        std::string appSecret;  // kept in memory only, never written or logged
    };

    core::Result<void> startSdk(const std::string& appId, const std::string& appKey, const std::string& appSecret,
                                std::weak_ptr<PushServiceDelegate> delegate) override;
    void runBackgroundEnable(bool enabled) override;
    void resume() override;
    void registerDeviceToken(const std::string& deviceToken) override;
    void bindAlias(const std::string& alias) override;
    void unbindAlias(const std::string& alias) override;
    void setTags(const std::vector<std::string>& tags) override;
    std::optional<std::string> retrievePayload(const std::string& payloadId) override;

    // Hands `bytes` to the delegate as a delivered payload; returns its id.
    std::string deliverPayload(const std::string& bytes);
    // Tells the delegate that the client registered with the service.
    void registerClient(const std::string& clientId);

    std::vector<Start> starts() const;
    bool backgroundEnabled() const;
    int resumeCount() const;
    std::vector<std::string> deviceTokens() const;
    // The bound alias; nullopt when none (never bound, or unbound).
    std::optional<std::string> alias() const;
    std::vector<std::string> tags() const;
    // Every bind ("bind:ALIAS"), unbind ("unbind:ALIAS") and tag setting ("tags:A,B"), in order.
    std::vector<std::string> bindingLog() const;
    // Forgets every start, binding and payload (tests, between cases).
    void clearRecords();

private:
    std::shared_ptr<PushServiceDelegate> delegate() const;

    mutable std::mutex mutex_;
    std::vector<Start> starts_;
    std::weak_ptr<PushServiceDelegate> delegate_;
    bool backgroundEnabled_ = false;
    int resumeCount_ = 0;
    std::vector<std::string> deviceTokens_;
    std::optional<std::string> alias_;
    std::vector<std::string> tags_;
    std::vector<std::string> bindingLog_;
    std::map<std::string, std::string> payloads_;
    uint64_t nextPayload_ = 1;
};

}  // namespace services
