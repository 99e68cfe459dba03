#include "platform/render/Resources.h"

#include <cstdlib>
#include <system_error>

namespace render {

std::filesystem::path resourcesDir() {
    if (const char* env = std::getenv("TALLYO_RESOURCES"); env && *env) return env;
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        for (std::filesystem::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (std::filesystem::is_directory(dir / "resources", error)) return dir / "resources";
            if (dir == dir.root_path()) break;
        }
    }
    return std::filesystem::current_path(error) / "resources";
}

}  // namespace render
