/*
 * Answers from the message composer's own check, and raises an alert only on the path that returns
 * false.
 */
#include "customers/CardSharing.h"

#include <optional>

#include "foundation/HdMsgBox.h"
#include "platform/services/MessageComposer.h"

namespace customers {

bool canSendSms() {
    if (services::MessageComposeViewController::canSendText()) return true;
    HdMsgBox::sharedInstance()->showAlertTitle("", "设备不支持短信功能", {}, std::nullopt, "确定");
    return false;
}

}  // namespace customers
