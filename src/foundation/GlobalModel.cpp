/*
 * Builds the current user, either from a login answer or from the stored record, and makes it the
 * application delegate's globalModel. Both ways run in the same order: copy the profile, fill the
 * parameter sets from its user id and password, install the model, then post the login
 * notification. A login fills the one shared model in place and also stores the record and binds
 * push, while a restore installs the model UserDAO returns. The login check and the per-user page
 * address read the delegate's model, not the object they are called on.
 */
#include "foundation/GlobalModel.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "foundation/AppDelegateBase.h"
#include "foundation/JsonData.h"
#include "foundation/UserDAO.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/PushService.h"

namespace {

const char* const kLoginSuccess = "NSNotification_Login_Success";

// Guards the sharedModel pointer only; the fields of the model it points to are not covered by
// this lock.
std::mutex sharedMutex;
GlobalModelPtr sharedModel;

// The stream that plays lessons belongs to the app, not to one copy of the user: a model read
// anew (a saved change, a silent login) takes over the one that plays, so whoever plays it
// still hears its end and can stop it.
void install(const GlobalModelPtr& model) {
    auto delegate = sharedAppDelegateBase();
    // Without a delegate nothing is installed, yet the callers still post their notification and
    // return the model.
    if (!delegate) return;
    // This has to come before the assignment below, which drops the delegate's reference to the
    // old model and so the way to its stream. A model that already has a stream keeps its own.
    if (delegate->globalModel && delegate->globalModel != model && !model->audioStream)
        model->audioStream = delegate->globalModel->audioStream;
    delegate->globalModel = model;
}

// Sets `key` to `value`, or removes it for nil.
void setOrRemove(Json& parameters, const char* key, const std::optional<std::string>& value) {
    if (value) parameters[key] = *value;
    else parameters.erase(key);
}

// Empty parts are kept, so the result has one more part than the text has commas: "a,,b" gives
// "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

std::string accountStateTag(int64_t type) {
    switch (type) {
        case 0: return "已注册账户";
        case 1: return "已认证账户";
        case 2: return "已激活账户";
        default: return "";
    }
}

// The push service learns who this device belongs to: alias "helper" + id, and the tags city,
// company and account state, the list ending at the first missing value.
void bindPush(const Json& data) {
    auto& push = services::PushService::shared();
    push.bindAlias("helper" + strValue(data, "userid").value_or(""));
    std::vector<std::string> tags;
    // The nesting makes the order of the tags fixed: a company without a city is not sent, and the
    // account state goes out only after both.
    if (auto city = strValue(data, "city")) {
        tags.push_back(*city);
        if (auto company = strValue(data, "company")) {
            tags.push_back(*company);
            tags.push_back(accountStateTag(intValue(data, "type")));
        }
    }
    push.setTags(tags);
}

}  // namespace

// The lists and parameter sets start as empty JSON arrays and objects, not null, so readers find
// the expected kind before any login.
GlobalModel::GlobalModel()
    : clauselist(Json::array()),
      agent_mark(Json::array()),
      shareDict(Json{{"platform", ""}, {"shareUrl", ""}, {"imageUrl", ""}}),
      mustParameters_(Json::object()),
      mustAskParameters_(Json::object()) {}

GlobalModelPtr GlobalModel::sharedInstance() {
    std::lock_guard lock(sharedMutex);
    if (!sharedModel) sharedModel = std::make_shared<GlobalModel>();
    return sharedModel;
}

void GlobalModel::resetSharedInstance() {
    GlobalModelPtr old;
    {
        std::lock_guard lock(sharedMutex);
        // Swapping moves the old model out under the lock, and its reference is released only
        // after the lock is. A delegate that holds the same model keeps it alive.
        old.swap(sharedModel);
    }
}

void GlobalModel::fillParameterSets() {
    std::string build = core::Bundle::buildVersion();
    std::string model = core::Device::model();
    // Erasing matters because the shared model is reused: a login without an id must not leave the
    // former user's id in the set.
    setOrRemove(mustParameters_, "userid", userid);
    setOrRemove(mustParameters_, "password", password);
    mustParameters_["ver"] = build;
    mustParameters_["deviceType"] = model;
    // A new UUID is made at each fill, so the value stays the same in every copy of the set until
    // the next fill.
    mustParameters_["imei"] = uuid();

    setOrRemove(mustAskParameters_, "uid", userid);
    setOrRemove(mustAskParameters_, "pwd", password);
    // Here the model and build are run together, so "iPhone" and "12" give "iPhone12"; the other
    // set sends them under separate keys.
    mustAskParameters_["ver"] = model + build;
    mustAskParameters_["test"] = core::Settings::shared().string("foundation.askTestAccount");
}

GlobalModelPtr GlobalModel::parseGlobalModelWithLoginDictionary(const Json& data) {
    GlobalModelPtr model = sharedInstance();
    // Fills the shared model in place, so whoever already holds it sees the new user. The id used
    // in the defaults keys below is read after this step.
    applyProfile(*model, data, /*fromStore=*/false);

    auto& defaults = core::UserDefaults::standard();
    std::string id = model->userid.value_or("");
    model->isopenname = defaults.boolForKey("user_isopenname_" + id);

    // Emptied first, so an answer without the list does not leave the former user's entries
    // behind.
    model->clauselist = Json::array();
    if (Json list = arrayValue(data, "clauselist"); list.is_array()) model->clauselist = list;
    model->agent_mark = Json::array();
    if (Json marks = arrayValue(data, "agent_mark"); marks.is_array()) model->agent_mark = marks;

    if (auto tags = strValue(data, "uw_tags")) {
        Json list = Json::array();
        for (auto& tag : splitAtCommas(*tags)) list.push_back(tag);
        defaults.setObject("myInsureTags_" + id, list);
    } else {
        // An answer without tags clears those saved for this user by an earlier login.
        defaults.removeObject("myInsureTags_" + id);
    }

    // The stored record has "" where the answer had null at the top level.
    Json record = data.is_object() ? data : Json::object();
    // Only the copy is changed; data keeps its nulls for bindPush below. Nulls nested deeper stay
    // in the record too.
    for (auto& [key, value] : record.items()) {
        if (value.is_null()) value = "";
    }
    UserDAO::saveUser(record);

    model->fillParameterSets();
    bindPush(data);
    install(model);
    // Posted last, so observers find the record stored, the parameter sets filled and the model
    // installed.
    core::NotificationCenter::defaultCenter().post(kLoginSuccess);
    return model;
}

GlobalModelPtr GlobalModel::getDBGlobalModel() {
    GlobalModelPtr model = UserDAO::getGlobalModel();
    model->fillParameterSets();
    install(model);
    core::NotificationCenter::defaultCenter().post(kLoginSuccess, Json{{"isLogOut", "1"}});
    return model;
}

// Each call goes through the whole restore, so login observers run for every saved field, and a
// model pointer taken earlier does not show the change.
void GlobalModel::setValue(const std::string& value, const std::string& key) {
    UserDAO::changeValue(value, key);
    getDBGlobalModel();
}

bool GlobalModel::isLogin() const {
    auto delegate = sharedAppDelegateBase();
    return delegate && delegate->globalModel && notEmpty(delegate->globalModel->userid);
}

std::string GlobalModel::uuid() const { return core::uuidString(); }

std::string GlobalModel::urlWithUid(const std::string& url) {
    std::string id;
    if (auto delegate = sharedAppDelegateBase(); delegate && delegate->globalModel) {
        id = delegate->globalModel->userid.value_or("");
    }
    std::string suffix = "_" + id + ".html";
    // An address already in this user's form comes back unchanged, so a second pass adds nothing.
    // The length test must come first, as the unsigned subtraction would wrap for a shorter
    // address.
    if (url.size() >= suffix.size() && url.compare(url.size() - suffix.size(), suffix.size(), suffix) == 0) return url;
    // Without ".html" the whole text is the stem, so "123" also becomes "123_77.html" for user 77.
    std::string stem = url.substr(0, url.find(".html"));
    return stem + "_" + id + ".html";
}

// Accepts " +12 " but not "1 2", "-" or an empty text. The number of digits is not limited, so a
// text that passes can still be too large for an integer type.
bool GlobalModel::isPureInt(const std::string& text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t i = 0;
    while (i < text.size() && space(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == digits) return false;
    while (i < text.size() && space(text[i])) ++i;
    return i == text.size();
}

Json GlobalModel::mustParameters() const { return mustParameters_; }
Json GlobalModel::mustAskParameters() const { return mustAskParameters_; }

// Missing texts become empty, but userid and password stay nil. The isopenname flag, clauselist,
// agent_mark and the parameter sets are not touched here; a login sets them after this call.
void GlobalModel::applyProfile(GlobalModel& model, const Json& record, bool fromStore) {
    // Stored numbers are whole 64-bit values; the answer's are read as 32-bit integers.
    auto integer = [&](const char* key) -> int64_t {
        return fromStore ? longValue(record, key) : intValue(record, key);
    };
    auto text = [&](const char* key) { return strValue(record, key).value_or(""); };

    model.userid = strValue(record, "userid");
    model.password = strValue(record, "password");
    model.username = text("username");
    model.sex = integer("sex");
    model.kik = text("kik");
    model.qq = text("qq");
    model.avatar = text("avatar");
    model.companyid = integer("companyid");
    model.company = text("company");
    model.account = text("account");
    model.workid = text("workid");
    model.insureid = text("insureid");
    model.personid = text("personid");
    model.phone = text("phone");
    model.ue_prncode = integer("ue_prncode");
    model.ue_citycode = integer("ue_citycode");
    model.province = text("province");
    model.city = text("city");
    model.money = text("money");
    model.red = integer("red");
    model.shell = text("shell");
    model.voucher = text("voucher");
    model.isrealname = integer("isrealname") != 0;
    model.realname = text("realname");
    model.type = integer("type");
    model.usertype = text("usertype");
    model.ifoverdate = integer("ifoverdate");
    model.sharecount = integer("sharecount");
    model.plancount = integer("plancount");
    model.answercount = integer("answercount");
    model.um_pv = integer("um_pv");
    model.userlevel = integer("userlevel");
    model.complete_task = integer("complete_task");
    model.skin_name = text("skin_name");
    model.suggest = text("suggest");
    model.spareTel = text("spareTel");
    model.agent_level = integer("agent_level");
    model.c_id = integer("c_id");
    model.c_name = text("c_name");
    model.is_will_over = integer("is_will_over");
    model.s_end_date = text("s_end_date");
    model.ue_level = integer("ue_level");
}
