#pragma once
// What the plan company list (opened by class name) reports to the clause picker, and how the
// picker hands itself over.
#include <memory>

#include "platform/core/Json.h"

class QHPlanCompanyListViewControllerDelegate {
public:
    virtual ~QHPlanCompanyListViewControllerDelegate() = default;
    // The chosen company record ("companyid", "companyname", "c_short_name", "type"), before
    // the list pops.
    virtual void getTheSelectedPlanCompantMessage(const Json& company) = 0;
};

class QHPlanCompanyListDelegateTaker {
public:
    virtual ~QHPlanCompanyListDelegateTaker() = default;
    virtual void setPlanCompanyListDelegate(std::weak_ptr<QHPlanCompanyListViewControllerDelegate> delegate) = 0;
};
