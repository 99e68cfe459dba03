#pragma once
// Three small pages of the maker's site: a product's correction form and the missing-product
// form, both closing themselves by the page command "closeCurrentPage", and the reward campaign
// "有奖征集" the clause picker and form offer.
#include <memory>
#include <string>

#include "foundation/QHHelper.h"
#include "web/QHWebBaseViewController.h"

// What the two form pages share: a page below the bar that can close the screen.
class QHClosablePageController : public QHWebBaseViewController {
public:
    std::shared_ptr<ui::WebView> web;
    std::map<std::string, PageCommandHandler> pageCommands() override;
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

protected:
    void loadPage(const std::string& address, bool showsLoading);
};

// The correction form of a product (screen value "url": the whole link of the product page).
class QHCorrectProdectWebViewController : public QHClosablePageController, public QHScreenValues {
public:
    const char* className() const override { return "QHCorrectProdectWebViewController"; }
    std::string url;
    void setScreenValue(const std::string& key, const Json& value) override;
    void viewDidLoad() override;
};

// The form asking for a product the library lacks.
class QHProductFeedbackViewController : public QHClosablePageController {
public:
    const char* className() const override { return "QHProductFeedbackViewController"; }
    // The main REST base, "noProductFeedBack?uid=" and the user id (escaped as a query value).
    static std::string pageAddress(const std::string& userid);
    void viewDidLoad() override;
};

// The reward campaign page "有奖征集".
class QHPlanRewardViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHPlanRewardViewController"; }
    std::shared_ptr<ui::WebView> web;
    void viewDidLoad() override;
};
