#pragma once
// What the company list chooser (opened by class name) reports to the screen that opened it, and
// how that screen hands itself over: the personal settings, the certification form and the
// car-insurance form choose a company through it (an opener may set the screen value "action").
#include <memory>

#include "platform/core/Json.h"

class QHCompanyListViewControllerDelegate {
public:
    virtual ~QHCompanyListViewControllerDelegate() = default;
    // The tapped company record ("companyid", "companyname", "c_short_name", "type"); the
    // chooser pops itself right after.
    virtual void getTheSelectedCompantMessage(const Json& company) = 0;
};

class QHCompanyListDelegateTaker {
public:
    virtual ~QHCompanyListDelegateTaker() = default;
    virtual void setCompanyListDelegate(std::weak_ptr<QHCompanyListViewControllerDelegate> delegate) = 0;
};
