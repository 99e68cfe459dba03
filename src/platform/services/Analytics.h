#pragma once
// Usage analytics: started at launch with the app key; screens report page views and named
// events. On Linux nothing leaves the machine: the service keeps what it was given.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"

namespace services {

class Analytics {
public:
    virtual ~Analytics() = default;
    static Analytics& shared();

    virtual void startWithAppkey(const std::string& appKey, int reportPolicy, const std::optional<std::string>& channelId) = 0;
    virtual void setEncryptEnabled(bool enabled) = 0;
    virtual void updateOnlineConfig() = 0;
    virtual void beginLogPageView(const std::string& pageName) = 0;
    virtual void endLogPageView(const std::string& pageName) = 0;
    // A named event with its attributes (an object of texts).
    virtual void event(const std::string& eventId, const Json& attributes) = 0;
};

class LinuxAnalytics final : public Analytics {
public:
    static LinuxAnalytics& instance();

    struct Start {
        std::string appKey;
        int reportPolicy = 0;
        std::optional<std::string> channelId;
    };
    struct PageView {
        std::string pageName;
        bool begin = true;  // false for the end of the view
    };
    struct Event {
        std::string eventId;
        std::string attributes;  // compact JSON text
    };

    void startWithAppkey(const std::string& appKey, int reportPolicy, const std::optional<std::string>& channelId) override;
    void setEncryptEnabled(bool enabled) override;
    void updateOnlineConfig() override;
    void beginLogPageView(const std::string& pageName) override;
    void endLogPageView(const std::string& pageName) override;
    void event(const std::string& eventId, const Json& attributes) override;

    std::vector<Start> starts() const;
    bool encryptEnabled() const;
    int onlineConfigUpdates() const;
    std::vector<PageView> pageViews() const;
    std::vector<Event> events() const;
    // Forgets every start, page view and event (tests, between cases).
    void clearRecords();

private:
    mutable std::mutex mutex_;
    std::vector<Start> starts_;
    bool encryptEnabled_ = false;
    int onlineConfigUpdates_ = 0;
    std::vector<PageView> pageViews_;
    std::vector<Event> events_;
};

}  // namespace services
