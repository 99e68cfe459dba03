#pragma once
// The two plan company lists ("公司选择"): one switches the clause picker's company (its opener
// takes the tapped company), the other starts a comparison with another company's clauses
// (companies of "type" "1" only; a tap opens that company's clause picker in comparison mode).
#include <memory>
#include <string>

#include "foundation/QHHelper.h"
#include "plans/QHCompanyRowsController.h"
#include "plans/QHPlanCompanyListViewControllerDelegate.h"

class QHPlanCompanyListViewController : public QHCompanyRowsController, public QHPlanCompanyListDelegateTaker {
public:
    const char* className() const override { return "QHPlanCompanyListViewController"; }
    std::weak_ptr<QHPlanCompanyListViewControllerDelegate> delegate;
    void setPlanCompanyListDelegate(std::weak_ptr<QHPlanCompanyListViewControllerDelegate> taken) override { delegate = taken; }
    void viewDidLoad() override;

protected:
    void choose(const Json& company) override;
};

class QHPlanCompanyChooseController : public QHCompanyRowsController, public QHScreenValues {
public:
    const char* className() const override { return "QHPlanCompanyChooseController"; }
    Json planPersonDict = Json::object();
    std::string myUrl;
    // QHScreenValues: "planPersonDict", "myUrl".
    void setScreenValue(const std::string& key, const Json& value) override;
    void viewDidLoad() override;

protected:
    bool keeps(const Json& company) const override;
    void choose(const Json& company) override;
};
