#pragma once
// The shell pages of the maker's site: the shell shop, opened with the agent's credentials in its
// address (tapped web links open in a new common page, by its rule), and "我的贝壳", the agent's shell record with a
// "商城" button to the shop.
#include <memory>
#include <string>

#include "web/QHWebBaseViewController.h"

class QHMyShellShopWebViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHMyShellShopWebViewController"; }
    // The shop for a user id and password (both escaped).
    static std::string shopAddress(const std::string& userid, const std::string& password);
    std::shared_ptr<ui::WebView> web;
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;
    void viewDidLoad() override;
};

class QHMyShellWebViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHMyShellWebViewController"; }
    std::shared_ptr<ui::WebView> web;
    void navigationBarRightButtonPressed(ui::Control* sender) override;
    void viewDidLoad() override;
};
