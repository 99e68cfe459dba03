#pragma once
// What the two greeting-card editors share when a sent card's link goes out: the signed-in
// user who shares it, the five share targets and the text-message check.
#include "foundation/GlobalModel.h"

class QHShareContent;

namespace customers {

// The signed-in user's model (null without one).
GlobalModelPtr currentUser();

// Shares the link to target 0-4 (WeChat chat, WeChat moments, QQ, Qzone, Weibo); any other
// index is left to the caller.
void shareCardLink(GlobalModel& user, const QHShareContent& content, int index);

// Whether the device sends text messages; when it does not, says so ("设备不支持短信功能").
bool canSendSms();

}  // namespace customers
