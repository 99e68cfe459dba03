#pragma once
// The second step of the region picker: the cities of the chosen province. With the current
// user's addRessLevel at 1 it announces the province and city with
// "NSNotification_AddRessList_GetCity" and returns to the opener; otherwise it goes on to the
// districts.
#include "foundation/RegionList.h"

class QHCityListViewController : public RegionListViewController {
public:
    static constexpr const char* kGetCityNotification = "NSNotification_AddRessList_GetCity";

    const char* className() const override { return "QHCityListViewController"; }
    void viewDidLoad() override;

    // {"province", "provinceID"} of the chosen province.
    Json dict = Json::object();
    // The bundle's "city" list: province id to its city entries.
    Json dataDict = Json::object();

protected:
    Json rows() const override;
    void didChoose(const std::string& name, const std::string& id) override;
};
