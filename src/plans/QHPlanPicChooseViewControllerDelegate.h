#pragma once
// What the picture chooser (opened by class name) reports to the preview editor, and how the
// editor hands itself over. The chooser takes the screen values "planid" (text), "picUrl"
// (text: the picture shown now) and "picType" (number: 1 for a content block's picture).
#include <memory>
#include <string>

class QHPlanPicChooseViewControllerDelegate {
public:
    virtual ~QHPlanPicChooseViewControllerDelegate() = default;
    // The chosen picture's address ("" removes the picture), before the chooser pops.
    virtual void planPicChooseViewControllerPicUrl(const std::string& picUrl) = 0;
};

class QHPlanPicChooseDelegateTaker {
public:
    virtual ~QHPlanPicChooseDelegateTaker() = default;
    virtual void setPlanPicChooseDelegate(std::weak_ptr<QHPlanPicChooseViewControllerDelegate> delegate) = 0;
};
