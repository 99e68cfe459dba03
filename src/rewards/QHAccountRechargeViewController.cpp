/*
 * Opens the wallet page for the current user and watches its navigations for payment links. Such a
 * link is stopped, decoded into a WeChat request, and then either sent or answered with an alert.
 */
#include "rewards/QHAccountRechargeViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/WeChatPayOrder.h"
#include "platform/net/HttpClient.h"
#include "platform/webview/WebView.h"

namespace {
constexpr const char* kPayLinkPrefix = "helper://";
}  // namespace

// Escaping keeps a value inside its own parameter: an id of "a&b" goes out as "a%26b" and does not
// start a new pair.
std::string QHAccountRechargeViewController::walletAddress(const std::string& userid, const std::string& password) {
    // The wallet page reads the agent's credentials from its address.
    return webMainRestBase() + "wallet?&payType=2&uid=" + net::percentEncode(userid) +
           "&password=" + net::percentEncode(password);
}

std::optional<services::PayReq> QHAccountRechargeViewController::payRequestOfLink(const std::string& url) {
    const Json order = decodeHelperHandOver(url);
    // A link that does not decode to an object stops here, so weChatPayRequest is given objects
    // only. Its own refusal reaches the caller the same way, as nullopt.
    if (!order.is_object()) return std::nullopt;
    return weChatPayRequest(order, kPayPurpose);
}

void QHAccountRechargeViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    auto user = currentUser() ? currentUser() : GlobalModel::sharedInstance();
    web = openWebPage(walletAddress(user->userid.value_or(""), user->password.value_or("")));
}

bool QHAccountRechargeViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    if (navigation.url.rfind(kPayLinkPrefix, 0) != 0) return true;
    payWithLink(navigation.url);
    return false;
}

void QHAccountRechargeViewController::payWithLink(const std::string& url) {
    const auto request = payRequestOfLink(url);
    if (!request) {
        HdMsgBox::sharedInstance()->showAlertTitle(std::string("提示"), std::string("服务器返回数据错误"),
                                                   std::weak_ptr<ui::AlertViewDelegate>(), std::string("确定"),
                                                   std::nullopt);
        return;
    }
    // The result comes back through the application's WeChat answer, which tells the user.
    sendWeChatPay(*request);
}
