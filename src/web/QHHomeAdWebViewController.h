#pragma once
// The page behind a banner or a message, at the address its opener sets.
#include <memory>
#include <string>

#include "foundation/QHHelper.h"
#include "web/QHWebBaseViewController.h"

class QHHomeAdWebViewController : public QHWebBaseViewController, public QHScreenValues {
public:
    const char* className() const override { return "QHHomeAdWebViewController"; }
    // The address to load, set before the page is shown (directly or as the screen value "url").
    std::string url;

    // QHScreenValues
    void setScreenValue(const std::string& key, const Json& value) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    std::shared_ptr<ui::WebView> web;
};
