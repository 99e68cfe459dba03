#pragma once
// The first step of the region picker: the provinces of the bundle's "province" list. The
// opener sets the current user's addRessLevel (1: the chain ends with the city) and pushes it.
#include "foundation/RegionList.h"

class QHProvinceListViewController : public RegionListViewController {
public:
    const char* className() const override { return "QHProvinceListViewController"; }
    void viewDidLoad() override;

    // The province entries ("name:id").
    Json dataArray = Json::array();

protected:
    Json rows() const override { return dataArray; }
    void didChoose(const std::string& name, const std::string& id) override;
    bool hidesEmptySeparators() const override { return false; }
};
