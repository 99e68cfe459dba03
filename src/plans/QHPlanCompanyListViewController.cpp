/*
 * Turns a tap on a company row into the next step: one list reports the record to its delegate and
 * pops, the other opens a clause picker in comparison mode with the person and address it was
 * given.
 */
#include "plans/QHPlanCompanyListViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/ui/NavigationController.h"
#include "plans/PlanSupport.h"
#include "plans/QHPlanClauseListViewController.h"

void QHPlanCompanyListViewController::viewDidLoad() {
    QHCompanyRowsController::viewDidLoad();
    setTitleString("公司选择");
}

void QHPlanCompanyListViewController::choose(const Json& company) {
    auto listener = delegate.lock();
    if (!listener) return;
    // The delegate hears of the choice before the pop. Once the delegate is gone, a tap does
    // nothing and the list stays open.
    listener->getTheSelectedPlanCompantMessage(company);
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

void QHPlanCompanyChooseController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "planPersonDict" && value.is_object()) planPersonDict = value;
    else if (key == "myUrl") myUrl = json_convert::toText(value).value_or("");
}

void QHPlanCompanyChooseController::viewDidLoad() {
    QHCompanyRowsController::viewDidLoad();
    setTitleString("公司选择");
}

// Only records whose "type" reads exactly "1" pass; one without that text is left out.
bool QHPlanCompanyChooseController::keeps(const Json& company) const { return plans::textOf(company, "type") == "1"; }

void QHPlanCompanyChooseController::choose(const Json& company) {
    auto picker = std::make_shared<QHPlanClauseListViewController>();
    picker->companyID = longValue(company, "companyid");
    picker->planPersonDict = planPersonDict;
    picker->myUrl = myUrl;
    picker->useForType = 1;
    picker->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewController(picker, true);
}
