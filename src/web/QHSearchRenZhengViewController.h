#pragma once
// The qualification-certificate lookup "资格证查询" on the web site; no bridge.
#include <memory>
#include <string>

#include "web/QHWebBaseViewController.h"

class QHSearchRenZhengViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHSearchRenZhengViewController"; }

    // ui::ViewController
    void viewDidLoad() override;

private:
    std::shared_ptr<ui::WebView> web;
};
