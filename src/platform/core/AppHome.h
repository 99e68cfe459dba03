#pragma once
// The app's home folder ($TALLYO_HOME, default $XDG_DATA_HOME/tallyo), owner-only, with the
// phone's Documents, Library/Caches and tmp folders.
#include <filesystem>
#include <string>

#include "platform/core/Result.h"

namespace core {

class AppHome {
public:
    // The home, made owner-only (0700) when it is not there. A home that is there keeps its
    // mode: the start checks it (checkOwnerOnly) rather than changing it.
    static std::filesystem::path root();
    static std::filesystem::path documents();
    static std::filesystem::path library();
    static std::filesystem::path caches();
    static std::filesystem::path tmp();
    // Re-reads the environment (tests point each case at its own home).
    static void reset();

    // Whether the home may keep the person's password and records: a directory (or a link to
    // one) that is the user's and that neither its group nor others may write. The error says
    // why not. Nothing is changed.
    static Result<void> checkOwnerOnly();
    // Whether a file can be made and written in the home now (a probe file of a fresh name or
    // none, removed again): a home on a read-only or full file system, or one the user may not
    // write in, would lose everything the person does. The error says why not.
    static Result<void> checkWritable();
};

// Creates `dir` and its parents with owner-only permissions; false when it cannot.
bool makeOwnerOnlyDirectories(const std::filesystem::path& dir);

}  // namespace core
