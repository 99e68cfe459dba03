#pragma once
// The page behind the launch advertisement (user default "welcomeURL"), shown as the window's root; its back button enters the main interface.
#include <memory>
#include <string>

#include "web/QHWebBaseViewController.h"

class QHGuideAdWebViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHGuideAdWebViewController"; }
    // Enters the main interface: there is no screen to go back to.
    void navigationBarLeftButtonPressed(ui::Control* sender) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    std::shared_ptr<ui::WebView> web;
};
