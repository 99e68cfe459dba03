/*
 * Runs a chain in which each step starts the next: viewDidLoad starts locating, a fix is stored as
 * text and triggers loadPage, and the server's answer creates the web view. Only then can the page
 * call back, reading the stored coordinates through getLocation or returning a choice through
 * onGetAddress. A failed fix ends the chain with a message and no web view. Leaving the screen
 * stops the location service.
 */
#include "web/QHMapWebViewController.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Settings.h"
#include "platform/ui/NavigationController.h"
#include "platform/webview/WebView.h"

// ---- MapLocationService

void MapLocationService::start() {
    running_ = true;
    // shared_from_this needs an existing shared owner, so the service has to be created with
    // make_shared or similar. The weak pointer lets the posted block find out that the service is
    // gone.
    std::weak_ptr<MapLocationService> weakSelf = shared_from_this();
    dispatch::main([weakSelf] {
        auto self = weakSelf.lock();
        if (!self || !self->running_) return;
        Json position = core::Settings::shared().json("web.mapLocation");
        // These point into `position`, which lives until the block ends. contains() is asked first
        // because operator[] would insert a null for a missing key.
        const Json* latitude = position.is_object() && position.contains("latitude") ? &position["latitude"] : nullptr;
        const Json* longitude = position.is_object() && position.contains("longitude") ? &position["longitude"] : nullptr;
        // Both values have to be JSON numbers: {"latitude": 31.2, "longitude": "121.5"} counts as
        // a failure because the longitude is text.
        if (latitude && longitude && latitude->is_number() && longitude->is_number()) {
            if (self->onFix) self->onFix({latitude->get<double>(), longitude->get<double>()});
        } else if (self->onFailure) {
            self->onFailure();
        }
    });
}

// The posted block is not withdrawn; it finds the flag false when it runs and returns before
// calling either callback.
void MapLocationService::stop() { running_ = false; }

// ---- QHMapWebViewController

std::string QHMapWebViewController::actionForType(int64_t type) {
    switch (type) {
        case 0: return "addpoint";
        case 1: return "clientpoint";
        case 2: return "postpoint";
        case 3: return "locuspoint";
        default: return {};
    }
}

void QHMapWebViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    setTitleString("地图");
    location_ = std::make_shared<MapLocationService>();
    std::weak_ptr<QHMapWebViewController> weakSelf = std::static_pointer_cast<QHMapWebViewController>(shared_from_this());
    // Both callbacks are set before start(). They capture weakly because the screen owns the
    // service, and a strong capture would close a cycle.
    location_->onFix = [weakSelf](const MapLocationService::Fix& fix) {
        if (auto self = weakSelf.lock()) self->locationFound(fix);
    };
    location_->onFailure = [weakSelf] {
        if (auto self = weakSelf.lock()) self->locationFailed();
    };
    location_->start();
}

void QHMapWebViewController::viewWillDisappear(bool animated) {
    QHWebBaseViewController::viewWillDisappear(animated);
    // A fix that arrives after the page left is ignored.
    if (location_) {
        // stop() makes a pending block return early, and the emptied callbacks release their
        // captures. Only viewDidLoad calls start(), so a screen that reappears does not locate
        // again.
        location_->stop();
        location_->onFix = nullptr;
        location_->onFailure = nullptr;
    }
}

void QHMapWebViewController::locationFound(const MapLocationService::Fix& fix) {
    char text[64];
    // "%lf" writes six decimals, so 31.2 becomes "31.200000". Both texts are stored before
    // loadPage, so the page finds them when it asks.
    std::snprintf(text, sizeof text, "%lf", fix.latitude);
    latitude = text;
    std::snprintf(text, sizeof text, "%lf", fix.longitude);
    longitude = text;
    loadPage();
    // Only the first fix is used.
    location_->stop();
}

void QHMapWebViewController::locationFailed() {
    HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("定位失败"), 1.5, view());
}

void QHMapWebViewController::loadPage() {
    Json parameters = currentUser()->mustParameters();
    if (!parameters.is_object()) parameters = Json::object();
    // Kind 2 adds "action": "postpoint"; a kind such as 7 gives an empty name, and no action is
    // added.
    if (auto action = actionForType(type); !action.empty()) parameters["action"] = action;
    std::weak_ptr<QHMapWebViewController> weakSelf = std::static_pointer_cast<QHMapWebViewController>(shared_from_this());
    track(HTTPManager::geturl(
        parameters,
        [weakSelf](bool, const api::Message&, const Json& data) {
            auto self = weakSelf.lock();
            if (!self) return;
            // The web view is made only once the address is known, so until then jsContext is
            // empty and getLocation has no page to answer. The bridge is attached before the load
            // so that the map page can use it from the start.
            self->web = self->makeWebView(webPageFrame());
            setWebViewDelegate(self->web, self->weakDelegate());
            self->setCustomJS(self->web);
            self->web->loadURL(strValue(data, "url", ""));
            self->view()->addSubview(self->web);
            self->showWebLoadingHUD();
        },
        [weakSelf](bool, const api::Message& message) {
            if (auto self = weakSelf.lock()) self->showHttpRequestFailMessage(message);
        }));
}

void QHMapWebViewController::getLocation() {
    // Longitude comes first, and both go as text, for example ["121.500000", "31.200000"].
    // Swapping them would move the point on the map.
    if (auto page = jsContext.lock()) page->callFunction("setLocation", Json::array({longitude, latitude}));
}

void QHMapWebViewController::onGetAddress(const std::string& text) {
    std::weak_ptr<QHMapWebViewController> weakSelf = std::static_pointer_cast<QHMapWebViewController>(shared_from_this());
    // The text is parsed off the main thread and copied into the block, as the caller's reference
    // may not last. The parsed node is copied out of `parsed`, which ends with this block, and
    // moved to the main loop, where the delegate and the navigation are used.
    dispatch::global([weakSelf, text] {
        JsonData parsed(text);
        Json address = parsed.valid() && parsed.node() ? *parsed.node() : Json();
        dispatch::main([weakSelf, address = std::move(address)] {
            auto self = weakSelf.lock();
            if (!self) return;
            // Without a live delegate nothing happens at all: the choice is dropped and the page
            // stays open.
            auto receiver = self->delegate.lock();
            if (!receiver) return;
            // An address that does not parse leaves the opener's address as it was; the page
            // still closes, as after any choice.
            if (!address.is_null()) receiver->getMapWebViewAddress(address);
            if (auto navigation = self->navigationController()) navigation->popViewController(true);
        });
    });
}
