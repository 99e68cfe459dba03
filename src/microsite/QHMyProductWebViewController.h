#pragma once
// The micro-site's products, in three server pages that lead to one another: my products (the
// products the site shows; reloaded whenever it comes back into view), all companies, and one
// company's products to choose from. Tapped links become the next native page by what their
// address contains; the back buttons close a whole loop at once.
#include <memory>
#include <string>

#include "foundation/QHHelper.h"
#include "web/QHWebBaseViewController.h"

// Where a products page sends an address: the class of the page it opens, or nothing (it loads
// in place). `page` is the routing page's class name.
std::string micrositeProductRoute(const std::string& page, const std::string& url);

// Where a products page's back button goes: the screen of class `meant` nearest below `screen`
// in its stack; without one, the screen at `index` from the root when the stack is deeper, or
// one screen back.
void popProductPageBack(ui::ViewController& screen, const char* meant, size_t index);

// What the product pages share: their one web view with the bridge, and the links that open
// another product page (routed by the page's class name) instead of loading in place.
class ProductWebPage : public QHWebBaseViewController {
public:
    std::shared_ptr<ui::WebView> web;

    // WebPageDelegate
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;

protected:
    // A new web view over the page's area showing `address`, with the loading HUD.
    void openPage(const std::string& address);
};

// A product page that shows the address it is opened with (screen value "url").
class AddressedProductPage : public ProductWebPage, public QHScreenValues {
public:
    std::string url;

    void setScreenValue(const std::string& key, const Json& value) override;
    void viewDidLoad() override;
};

class QHMyProductWebViewController : public ProductWebPage {
public:
    const char* className() const override { return "QHMyProductWebViewController"; }

    // Back to the third screen from the root (the management list), or one screen.
    void navigationBarLeftButtonPressed(ui::Control* sender) override;
    // ui::ViewController: a new web view with the current user's list every time.
    void viewWillAppear(bool animated) override;
};

class QHgetAllCompanyWebViewController : public AddressedProductPage {
public:
    const char* className() const override { return "QHgetAllCompanyWebViewController"; }
};

class QHSelectProdectWebViewController : public AddressedProductPage {
public:
    const char* className() const override { return "QHSelectProdectWebViewController"; }

    // Back to the second screen from the root (the top micro-site menu), or one screen.
    void navigationBarLeftButtonPressed(ui::Control* sender) override;
};
