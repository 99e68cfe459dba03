#pragma once
// Keeps one run of the app on an app home: two runs on one home would write the same database
// and plists over each other. The lock is an flock on the home directory itself, held for as
// long as the object lives; the kernel lets it go when the process ends however it ends, so a
// crash leaves no stale lock behind. Nothing planted in the home can stand in for it, and it
// needs no session bus.
#include <filesystem>

#include "platform/core/Result.h"

namespace core {

class AppHomeLock {
public:
    enum class Outcome {
        Taken,          // this run holds the home now
        HeldElsewhere,  // another run holds it
        NoLocks         // the home's file system has no locks for it (none at all, or a network
                        // file system that locks only files open for writing): nothing can guard it
    };

    // Tries to take the lock of `home` without waiting. A home that cannot be opened as a
    // directory, or a lock refused for another reason than a file system without locks, is an
    // error, not a lock held elsewhere.
    static Result<Outcome> acquire(const std::filesystem::path& home, AppHomeLock& into);
    // Whether some process (this one included, through another AppHomeLock) holds `home` now.
    static bool isHeld(const std::filesystem::path& home);

    AppHomeLock() = default;
    ~AppHomeLock();
    AppHomeLock(AppHomeLock&& other) noexcept;
    AppHomeLock& operator=(AppHomeLock&& other) noexcept;
    AppHomeLock(const AppHomeLock&) = delete;
    AppHomeLock& operator=(const AppHomeLock&) = delete;

    bool holds() const { return fd_ >= 0; }
    // Lets the lock go now.
    void release();

private:
    int fd_ = -1;
};

}  // namespace core
