#pragma once
// One plan book: a page of the maker's site filling the screen under the status bar, with no
// page bar of its own; the page leaves through "CustomJS" (closePlanList), shares the plan book
// (share) and opens the feedback page (showActivity "WebViewActivity"). Opened by class name
// with the screen value "url".
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHHelper.h"
#include "foundation/QHShareButtonsView.h"
#include "foundation/ShareKindHold.h"
#include "platform/services/MessageComposer.h"
#include "plans/PlanSupport.h"
#include "web/QHWebPlanBaseViewController.h"

class QHShareContent;

class QHNewPlanViewController : public QHWebPlanBaseViewController,
                                public QHScreenValues,
                                public QHShareButtonsViewDelegate,
                                public services::MessageComposeViewControllerDelegate {
public:
    const char* className() const override { return "QHNewPlanViewController"; }

    std::string url;
    std::shared_ptr<ui::WebView> web;
    std::shared_ptr<QHShareButtonsView> shareButtonsView;
    std::shared_ptr<QHShareContent> shareContent;

    // The plan bridge as this page answers it.
    void closePlanList() override;
    void share(const std::string& text) override;
    void showActivity(const Json& value) override;

    // QHScreenValues ("url")
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHShareButtonsViewDelegate
    void selectShareButton(int index) override;
    void dismissShareButtonsView() override;
    // services::MessageComposeViewControllerDelegate
    void messageComposeViewControllerDidFinishWithResult(services::MessageComposeViewController& controller,
                                                         services::MessageComposeResult result) override;
    // WebPageDelegate
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoad(ui::WebView& webView, const ui::WebError& error) override;

    // The page has its own bar and leaves through closePlanList.
    bool drawsItsOwnBar() const override { return true; }

    // ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void presentPanel();
    ShareKindHold shareKind_;
    uint64_t shareSerial_ = 0;
};
