#include "foundation/Dialing.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/HdMsgBox.h"
#include "platform/core/Text.h"
#include "platform/services/ReturnURL.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"

namespace {

// Calls `each(c, bytes)` for every character of `text` in turn: its code point (negative for a
// malformed byte, which is passed on alone) and the bytes that hold it.
template <typename Each>
void eachCharacter(const std::string& text, Each each) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t at = 0; at < length;) {
        const int32_t start = at;
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        each(c, std::string_view(text).substr(size_t(start), size_t(at - start)));
    }
}

}  // namespace

std::string callableNumber(const std::string& text) {
    std::string number;
    bool shows = false;
    // A malformed byte is kept, escaped, as the number was written.
    eachCharacter(text, [&](UChar32 c, std::string_view held) {
        if (c >= 0 && u_charType(c) == U_CONTROL_CHAR) return;
        number += held;
        if (c < 0 || !(u_isUWhiteSpace(c) || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))) shows = true;
    });
    return shows ? number : std::string();
}

namespace {

// Escapes every byte but letters, digits and those of `kept`.
std::string escaped(const std::string& text, const char* kept) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (c && std::strchr(kept, c))) {
            out += c;
        } else {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", byte);
            out += code;
        }
    }
    return out;
}

// What a mail link keeps unescaped: a URI's unreserved characters, and in an address its "@".
constexpr const char* kUnreserved = "-._~";
constexpr const char* kAddressKept = "-._~@";

}  // namespace

std::optional<std::string> callAddress(const std::string& text) {
    const std::string number = callableNumber(text);
    if (number.empty()) return std::nullopt;
    return "tel://" + escaped(number, "+-.()*");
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
    const size_t colon = address.find(':');
    if (colon == std::string::npos) return "";
    // "tel://N" names the same number as "tel:N".
    const size_t start = address.find_first_not_of('/', colon + 1);
    if (start == std::string::npos) return "";
    // The engine hands the link over escaped; the number is the text the page wrote.
    std::string number = core::utf8FromCharset(services::percentDecode(address.substr(start)), "UTF-8");
    // A parameter of the number (RFC 3966's ";name=value": a context, an extension, a
    // subaddress) is no part of what is dialled. A ";" that begins no such parameter is a wait.
    size_t semicolon = number.find(';');
    while (semicolon != std::string::npos) {
        size_t end = semicolon + 1;
        while (end < number.size() && (std::isalnum(static_cast<unsigned char>(number[end])) || number[end] == '-')) ++end;
        if (end == semicolon + 1 || end == number.size() || number[end] != '=') {
            semicolon = number.find(';', semicolon + 1);
            continue;
        }
        const size_t next = number.find(';', end);
        number.erase(semicolon, next == std::string::npos ? std::string::npos : next - semicolon);
        semicolon = next == std::string::npos ? next : semicolon;  // the next one now starts here
    }
    return number;
}

std::string dialableNumber(const std::string& text) {
    std::string number;
    bool digit = false;
    // A run of letters met after the number began: a pause, once what follows is dialled.
    bool pause = false;
    eachCharacter(text, [&](UChar32 c, std::string_view) {
        if (c < 0) return;
        // Full-width forms ("（０２１）１２３４") are their ASCII ones; every space is a space.
        if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
        if (u_charType(c) == U_SPACE_SEPARATOR) c = ' ';
        char kept = 0;
        if (u_isdigit(c)) kept = char('0' + u_charDigitValue(c));
        else if (c < 0x80 && std::strchr("+*#,;-.() ", int(c))) kept = char(c);
        else if (u_isalpha(c)) pause = !number.empty();
        if (!kept) return;
        const bool separator = std::strchr("-.() ", kept) != nullptr;
        if (pause && separator) return;
        if (pause) {
            while (!number.empty() && number.back() == ' ') number.pop_back();
            if (kept != ',' && kept != ';') number += ',';
            pause = false;
        }
        if (kept == ' ' && (number.empty() || number.back() == ' ')) return;
        number += kept;
        digit = digit || (kept >= '0' && kept <= '9');
    });
    while (!number.empty() && number.back() == ' ') number.pop_back();
    return digit ? number : std::string();
}

void askToDial(const std::string& address) {
    const std::string number = dialableNumber(dialLinkNumber(address));
    if (number.empty()) {
        showNoNumberAlert();
        return;
    }
    if (number.size() > kLongestDialableNumber) {
        HdMsgBox::sharedInstance()->showAlertTitle("提示", "号码过长，无法拨打", {}, std::nullopt, "确定");
        return;
    }
    auto alert = std::make_shared<ui::AlertView>(number, "", std::weak_ptr<ui::AlertViewDelegate>(), std::string("拨打"),
                                                 std::vector<std::string>{"取消"});
    alert->onClick = [number](ui::AlertView& shown, int64_t index) {
        if (index == shown.cancelButtonIndex()) callNumber(number);
    };
    alert->show();
}

namespace {

// A text of the link, its escapes decoded, as UTF-8.
std::string decoded(const std::string& text) { return core::utf8FromCharset(services::percentDecode(text), "UTF-8"); }

// `text` without its controls, and without invisible characters too when `visibleOnly`, or
// without the bidi controls only (which turn a line's order around) when `bidiControls`.
std::string withoutControls(const std::string& text, bool visibleOnly, bool bidiControls = false) {
    std::string kept;
    eachCharacter(text, [&](UChar32 c, std::string_view held) {
        if (c < 0 || u_charType(c) == U_CONTROL_CHAR) return;
        if (visibleOnly && u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return;
        if (bidiControls && u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL)) return;
        kept += held;
    });
    return kept;
}

// Adds the addresses of a comma-separated list, each trimmed, without what no address holds.
void addAddresses(std::vector<std::string>& addresses, const std::string& list) {
    size_t from = 0;
    while (from <= list.size()) {
        const size_t comma = std::min(list.find(',', from), list.size());
        std::string address = withoutControls(list.substr(from, comma - from), true);
        const size_t first = address.find_first_not_of(' ');
        if (first != std::string::npos) addresses.push_back(address.substr(first, address.find_last_not_of(' ') - first + 1));
        from = comma + 1;
    }
}

std::string joined(const std::vector<std::string>& parts, const std::string& between, const char* kept) {
    std::string out;
    for (const auto& part : parts) out += (out.empty() ? "" : between) + escaped(part, kept);
    return out;
}

}  // namespace

MailLink mailLink(const std::string& address) {
    const std::string written = address.substr(address.find(':') + 1);
    const size_t question = written.find('?');
    std::vector<std::string> to;
    std::vector<std::string> cc;
    std::optional<std::string> subject;
    std::optional<std::string> body;
    addAddresses(to, decoded(written.substr(0, question)));
    for (size_t from = question; from != std::string::npos && from < written.size();) {
        const size_t end = std::min(written.find('&', from + 1), written.size());
        const std::string field = written.substr(from + 1, end - from - 1);
        from = end;
        const size_t equals = field.find('=');
        std::string name = decoded(field.substr(0, equals));
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        const std::string value = equals == std::string::npos ? "" : decoded(field.substr(equals + 1));
        if (name == "to") addAddresses(to, value);
        else if (name == "cc") addAddresses(cc, value);
        else if (name == "subject" && !subject) subject = withoutControls(value, false, true);
        else if (name == "body" && !body) body = value;
    }
    MailLink link;
    link.address = "mailto:" + joined(to, ",", kAddressKept);
    std::vector<std::string> fields;
    if (!cc.empty()) fields.push_back("cc=" + joined(cc, ",", kAddressKept));
    if (subject) fields.push_back("subject=" + escaped(*subject, kUnreserved));
    if (body) fields.push_back("body=" + escaped(*body, kUnreserved));
    for (size_t i = 0; i < fields.size(); ++i) link.address += (i ? "&" : "?") + fields[i];
    link.recipients = to;
    link.recipients.insert(link.recipients.end(), cc.begin(), cc.end());
    return link;
}

void openMailLink(const std::string& address) {
    const MailLink link = mailLink(address);
    if (ui::Application::shared().openURL(link.address)) return;
    std::string recipients;
    for (const auto& recipient : link.recipients) recipients += (recipients.empty() ? "" : ", ") + recipient;
    HdMsgBox::sharedInstance()->showAlertTitle(
        "无法发送邮件",
        recipients.empty() ? "本机没有发送邮件的应用，该链接也没有写明收件人" : "本机没有发送邮件的应用，请用其他方式发送：" + recipients,
        {}, std::nullopt, "确定");
}
