#pragma once
// The maker's help and news page; its feedback links open the app's own feedback page.
#include <memory>
#include <string>

#include "web/QHWebBaseViewController.h"

class QHTLHelpWebViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHTLHelpWebViewController"; }
    std::shared_ptr<ui::WebView> web;

    void viewDidLoad() override;
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;
};
