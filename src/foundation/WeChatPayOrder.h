#pragma once
// A WeChat Pay request from the "ios_sign" record of a WeChat order answer.
#include <optional>
#include <string>

#include "platform/core/Json.h"
#include "platform/services/WeChatBridge.h"

// nullopt when the record is missing or signed for another app than the registered one
// (setting "services.wechat.appId"); `purpose` marks what the payment buys ("certification",
// "skin", "recharge") for whoever handles its result.
std::optional<services::PayReq> weChatPayRequest(const Json& sign, const std::string& purpose);
