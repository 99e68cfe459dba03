#pragma once
// What the theme background chooser (opened by class name) reports to the preview editor, and
// how the editor hands itself over. The chooser takes the screen values "planid" (text),
// "selectColorNum" (number) and "selectPicUrl" (text) before it is pushed.
#include <cstdint>
#include <memory>
#include <string>

class QHPlanEditThemeBgViewControllerDelegate {
public:
    virtual ~QHPlanEditThemeBgViewControllerDelegate() = default;
    // The chosen colour number and picture address ("" for no picture), before the chooser pops.
    virtual void planEditThemeBgViewControllerUpdataSelectColorNum(int64_t colorNum, const std::string& picUrl) = 0;
};

class QHPlanEditThemeBgDelegateTaker {
public:
    virtual ~QHPlanEditThemeBgDelegateTaker() = default;
    virtual void setPlanEditThemeBgDelegate(std::weak_ptr<QHPlanEditThemeBgViewControllerDelegate> delegate) = 0;
};
