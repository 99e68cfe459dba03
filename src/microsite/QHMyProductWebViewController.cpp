/*
 * Runs the loop of product web pages by turning tapped links into native screens and by choosing
 * where the back buttons land. A navigation first goes through micrositeProductRoute, which looks
 * at the current page's class and the address; an empty answer lets it load in place, otherwise
 * the load is refused and pushRoute may open the target. Going back, popProductPageBack searches
 * the navigation stack, so a trip through several pages can be closed in one step.
 */
#include "microsite/QHMyProductWebViewController.h"

#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "microsite/MicrositeSupport.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/webview/WebView.h"

namespace {

constexpr const char* kMyProducts = "QHMyProductWebViewController";
constexpr const char* kAllCompanies = "QHgetAllCompanyWebViewController";
constexpr const char* kSelectProducts = "QHSelectProdectWebViewController";
constexpr const char* kProductInfo = "QHGetProductInfoWebViewController";
constexpr const char* kManageList = "QHVemoManageListViewController";
constexpr const char* kTopMenu = "QHVemoManageViewController";

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A JSON string is taken as it is, other values are converted to text, and a value that can't be
// converted gives an empty string.
std::string textOf(const Json& value) {
    return value.is_string() ? value.get<std::string>() : json_convert::toText(value).value_or("");
}

// Pushes the page a routed address leads to; the product detail page is another feature's and
// opens by class name with its address.
void pushRoute(ui::ViewController& from, const std::string& target, const std::string& url) {
    auto navigation = from.navigationController();
    if (!navigation) return;
    ui::ViewControllerPtr screen;
    if (target == kMyProducts) {
        screen = std::make_shared<QHMyProductWebViewController>();
    } else if (target == kAllCompanies) {
        auto all = std::make_shared<QHgetAllCompanyWebViewController>();
        all->url = url;
        screen = all;
    } else if (target == kSelectProducts) {
        auto select = std::make_shared<QHSelectProdectWebViewController>();
        select->url = url;
        screen = select;
    } else {
        screen = ui::ScreenRegistry::shared().make(target);
        // When the registry can't make the screen, the tap ends here without a push.
        if (!screen) return;
        setScreenValue(screen, "url", url);
    }
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

}  // namespace

// Each page lists just the addresses that lead away from it. "getMyProducts" on the my-products
// page matches nothing and so loads in place, which lets the page's own first load through.
// Matching is by substring and the first hit wins: an address holding both "getAllCompany" and
// "getProductInfo" opens the companies.
std::string micrositeProductRoute(const std::string& page, const std::string& url) {
    if (page == kMyProducts) {
        if (contains(url, "getAllCompany")) return kAllCompanies;
        if (contains(url, "getProductInfo")) return kProductInfo;
    } else if (page == kAllCompanies) {
        if (contains(url, "getProductsByCid?cid=")) return kSelectProducts;
    } else if (page == kSelectProducts) {
        if (contains(url, "getAllCompany")) return kAllCompanies;
        if (contains(url, "getMyProducts")) return kMyProducts;
    }
    return "";
}

void popProductPageBack(ui::ViewController& screen, const char* meant, size_t index) {
    auto navigation = screen.navigationController();
    if (!navigation) return;
    const auto stack = navigation->viewControllers();
    // The stack size stands for "not found"; the search below then covers the whole stack.
    size_t self = stack.size();
    for (size_t i = 0; i < stack.size(); ++i)
        if (stack[i].get() == &screen) self = i;
    // The test comes before the decrement, so index 0 is still examined and the unsigned counter
    // doesn't wrap. The screen itself is skipped.
    for (size_t i = std::min(self, stack.size()); i-- > 0;) {
        if (std::string(stack[i]->className()) == meant) {
            navigation->popToViewController(stack[i], true);
            return;
        }
    }
    // With five screens, this one at 4 and index 2, it pops to the third screen. If this screen is
    // itself at 2, the target wouldn't lie below it, so one screen is popped instead.
    if (stack.size() > index && index < self) navigation->popToViewController(stack[index], true);
    else navigation->popViewController(true);
}

// ---- The pages

// A routed address never loads in place; it opens its page only for a person's navigation.
bool ProductWebPage::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    const std::string target = micrositeProductRoute(className(), navigation.url);
    if (target.empty()) return true;
    openForPerson(navigation, [&] { pushRoute(*this, target, navigation.url); });
    return false;
}

void ProductWebPage::openPage(const std::string& address) {
    web = openWebPage(address);
}

void AddressedProductPage::setScreenValue(const std::string& key, const Json& value) {
    if (key == "url") url = textOf(value);
}

void AddressedProductPage::viewDidLoad() {
    ProductWebPage::viewDidLoad();
    // The address has to be set through setScreenValue or the url field before the view loads,
    // since it is read here once.
    openPage(url);
}

// ---- My products

void QHMyProductWebViewController::viewWillAppear(bool animated) {
    ProductWebPage::viewWillAppear(animated);
    // A fresh page each time, so products added or removed on the other pages show.
    if (web) web->removeFromSuperview();
    openPage(webMainRestBase() + "getMyProducts?uid=" + net::percentEncode(currentUser()->userid.value_or("")));
}

void QHMyProductWebViewController::navigationBarLeftButtonPressed(ui::Control*) {
    popProductPageBack(*this, kManageList, 2);
}

// ---- Product selection

void QHSelectProdectWebViewController::navigationBarLeftButtonPressed(ui::Control*) {
    popProductPageBack(*this, kTopMenu, 1);
}
