/*
 * Converts a JSON value of whatever kind to text, an integer, a double or a boolean. Each
 * conversion picks its rule by the value's stored kind, and strings are parsed from their start,
 * ignoring what follows. Kinds with no reading, null included, give nullopt, 0 or false, so a
 * caller need not check the kind first. No state is kept between calls.
 */
#include "platform/core/ValueReading.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

namespace core {

namespace {

size_t skipSpace(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

}  // namespace

// Stops at the first character that is not a digit: "  -42abc" gives -42, and "abc" or "--5" gives
// 0.
int64_t leadingInteger(std::string_view text) {
    size_t i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr auto kMax = std::numeric_limits<int64_t>::max();
    uint64_t value = 0;
    bool saturated = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        if (saturated) continue;
        value = value * 10 + uint64_t(text[i] - '0');
        if (value > uint64_t(kMax)) saturated = true;
    }
    if (saturated) return negative ? std::numeric_limits<int64_t>::min() : kMax;
    return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

// One sign and then zeros are skipped before the deciding character: "-007" is true by its 7,
// while "000" runs out and "0.5" stops at the point, so both are false.
bool textIsTrue(std::string_view text) {
    size_t i = skipSpace(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    if (i >= text.size()) return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::optional<std::string> valueText(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        // Taken directly, since dump() would add quotes and escapes.
        return value.get<std::string>();
    case Json::value_t::boolean:
        return std::string(value.get<bool>() ? "1" : "0");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return value.dump();
    default:
        return std::nullopt;
    }
}

int64_t valueInteger(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        return leadingInteger(value.get_ref<const std::string&>());
    case Json::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer:
        return value.get<int64_t>();
    case Json::value_t::number_unsigned: {
        uint64_t number = value.get<uint64_t>();
        // Clamped first, because a larger number would turn negative in the cast.
        return number > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                      : static_cast<int64_t>(number);
    }
    case Json::value_t::number_float: {
        double number = value.get<double>();
        // NaN and the infinities have no integer value, so they read as 0.
        if (!std::isfinite(number)) return 0;
        // The bound is 2^63, one above the int64_t maximum, which a double cannot hold exactly.
        // Both limits are tested before the cast, which is undefined out of range; within them it
        // truncates toward zero, so -2.9 gives -2.
        if (number >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
        if (number <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(number);
    }
    default:
        return 0;
    }
}

double valueDouble(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        char* end = nullptr;
        double number = std::strtod(text.c_str(), &end);
        // Text without a leading number already gives 0 from strtod; "inf", "nan" and overflowing
        // text such as "1e999" are turned into 0 here.
        return std::isfinite(number) ? number : 0.0;
    }
    return 0.0;
}

bool valueBool(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    // Tested before the integer path, which would truncate 0.5 to 0 and make it false.
    if (value.is_number_float()) return value.get<double>() != 0.0;
    if (value.is_number()) return valueInteger(value) != 0;
    if (value.is_string()) return textIsTrue(value.get_ref<const std::string&>());
    return false;
}

}  // namespace core
