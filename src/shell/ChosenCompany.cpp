/*
 * Keeps the chosen company as one record in the user defaults and reloads hosts from it. Both
 * writers fetch the stored record, replace its two company keys and save the whole, so other keys
 * survive. A grid choice reaches hosts through the broadcast, a login through each host's own
 * login observer.
 */
#include "shell/ChosenCompany.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/core/UserDefaults.h"

namespace chosen_company {

namespace {

Json storedRecord() {
    Json record = core::UserDefaults::standard().dictionaryForKey(kRecordKey);
    // Callers assign keys on the result, which needs an object; a missing or foreign value becomes
    // an empty one.
    return record.is_object() ? record : Json::object();
}

}  // namespace

Company read() {
    const Json record = storedRecord();
    return {longValue(record, "c_id"), strValue(record, "c_name").value_or("")};
}

void storeChoice(const Json& company) {
    Json record = storedRecord();
    record["c_id"] = strValue(company, "c_id").value_or("");
    record["c_name"] = strValue(company, "c_name").value_or("");
    core::UserDefaults::standard().setObject(kRecordKey, record);
    // Posted after the write, because the observers reload from the stored record.
    core::NotificationCenter::defaultCenter().post(kChangedNotification);
}

bool storeLogin(const Json& announcement) {
    if (intValue(announcement, "isLogOut") == 1) return false;
    Json record = storedRecord();
    auto user = currentUser();
    if (user->isLogin()) {
        record["c_id"] = user->c_id;
        record["c_name"] = notEmpty(user->c_name) ? user->c_name : std::string(kNoCompany);
    }
    core::UserDefaults::standard().setObject(kRecordKey, record);
    return true;
}

Host::Host(Reload reload, std::function<void(const Json&)> beforeLogin) {
    auto shared = std::make_shared<Reload>(std::move(reload));
    auto& center = core::NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver("NSNotification_Login_Success", [shared, beforeLogin](const core::Notification& note) {
        // Runs before storeLogin's check, so a login restored at start-up reaches it too.
        if (beforeLogin) beforeLogin(note.object);
        if (storeLogin(note.object)) (*shared)(read());
    }));
    observers_.push_back(center.addObserver(kChangedNotification, [shared](const core::Notification&) { (*shared)(read()); }));
}

}  // namespace chosen_company
