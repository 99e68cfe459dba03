/*
 * Forwards each call to a shared task, a null one answering 0 or false, and lets a set cancel the
 * requests it still holds when it is destroyed.
 */
#include "platform/net/RequestHandle.h"

#include <algorithm>
#include <utility>

#include "platform/net/HttpClient.h"

namespace net {

RequestHandle::RequestHandle(std::shared_ptr<Task> task) : task_(std::move(task)) {}

uint64_t RequestHandle::id() const { return task_ ? task_->id() : 0; }

void RequestHandle::cancel() {
    if (task_) task_->cancel();
}

bool RequestHandle::isCancelled() const { return task_ && task_->isCancelled(); }

bool RequestHandle::isFinished() const { return task_ && task_->isFinished(); }

bool RequestHandle::isUnderWay() const { return task_ && !task_->isFinished() && !task_->isCancelled(); }

RequestSet::~RequestSet() { cancelAll(); }

void RequestSet::add(RequestHandle request) {
    // Finished handles leave only on the next add, so underWayCount() has to filter rather than
    // return the size.
    std::erase_if(requests_, [](const RequestHandle& held) { return !held.isUnderWay(); });
    if (request.isUnderWay()) requests_.push_back(std::move(request));
}

void RequestSet::cancelAll() {
    // Moved out first, so a cancel that leads back into this set cannot change the vector being
    // walked.
    auto requests = std::move(requests_);
    requests_.clear();
    for (auto& request : requests) request.cancel();
}

size_t RequestSet::underWayCount() const {
    return size_t(std::count_if(requests_.begin(), requests_.end(),
                                [](const RequestHandle& held) { return held.isUnderWay(); }));
}

}  // namespace net
