#pragma once
// The location page "地图": takes one location fix, asks the server for the address of the map
// page of that kind, shows it, answers the page's getLocation with the fix and hands an address
// chosen on the page to its delegate.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "web/QHWebBaseViewController.h"

class QHMapWebViewControllerDelegate {
public:
    virtual ~QHMapWebViewControllerDelegate() = default;
    // The address object the page sent.
    virtual void getMapWebViewAddress(const Json& address) = 0;
};

// One location fix for a page, delivered on the main loop, or a failure. This machine has no
// positioning service: the fix is the position set as "web.mapLocation" ({"latitude",
// "longitude"} in degrees); without one, locating fails.
class MapLocationService : public std::enable_shared_from_this<MapLocationService> {
public:
    struct Fix {
        double latitude = 0;
        double longitude = 0;
    };
    std::function<void(const Fix& fix)> onFix;
    std::function<void()> onFailure;

    // Delivers the fix (or the failure) in a later pass of the main loop.
    void start();
    // Nothing more is delivered.
    void stop();

private:
    bool running_ = false;
};

class QHMapWebViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHMapWebViewController"; }

    // Page kind: 0 "addpoint", 1 "clientpoint", 2 "postpoint", 3 "locuspoint".
    int64_t type = 0;
    std::weak_ptr<QHMapWebViewControllerDelegate> delegate;
    // The fix's coordinates, written with "%lf".
    std::string longitude;
    std::string latitude;

    // The "action" sent for a page kind; empty for a kind outside 0 to 3.
    static std::string actionForType(int64_t type);

    // The bridge methods this page answers.
    void getLocation() override;
    void onGetAddress(const std::string& text) override;

    // ui::ViewController
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // The page's web view, once the server gave its address.
    const std::shared_ptr<ui::WebView>& webView() const { return web; }

private:
    void locationFound(const MapLocationService::Fix& fix);
    void locationFailed();
    void loadPage();

    std::shared_ptr<MapLocationService> location_;
    std::shared_ptr<ui::WebView> web;
};
