/*
 * Makes the Linux location manager, whose start stores the access key and succeeds unless the key
 * is empty.
 */
#include "platform/services/LocationService.h"

namespace services {

std::shared_ptr<LocationManager> LocationManager::make() { return std::make_shared<LinuxLocationManager>(); }

bool LinuxLocationManager::start(const std::string& accessKey) {
    startedKey_ = accessKey;
    return !accessKey.empty();
}

}  // namespace services
