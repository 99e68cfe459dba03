// The products pages: where each page sends a tapped address, where the back buttons go, and
// my products loading its list again when it comes back into view (real WebKit).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "microsite/MicrositeFixture.h"
#include "microsite/QHMyProductWebViewController.h"
#include "platform/webview/WebView.h"

using tallyo::test::MicrositeFixture;
using tallyo::test::NamedScreen;
using tallyo::test::Reply;

TEST(ProductsRouting, WhereEachPageSendsAnAddress) {
    const std::string my = "QHMyProductWebViewController", all = "QHgetAllCompanyWebViewController",
                      select = "QHSelectProdectWebViewController", info = "QHGetProductInfoWebViewController";
    struct Case {
        std::string page, url, expected;
    } cases[] = {
        {my, "http://s/getAllCompany?uid=77", all},
        {my, "http://s/getProductInfo?pid=1", info},
        {my, "http://s/getProductInfo?from=getAllCompany", all},
        {my, "http://s/getMyProducts?uid=77", ""},
        {all, "http://s/getProductsByCid?cid=12", select},
        {all, "http://s/getProductsByCid?id=12", ""},
        {all, "http://s/getAllCompany?page=2", ""},
        {select, "http://s/getAllCompany", all},
        {select, "http://s/getMyProducts?uid=99&add=1", my},
        {select, "http://s/getMyProducts?x=getAllCompany", all},
        {select, "http://s/getProductInfo?pid=1", ""},
    };
    // From my products and from the selection page, getAllCompany wins wherever it stands in the
    // address, even as a query value: getProductInfo?from=getAllCompany goes to the companies
    // page, not the info page. The companies page routes getProductsByCid only with a cid
    // parameter, so id=12 gives an empty string.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page + " " + c.url);
        EXPECT_EQ(micrositeProductRoute(c.page, c.url), c.expected);
    }
}

class ProductsPages : public MicrositeFixture {};

TEST_F(ProductsPages, BackButtonsCloseTheLoopInOneStep) {
    struct Case {
        const char* what;
        std::vector<std::string> stack;  // the last is the page going back
        // The class to return to when it is in the stack.
        const char* meant;
        // Position from the root, counted from 0, used when the meant class is absent: 2 in Home,
        // A, B, C gives B. With only two screens there is no position 2 below the page, and one
        // step back is left.
        size_t index;
        std::string expectedTop;
    } cases[] = {
        {"my products deep in the loop",
         {"Home", "QHVemoManageViewController", "QHVemoManageListViewController", "QHMyProductWebViewController",
          "QHgetAllCompanyWebViewController", "QHSelectProdectWebViewController", "QHMyProductWebViewController"},
         "QHVemoManageListViewController", 2, "QHVemoManageListViewController"},
        {"product selection", {"Home", "QHVemoManageViewController", "QHVemoManageListViewController",
                               "QHMyProductWebViewController", "QHgetAllCompanyWebViewController",
                               "QHSelectProdectWebViewController"},
         "QHVemoManageViewController", 1, "QHVemoManageViewController"},
        {"no list below: third from the root", {"Home", "A", "B", "C", "QHMyProductWebViewController"},
         "QHVemoManageListViewController", 2, "B"},
        {"short stack: one back", {"Home", "QHMyProductWebViewController"}, "QHVemoManageListViewController", 2, "Home"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ui::ViewControllerPtr> screens;
        for (const auto& name : c.stack) screens.push_back(std::make_shared<NamedScreen>(name));
        show(screens[0]);
        // Pushed without animation, so the whole stack stands before the back call.
        for (size_t i = 1; i < screens.size(); ++i) nav->pushViewController(screens[i], false);
        popProductPageBack(*screens.back(), c.meant, c.index);
        ui::test::settle();
        EXPECT_EQ(topName(), c.expectedTop);
    }
}

TEST_F(ProductsPages, MyProductsRoutesItsLinksAndReloadsOnReturn) {
    // Turns off GTK's accessibility backend; the 0 keeps a value that the environment already
    // sets.
    setenv("GTK_A11Y", "none", 0);
    server.on("/getMyProducts", Reply::text("<html><head><title>我的产品</title></head><body>"
                                            "<a id='add' href='/getAllCompany?uid=77'>添加产品</a></body></html>",
                                            "text/html; charset=utf-8"));
    server.on("/getAllCompany", Reply::text("<html><body>companies</body></html>", "text/html"));
    auto mine = std::make_shared<QHMyProductWebViewController>();
    show(mine);
    // The title comes from the loaded document, so this waits for the content as well as for the
    // end of loading; web may still be null at first.
    ASSERT_TRUE(waitFor([&] { return mine->web && !mine->web->isLoading() && mine->titleString() == "我的产品"; }));
    EXPECT_EQ(server.requestsTo("/getMyProducts")[0].param("uid"), "77");
    // The trailing 1 gives the script a plain number as its result.
    ASSERT_TRUE(mine->web->evaluateScriptAndWait("document.getElementById('add').click(); 1", 10).ok());
    ASSERT_TRUE(waitFor([&] { return topName() == "QHgetAllCompanyWebViewController"; }));
    // This cast is not checked at run time and relies on the class name awaited just above.
    auto all = std::static_pointer_cast<QHgetAllCompanyWebViewController>(nav->topViewController());
    EXPECT_EQ(all->url, server.baseUrl() + "getAllCompany?uid=77");
    EXPECT_EQ(mine->web->url(), server.baseUrl() + "getMyProducts?uid=77") << "my products did not load the link";
    nav->popViewController(false);
    ui::test::settle();
    // The first request was the initial load, so the second shows the reload after the pop.
    EXPECT_TRUE(waitFor([&] { return server.requestsTo("/getMyProducts").size() == 2; }));
}
