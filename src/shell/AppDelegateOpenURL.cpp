// Addresses handed back by WeChat, QQ and Weibo after a share, an authorisation or a WeChat Pay
// payment: the share-return notice to the web pages, the invitation notice, the routing to the
// bridges, the payment results and the Weibo token.
#include <nlohmann/json.hpp>

#include "api/SilentLogin.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/ReturnURL.h"
#include "platform/ui/Alert.h"
#include "shell/AppDelegate.h"

namespace {

constexpr int64_t kPaySuccessAlertTag = 9999;

enum class Route { WeChat, QQ, Weibo };

Route routeOf(const std::string& url) {
    if (url.rfind("wx", 0) == 0) return Route::WeChat;
    if (url.rfind("QQ", 0) == 0) return Route::QQ;
    return Route::Weibo;
}

// Anyone can open an address of the app's schemes, so only the scheme registered for the
// bridge an address routes to counts as that app coming back.
bool isRegisteredReturn(const std::string& url) {
    const std::string scheme = services::parseReturnURL(url).scheme;
    switch (routeOf(url)) {
    case Route::WeChat: return services::sameScheme(scheme, services::WeChatBridge::shared().urlScheme());
    case Route::QQ: return services::sameScheme(scheme, services::QQBridge::shared().urlScheme());
    case Route::Weibo: return services::sameScheme(scheme, services::WeiboBridge::shared().urlScheme());
    }
    return false;
}

// The purpose the paid certification page gives its WeChat orders.
constexpr const char* kCertificationPurpose = "certification";

// `activates`: dismissing the alert tells the paid certification page its payment went through.
void showPayAlert(const std::string& text, int64_t tag = 0, bool activates = false) {
    auto alert = std::make_shared<ui::AlertView>("提示", text, std::weak_ptr<ui::AlertViewDelegate>(), "确定");
    if (tag != 0) {
        alert->setTag(tag);
        alert->onClick = [activates](ui::AlertView& shown, int64_t) {
            if (activates && shown.tag() == kPaySuccessAlertTag) {
                core::NotificationCenter::defaultCenter().post("NSNotification_Mine_Activate");
            }
        };
    }
    alert->show();
}

}  // namespace

bool AppDelegate::openURL(const std::string& url, const std::string& /*sourceApplication*/) {
    if (!isRegisteredReturn(url)) return false;

    // Every return counts as the end of the share in flight.
    auto& center = core::NotificationCenter::defaultCenter();
    const Json shareDict = globalModel ? globalModel->shareDict : Json::object();
    center.post("NSNotification_WebView_ShareComplete", shareDict);
    if (globalModel) {
        static const char* const kWords[] = {"cplan", "qashare", "getProductInfo", "invite", "weiyuedu", "cardinfo"};
        const std::string& link = globalModel->shareUrl;
        for (const char* word : kWords) {
            if (link.find(word) == std::string::npos) continue;
            if (std::string(word) == "invite") center.post("NSNotification_InviteFriend_Success");
            break;
        }
        globalModel->shareUrl.clear();
    }
    return handleOpenURL(url);
}

bool AppDelegate::handleOpenURL(const std::string& url) {
    switch (routeOf(url)) {
    case Route::WeChat: return services::WeChatBridge::shared().handleOpenURL(url, this);
    case Route::QQ: return services::QQBridge::shared().handleOpenURL(url);
    case Route::Weibo: return services::WeiboBridge::shared().handleOpenURL(url, this);
    }
    return false;
}

void AppDelegate::onResp(const services::WXBaseResp& response) {
    if (response.kind != services::WXRespKind::Pay) return;  // share answers are not examined
    switch (response.errCode) {
    case services::WXSuccess:
        // The payment changed the user's state on the server: log in again for it, and tell
        // the Mine tab once the new answer is in. The alert does not wait for it.
        (void)silentLogin([] { core::NotificationCenter::defaultCenter().post("NSNotification_Mine_shimingrenzheng"); });
        // Only a certification order activates the account; a skin or a recharge must not
        // settle a certification left open on the stack.
        showPayAlert("支付成功", kPaySuccessAlertTag, response.purpose == kCertificationPurpose);
        break;
    case services::WXErrCodeCommon: showPayAlert("支付过程出错!"); break;
    case services::WXErrCodeUserCancel: showPayAlert("用户取消支付"); break;
    case services::WXErrCodeSentFail: showPayAlert("支付请求发送失败"); break;
    case services::WXErrCodeAuthDeny: showPayAlert("支付授权失败"); break;
    case services::WXErrCodeUnsupport: showPayAlert("当前版本不支持此操作"); break;
    default: showPayAlert("支付结果：失败！"); break;
    }
}

void AppDelegate::didReceiveWeiboResponse(const services::WBBaseResponse& response) {
    std::string token, user;
    switch (response.kind) {
    case services::WBResponseKind::SendMessage:
        if (!response.authResponse) return;
        token = response.authResponse->accessToken;
        user = response.authResponse->userID;
        break;
    case services::WBResponseKind::Authorize:
    case services::WBResponseKind::Payment:
    case services::WBResponseKind::AppRecommend:
        token = response.accessToken;
        user = response.userID;
        break;
    case services::WBResponseKind::Other:
        return;
    }
    if (!globalModel) return;
    if (notEmpty(token)) globalModel->weiboToken = token;
    if (notEmpty(user)) globalModel->weiboUserID = user;
}
