// The customer book's web pages: the nearby page's bridge (screens by registered name only, the
// position handed to the page) and rebuilds; the link rules of the customisation and data pages.
#include "CustomersTestSupport.h"
#include "customers/CustomerWebPages.h"
#include "platform/webview/WebView.h"
#include "support/Waits.h"

using namespace customers_test;

TEST(CustomerLinks, RulesInTheirOrder) {
    struct Case {
        const char* address;
        CustomerLink customization;
        CustomerLink data;
    } cases[] = {
        {"tel:13812345678", CustomerLink::Dial, CustomerLink::Dial},
        {"TEL:13812345678", CustomerLink::Dial, CustomerLink::Dial},
        // Only the scheme makes a number: "tel:" in a query is text.
        {"http://s/customerdata?tel:1", CustomerLink::CustomerData, CustomerLink::WebPage},
        {"http://s/list?tel:1", CustomerLink::Load, CustomerLink::WebPage},
        {"http://s/customerdata.html?id=7", CustomerLink::CustomerData, CustomerLink::WebPage},
        {"http://s/home/index", CustomerLink::MicroSite, CustomerLink::WebPage},
        {"http://s/ME", CustomerLink::Load, CustomerLink::WebPage},
        {"http://s/list?page=2", CustomerLink::Load, CustomerLink::WebPage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(customizationLink(c.address), c.customization);
        EXPECT_EQ(customerDataLink(c.address), c.data);
    }
}

TEST_F(CustomersTest, DialLinksAskFirstAndDialWhatTheNumberCanDial) {
    show(std::make_shared<ui::ViewController>());
    const std::string noNumber = "您没有保存该用户的手机号";
    const std::string tooLong = "号码过长，无法拨打";
    struct Case {
        std::string address;
        std::string number;   // the alert's title; empty: no question, `told` says why
        std::string dialled;  // handed over as the customer lists hand a saved number
        std::string told;
    } cases[] = {
        {"tel:13812345678", "13812345678", "tel://13812345678"},
        {"tel:138-1234-5678", "138-1234-5678", "tel://138-1234-5678"},
        {"tel:(021) 6234.5678", "(021) 6234.5678", "tel://(021)%206234.5678"},
        {"tel:*%2306%23", "*#06#", "tel://*%2306%23"},
        {"tel://13800138000", "13800138000", "tel://13800138000"},
        // What no dialler dials is dropped: letters at the end, controls, bidi and zero-width
        // characters; a run of letters inside the number (an extension's "转", a pause's "p") is
        // a pause.
        {"tel:1381234;javascript", "1381234;", "tel://1381234%3B"},
        // The number's parameters (a context, an extension) are not dialled; a ";" before digits
        // is a wait.
        {"tel:10086;phone-context=+86;ext=1", "10086", "tel://10086"},
        {"tel:10086;ext=1;2", "10086;2", "tel://10086%3B2"},
        {"tel:021-1234%20%E8%BD%AC8", "021-1234,8", "tel://021-1234%2C8"},
        {"tel:021-1234 %E8%BD%AC 8", "021-1234,8", "tel://021-1234%2C8"},
        {"tel:10086p123w4", "10086,123,4", "tel://10086%2C123%2C4"},
        {"tel:+86%E2%80%AE13812345678", "+8613812345678", "tel://+8613812345678"},
        {"tel:%E2%80%AE%E2%81%A7138%E2%80%8B1234%E2%80%8D5678%E2%81%A9%0A", "13812345678", "tel://13812345678"},
        // Full-width digits and signs as people type them.
        {"tel:%EF%BC%88021%EF%BC%89%EF%BC%96%EF%BC%92%EF%BC%93%EF%BC%94", "(021)6234", "tel://(021)6234"},
        {"tel:" + std::string(kLongestDialableNumber, '1'), std::string(kLongestDialableNumber, '1'),
         "tel://" + std::string(kLongestDialableNumber, '1')},
        // No number, or one no one dials: said, and nothing asks to dial.
        {"tel:" + std::string(kLongestDialableNumber + 1, '1'), "", "", tooLong},
        {"tel:" + std::string(10000, '8'), "", "", tooLong},
        {"tel:%E8%BD", "", "", noNumber},
        {"tel:abc", "", "", noNumber},
        {"tel:%E2%80%AE", "", "", noNumber},
        {"tel:%20%20", "", "", noNumber},
        {"tel:", "", "", noNumber},
        {"tel://", "", "", noNumber},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.substr(0, 80));
        const size_t before = ui::Application::shared().openedURLs().size();
        askToDial(c.address);
        auto alert = ui::test::topAlert();
        ASSERT_TRUE(alert);
        if (c.number.empty()) {
            EXPECT_EQ(alert->title(), "提示");
            EXPECT_EQ(alert->message(), c.told);
            ASSERT_TRUE(ui::test::answerAlert("确定"));
            EXPECT_FALSE(ui::test::topAlert());
            EXPECT_EQ(ui::Application::shared().openedURLs().size(), before);
            continue;
        }
        EXPECT_EQ(alert->title(), c.number);
        EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "拨打");
        ASSERT_TRUE(ui::test::answerAlert("拨打"));
        const auto& opened = ui::Application::shared().openedURLs();
        ASSERT_EQ(opened.size(), before + 1);
        EXPECT_EQ(opened.back(), c.dialled);
        // No dialler on the test's desktop: the person is told, with the number.
        auto told = ui::test::topAlert();
        ASSERT_TRUE(told);
        EXPECT_EQ(told->message(), "本机没有拨打电话的应用，请用其他方式拨打：" + c.number);
        ASSERT_TRUE(ui::test::answerAlert("确定"));
    }
    // 取消, and Escape on the desktop: the 拨打 in the cancel place is no way out.
    for (const std::function<void()>& leave : std::vector<std::function<void()>>{
             [] { ASSERT_TRUE(ui::test::answerAlert("取消")); },
             [this] { EXPECT_TRUE(window->sendKey({ui::Key::Escape})); }}) {
        askToDial("tel:10086");
        const size_t before = ui::Application::shared().openedURLs().size();
        leave();
        EXPECT_FALSE(ui::test::topAlert());
        EXPECT_EQ(ui::Application::shared().openedURLs().size(), before);
    }
}

// A dial link asks to dial only when a person tapped it: a page that clicks it by itself (as
// soon as it runs) raises no question. The question names the number as it is dialled.
TEST_F(CustomersTest, OnlyATappedDialLinkAsksToDial) {
    setenv("GTK_A11Y", "none", 0);
    // A number as people write one: the engine escapes the link, the question shows what it dials.
    const std::string link = "<title>客户</title><a id='tel' href='tel:021-1234 转8'>021-1234 转8</a>";
    const std::string byItself =
        link + "<script>setTimeout(function () { document.getElementById('tel').click(); "
               "document.title = '点过了'; }, 0);</script>";
    struct Case {
        const char* name;
        const char* path;
        std::function<ui::ViewControllerPtr()> make;
    };
    const Case cases[] = {
        {"customisation", "/customlist", [] { return std::make_shared<QHCustomizationViewController>(); }},
        {"customer data", "/pages/customer",
         [this] {
             auto page = std::make_shared<QHCustomerDataViewController>();
             page->url = server.url("pages/customer");
             return page;
         }},
    };
    for (const auto& c : cases) {
        for (bool tapped : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (tapped ? ", tapped" : ", by itself"));
            server.on(c.path, Reply::text(tapped ? link : byItself, "text/html; charset=utf-8"));
            auto screen = c.make();
            show(screen);
            auto web = std::dynamic_pointer_cast<ui::WebView>(ui::test::findByClass("UIWebView", screen->view()));
            ASSERT_TRUE(web);
            auto run = [&](const std::string& script) {
                auto result = web->evaluateScriptAndWait(script, tallyo::test::kPageWait);
                return result.ok() ? result.value() : Json();
            };
            ASSERT_TRUE(waitUntil([&] { return run("document.title") == (tapped ? "客户" : "点过了"); }, tallyo::test::kPageWait));
            // The page's own click was asked about before the title it set could be read.
            if (!tapped) {
                EXPECT_EQ(ui::test::topAlert(), nullptr);
                continue;
            }
            run("document.getElementById('tel').click(); 1");
            ASSERT_TRUE(waitUntil([] { return ui::test::topAlert() != nullptr; }, tallyo::test::kPageWait));
            EXPECT_EQ(ui::test::topAlert()->title(), "021-1234,8");
            ASSERT_TRUE(ui::test::answerAlert("取消"));
            EXPECT_EQ(nav->viewControllers().size(), 1u);
        }
    }
}

TEST_F(CustomersTest, TheNearbyPageOpensRegisteredScreensAndRebuildsPerLoad) {
    core::Settings::shared().set("web.mapLocation", Json{{"latitude", 31.2304}, {"longitude", 121.4737}});
    server.on("/geturl", "clientpoint", Reply::envelope(1, "地址获取失败", nullptr));
    show(std::make_shared<ui::ViewController>());
    auto page = std::make_shared<QHNearCustomersViewController>();
    nav->pushViewController(page, false);
    ui::test::settle();
    // The one fix rebuilds the page with the position.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() >= 1; }));
    EXPECT_EQ(page->longitude, "121.473700");
    EXPECT_EQ(page->latitude, "31.230400");
    EXPECT_EQ(server.lastRequestTo("/geturl").formValue("action"), "clientpoint");
    EXPECT_EQ(QHNearCustomersViewController::locationScript(page->longitude, page->latitude),
              "setLocation(\"121.473700\", \"31.230400\")");
    EXPECT_EQ(QHNearCustomersViewController::locationScript("1\"); alert(1); (\"", ""),
              "setLocation(\"1\\\"); alert(1); (\\\"\", \"\")")
        << "the texts cannot leave their strings";

    // Each customer-list load rebuilds it.
    const size_t before = server.requestCount();
    core::NotificationCenter::defaultCenter().post("NSNotification_NearCustomer_Refresh", Json::array());
    core::NotificationCenter::defaultCenter().post("NSNotification_NearCustomer_Refresh", Json::array());
    ASSERT_TRUE(server.waitForRequests(before + 2));

    struct Case {
        Json arguments;
        const char* opens;  // nullptr: nothing
        Json userDict;
    } cases[] = {
        {Json::array({"QHCustomerHomeViewController", R"({"id":"1001"})"}), "QHCustomerHomeViewController",
         {{"id", "1001"}}},
        {Json::array({"QHCustomerHomeViewController", "not json"}), "QHCustomerHomeViewController", nullptr},
        {Json::array({"QHCustomerHomeViewController"}), "QHCustomerHomeViewController", nullptr},
        {Json::array({"NSFileManager", "{}"}), nullptr, nullptr},
        {Json::array(), nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.dump());
        page->showActivityWithArguments(c.arguments);
        ui::test::settle();
        if (!c.opens) {
            EXPECT_EQ(nav->topViewController(), page);
            continue;
        }
        ASSERT_EQ(topName(), c.opens);
        EXPECT_EQ(topNamed()->values["userDict"], c.userDict);
        nav->popViewController(false);
        ui::test::settle();
    }
}
