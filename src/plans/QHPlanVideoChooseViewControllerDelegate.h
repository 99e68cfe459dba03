#pragma once
// What the video chooser (opened by class name) reports to the preview editor, and how the
// editor hands itself over. The chooser takes the screen value "planid" (text).
#include <memory>
#include <string>

class QHPlanVideoChooseViewControllerDelegate {
public:
    virtual ~QHPlanVideoChooseViewControllerDelegate() = default;
    // The chosen video's address and title, before the chooser pops.
    virtual void planVideoChooseViewControllerVideoUrl(const std::string& videoUrl, const std::string& title) = 0;
};

class QHPlanVideoChooseDelegateTaker {
public:
    virtual ~QHPlanVideoChooseDelegateTaker() = default;
    virtual void setPlanVideoChooseDelegate(std::weak_ptr<QHPlanVideoChooseViewControllerDelegate> delegate) = 0;
};
