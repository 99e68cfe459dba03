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
// Hands the request to the WeChat client. Where none is usable nothing is sent and an alert
// says so, as a share does ("未检测到相关客户端！", "微信版本不支持！"); false then.
bool sendWeChatPay(const services::PayReq& request);
