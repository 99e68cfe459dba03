/*
 * Turns server amounts into whole cents, prints cents as text and splits an amount due. Unreadable
 * input is nullopt from centsFrom but 0 from centsOf, so only the former tells it from a real
 * zero. The split works on integers alone.
 */
#include "foundation/Money.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

std::optional<int64_t> centsFrom(const Json& value) {
    double yuan = 0;
    if (value.is_number()) {
        yuan = value.get<double>();
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        const char* begin = text.c_str();
        while (*begin == ' ' || *begin == '\t') ++begin;
        char* end = nullptr;
        yuan = std::strtod(begin, &end);
        if (end == begin) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // strtod also accepts inf and nan; the bound keeps the cents within 1e15, inside int64_t.
    if (!std::isfinite(yuan) || std::fabs(yuan) > 1e13) return std::nullopt;
    return static_cast<int64_t>(std::llround(yuan * 100));
}

int64_t centsOf(const Json& value) { return centsFrom(value).value_or(0); }

int64_t centsOf(double yuan) { return centsFrom(Json(yuan)).value_or(0); }

std::string yuanText(int64_t cents) {
    const bool negative = cents < 0;
    // Negating as unsigned keeps the smallest int64_t from overflowing.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(cents) : uint64_t(cents);
    char text[48];
    std::snprintf(text, sizeof text, "%s%llu.%02llu", negative ? "-" : "", static_cast<unsigned long long>(magnitude / 100),
                  static_cast<unsigned long long>(magnitude % 100));
    return text;
}

PaymentSplit splitPayment(int64_t total, int64_t red, int64_t balance) {
    if (balance < 0) balance = 0;
    if (red >= total) return {0, 0};
    if (total - red <= balance) return {total - red, 0};
    // With 1000 due, 200 red and 300 balance this gives {300, 500}.
    return {balance, total - red - balance};
}
