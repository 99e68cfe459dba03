/*
 * Runs the city step of a region picker. Loading reads the "city" list, rows() picks out the
 * cities of the province in dict, and a choice arrives at didChoose. From there control either
 * moves to the district screen with the enlarged choice, or ends with a notice and a return to the
 * opener. The opener must put the province into dict before the rows are asked for.
 */
#include "foundation/QHCityListViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/QHAreaListViewController.h"
#include "platform/core/NotificationCenter.h"

namespace {

// The text under `key`, or "" (the key may be missing or of another kind).
std::string textAt(const Json& dict, const char* key) {
    auto found = dict.is_object() ? dict.find(key) : dict.end();
    return found != dict.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

void QHCityListViewController::viewDidLoad() {
    RegionListViewController::viewDidLoad();
    setTitleString("城市");
    const Json list = readRegionList("city");
    // Keeps dataDict an object even when the list can't be read, so rows() can search it without a
    // check of its own.
    dataDict = list.is_object() ? list : Json::object();
    table->reloadData();
}

Json QHCityListViewController::rows() const {
    auto found = dataDict.find(textAt(dict, "provinceID"));
    return found != dataDict.end() && found->is_array() ? *found : Json::array();
}

void QHCityListViewController::didChoose(const std::string& name, const std::string& id) {
    // Works on a copy, so dict keeps just the province and a second choice after coming back
    // starts from the same state.
    Json chosen = dict.is_object() ? dict : Json::object();
    chosen["city"] = name;
    chosen["cityID"] = id;
    auto delegate = sharedAppDelegateBase();
    // A missing delegate or global model counts as not ending here, so the picker then goes on to
    // the districts.
    const bool endsHere = delegate && delegate->globalModel && delegate->globalModel->addRessLevel == 1;
    if (!endsHere) {
        auto area = std::make_shared<QHAreaListViewController>();
        area->dict = chosen;
        pushStep(area);
        return;
    }
    // The opener fills its form from the notice before the picker leaves.
    core::NotificationCenter::defaultCenter().post(kGetCityNotification, chosen);
    returnToOpener();
}
