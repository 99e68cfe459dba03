#pragma once
// The page behind a banner or a message, at the address its opener sets.
#include <memory>
#include <string>

#include "web/QHWebBaseViewController.h"

class QHHomeAdWebViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHHomeAdWebViewController"; }
    // The address to load, set before the page is shown.
    std::string url;

    // ui::ViewController
    void viewDidLoad() override;

private:
    std::shared_ptr<ui::WebView> web;
};
