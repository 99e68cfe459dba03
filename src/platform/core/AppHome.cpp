#include "platform/core/AppHome.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace core {

namespace {

std::mutex homeMutex;
std::optional<fs::path> cachedRoot;

fs::path resolveRoot() {
    if (const char* home = std::getenv("TALLYO_HOME"); home && *home) return fs::path(home);
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return fs::path(data) / "tallyo";
    const char* user = std::getenv("HOME");
    return fs::path(user && *user ? user : "/tmp") / ".local/share/tallyo";
}

fs::path ensured(const fs::path& dir) {
    makeOwnerOnlyDirectories(dir);
    return dir;
}

// Makes `dir` owner-only when it was just made here: 0700 whatever the umask, set through
// the directory itself, so that a link put in its place meanwhile is not followed.
void restrictNewDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    ::fchmod(fd, S_IRWXU);
    ::close(fd);
}

std::string reason(int error) { return std::strerror(error); }

}  // namespace

bool makeOwnerOnlyDirectories(const fs::path& dir) {
    std::error_code ec;
    if (!fs::exists(dir, ec)) {
        if (dir.has_parent_path() && dir.parent_path() != dir) makeOwnerOnlyDirectories(dir.parent_path());
        if (::mkdir(dir.c_str(), S_IRWXU) != 0) return false;
        restrictNewDirectory(dir);
    }
    return fs::is_directory(dir, ec);
}

fs::path AppHome::root() {
    std::lock_guard lock(homeMutex);
    if (!cachedRoot) {
        cachedRoot = resolveRoot();
        // Only a home made here gets its mode: an existing one is checked at the start, never
        // changed, since changing it would go through a link to whatever folder it leads to.
        makeOwnerOnlyDirectories(*cachedRoot);
    }
    return *cachedRoot;
}

fs::path AppHome::documents() { return ensured(root() / "Documents"); }
fs::path AppHome::library() { return ensured(root() / "Library"); }
fs::path AppHome::caches() { return ensured(root() / "Library" / "Caches"); }
fs::path AppHome::tmp() { return ensured(root() / "tmp"); }

void AppHome::reset() {
    std::lock_guard lock(homeMutex);
    cachedRoot.reset();
}

Result<void> AppHome::checkOwnerOnly() {
    const fs::path home = root();
    const std::string name = "the home " + home.string();
    struct stat status;
    if (::lstat(home.c_str(), &status) != 0) return fail("cannot reach " + name + ": " + reason(errno));
    // A home may be a link to the folder a person chose; what counts is that folder.
    if (S_ISLNK(status.st_mode) && ::stat(home.c_str(), &status) != 0)
        return fail(name + " is a link that leads nowhere: " + reason(errno));
    if (!S_ISDIR(status.st_mode)) return fail(name + " is not a folder");
    if (status.st_uid != ::geteuid())
        return fail(name + " belongs to another user (uid " + std::to_string(status.st_uid) + ")");
    if (status.st_mode & (S_IWGRP | S_IWOTH)) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(status.st_mode & 07777));
        return fail(name + " can be written by " + ((status.st_mode & S_IWOTH) ? "others" : "its group") + " (mode " +
                    mode + "); it must be the user's alone (chmod 700)");
    }
    return {};
}

Result<void> AppHome::checkWritable() {
    const fs::path home = root();
    const auto refused = [&](int error) { return fail("cannot write in the home " + home.string() + ": " + reason(error)); };
    // A file without a name where the file system makes one, so that nothing is left whatever
    // ends the run; elsewhere a fresh random name, tried again while it is taken: a probe a
    // killed start left stays under its name, and names from process ids repeat (in a container
    // a start is always the same process id).
    std::string probe;
    int fd = ::open(home.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // Refused as unknown: the file system has no such files (EOPNOTSUPP), or the kernel does
    // not know them and takes the home for a folder opened to be written (EISDIR).
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        probe = (home / ".write-probe-XXXXXX").string();
        fd = ::mkostemp(probe.data(), O_CLOEXEC);
    }
    if (fd < 0) return refused(errno);
    // A byte written too: a full disk or quota may accept the name and not the data (a network
    // file system may say so only when the file is closed).
    int error = 0;
    ssize_t written;
    do {
        written = ::write(fd, "x", 1);
    } while (written < 0 && errno == EINTR);
    if (written != 1) error = written < 0 ? errno : EIO;
    if (::close(fd) != 0 && !error && errno != EINTR) error = errno;
    if (!probe.empty()) ::unlink(probe.c_str());
    if (error) return refused(error);
    return {};
}

}  // namespace core
