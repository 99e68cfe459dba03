#pragma once
// Property-list files (the phone's stored-settings format) read into and written from Json.
//
// Kinds map as follows: dictionary ↔ object, array ↔ array, string ↔ string, integer ↔
// integer, real ↔ float, boolean ↔ boolean, data ↔ Json binary (Json::binary). Kinds Json
// lacks use a tagged one-key object, so a value read and written back is unchanged:
//   date  ↔ {"$date": <seconds since 1970>}  (XML keeps whole seconds)
//   null  ↔ {"$null": true}  (stored as that dictionary; plists have no null)
// An object that happens to have exactly that one key and kind of value reads back as the
// tagged kind; no record of this app has such keys.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/Json.h"
#include "platform/core/Result.h"

namespace core {

// Parses XML or binary plist bytes. Anything that is not a plist gives an error, never a crash.
Result<Json> parsePlist(std::string_view bytes);
// The XML plist text of `value`.
std::string plistXml(const Json& value);

// True when a plist file can hold `value` placed `depth` containers deep (0: as the root); false
// when it nests deeper than plist files are read back.
bool fitsInPlist(const Json& value, int depth = 0);

Result<Json> readPlist(const std::filesystem::path& path);
// Writes the XML plist of `value` with writeFileAtomically (temp file + rename, 0600).
Result<void> writePlistAtomically(const std::filesystem::path& path, const Json& value);

// The tagged date value, and its test and reading (0 for anything else).
Json plistDate(double secondsSince1970);
bool isPlistDate(const Json& value);
double plistDateSeconds(const Json& value);

}  // namespace core
