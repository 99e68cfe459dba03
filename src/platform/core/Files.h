#pragma once
// Whole-file reads and crash-safe writes for the app's stored files.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace core {

// The file's bytes; an error when it cannot be opened or read.
Result<std::string> readFile(const std::filesystem::path& path);

// Writes `bytes` to a temporary file beside `path`, flushes it and renames it over `path`,
// so a crash leaves either the old file or the new one, never half of one. The file is
// owner-only (0600); missing parent folders are made owner-only too.
Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Removes the temporary files that writes of writeFileAtomically cut short (a run killed mid-write)
// left in the app home `home`: regular files named as it names them, "<name>.tmp-" and six letters
// or digits, in any folder of the home but those another part keeps (WebKit's data and caches, the
// address book's photo folder, whose reads clear their own). Links, folders and every other name
// stay. Only the run that holds the home calls it, before it writes anything: then no write of its
// own is under way, and no other run's can be. How many files it removed.
size_t removeCutWrites(const std::filesystem::path& home);

// Renames an unreadable file to "<name>.corrupt-<unix time>" beside it, so it is kept for
// inspection and never silently overwritten. Returns the new path (empty when it failed).
std::filesystem::path moveAside(const std::filesystem::path& path);

}  // namespace core
