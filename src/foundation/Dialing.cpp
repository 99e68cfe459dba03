#include "foundation/Dialing.h"

#include <cstdio>

#include "foundation/HdMsgBox.h"
#include "platform/ui/Application.h"

std::optional<std::string> callAddress(const std::string& text) {
    if (text.find_first_not_of(' ') == std::string::npos) return std::nullopt;
    std::string address = "tel://";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                          c == '+' || c == '-' || c == '.' || c == '(' || c == ')' || c == '*';
        if (kept) {
            address += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            address += escaped;
        }
    }
    return address;
}

bool callNumber(const std::string& text) {
    auto address = callAddress(text);
    if (!address) return false;
    if (!ui::Application::shared().openURL(*address))
        HdMsgBox::sharedInstance()->showAlertTitle("无法拨打电话", "本机没有拨打电话的应用，请用其他方式拨打：" + text, {},
                                                   std::nullopt, "确定");
    return true;
}

void showNoNumberAlert() {
    HdMsgBox::sharedInstance()->showAlertTitle("提示", "您没有保存该用户的手机号", {}, std::nullopt, "确定");
}
