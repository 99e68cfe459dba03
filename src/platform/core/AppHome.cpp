#include "platform/core/AppHome.h"

#include <cstdlib>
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

}  // namespace

bool makeOwnerOnlyDirectories(const fs::path& dir) {
    std::error_code ec;
    if (!fs::exists(dir, ec)) {
        if (dir.has_parent_path() && dir.parent_path() != dir) makeOwnerOnlyDirectories(dir.parent_path());
        fs::create_directory(dir, ec);
        if (ec) return false;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return fs::is_directory(dir, ec);
}

fs::path AppHome::root() {
    std::lock_guard lock(homeMutex);
    if (!cachedRoot) {
        cachedRoot = resolveRoot();
        std::error_code ec;
        bool existed = fs::exists(*cachedRoot, ec);
        makeOwnerOnlyDirectories(*cachedRoot);
        // The home holds the user's password and records: never readable by others.
        if (existed) fs::permissions(*cachedRoot, fs::perms::owner_all, fs::perm_options::replace, ec);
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

}  // namespace core
