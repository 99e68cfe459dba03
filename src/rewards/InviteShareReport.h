#pragma once
// Reports each completed invitation share ("NSNotification_InviteFriend_Success") to the server
// once, however many of the pages that report it are open: they share one reporter, which
// observes the notice while any of them holds it. A refused report is shown on the page that
// joined last.
#include <memory>

#include "platform/core/NotificationCenter.h"

class QHBaseViewController;

class InviteShareReport {
public:
    // The reporter, made (and observing) when no page holds it yet.
    static std::shared_ptr<InviteShareReport> join(const std::shared_ptr<QHBaseViewController>& page);
    struct Key {
        explicit Key() = default;
    };
    explicit InviteShareReport(Key) {}

private:
    void report();
    std::weak_ptr<QHBaseViewController> page_;
    core::Observer observer_;
};
