#pragma once
// What the two greeting-card editors share when a sent card's link goes out: the text-message
// check.

namespace customers {

// Whether the device sends text messages; when it does not, says so ("设备不支持短信功能").
bool canSendSms();

}  // namespace customers
