#pragma once
// Named broadcasts between screens, delivered synchronously on the poster's thread.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Json.h"

namespace core {

struct Notification {
    const std::string& name;
    const Json& object;
    const Json& userInfo;
};

// Ends the observation when destroyed (or when reset()).
class ObserverToken {
public:
    virtual ~ObserverToken() = default;
};
using Observer = std::unique_ptr<ObserverToken>;

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // Observes `name` (every name when empty) until the token is destroyed.
    [[nodiscard]] Observer addObserver(const std::string& name, Handler handler);

    void post(const std::string& name);
    void post(const std::string& name, const Json& object);
    void post(const std::string& name, const Json& object, const Json& userInfo);

    NotificationCenter();
    ~NotificationCenter();

    struct Entry;
    void remove(const std::shared_ptr<Entry>& entry);

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace core
