#pragma once
// A move-only handle that cancels what it stands for when it is destroyed or replaced, so an
// asynchronous result ends with the object that holds the token.
#include <functional>
#include <utility>

namespace net {

class CancelToken {
public:
    CancelToken() = default;
    explicit CancelToken(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    CancelToken(CancelToken&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    CancelToken& operator=(CancelToken&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;
    ~CancelToken() { cancel(); }

    // Cancels now (once); later calls do nothing.
    void cancel() {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }
    // Forgets the work without cancelling it.
    void release() { cancel_ = nullptr; }
    explicit operator bool() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

}  // namespace net
