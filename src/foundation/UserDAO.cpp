/*
 * Maps a login answer to one flat record in the store and builds a user model back from it. The
 * attribute name tables drive both the entity's schema and the saving loops, so the two stay in
 * step. Lists travel as JSON text, and the open-name flag is read from the user defaults when
 * saving and again when restoring. With no app delegate or no store, saving, changing and reading
 * the record do nothing or give an empty model.
 */
#include "foundation/UserDAO.h"

#include <nlohmann/json.hpp>

#include "foundation/AppDelegateBase.h"
#include "foundation/JsonData.h"
#include "platform/core/UserDefaults.h"

using store::AttributeKind;

namespace {

const char* const kUser = "User";

// A name added to one of these tables becomes both a column of the entity and a value copied by
// saveUser. With 25 texts, 18 integers, 2 lists and the one Boolean, the entity has 46 attributes.
const char* const kTextAttributes[] = {
    "userid", "password", "username", "kik", "qq", "avatar", "company", "account", "workid",
    "insureid", "personid", "phone", "province", "city", "money", "shell", "voucher", "realname",
    "usertype", "skin_name", "suggest", "spareTel", "c_name", "s_end_date", "uw_tags"};
const char* const kIntegerAttributes[] = {
    "sex", "companyid", "ue_prncode", "ue_citycode", "red", "isrealname", "type", "ifoverdate",
    "sharecount", "plancount", "answercount", "um_pv", "userlevel", "complete_task", "agent_level",
    "c_id", "is_will_over", "ue_level"};
const char* const kListAttributes[] = {"clauselist", "agent_mark"};

store::RecordStorePtr context() {
    auto delegate = sharedAppDelegateBase();
    return delegate ? delegate->managedObjectContext() : nullptr;
}

// The flag is kept per user: for userid "7" the key is "user_isopenname_7". A missing userid uses
// the bare prefix as its key.
bool isOpenName(const std::optional<std::string>& userid) {
    return core::UserDefaults::standard().boolForKey("user_isopenname_" + userid.value_or(""));
}

// The elements of a stored JSON array text; an empty list for anything else.
Json listFromText(const Json& stored) {
    if (!stored.is_string()) return Json::array();
    JsonData parsed(stored.get<std::string>());
    const Json* node = parsed.node();
    return node && node->is_array() ? *node : Json::array();
}

}  // namespace

const store::Entity& UserDAO::entity() {
    // Built once, on the first call; later calls return the same object, so pointers to its
    // attributes stay good.
    static const store::Entity user = [] {
        store::Entity e{kUser, {}};
        for (const char* name : kTextAttributes) e.attributes.push_back({name, AttributeKind::String});
        for (const char* name : kIntegerAttributes) e.attributes.push_back({name, AttributeKind::Integer});
        e.attributes.push_back({"isopenname", AttributeKind::Boolean});
        for (const char* name : kListAttributes) e.attributes.push_back({name, AttributeKind::String});
        return e;
    }();
    return user;
}

void UserDAO::saveUser(const Json& answer) {
    auto db = context();
    if (!db) return;
    Json record = Json::object();
    for (const char* name : kTextAttributes) {
        auto text = strValue(answer, name);
        // A missing text is stored as null, which keeps it apart from an empty string.
        record[name] = text ? Json(*text) : Json();
    }
    for (const char* name : kIntegerAttributes) record[name] = intValue(answer, name);
    auto userid = strValue(answer, "userid");
    // Taken from this device's defaults, not from the answer.
    record["isopenname"] = isOpenName(userid);
    for (const char* name : kListAttributes) {
        Json list = arrayValue(answer, name);
        // Anything but an array is stored as null, which listFromText turns back into an empty
        // list on restore.
        auto text = list.is_array() ? JsonData::jsonStringForObj(list) : std::nullopt;
        record[name] = text ? Json(*text) : Json();
    }
    // One user record: a login replaces whatever an earlier login stored. A failed write is
    // dropped, as the store promises nothing to the login.
    (void)db->replaceAll(kUser, record);
}

GlobalModelPtr UserDAO::getGlobalModel() {
    auto model = std::make_shared<GlobalModel>();
    auto db = context();
    if (!db) return model;
    auto rows = db->fetch(kUser);
    if (!rows) return model;
    // Files written before the one-record rule may hold several rows: the newest wins.
    for (const Json& row : rows.value()) {
        // The profile goes in first because the open-name key is built from the model's userid.
        // The lists are decoded here from their stored text. The row is const, so it must hold
        // both list columns: a const lookup with [] does not add a missing key.
        GlobalModel::applyProfile(*model, row, /*fromStore=*/true);
        model->isopenname = isOpenName(model->userid);
        model->clauselist = listFromText(row["clauselist"]);
        model->agent_mark = listFromText(row["agent_mark"]);
    }
    return model;
}

void UserDAO::changeValue(const std::string& value, const std::string& column) {
    auto db = context();
    if (!db) return;
    if (!notEmpty(value)) return;
    const store::Attribute* attribute = entity().attribute(column);
    if (!attribute) return;  // not a column of the record: nothing to change

    // The current model's userid selects the row to update. With no model or no userid the match
    // value is null.
    std::optional<std::string> userid;
    if (auto delegate = sharedAppDelegateBase(); delegate && delegate->globalModel) userid = delegate->globalModel->userid;
    Json stored;
    // The text is converted to the column's kind: for an integer column "12" is stored as 12, and
    // for a Boolean column "0" gives false and "2" gives true.
    switch (attribute->kind) {
        case AttributeKind::String: stored = value; break;
        case AttributeKind::Integer: stored = json_convert::leadingInt64(value); break;
        case AttributeKind::Boolean: stored = json_convert::leadingInt64(value) != 0; break;
    }
    (void)db->update(kUser, store::Match{"userid", userid ? Json(*userid) : Json()}, column, stored);
}

// The record is deleted before the model is loaded again, so the reload finds no old user. Without
// a store the deletion is skipped, but the other two steps still run.
void UserDAO::clearGlobalModel() {
    if (auto db = context()) (void)db->remove(kUser);
    GlobalModel::getDBGlobalModel();
    core::UserDefaults::standard().removeObject("login_result_dict");
}
