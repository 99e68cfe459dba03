#include "platform/core/Files.h"

#include <cerrno>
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
    if (in.bad()) return fail("cannot read " + path.string());
    return bytes.str();
}

Result<void> writeFileAtomically(const fs::path& path, std::string_view bytes) {
    if (path.has_parent_path() && !makeOwnerOnlyDirectories(path.parent_path()))
        return fail("cannot make the folder of " + path.string());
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
            std::string reason = std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return fail("cannot write " + path.string() + ": " + reason);
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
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

fs::path moveAside(const fs::path& path) {
    std::string base = path.string() + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    fs::path target = base;
    for (int n = 1; fs::exists(target); ++n) target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, target, ec);
    return ec ? fs::path() : target;
}

}  // namespace core
