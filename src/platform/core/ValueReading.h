#pragma once
// How stored values of one kind are read as another (user defaults, settings), the way the
// phone's preference readers do it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Json.h"

namespace core {

// Leading white space, an optional sign, then decimal digits; 0 when none; saturates.
int64_t leadingInteger(std::string_view text);
// True when the text (after leading white space) starts with Y, y, T, t or a digit 1-9.
bool textIsTrue(std::string_view text);
// A string as is, an integer as its decimal text, a float in its shortest form, a boolean as
// 1 or 0; nullopt for containers, null and data.
std::optional<std::string> valueText(const Json& value);
int64_t valueInteger(const Json& value);
double valueDouble(const Json& value);
bool valueBool(const Json& value);

}  // namespace core
