#pragma once
// Amounts of money in whole cents (fen). Amounts are read from the server's text or number,
// rounded to the nearest cent; nothing is compared in floating point.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Json.h"

// nullopt when the value is neither a number nor a text that starts with one.
std::optional<int64_t> centsFrom(const Json& value);
// 0 for what centsFrom cannot read.
int64_t centsOf(const Json& value);
int64_t centsOf(double yuan);
// "%.2f" of the amount: 1234 → "12.34", -5 → "-0.05".
std::string yuanText(int64_t cents);

// How an amount due splits once the red packets are taken off: what the wallet balance pays and
// what remains to be paid outside. Red packets worth more than the amount leave nothing to pay;
// a balance below zero pays nothing.
struct PaymentSplit {
    int64_t account = 0;
    int64_t value = 0;
    bool operator==(const PaymentSplit&) const = default;
};
PaymentSplit splitPayment(int64_t total, int64_t red, int64_t balance);
