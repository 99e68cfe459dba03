#pragma once
// Property-list files (the phone's stored-settings format) read into and written from Json.
//
// Kinds map as follows: dictionary ↔ object, array ↔ array, string ↔ string, integer ↔
// integer, real ↔ float, boolean ↔ boolean, data ↔ Json binary (Json::binary), date ↔ a Json
// binary of the date subtype (plistDate; JSON text never makes one). What the file has no kind
// for is stored as a one-member dictionary, so a value written and read back is unchanged:
//   null                         ↔ {"$null": true}
//   a text with NUL characters   ↔ {"$string": <data of its bytes>}
// Such a dictionary is a level of nesting like any other: the writer counts it as the reader
// does, so whatever is written is read back.
// A real object of such a shape ({"$null": false}, {"$$null": true}…) is stored with one more
// "$" in its key and read back without it. A key with a NUL character cannot be stored: the
// write is refused (fitsInPlist says so beforehand). Dates keep whole seconds in XML.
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
// when it nests deeper than plist files are read back (the one-member dictionaries above
// counted), or has a key with a NUL character. writePlistAtomically refuses the same values.
bool fitsInPlist(const Json& value, int depth = 0);

Result<Json> readPlist(const std::filesystem::path& path);
// Writes the XML plist of `value` with writeFileAtomically (temp file + rename, 0600).
Result<void> writePlistAtomically(const std::filesystem::path& path, const Json& value);

// The tagged date value, and its test and reading (0 for anything else).
Json plistDate(double secondsSince1970);
bool isPlistDate(const Json& value);
double plistDateSeconds(const Json& value);

}  // namespace core
