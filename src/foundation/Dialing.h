#pragma once
// Telephone numbers from records and answers, made safe to hand to the dialler.
#include <optional>
#include <string>

// The text as a number to dial: digits with an optional leading "+", once spaces and "-" are
// dropped; nullopt for anything else (letters, other signs, nothing left).
std::optional<std::string> dialableNumber(const std::string& text);
// Opens "tel://" with the dialable form of `text`; false (nothing opened) when it has none.
bool callNumber(const std::string& text);
