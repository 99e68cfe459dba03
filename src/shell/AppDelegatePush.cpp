// Push messages: the device token, delivered payloads and the per-user message store.
#include <mutex>
#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/core/AppHome.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/core/JsonText.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Plist.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "shell/AppDelegate.h"

namespace {

const char* const kChatMessage = "NSNotification_home_updateChatViewMessage";
const char* const kADMessage = "NSNotification_home_updateADMessage";
const char* const kPushMessage = "NSNotification_home_updatePushMessage";

int64_t categoryForType(int64_t type) {
    if (type == 0 || type == 12 || type == 13) return 3;
    if (type == 11 || type == 15) return 4;
    if (type == 201) return 5;
    if (type >= 301 && type <= 306) return 6;
    if (type == 401) return 2;
    return 1;
}

int64_t isCanClickForType(int64_t type) {
    switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 9: case 14: case 16: case 17: case 19:
    case 201: case 301: case 306:
        return 0;
    default:
        return 1;
    }
}

bool allDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Stores run one at a time whichever thread the push client calls back on.
std::mutex& storeMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

std::string AppDelegate::getDateString(double secondsSince1970) {
    return core::formatDate(secondsSince1970, "yyyy-MM-dd HH:mm");
}

std::filesystem::path AppDelegate::pushMessageFilePath() const {
    std::string folder = "0";
    // The id becomes a folder name, so only a plain number is taken.
    if (globalModel && globalModel->userid && allDigits(*globalModel->userid)) folder = *globalModel->userid;
    return core::AppHome::documents() / folder / "message.plist";
}

void AppDelegate::savePushMessage(const std::string& text) {
    Json parsed = core::parseJson(text);
    Json record = parsed.is_object() ? parsed : Json::object();
    for (auto& [key, value] : record.items())
        if (value.is_null()) value = "";
    record["date"] = getDateString(core::now());
    record["isRead"] = false;

    const int64_t type = longValue(record, "type");
    record["category"] = categoryForType(type);

    auto& center = core::NotificationCenter::defaultCenter();
    if (type == 0 || type == 12 || type == 13) center.post(kChatMessage, record);
    if (type == 9) center.post(kADMessage);
    if (type == 10) return;
    // These types tell that the server changed the profile: log in again silently to fetch it.
    // Requests start on the main thread, whichever thread the push client calls back on.
    if (type == 5 || type == 7 || type == 14 || type == 16) {
        dispatch::main([] {
            if (auto delegate = sharedAppDelegate(); delegate && delegate->globalModel) delegate->globalModel->login();
        });
    }

    record["isCanClick"] = isCanClickForType(type);

    const int64_t qid = longValue(record, "qid");
    const int64_t aid = longValue(record, "aid");
    // The conversation on screen shows the message itself.
    if (qid != 0 && aid != 0 && globalModel && qid == globalModel->qid && aid == globalModel->aid) return;

    {
        std::lock_guard lock(storeMutex());
        const auto path = pushMessageFilePath();
        core::makeOwnerOnlyDirectories(path.parent_path());
        Json list = Json::array();
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            auto stored = core::readPlist(path);
            if (stored && stored.value().is_array()) {
                list = std::move(stored.value());
            } else {
                // Kept aside for inspection; the new message starts a fresh list rather than
                // being lost.
                core::moveAside(path);
            }
        }

        bool known = false;
        for (const auto& item : list)
            if (item == record) known = true;
        if (!known) {
            bool replaced = false;
            // A newer message of a conversation takes the place of the older one; a message
            // without a conversation never replaces anything.
            if (categoryForType(type) == 3 && (qid != 0 || aid != 0)) {
                for (auto& item : list) {
                    if (item.is_object() && longValue(item, "category") == 3 && longValue(item, "qid") == qid &&
                        longValue(item, "aid") == aid) {
                        item = record;
                        replaced = true;
                    }
                }
            }
            if (!replaced) list.insert(list.begin(), record);
        }
        (void)core::writePlistAtomically(path, list);
    }
    center.post(kPushMessage);
}

void AppDelegate::didRegisterForRemoteNotifications(const std::vector<uint8_t>& deviceToken) {
    static const char* const digits = "0123456789abcdef";
    std::string hex;
    hex.reserve(deviceToken.size() * 2);
    for (uint8_t byte : deviceToken) {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0xf]);
    }
    deviceTokenString = hex;
    dispatch::global([hex] { services::PushService::shared().registerDeviceToken(hex); });
}

void AppDelegate::didFailToRegisterForRemoteNotifications(const std::string&) {
    services::PushService::shared().registerDeviceToken("");
}

void AppDelegate::didReceiveRemoteNotification(const Json&) {
    ui::Application::shared().setApplicationIconBadgeNumber(0);
}

void AppDelegate::pushServiceDidRegisterClient(const std::string&) {
    if (!deviceTokenString.empty()) services::PushService::shared().registerDeviceToken(deviceTokenString);
}

void AppDelegate::pushServiceDidReceivePayload(const std::string& payloadId) {
    auto bytes = services::PushService::shared().retrievePayload(payloadId);
    if (!bytes) return;
    savePushMessage(*bytes);
}
