/*
 * Loads the address that was set beforehand, so url must be filled in before the view loads.
 */
#include "web/QHHomeAdWebViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "platform/webview/WebView.h"

void QHHomeAdWebViewController::setScreenValue(const std::string& key, const Json& value) {
    // Other keys and non-string values change nothing.
    if (key == "url" && value.is_string()) url = value.get<std::string>();
}

void QHHomeAdWebViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    web = openWebPage(url);
    currentUser()->shareModel = 3;
}
