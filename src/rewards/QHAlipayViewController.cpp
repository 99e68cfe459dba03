#include "rewards/QHAlipayViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "foundation/Money.h"
#include "platform/core/JsonText.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/webview/BridgeScript.h"
#include "platform/webview/WebView.h"
#include "rewards/CertificationSettlement.h"
#include "web/WebPageSupport.h"

namespace {

constexpr const char* kCheckoutRoute = "rindex/alipaypaymentorder";
constexpr const char* kSuccessMark = "zhifu/success";

std::string pairText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return core::dumpJson(value);
}

}  // namespace

std::string QHAlipayViewController::checkoutAddress(const Json& order) {
    std::string address = core::Settings::shared().string("api.legacyBase") + kCheckoutRoute;
    if (!order.is_object()) return address;
    size_t left = order.size();
    for (auto it = order.begin(); it != order.end(); ++it) {
        const std::string pair = net::percentEncode(it.key()) + "=" + net::percentEncode(pairText(it.value()));
        // The server reads the pairs in this shape: each but the last between two "&".
        address += --left > 0 ? "&" + pair + "&" : pair;
    }
    return address;
}

bool QHAlipayViewController::isPaySuccessAddress(const std::string& url) {
    const auto origins = ui::allowedOriginsOf(url);
    if (origins.size() != 1) return false;
    const auto hosts = webBridgeHosts();
    if (std::find(hosts.begin(), hosts.end(), origins.front()) == hosts.end()) return false;
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    const size_t pathAt = url.find('/', scheme + 3);
    if (pathAt == std::string::npos) return false;
    const size_t pathEnd = url.find_first_of("?#", pathAt);
    return url.substr(pathAt, pathEnd == std::string::npos ? std::string::npos : pathEnd - pathAt).find(kSuccessMark) !=
           std::string::npos;
}

void QHAlipayViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "dict") dict = value.is_object() ? value : Json::object();
    else if (key == "type") type = value.is_number_integer() ? value.get<int64_t>() : 0;
    else if (key == "redIDstring") redIDstring = value.is_string() ? value.get<std::string>() : "";
    else if (key == "receiveDict") receiveDict = value.is_object() ? value : Json();
    else if (key == "accountUseMoney") accountUseCents = centsOf(value);
}

void QHAlipayViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    web = openWebPage(checkoutAddress(dict));
}

bool QHAlipayViewController::webViewShouldStart(const std::string& url) {
    if (type == 0 && !settled_ && isPaySuccessAddress(url)) {
        settled_ = true;
        finalAuth();
    }
    return true;
}

bool QHAlipayViewController::webViewShouldStartLoad(ui::WebView& webView, const std::string& url,
                                                    ui::WebNavigationType navigationType) {
    if (!QHWebBaseViewController::webViewShouldStartLoad(webView, url, navigationType)) return false;
    return webViewShouldStart(url);
}

void QHAlipayViewController::activatedSuccess() {
    if (type != 0 || settled_) return;
    settled_ = true;
    if (auto target = delegate.lock()) target->paySuccess();
    else finalAuth();
}

void QHAlipayViewController::finalAuth() {
    CertificationOrder order;
    order.parameters = currentWebUser() ? currentWebUser()->mustParameters() : GlobalModel::sharedInstance()->mustParameters();
    order.redIDstring = redIDstring;
    order.receiveDict = receiveDict;
    order.accountUseCents = accountUseCents;
    settleCertification(order, std::static_pointer_cast<QHBaseViewController>(shared_from_this()));
}
