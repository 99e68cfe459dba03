#pragma once
// What the company grid (opened by class name) reports to the screen that opened it, and how that
// screen hands itself over: the home, the plan books and the product library open the grid.
#include <memory>

#include "platform/core/Json.h"

class QHCompanyBoxViewControllerDelegate {
public:
    virtual ~QHCompanyBoxViewControllerDelegate() = default;
    // The tapped company record, after the grid has been dismissed.
    virtual void didSelectedCompanyMessage(const Json& company) = 0;
};

// The company grid takes the opener as its delegate through this (the marked company's id goes
// in as the screen value "defaultId").
class QHCompanyBoxDelegateTaker {
public:
    virtual ~QHCompanyBoxDelegateTaker() = default;
    virtual void setCompanyBoxDelegate(std::weak_ptr<QHCompanyBoxViewControllerDelegate> delegate) = 0;
};
