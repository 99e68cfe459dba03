/*
 * Keeps what the app gives the push client in memory and announces incoming payloads to the app's
 * delegate, with no network involved. Both accessors lead to one process-wide object whose mutex
 * guards its fields. A payload is stored under a fresh id first; the delegate is then told that id
 * and can fetch the bytes with retrievePayload. The delegate is held weakly, so whoever passes it
 * to startSdk must keep it alive or the notifications are dropped.
 */
#include "platform/services/PushService.h"

namespace services {

PushService& PushService::shared() { return LinuxPushService::instance(); }

LinuxPushService& LinuxPushService::instance() {
    static LinuxPushService service;
    return service;
}

core::Result<void> LinuxPushService::startSdk(const std::string& appId, const std::string& appKey,
                                              const std::string& appSecret, std::weak_ptr<PushServiceDelegate> delegate) {
    std::lock_guard lock(mutex_);
    // Recording comes before the check, so a start with an empty id, key or secret still appears
    // in starts() and still replaces the delegate, although the call returns a failure.
    starts_.push_back({appId, appKey, appSecret});
    delegate_ = std::move(delegate);
    if (appId.empty() || appKey.empty() || appSecret.empty()) return core::fail("the push service needs an id, a key and a secret");
    return {};
}

void LinuxPushService::runBackgroundEnable(bool enabled) {
    std::lock_guard lock(mutex_);
    backgroundEnabled_ = enabled;
}

void LinuxPushService::resume() {
    std::lock_guard lock(mutex_);
    ++resumeCount_;
}

void LinuxPushService::registerDeviceToken(const std::string& deviceToken) {
    std::lock_guard lock(mutex_);
    deviceTokens_.push_back(deviceToken);
}

void LinuxPushService::bindAlias(const std::string& alias) {
    std::lock_guard lock(mutex_);
    alias_ = alias;
    bindingLog_.push_back("bind:" + alias);
}

void LinuxPushService::unbindAlias(const std::string& alias) {
    std::lock_guard lock(mutex_);
    // Only the alias bound now is dropped: with "a" bound, unbinding "b" leaves "a" in place, yet
    // the log still gains "unbind:b".
    if (alias_ == alias) alias_.reset();
    bindingLog_.push_back("unbind:" + alias);
}

void LinuxPushService::setTags(const std::vector<std::string>& tags) {
    std::lock_guard lock(mutex_);
    tags_ = tags;
    std::string joined;
    // The comma goes before each tag but the first, so {"a", "b"} logs "tags:a,b" and an empty
    // list logs "tags:".
    for (size_t i = 0; i < tags.size(); ++i) joined += (i ? "," : "") + tags[i];
    bindingLog_.push_back("tags:" + joined);
}

std::optional<std::string> LinuxPushService::retrievePayload(const std::string& payloadId) {
    std::lock_guard lock(mutex_);
    // The entry stays after a read, so the same id can be fetched again until clearRecords.
    auto it = payloads_.find(payloadId);
    if (it == payloads_.end()) return std::nullopt;
    return it->second;
}

std::shared_ptr<PushServiceDelegate> LinuxPushService::delegate() const {
    std::lock_guard lock(mutex_);
    // Null when no delegate was set or its owner has let it go. The shared pointer keeps the
    // delegate alive while the caller runs its callback.
    return delegate_.lock();
}

std::string LinuxPushService::deliverPayload(const std::string& bytes) {
    std::string id;
    {
        // The lock must end with this block: delegate() takes the same non-recursive mutex, and so
        // does a delegate that calls retrievePayload from its callback. Either would deadlock if
        // it were still held.
        std::lock_guard lock(mutex_);
        id = "payload-" + std::to_string(nextPayload_++);
        payloads_[id] = bytes;
    }
    if (auto d = delegate()) d->pushServiceDidReceivePayload(id);
    return id;
}

void LinuxPushService::registerClient(const std::string& clientId) {
    if (auto d = delegate()) d->pushServiceDidRegisterClient(clientId);
}

std::vector<LinuxPushService::Start> LinuxPushService::starts() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

bool LinuxPushService::backgroundEnabled() const {
    std::lock_guard lock(mutex_);
    return backgroundEnabled_;
}

int LinuxPushService::resumeCount() const {
    std::lock_guard lock(mutex_);
    return resumeCount_;
}

std::vector<std::string> LinuxPushService::deviceTokens() const {
    std::lock_guard lock(mutex_);
    return deviceTokens_;
}

std::optional<std::string> LinuxPushService::alias() const {
    std::lock_guard lock(mutex_);
    return alias_;
}

std::vector<std::string> LinuxPushService::tags() const {
    std::lock_guard lock(mutex_);
    return tags_;
}

std::vector<std::string> LinuxPushService::bindingLog() const {
    std::lock_guard lock(mutex_);
    return bindingLog_;
}

}  // namespace services

// Drops the delegate too, so startSdk must run again before payloads are announced. The id counter
// keeps running: after "payload-2" comes "payload-3", and an id from before the clear finds
// nothing instead of a newer payload.
void services::LinuxPushService::clearRecords() {
    std::lock_guard lock(mutex_);
    starts_.clear();
    delegate_.reset();
    backgroundEnabled_ = false;
    resumeCount_ = 0;
    deviceTokens_.clear();
    alias_.reset();
    tags_.clear();
    bindingLog_.clear();
    payloads_.clear();
}
