/*
 * Reads and replaces whole files, clears away temporary files left by interrupted writes, and sets
 * damaged files aside. The temporary name is the link between two of these: writeFileAtomically()
 * makes it and namesCutWrite() recognizes it, so the two must change together. Failures come back
 * as an error text, an empty path or a lower count.
 */
#include "platform/core/Files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iterator>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/AppHome.h"

namespace fs = std::filesystem;

namespace core {

Result<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // For an empty file the insertion sets the fail bit on `bytes`, not on `in`, so it reads as an
    // empty string and not as an error.
    if (in.bad()) return fail("cannot read " + path.string());
    return bytes.str();
}

Result<void> writeFileAtomically(const fs::path& path, std::string_view bytes) {
    if (path.has_parent_path() && !makeOwnerOnlyDirectories(path.parent_path()))
        return fail("cannot make the folder of " + path.string());
    // In the same folder as the target, because rename() cannot cross file systems. mkstemp writes
    // the chosen letters over the X's in this string.
    std::string temp = path.string() + ".tmp-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return fail("cannot create a file beside " + path.string() + ": " + std::strerror(errno));
    fchmod(fd, S_IRUSR | S_IWUSR);
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            // Taken before the clean-up calls, which may change errno.
            std::string reason = std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return fail("cannot write " + path.string() + ": " + reason);
        }
        // write() may accept fewer bytes than asked, so the loop goes on from where it stopped.
        data += written;
        left -= static_cast<size_t>(written);
    }
    // The bytes must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(temp.c_str());
        return fail("cannot flush " + path.string());
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        std::string reason = std::strerror(errno);
        ::unlink(temp.c_str());
        return fail("cannot replace " + path.string() + ": " + reason);
    }
    return {};
}

namespace {

// Whether `name` is one writeFileAtomically gives its temporary file: its file's name, ".tmp-",
// and the six letters or digits mkstemp puts for its X's.
bool namesCutWrite(std::string_view name) {
    static constexpr std::string_view kTail = ".tmp-";
    static constexpr size_t kRandom = 6;
    // At least one character must come before the 11 of the tail: "a.tmp-Ab12Cd" can match,
    // ".tmp-Ab12Cd" cannot. This also keeps the substr positions below in range.
    if (name.size() <= kTail.size() + kRandom) return false;
    const std::string_view random = name.substr(name.size() - kRandom);
    if (name.substr(name.size() - kRandom - kTail.size(), kTail.size()) != kTail) return false;
    for (const char c : random)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

size_t removeCutWrites(const fs::path& home) {
    const fs::path kept[] = {home / "Library" / "WebKit", home / "Library" / "Caches" / "WebKit",
                             home / "Library" / "Caches" / "ContactPhotos"};
    size_t removed = 0;
    std::error_code error;
    // Links to folders are not followed: only what lies in the home is looked at.
    fs::recursive_directory_iterator walk(home, fs::directory_options::skip_permission_denied, error);
    // The first error ends the walk, and the files removed until then are still counted.
    for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
        const fs::directory_entry& entry = *walk;
        // Describes a link itself and not its target, so a link is neither folder nor regular file
        // here and is passed over.
        const fs::file_status status = entry.symlink_status(error);
        if (error) break;
        if (fs::is_directory(status)) {
            // The walk's paths begin with `home` as it was given, as those in `kept` do, so plain
            // comparison finds them.
            if (std::find(std::begin(kept), std::end(kept), entry.path()) != std::end(kept)) walk.disable_recursion_pending();
            continue;
        }
        if (!fs::is_regular_file(status) || !namesCutWrite(entry.path().filename().string())) continue;
        // unlink: never through a link, and a file that went meanwhile is no error.
        if (::unlink(entry.path().c_str()) == 0) ++removed;
    }
    return removed;
}

fs::path moveAside(const fs::path& path) {
    std::string base = path.string() + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    fs::path target = base;
    // Two moves within one second would share a name; the second gets "-1" at its end, the next
    // "-2".
    for (int n = 1; fs::exists(target); ++n) target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, target, ec);
    return ec ? fs::path() : target;
}

}  // namespace core
