#pragma once
// Where the run loop reads the time: the real clock in the app, a virtual one in tests.
#include <memory>

namespace core {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01 UTC.
    virtual double now() const = 0;
    virtual bool isVirtual() const { return false; }
};

class RealClock final : public Clock {
public:
    double now() const override;
};

// Time stands still until the run loop advances it (RunLoop::advance).
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double start = 1765526400.0 /* 2025-12-12 08:00 UTC */) : now_(start) {}
    double now() const override { return now_; }
    bool isVirtual() const override { return true; }
    void set(double seconds) { now_ = seconds; }

private:
    double now_;
};

}  // namespace core
