#pragma once
// The customer book's server pages: the nearby customers (the customer tab's third page, fed the
// device's position and opening screens the page names), the customer customisation page and
// the customer data page opened from it.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Dialing.h"
#include "foundation/QHHelper.h"
#include "platform/core/NotificationCenter.h"
#include "web/QHCommonWebViewController.h"
#include "web/QHMapWebViewController.h"
#include "web/QHWebBaseViewController.h"

namespace ui {
class WebView;
}

// "附近客户": rebuilt on every customer-list load and on the one location fix.
class QHNearCustomersViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHNearCustomersViewController"; }

    std::string longitude;
    std::string latitude;
    std::shared_ptr<MapLocationService> locService;
    std::shared_ptr<ui::WebView> web;

    void reloadWebView();
    // The script that hands the position to the page.
    static std::string locationScript(const std::string& longitude, const std::string& latitude);

    void viewDidLoad() override;
    // Bridge: the page asks for the position, or for a screen by class name with a JSON text.
    void getLocation() override;
    void showActivityWithArguments(const Json& arguments) override;

private:
    core::Observer observer_;
    uint64_t generation_ = 0;
};

// What a tapped link on the customisation and data pages leads to.
enum class CustomerLink { Load, Dial, CustomerData, MicroSite, WebPage };
// The rules, tested in order: a "tel:" address (its scheme alone: "tel:" in a query is no
// number), then (customisation page only) "customerdata" and "me".
CustomerLink customizationLink(const std::string& address);
CustomerLink customerDataLink(const std::string& address);

// "客户管理": the current user's customer customisation page.
class QHCustomizationViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHCustomizationViewController"; }
    std::shared_ptr<ui::WebView> web;
    static std::string pageAddress();
    void viewDidLoad() override;
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;
};

// "客户资料": a customer data page by address or HTML text (the common page's screen values),
// whose telephone links ask to dial.
class QHCustomerDataViewController : public QHCommonWebViewController {
public:
    const char* className() const override { return "QHCustomerDataViewController"; }
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;
};
