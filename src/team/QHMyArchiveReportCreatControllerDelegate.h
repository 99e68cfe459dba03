#pragma once
// What the work report form tells the report list after a save, and how the list hands itself
// over when it opens the form by class name.
#include <memory>

class QHMyArchiveReportCreatControllerDelegate {
public:
    virtual ~QHMyArchiveReportCreatControllerDelegate() = default;
    virtual void myArchiveReportCreatControllerRefresh() {}
};

class QHMyArchiveReportCreatDelegateTaker {
public:
    virtual ~QHMyArchiveReportCreatDelegateTaker() = default;
    virtual void setReportCreatDelegate(std::weak_ptr<QHMyArchiveReportCreatControllerDelegate> delegate) = 0;
};
