/*
 * Shows the districts of one city and completes the region choice. viewDidLoad reads the bundled
 * list into dataDict, rows() picks the entries under the cityID in dict, and didChoose posts dict
 * with the district added.
 */
#include "foundation/QHAreaListViewController.h"

#include <nlohmann/json.hpp>

#include "platform/core/NotificationCenter.h"

void QHAreaListViewController::viewDidLoad() {
    RegionListViewController::viewDidLoad();
    setTitleString("市区");
    const Json list = readRegionList("area");
    dataDict = list.is_object() ? list : Json::object();
    table->reloadData();
}

Json QHAreaListViewController::rows() const {
    // A dict that is no object yields end(), so the next test returns before id is dereferenced.
    auto id = dict.is_object() ? dict.find("cityID") : dict.end();
    if (id == dict.end() || !id->is_string()) return Json::array();
    auto found = dataDict.find(id->get<std::string>());
    return found != dataDict.end() && found->is_array() ? *found : Json::array();
}

void QHAreaListViewController::didChoose(const std::string& name, const std::string& id) {
    Json chosen = dict.is_object() ? dict : Json::object();
    chosen["area"] = name;
    chosen["areaID"] = id;
    core::NotificationCenter::defaultCenter().post(kChangeMyInformationNotification, chosen);
    returnToOpener();
}
