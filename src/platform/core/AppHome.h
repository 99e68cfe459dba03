#pragma once
// The app's home folder ($TALLYO_HOME, default $XDG_DATA_HOME/tallyo), owner-only, with the
// phone's Documents, Library/Caches and tmp folders.
#include <filesystem>
#include <string>

namespace core {

class AppHome {
public:
    static std::filesystem::path root();
    static std::filesystem::path documents();
    static std::filesystem::path library();
    static std::filesystem::path caches();
    static std::filesystem::path tmp();
    // Re-reads the environment (tests point each case at its own home).
    static void reset();
};

// Creates `dir` and its parents with owner-only permissions; false when it cannot.
bool makeOwnerOnlyDirectories(const std::filesystem::path& dir);

}  // namespace core
