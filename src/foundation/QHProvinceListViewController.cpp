/*
 * Fills the province step from the bundled list, falling back to an empty array when the list is
 * not one, and hands the chosen name and id to the city step.
 */
#include "foundation/QHProvinceListViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/QHCityListViewController.h"

void QHProvinceListViewController::viewDidLoad() {
    RegionListViewController::viewDidLoad();
    setTitleString("省份");
    const Json list = readRegionList("province");
    dataArray = list.is_array() ? list : Json::array();
    table->reloadData();
}

void QHProvinceListViewController::didChoose(const std::string& name, const std::string& id) {
    auto city = std::make_shared<QHCityListViewController>();
    city->dict = {{"province", name}, {"provinceID", id}};
    pushStep(city);
}
