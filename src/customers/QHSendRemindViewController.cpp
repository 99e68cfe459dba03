#include "customers/QHSendRemindViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/CustomerRecords.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/webview/WebView.h"
#include "web/WebPageSupport.h"

namespace {
constexpr int32_t kWebPageShare = 3;
}  // namespace

void QHSendRemindViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "id_" || key == "id") id_ = json_convert::toInt64(value).value_or(0);
}

std::string QHSendRemindViewController::pageAddress(const std::string& url, int64_t policyId) {
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "id=" + std::to_string(policyId);
}

void QHSendRemindViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    setTitleString("保单日提醒");
    Json parameters = mustParameters();
    parameters["action"] = "msgbaodan";
    std::weak_ptr<QHSendRemindViewController> weak =
        std::static_pointer_cast<QHSendRemindViewController>(shared_from_this());
    track(HTTPManager::geturl(
        parameters,
        [weak](bool, const api::Message&, const Json& data) {
            if (auto page = weak.lock()) page->showPage(strValue(data, "url").value_or(""));
        },
        [weak](bool, const api::Message& message) {
            if (auto page = weak.lock()) page->showHttpRequestFailMessage(message);
        }));
}

// The bridge shares this page as a web page; the kind the app had comes back when it leaves.
void QHSendRemindViewController::viewWillAppear(bool animated) {
    QHWebBaseViewController::viewWillAppear(animated);
    shareKind_.hold(kWebPageShare);
}

void QHSendRemindViewController::viewWillDisappear(bool animated) {
    QHWebBaseViewController::viewWillDisappear(animated);
    shareKind_.release();
}

void QHSendRemindViewController::showPage(const std::string& url) {
    web = openWebPage(pageAddress(url, id_));
}
