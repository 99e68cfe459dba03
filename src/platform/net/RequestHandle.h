#pragma once
// The caller's hold on a request to the app's server: which one it is, and a way to stop it.
// Dropping a handle cancels nothing (a request that changes something on the server runs to its
// end); a screen keeps the handles of the requests whose answers only it uses in a RequestSet,
// which cancels what is still under way when the screen ends.
#include <cstdint>
#include <memory>
#include <vector>

namespace net {

class Task;

class [[nodiscard]] RequestHandle {
public:
    // A handle on nothing: id 0, never under way.
    RequestHandle() = default;
    explicit RequestHandle(std::shared_ptr<Task> task);

    // Tells this request from every other one of the run (0 for a handle on nothing).
    uint64_t id() const;
    // Stops the request: neither of its blocks runs afterwards. Call on the main thread.
    void cancel();
    bool isCancelled() const;
    // Its answer was delivered, or dropped because it was cancelled.
    bool isFinished() const;
    // Still awaited: neither finished nor cancelled.
    bool isUnderWay() const;

private:
    std::shared_ptr<Task> task_;
};

// The requests an owner (a screen) waits for. Those still under way are cancelled when the set
// is destroyed or cancelAll() is called; finished ones are let go as others are added.
class RequestSet {
public:
    RequestSet() = default;
    RequestSet(const RequestSet&) = delete;
    RequestSet& operator=(const RequestSet&) = delete;
    ~RequestSet();

    void add(RequestHandle request);
    void cancelAll();
    // The requests still awaited.
    size_t underWayCount() const;

private:
    std::vector<RequestHandle> requests_;
};

}  // namespace net
