/*
 * Runs three web pages that hand control back to native screens. The nearby page takes a location
 * fix, asks the server for an address, loads it in a fresh web view and answers the page's script
 * calls with the position or a pushed screen. The customisation page sorts tapped links through
 * customizationLink() and can open the customer data page, which treats telephone links itself and
 * leaves other navigation to its base class. Callbacks that may come late hold the nearby page
 * weakly, and its generation counter drops answers to superseded requests.
 */
#include "customers/CustomerWebPages.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/CustomerRecords.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/Dialing.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/core/JsonText.h"
#include "platform/core/Settings.h"
#include "platform/core/Text.h"
#include "platform/net/HttpClient.h"
#include "platform/services/ReturnURL.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Screen.h"
#include "platform/webview/WebView.h"
#include "web/QHCommonWebViewController.h"
#include "web/WebPageSupport.h"

namespace {

constexpr double kPageBar = 64;
constexpr double kTabStrip = 49;
constexpr double kNoFixSeconds = 1.5;

std::string currentUserId() {
    auto delegate = sharedAppDelegateBase();
    if (!delegate || !delegate->globalModel || !delegate->globalModel->userid) return "";
    return *delegate->globalModel->userid;
}

// Gives six decimals, so 39.9 becomes "39.900000"; the position is kept and handed to the page as
// text.
std::string coordinate(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%lf", value);
    return text;
}

}  // namespace

// --- The nearby customers

std::string QHNearCustomersViewController::locationScript(const std::string& longitude, const std::string& latitude) {
    // The texts go in as script strings, escaped as JSON.
    return "setLocation(" + core::dumpJson(longitude) + ", " + core::dumpJson(latitude) + ")";
}

void QHNearCustomersViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    // Hiding the bar also picks the layout: reloadWebView() reads this flag to choose the web
    // view's frame.
    navView->setHidden(true);
    longitude.clear();
    latitude.clear();
    // The page owns the location service, which owns these callbacks, so a strong pointer here
    // would form a cycle and keep the page alive.
    std::weak_ptr<QHNearCustomersViewController> weak =
        std::static_pointer_cast<QHNearCustomersViewController>(shared_from_this());
    // One fix per page life, taken even while the page is not shown.
    locService = std::make_shared<MapLocationService>();
    locService->onFix = [weak](const MapLocationService::Fix& fix) {
        auto page = weak.lock();
        if (!page) return;
        // The position is stored before the reload, so the new page finds it when it calls
        // getLocation().
        page->latitude = coordinate(fix.latitude);
        page->longitude = coordinate(fix.longitude);
        page->reloadWebView();
        page->locService->stop();
    };
    locService->onFailure = [weak] {
        auto page = weak.lock();
        if (!page) return;
        // Emptied rather than left unset: a later getLocation() still answers, with two empty
        // strings.
        page->longitude.clear();
        page->latitude.clear();
        HdMsgBox::sharedInstance()->showHUDTextOnly("定位失败", kNoFixSeconds, page->view());
        page->locService->stop();
    };
    locService->start();
    observer_ = core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_NearCustomer_Refresh", [weak](const core::Notification&) {
            if (auto page = weak.lock()) page->reloadWebView();
        });
}

// Drops the current web view at once and puts up a new one only when the address arrives. In
// between `web` is null, so getLocation() does nothing.
void QHNearCustomersViewController::reloadWebView() {
    if (web) {
        web->removeFromSuperview();
        web.reset();
    }
    Json parameters = mustParameters();
    parameters["action"] = "clientpoint";
    // Only the latest rebuild puts a page up.
    const uint64_t generation = ++generation_;
    std::weak_ptr<QHNearCustomersViewController> weak =
        std::static_pointer_cast<QHNearCustomersViewController>(shared_from_this());
    track(HTTPManager::geturl(
        parameters,
        [weak, generation](bool, const api::Message&, const Json& data) {
            auto page = weak.lock();
            if (!page || generation != page->generation_) return;
            const auto screen = ui::Screen::size();
            // Under the customer tab's bar and above its tab strip; pushed on its own, under its bar.
            const bool ownBar = !page->navView->isHidden();
            // On a 320 by 568 screen the view is 504 high under its own bar, or 455 high inside
            // the customer tab (568 - 64 - 49).
            page->web = page->makeWebView(ownBar ? ui::Rect{0, kPageBar, screen.width, screen.height - kPageBar}
                                                 : ui::Rect{0, 0, screen.width, screen.height - kPageBar - kTabStrip});
            // The delegate and the script bridge are set before loadURL(), so they are in place
            // for the first navigation and the page's first calls.
            setWebViewDelegate(page->web, page->weakDelegate());
            page->setCustomJS(page->web);
            page->web->loadURL(strValue(data, "url").value_or(""));
            page->view()->addSubview(page->web);
            page->showWebLoadingHUD();
        },
        [weak, generation](bool, const api::Message& message) {
            auto page = weak.lock();
            if (!page || generation != page->generation_) return;
            page->showHttpRequestFailMessage(message);
        }));
}

void QHNearCustomersViewController::getLocation() {
    if (web) web->evaluateScript(locationScript(longitude, latitude));
}

void QHNearCustomersViewController::showActivityWithArguments(const Json& arguments) {
    // The first argument is the class name and the optional second is the JSON text for the
    // screen's "userDict". A missing or unconvertible name ends the call here.
    const auto name = arguments.is_array() && !arguments.empty() ? json_convert::toText(arguments[0]) : std::nullopt;
    if (!name) return;
    // Only screens registered to be opened by name exist here.
    auto screen = ui::ScreenRegistry::shared().make(*name);
    if (!screen) return;
    Json object;
    if (arguments.size() > 1) {
        if (auto text = json_convert::toText(arguments[1])) {
            object = core::parseJson(*text);
            // A discarded value marks a failed parse and is no usable JSON value, so the screen is
            // given null, the same as when no second argument came.
            if (object.is_discarded()) object = nullptr;
        }
    }
    // Values are set before the push, so the screen has them before it is shown.
    setScreenValue(screen, "userDict", object);
    customers::pushScreen(screen, navigationController());
}

// --- Links

namespace {

bool isDialLink(const std::string& address) {
    const size_t colon = address.find(':');
    return colon != std::string::npos && services::sameScheme(address.substr(0, colon), "tel");
}

}  // namespace

CustomerLink customizationLink(const std::string& address) {
    if (isDialLink(address)) return CustomerLink::Dial;
    // Must stay ahead of the "me" test: "customerdata" itself contains "me", in "customer", and
    // would otherwise open the micro-site.
    if (address.find("customerdata") != std::string::npos) return CustomerLink::CustomerData;
    // The server's pages rely on any address holding "me" opening the micro-site.
    if (address.find("me") != std::string::npos) return CustomerLink::MicroSite;
    return CustomerLink::Load;
}

CustomerLink customerDataLink(const std::string& address) {
    return isDialLink(address) ? CustomerLink::Dial : CustomerLink::WebPage;
}

// --- The customisation page

std::string QHCustomizationViewController::pageAddress() {
    // The user id is percent-encoded so that characters such as "&" or "#" in it cannot end the
    // query value early.
    return core::Settings::shared().string("api.mainBase") + "customlist?uid=" + net::percentEncode(currentUserId());
}

void QHCustomizationViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    setTitleString("客户管理");
    web = openWebPage(pageAddress());
}

bool QHCustomizationViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    // Only taps are sorted. The page's own first load and its redirects pass through, or an
    // address containing "me" could open a native screen without a tap.
    if (navigation.type != ui::WebNavigationType::LinkClicked) return true;
    const std::string& url = navigation.url;
    switch (customizationLink(url)) {
        case CustomerLink::Dial:
            askToDial(url);
            // False keeps the web view where it is, since the tap has been dealt with natively.
            return false;
        case CustomerLink::CustomerData: {
            auto page = std::make_shared<QHCustomerDataViewController>();
            page->url = url;
            page->titleStr = "客户资料";
            customers::pushScreen(page, navigationController());
            return false;
        }
        case CustomerLink::MicroSite:
            QHHelper::pushMyVemoKvtVCWithNavigation(navigationController());
            return false;
        default:
            return true;
    }
}

// --- The customer data page

bool QHCustomerDataViewController::webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) {
    // Telephone taps are taken before the base class sees them; everything else, including
    // navigation that is no tap, follows the common page's rules.
    if (navigation.type == ui::WebNavigationType::LinkClicked && customerDataLink(navigation.url) == CustomerLink::Dial) {
        askToDial(navigation.url);
        return false;
    }
    return QHCommonWebViewController::webViewShouldStartLoad(webView, navigation);
}
