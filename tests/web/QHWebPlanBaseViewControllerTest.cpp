// The plan-book web base on real WebKit: its five bridge methods and nothing else, the values a
// plan page reads back, and the blue background while it is shown. A page of either base opened
// without an address it can load says so, and keeps saying so as long as it shows nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/QHBaseViewController.h"
#include "platform/core/UserDefaults.h"
#include "support/ScreenFixture.h"
#include "web/QHCommonWebViewController.h"
#include "web/QHGuideAdWebViewController.h"
#include "web/QHHomeAdWebViewController.h"
#include "web/QHWebPlanBaseViewController.h"
#include "web/QHWebBaseViewController.h"
#include "web/WebPageFixture.h"

namespace {

using tallyo::test::WebPageFixture;

class RecordingPlanPage : public QHWebPlanBaseViewController {
public:
    std::string address;
    std::vector<std::pair<std::string, Json>> calls;
    std::shared_ptr<ui::WebView> web;

    void viewDidLoad() override {
        QHWebPlanBaseViewController::viewDidLoad();
        web = makeWebView(webPageFrame());
        setWebViewDelegate(web, weakDelegate());
        setCustomJS(web);
        web->loadURL(address);
        view()->addSubview(web);
    }
    void closePlanList() override { calls.emplace_back("closePlanList", nullptr); }
    void share(const std::string& text) override { calls.emplace_back("share", text); }
    void showActivity(const Json& value) override { calls.emplace_back("showActivity", value); }
    void onGetAddress(const std::string& text) override { calls.emplace_back("onGetAddress", text); }
};

// A general page that opens its address as the base's pages do.
class AddressedPage : public QHWebBaseViewController {
public:
    std::string address;
    void viewDidLoad() override {
        QHWebBaseViewController::viewDidLoad();
        openWebPage(address);
    }
};

class QHWebPlanBaseViewControllerTest : public WebPageFixture {};

TEST_F(QHWebPlanBaseViewControllerTest, PlanPagesGetTheirFiveMethodsOnly) {
    HTTPManager::saveLoginResultDict(loginAnswer());
    auto plan = std::make_shared<RecordingPlanPage>();
    plan->address = page("web-bridge.html");
    auto navigation = show(plan);
    ASSERT_TRUE(waitForPage(*plan->web, plan->address));
    ASSERT_TRUE(waitFor([&] { return plan->titleString() == "网页桥接"; }));

    for (const char* method : {"getLocation", "onGetAddress", "setReadingInfo", "setWebReadingInfo", "setCanShare",
                               "isComment", "activatedSuccess"})
        EXPECT_EQ(run(*plan->web, std::string("typeof CustomJS.") + method), "undefined") << method;
    EXPECT_FALSE(plan->web->evaluateScriptAndWait("CustomJS.onGetAddress('{}')").ok());

    run(*plan->web, "CustomJS.closePlanList(); CustomJS.share('{\"title\":\"计划书\"}'); CustomJS.showActivity('WebViewActivity'); 1");
    ASSERT_TRUE(waitFor([&] { return plan->calls.size() >= 3; }));
    settle();
    const std::vector<std::pair<std::string, Json>> expected = {
        {"closePlanList", nullptr}, {"share", R"({"title":"计划书"})"}, {"showActivity", "WebViewActivity"}};
    EXPECT_EQ(plan->calls, expected);

    // The same values as the general base gives.
    Json user = run(*plan->web, "readUserInfo()");
    ASSERT_TRUE(user.is_string());
    EXPECT_EQ(Json::parse(user.get<std::string>())["data"]["userid"], "77");
    EXPECT_EQ(run(*plan->web, "readDeviceMsg()"), deviceMessageText());

    EXPECT_EQ(plan->view()->backgroundColor(), ui::Color::rgb(0x0088fb));
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    EXPECT_EQ(plan->view()->backgroundColor(), ui::Color::rgb(0xf6f6f9));
}

TEST_F(QHWebPlanBaseViewControllerTest, APageOpenedWithoutAnAddressItCanLoadSaysSoAndKeepsSaying) {
    core::UserDefaults::standard().removeObject("welcomeURL");
    struct Case {
        const char* name;
        std::function<ui::ViewControllerPtr()> make;
        std::string told;
    } cases[] = {
        {"a plan page without an address", [] { return std::make_shared<RecordingPlanPage>(); }, "网页地址为空"},
        {"a plan page with an address off the web",
         [] {
             auto plan = std::make_shared<RecordingPlanPage>();
             plan->address = "javascript:alert(1)";
             return plan;
         },
         "无法打开该链接"},
        {"a general page without an address", [] { return std::make_shared<AddressedPage>(); }, "网页地址为空"},
        {"the common page with neither an address nor a text", [] { return std::make_shared<QHCommonWebViewController>(); },
         "网页地址为空"},
        {"the home advertisement without an address", [] { return std::make_shared<QHHomeAdWebViewController>(); },
         "网页地址为空"},
        {"the guide advertisement without a welcome address", [] { return std::make_shared<QHGuideAdWebViewController>(); },
         "网页地址为空"},
    };
    // Each screen in a window of its own, all of them up at once.
    std::vector<ui::ViewControllerPtr> screens;
    std::vector<std::shared_ptr<ui::Window>> windows;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = c.make();
        show(screen);
        screens.push_back(screen);
        windows.push_back(window);
        ASSERT_TRUE(waitFor([&] { return ui::test::findByText(c.told, screen->view()) != nullptr; })) << "nothing said";
        EXPECT_FALSE(ui::test::findByText("网页加载中", screen->view()));
        EXPECT_EQ(ui::test::topAlert(), nullptr);
    }
    // A passing word, shown after all of theirs, goes; theirs stay, as their pages stay empty.
    auto passing = std::make_shared<QHBaseViewController>();
    show(passing);
    passing->showHttpRequestFailMessage("网络请求失败");
    ASSERT_EQ(tallyo::test::hudText(passing->view()), "网络请求失败");
    ASSERT_TRUE(waitFor([&] { return tallyo::test::hudText(passing->view()).empty(); }));
    for (size_t n = 0; n < screens.size(); ++n)
        EXPECT_EQ(tallyo::test::hudText(screens[n]->view()), cases[n].told) << cases[n].name << ": the word went";

    // A page the screen loads after all takes the word away.
    auto plan = std::static_pointer_cast<RecordingPlanPage>(screens.front());
    plan->web->loadURL(page("web-bridge.html"));
    ASSERT_TRUE(waitForPage(*plan->web, page("web-bridge.html")));
    EXPECT_EQ(tallyo::test::hudText(plan->view()), "");
}

}  // namespace
