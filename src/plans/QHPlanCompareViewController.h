#pragma once
// The comparison pager ("计划书对比"): the agent's own proposal page and a compared plan as two
// pages under two tabs, turned by taps and swipes. Opened by class name (screen values
// "companyName", "companyUrl", "myUrl").
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHHelper.h"
#include "foundation/SwipePager.h"
#include "web/QHWebBaseViewController.h"

// One page of the pager: an address (or HTML text) whose followed links open general web pages.
class QHPlanCompareWebController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHPlanCompareWebController"; }
    std::string url;
    std::string htmlStr;
    std::string titleStr;
    std::shared_ptr<ui::WebView> web;

    // WebPageDelegate
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    // ui::ViewController
    void viewDidLoad() override;
};

class QHPlanCompareViewController : public QHBaseViewController, public QHScreenValues {
public:
    const char* className() const override { return "QHPlanCompareViewController"; }

    std::string companyName;
    std::string companyUrl;
    std::string myUrl;
    std::vector<std::string> titleArray;
    std::shared_ptr<ui::View> topView;
    std::shared_ptr<ui::View> scrollImg;
    SwipePagerPtr pager;

    int64_t currentPage() const { return pager ? pager->currentPage() : 0; }

    // QHScreenValues
    void setScreenValue(const std::string& key, const Json& value) override;
    // ui::ViewController
    void viewDidLoad() override;
};
