#include "foundation/Dialing.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/HdMsgBox.h"
#include "platform/core/Text.h"
#include "platform/services/ReturnURL.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"

std::string callableNumber(const std::string& text) {
    std::string number;
    bool shows = false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t at = 0; at < length;) {
        const int32_t start = at;
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        // A malformed byte is kept, escaped, as the number was written.
        if (c >= 0 && u_charType(c) == U_CONTROL_CHAR) continue;
        number.append(text, size_t(start), size_t(at - start));
        if (c < 0 || !(u_isUWhiteSpace(c) || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))) shows = true;
    }
    return shows ? number : std::string();
}

std::optional<std::string> callAddress(const std::string& text) {
    const std::string number = callableNumber(text);
    if (number.empty()) return std::nullopt;
    std::string address = "tel://";
    for (const char c : number) {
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
        HdMsgBox::sharedInstance()->showAlertTitle("无法拨打电话", "本机没有拨打电话的应用，请用其他方式拨打：" + callableNumber(text),
                                                   {}, std::nullopt, "确定");
    return true;
}

void showNoNumberAlert() {
    HdMsgBox::sharedInstance()->showAlertTitle("提示", "您没有保存该用户的手机号", {}, std::nullopt, "确定");
}

std::string dialLinkNumber(const std::string& address) {
    const size_t at = address.find("tel:");
    if (at == std::string::npos) return "";
    // "tel://N" names the same number as "tel:N".
    const size_t start = address.find_first_not_of('/', at + 4);
    if (start == std::string::npos) return "";
    // The engine hands the link over escaped; the number is the text the page wrote.
    return core::utf8FromCharset(services::percentDecode(address.substr(start)), "UTF-8");
}

void askToDial(const std::string& address) {
    const std::string number = callableNumber(dialLinkNumber(address));
    if (number.empty()) {
        showNoNumberAlert();
        return;
    }
    auto alert = std::make_shared<ui::AlertView>(number, "", std::weak_ptr<ui::AlertViewDelegate>(), std::string("拨打"),
                                                 std::vector<std::string>{"取消"});
    alert->onClick = [number](ui::AlertView& shown, int64_t index) {
        if (index == shown.cancelButtonIndex()) callNumber(number);
    };
    alert->show();
}

void openMailLink(const std::string& address) {
    if (ui::Application::shared().openURL(address)) return;
    // What the person would write to: the address without its scheme and, decoded, before any
    // subject or body the link carries.
    std::string to = address.substr(address.find(':') + 1);
    to = core::utf8FromCharset(services::percentDecode(to.substr(0, to.find('?'))), "UTF-8");
    HdMsgBox::sharedInstance()->showAlertTitle("无法发送邮件", "本机没有发送邮件的应用，请用其他方式发送：" + to, {},
                                               std::nullopt, "确定");
}
