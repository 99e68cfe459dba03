#include "platform/core/AppHomeLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace core {

namespace {

// Opened close-on-exec: a helper process the app starts (a web process, say) must not inherit
// the lock and keep the home taken after the app has gone. The home is the directory a person
// chose, a link to one included.
int openHome(const std::filesystem::path& home) { return ::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

int lockWithoutWaiting(int fd) {
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

}  // namespace

Result<AppHomeLock::Outcome> AppHomeLock::acquire(const std::filesystem::path& home, AppHomeLock& into) {
    into.release();
    const int fd = openHome(home);
    if (fd < 0) return fail("cannot open the home " + home.string() + ": " + std::strerror(errno));
    const int error = lockWithoutWaiting(fd);
    if (error == 0) {
        into.fd_ = fd;
        return Outcome::Taken;
    }
    ::close(fd);
    if (error == EWOULDBLOCK) return Outcome::HeldElsewhere;
    // A network file system may lock only what it may write: NFS refuses a directory opened
    // for reading (EBADF), and a directory cannot be opened for writing. That home has no
    // lock to take, like one whose file system has none.
    if (error == ENOLCK || error == EOPNOTSUPP || error == EBADF) return Outcome::NoLocks;
    return fail("cannot lock the home " + home.string() + ": " + std::strerror(error));
}

bool AppHomeLock::isHeld(const std::filesystem::path& home) {
    // A lock is taken on an open file description, so a second open here competes with every
    // holder, in this process or another.
    const int fd = openHome(home);
    if (fd < 0) return false;
    const bool held = lockWithoutWaiting(fd) == EWOULDBLOCK;
    ::close(fd);  // lets go of the lock if this open just took it
    return held;
}

AppHomeLock::~AppHomeLock() { release(); }

AppHomeLock::AppHomeLock(AppHomeLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

AppHomeLock& AppHomeLock::operator=(AppHomeLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void AppHomeLock::release() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace core
