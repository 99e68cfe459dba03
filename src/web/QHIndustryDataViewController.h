#pragma once
// The industry-data list page; a tapped web link opens the article in its own page (the common
// page's rule: a link of another scheme opens nothing).
#include <memory>
#include <string>

#include "web/QHWebBaseViewController.h"

class QHIndustryDataViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHIndustryDataViewController"; }
    // WebPageDelegate
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    std::shared_ptr<ui::WebView> web;
};
