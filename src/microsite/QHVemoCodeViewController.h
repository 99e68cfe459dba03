#pragma once
// The micro card page "微名片": the server's card page, whose "PersonData" and "buttonClick"
// commands open the personal settings. Nothing in the app opens it yet; it is registered.
#include <memory>

#include "web/QHWebBaseViewController.h"

class QHVemoCodeViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHVemoCodeViewController"; }
    std::shared_ptr<ui::WebView> web;

    void PersonData(const std::string& argument);
    void buttonClick(const std::string& argument);

    std::map<std::string, PageCommandHandler> pageCommands() override;

    // WebPageDelegate
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

    // ui::ViewController
    void viewDidLoad() override;
};
