/*
 * Keeps analytics calls in memory instead of sending them. Reporting calls append to a list, set a
 * flag or raise a counter, and the getters hand back what has gathered until clearRecords empties
 * it. Callers of Analytics::shared() and of LinuxAnalytics::instance() reach the same object, and
 * one mutex guards its state.
 */
#include "platform/services/Analytics.h"

#include <nlohmann/json.hpp>

namespace services {

Analytics& Analytics::shared() { return LinuxAnalytics::instance(); }

LinuxAnalytics& LinuxAnalytics::instance() {
    static LinuxAnalytics analytics;
    return analytics;
}

void LinuxAnalytics::startWithAppkey(const std::string& appKey, int reportPolicy, const std::optional<std::string>& channelId) {
    std::lock_guard lock(mutex_);
    starts_.push_back({appKey, reportPolicy, channelId});
}

void LinuxAnalytics::setEncryptEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    encryptEnabled_ = enabled;
}

void LinuxAnalytics::updateOnlineConfig() {
    std::lock_guard lock(mutex_);
    ++onlineConfigUpdates_;
}

void LinuxAnalytics::beginLogPageView(const std::string& pageName) {
    std::lock_guard lock(mutex_);
    // Begins and ends go into one list, so their order across pages is kept; nothing here pairs
    // them.
    pageViews_.push_back({pageName, true});
}

void LinuxAnalytics::endLogPageView(const std::string& pageName) {
    std::lock_guard lock(mutex_);
    pageViews_.push_back({pageName, false});
}

void LinuxAnalytics::event(const std::string& eventId, const Json& attributes) {
    // Compact text on one line, made before the lock is taken. With the replace handler, bytes
    // that are not valid UTF-8 become U+FFFD instead of making dump throw.
    std::string text = attributes.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::lock_guard lock(mutex_);
    events_.push_back({eventId, std::move(text)});
}

std::vector<LinuxAnalytics::Start> LinuxAnalytics::starts() const {
    std::lock_guard lock(mutex_);
    // The copy is made while the lock is still held, so the caller can walk it freely.
    return starts_;
}

bool LinuxAnalytics::encryptEnabled() const {
    std::lock_guard lock(mutex_);
    return encryptEnabled_;
}

int LinuxAnalytics::onlineConfigUpdates() const {
    std::lock_guard lock(mutex_);
    return onlineConfigUpdates_;
}

std::vector<LinuxAnalytics::PageView> LinuxAnalytics::pageViews() const {
    std::lock_guard lock(mutex_);
    return pageViews_;
}

std::vector<LinuxAnalytics::Event> LinuxAnalytics::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

}  // namespace services

void services::LinuxAnalytics::clearRecords() {
    std::lock_guard lock(mutex_);
    starts_.clear();
    encryptEnabled_ = false;
    onlineConfigUpdates_ = 0;
    pageViews_.clear();
    events_.clear();
}
