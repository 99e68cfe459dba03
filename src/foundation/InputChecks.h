#pragma once
// Checks of what agents type: mobile numbers, password lengths, identity-card numbers.
#include <string>

// An 11-digit mainland mobile number: 13x, 145, 147, 15x but not 154, 17x or 18x, then 8 digits.
bool checkPhone(const std::string& text);
// 6 to 20 characters of any kind, no line breaks.
bool checkPassWordLength(const std::string& text);
// A resident identity-card number of 15 or 18 characters (month and day range-tested only).
bool checkIDCard(const std::string& text);
