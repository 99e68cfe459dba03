#pragma once
// The location service's manager, made and started at launch with the app's access key and
// kept for the run. On Linux there is no positioning service behind it: it keeps the key.
#include <memory>
#include <optional>
#include <string>

namespace services {

class LocationManager {
public:
    virtual ~LocationManager() = default;
    // A new manager (the Linux one).
    static std::shared_ptr<LocationManager> make();

    virtual bool start(const std::string& accessKey) = 0;
};
using LocationManagerPtr = std::shared_ptr<LocationManager>;

class LinuxLocationManager final : public LocationManager {
public:
    bool start(const std::string& accessKey) override;

    // The key of the last start; nullopt before any.
    const std::optional<std::string>& startedKey() const { return startedKey_; }

private:
    std::optional<std::string> startedKey_;
};

}  // namespace services
