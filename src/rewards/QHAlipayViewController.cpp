/*
 * Loads the checkout in a web view and waits for one of two signs that it was paid: a committed
 * success page or the script's report. Both pass through the same `settled_` flag, raised before
 * anything is sent, so the first one accepted wins and later ones are ignored. The order must be
 * set before the view loads, because the address is built from `dict` there; the other values are
 * read when a sign arrives.
 */
#include "rewards/QHAlipayViewController.h"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "foundation/Money.h"
#include "platform/core/JsonText.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/webview/WebView.h"
#include "rewards/CertificationSettlement.h"
#include "web/WebPageSupport.h"

namespace {

constexpr const char* kCheckoutRoute = "rindex/alipaypaymentorder";
constexpr const char* kSuccessPath = "/success";

// Strings go in without JSON quotes and null as nothing; other values become their JSON text, so
// the number 5 gives "5".
std::string pairText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return core::dumpJson(value);
}

}  // namespace

std::string QHAlipayViewController::checkoutAddress(const Json& order) {
    std::string address = core::Settings::shared().string("api.legacyBase") + kCheckoutRoute;
    if (!order.is_object()) return address;
    // Counts the pairs still to come. With a=1, b=2 and c=3 met in that order, the route is
    // followed by "&a=1&&b=2&c=3"; a lone pair gives just "a=1".
    size_t left = order.size();
    for (auto it = order.begin(); it != order.end(); ++it) {
        const std::string pair = net::percentEncode(it.key()) + "=" + net::percentEncode(pairText(it.value()));
        // The server reads the pairs in this shape: each but the last between two "&".
        address += --left > 0 ? "&" + pair + "&" : pair;
    }
    return address;
}

bool QHAlipayViewController::isPaySuccessAddress(const std::string& url) {
    const std::string base = core::Settings::shared().string("api.payBase");
    const std::string origin = ui::webOriginOf(url);
    if (origin.empty() || origin != ui::webOriginOf(base)) return false;
    // Paths as written, escapes and all: the page is the one the server names, not one that
    // decodes to it.
    GUri* page = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED, nullptr);
    GUri* pay = g_uri_parse(base.c_str(), G_URI_FLAGS_ENCODED, nullptr);
    bool success = false;
    if (page && pay) {
        // Trailing slashes go, so that base paths of "/pay/" and "/pay" both expect
        // "/pay/success".
        std::string expected = g_uri_get_path(pay);
        while (!expected.empty() && expected.back() == '/') expected.pop_back();
        // GLib gives null for no query and an empty string for a bare "?"; both are accepted.
        const char* query = g_uri_get_query(page);
        success = g_uri_get_path(page) == expected + kSuccessPath && !(query && *query);
    }
    // Either is null when its address did not parse; a parsed one must be released here whatever
    // the result.
    if (page) g_uri_unref(page);
    if (pay) g_uri_unref(pay);
    return success;
}

// For the first four keys a value of the wrong kind falls back to the field's empty or zero state.
// An unknown key is ignored.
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

void QHAlipayViewController::webViewDidCommitLoad(ui::WebView&, const ui::WebCommit& commit) {
    if (type != 0 || settled_ || commit.newWindow || commit.status < 200 || commit.status > 299) return;
    if (!isPaySuccessAddress(commit.url)) return;
    settled_ = true;
    finalAuth();
}

void QHAlipayViewController::activatedSuccess() {
    // The script's report is the opener's to act on; without an opener that asked to be told,
    // only the committed success page settles.
    auto target = delegate.lock();
    // `settled_` stays down when nobody takes the report, so a success page committed later can
    // still settle.
    if (type != 0 || settled_ || !target) return;
    settled_ = true;
    target->paySuccess();
}

void QHAlipayViewController::finalAuth() {
    CertificationOrder order;
    order.parameters = currentUser() ? currentUser()->mustParameters() : GlobalModel::sharedInstance()->mustParameters();
    order.redIDstring = redIDstring;
    order.receiveDict = receiveDict;
    order.accountUseCents = accountUseCents;
    settleCertification(order, std::static_pointer_cast<QHBaseViewController>(shared_from_this()));
}
