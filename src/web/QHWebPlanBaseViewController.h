#pragma once
// The base of the plan-book web pages: the user-agent suffix and a small "CustomJS" bridge of
// five methods for pages on the maker's hosts; the blue background while the page is shown.
// It has no share panel of its own and does not pass share returns to the page.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "web/WebPageSupport.h"

class QHWebPlanBaseViewController : public QHBaseViewController, public WebPageDelegate {
public:
    QHWebPlanBaseViewController();
    ~QHWebPlanBaseViewController() override;
    const char* className() const override { return "QHWebPlanBaseViewController"; }

    // The web view whose page has the bridge (the last one given to setCustomJS).
    std::weak_ptr<ui::WebView> jsContext;

    // The methods a plan page calls on "CustomJS", in their order.
    static const std::vector<std::string>& bridgeMethodNames();
    // Gives `webView` the plan bridge; call it before each load of the page.
    void setCustomJS(const std::shared_ptr<ui::WebView>& webView);
    virtual std::optional<std::string> getUserInfo();
    virtual void closePlanList() {}
    virtual void share(const std::string& text) { (void)text; }
    virtual void showActivity(const Json& value) { (void)value; }
    virtual std::string getDeviceMsg();
    // Not offered to the page.
    virtual void onGetAddress(const std::string& text) { (void)text; }

    // WebPageDelegate
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoad(ui::WebView& webView, const ui::WebError& error) override;

    // ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    std::shared_ptr<ui::WebView> makeWebView(const ui::Rect& frame);
    std::weak_ptr<WebPageDelegate> weakDelegate();

private:
    void dispatchBridgeCall(const std::string& method, const Json& arguments);
};
