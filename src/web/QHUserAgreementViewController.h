#pragma once
// The user agreement: the server's "user_service" page, titled "用户协议" until it loads; no bridge.
#include <memory>
#include <string>

#include "web/QHWebBaseViewController.h"

class QHUserAgreementViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHUserAgreementViewController"; }

    // ui::ViewController
    void viewDidLoad() override;

private:
    std::shared_ptr<ui::WebView> web;
};
