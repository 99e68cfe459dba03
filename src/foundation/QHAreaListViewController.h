#pragma once
// The last step of the region picker: the districts of the chosen city. Announces the six
// values with "NSNotification_MineSetting_Change_MyInformation" and returns to the opener.
#include "foundation/RegionList.h"

class QHAreaListViewController : public RegionListViewController {
public:
    static constexpr const char* kChangeMyInformationNotification = "NSNotification_MineSetting_Change_MyInformation";

    const char* className() const override { return "QHAreaListViewController"; }
    void viewDidLoad() override;

    // {"province", "provinceID", "city", "cityID"} of the chosen city.
    Json dict = Json::object();
    // The bundle's "area" list: city id to its district entries.
    Json dataDict = Json::object();

protected:
    Json rows() const override;
    void didChoose(const std::string& name, const std::string& id) override;
};
