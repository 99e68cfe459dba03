#include "foundation/Dialing.h"

#include "platform/ui/Application.h"

std::optional<std::string> dialableNumber(const std::string& input) {
    std::string number;
    for (const char c : input) {
        if (c == ' ' || c == '-') continue;
        if (c == '+' && number.empty()) {
            number += c;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        number += c;
    }
    if (number.empty() || number == "+") return std::nullopt;
    return number;
}

bool callNumber(const std::string& input) {
    auto number = dialableNumber(input);
    if (!number) return false;
    ui::Application::shared().openURL("tel://" + *number);
    return true;
}
