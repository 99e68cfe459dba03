#pragma once
// The QQ client bridge: the app makes its authorisation object at launch and keeps it so the
// bridge can answer URLs that QQ hands back. On Linux the bridge keeps what it was given.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace services {

// The authorisation object of one QQ application id.
class QQAuth {
public:
    explicit QQAuth(std::string appId) : appId_(std::move(appId)) {}
    const std::string& appId() const { return appId_; }

private:
    std::string appId_;
};
using QQAuthPtr = std::shared_ptr<QQAuth>;

class QQBridge {
public:
    virtual ~QQBridge() = default;
    static QQBridge& shared();

    virtual QQAuthPtr makeAuth(const std::string& appId) = 0;
};

class LinuxQQBridge final : public QQBridge {
public:
    static LinuxQQBridge& instance();

    QQAuthPtr makeAuth(const std::string& appId) override;

    // The application ids of every authorisation object made, in order.
    std::vector<std::string> authAppIds() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> authAppIds_;
};

}  // namespace services
