#pragma once
// JSON text in and out: text from outside (answers, pushes, pages) read with its nesting bounded,
// and values written as text without ever throwing.
#include <string>
#include <string_view>

#include "platform/core/Json.h"

namespace core {

// Deeper nesting of arrays and objects is refused. No real answer, push or page message comes
// near it; copying, comparing or writing a value recurses once per level; and what is read here
// may be stored as it came (the login answer in the user defaults, a push in the message list),
// so it must stay well inside what a plist file holds (256 levels) wherever it is put.
inline constexpr int kMaxJsonDepth = 64;

// The value of JSON text; a discarded value (is_discarded()) when the text is not JSON or nests
// more than `maxDepth` arrays and objects. The parse stops at the first level too deep, so a
// deep value is never built.
Json parseJson(std::string_view text, int maxDepth = kMaxJsonDepth);

// The compact JSON text of a value. Text that is not valid UTF-8 is written with U+FFFD in place
// of the bad bytes, where nlohmann's dump() would throw.
std::string dumpJson(const Json& value);

}  // namespace core
