#pragma once
// What the new-notice page tells the notice list after a notice went out, and how the list
// hands itself over when it opens the page by class name.
#include <memory>

class QHMyTeamAddTaskControllerDelegate {
public:
    virtual ~QHMyTeamAddTaskControllerDelegate() = default;
    virtual void myTeamAddTaskControllerRefresh() = 0;
};

class QHMyTeamAddTaskDelegateTaker {
public:
    virtual ~QHMyTeamAddTaskDelegateTaker() = default;
    virtual void setAddTaskDelegate(std::weak_ptr<QHMyTeamAddTaskControllerDelegate> delegate) = 0;
};
