#pragma once
// The newcomer page "新手入门": a link to the membership level opens that screen; page commands run through its table.
#include <map>
#include <memory>
#include <string>

#include "web/QHWebBaseViewController.h"

class QHNewhandViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHNewhandViewController"; }
    // The page command "kvthelper:PersonData": nothing to do here.
    void PersonData(const std::string& argument);
    std::map<std::string, PageCommandHandler> pageCommands() override;
    // WebPageDelegate
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    std::shared_ptr<ui::WebView> web;
};
