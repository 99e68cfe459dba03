/*
 * Turns a signed order record into a payment request and hands it to the WeChat bridge. Building
 * and sending are separate steps: the first compares the record's app id with the registered one,
 * the second goes on only when the shared model reports WeChat as usable.
 */
#include "foundation/WeChatPayOrder.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/core/Settings.h"

std::optional<services::PayReq> weChatPayRequest(const Json& sign, const std::string& purpose) {
    const std::string registered = core::Settings::shared().string("services.wechat.appId");
    if (!sign.is_object() || strValue(sign, "appid", "") != registered) return std::nullopt;
    services::PayReq request;
    request.appId = strValue(sign, "appid", "");
    // From here on a missing text becomes an empty string; only the app id check above leads to
    // nullopt.
    request.partnerId = strValue(sign, "partnerid", "");
    request.prepayId = strValue(sign, "prepayid", "");
    request.nonceStr = strValue(sign, "noncestr", "");
    request.timeStamp = static_cast<uint32_t>(longValue(sign, "timestamp"));
    request.package = strValue(sign, "package", "");
    request.sign = strValue(sign, "sign", "");
    request.purpose = purpose;
    return request;
}

bool sendWeChatPay(const services::PayReq& request) {
    if (!GlobalModel::sharedInstance()->checkWeixinEnable()) return false;
    return services::WeChatBridge::shared().sendPayReq(request);
}
