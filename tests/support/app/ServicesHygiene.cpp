// The outside services' stand-ins forget what tests handed them, after each case.
#include "platform/services/AddressBook.h"
#include "platform/services/Analytics.h"
#include "platform/services/PushService.h"
#include "platform/services/QQBridge.h"
#include "platform/services/WeChatBridge.h"
#include "platform/services/WeiboBridge.h"
#include "support/TestHygiene.h"

namespace {

// Registers one step while the program's statics are initialised, through a lambda called on the
// spot. The step empties the requests and records kept by the shared service instances and sets
// address book access to granted, whatever a test chose.
const bool registered = [] {
    tallyo::test::addHygieneStep([] {
        services::LinuxWeChatBridge::instance().clearRequests();
        services::LinuxQQBridge::instance().clearRequests();
        services::LinuxWeiboBridge::instance().clearRequests();
        services::AddressBook::shared().setAccessGranted(true);
        services::LinuxPushService::instance().clearRecords();
        services::LinuxAnalytics::instance().clearRecords();
    });
    return true;
}();

}  // namespace
