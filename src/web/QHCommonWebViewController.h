#pragma once
// The general web page: an address or an HTML text (shown with its own scripts off), a fixed or
// the page's own title, and every tapped web link in a new page of its kind pushed on top.
#include <memory>
#include <string>

#include "web/QHWebBaseViewController.h"

class QHCommonWebViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHCommonWebViewController"; }
    // Loaded when not empty.
    std::string url;
    // Shown, with no base address and none of its scripts run, when url is empty.
    std::string htmlStr;
    // The title; when empty the page's own title is used.
    std::string titleStr;

    // WebPageDelegate
    bool webViewShouldStartLoad(ui::WebView& webView, const std::string& url, ui::WebNavigationType type) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    std::shared_ptr<ui::WebView> web;
    // The HTML text was handed to the web view and its load is yet to be asked about.
    bool textLoadAwaited = false;
};
