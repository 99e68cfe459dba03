// The toolbox against a loopback server: the banner request and where the tiles go after it,
// the tiles with and without a user, the banner tap and the certification answer.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/QHHelper.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/test/Driver.h"
#include "shell/QHNewToolBoxViewController.h"
#include "web/QHHomeAdWebViewController.h"
#include "support/LoopbackServer.h"

using namespace ui;
using tallyo::test::LoopbackServer;
using tallyo::test::Reply;

namespace {

// Takes the place of a real screen in the registry and reports the name it was registered under,
// so a test can tell which screen was opened without building it. The values handed to it are kept
// by key, a later value replacing an earlier one.
class StandInScreen : public ViewController, public QHScreenValues {
public:
    explicit StandInScreen(std::string name) : name_(std::move(name)) {}
    // The pointer is into name_, so it is good only as long as the screen lives; top() copies it
    // into a string.
    const char* className() const override { return name_.c_str(); }
    void setScreenValue(const std::string& key, const Json& value) override { values[key] = value; }
    std::map<std::string, Json> values;

private:
    std::string name_;
};

// SetUp registers each of these names and TearDown removes them again, because the registry is
// shared by the whole process. The banner's web screen is not listed, so a banner tap opens the
// real one.
const char* const kOpened[] = {
    "QHLoginViewController", "QHClientConsultViewController", "QHPeersOnlineViewController",
    "QHSearchRenZhengViewController", "QHCustomizationViewController", "QHInsuranceVideoViewController",
    "QHEliteListWebViewController", "QHNewPlanViewController", "QHCarInsuranceCalculationViewController",
    "QHPlanPersonInfoViewController", "QHIndustryDataViewController", "QHProductLibraryViewController",
    "QHCertificationViewController", "QHVemoManageViewController",
    "QHFeedbackViewController", "QHNewhandViewController", "QHShareAppViewController", "QHClientCareViewController",
};

const char* const kAdRoute = "/rest.php?r=rindex/adandactivity";

class ToolBox : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        // The base already ends in the query's "r=", so a request's route name completes it;
        // kAdRoute is the resulting path and query as the server sees them.
        core::Settings::shared().set("api.legacyBase", server.baseUrl() + "rest.php?r=");
        for (const char* name : kOpened)
            ScreenRegistry::shared().add(name, [name] { return std::make_shared<StandInScreen>(name); });
        delegate = std::make_shared<AppDelegateBase>();
        Application::shared().setDelegate(delegate);
        // A new model for each test means that it starts with nobody logged in, whatever the test
        // before it did.
        delegate->globalModel = std::make_shared<GlobalModel>();
    }
    void TearDown() override {
        test::screenshotIfFailed(HasFailure(), "toolbox");
        for (const char* name : kOpened) ScreenRegistry::shared().remove(name);
    }

    void logIn() { GlobalModel::parseGlobalModelWithLoginDictionary({{"userid", "77"}, {"password", "secret-pw"}}); }

    // Shows the toolbox at the root of a stack and waits for its banner request to end.
    void show(size_t requestsBefore = 0) {
        // Each call builds a new toolbox, stack and window, so screens opened by an earlier case
        // are gone.
        box = std::make_shared<QHNewToolBoxViewController>();
        nav = std::make_shared<NavigationController>(box);
        window = test::showInWindow(nav);
        delegate->window = window;
        // The server counts requests over the whole test, so the caller passes how many it has
        // already caused: the third show passes 2 and waits for the third request. A failure here
        // returns from show only, and the calling test goes on.
        ASSERT_TRUE(server.waitForRequests(requestsBefore + 1));
        // The request reaching the server does not mean that its answer has been handled, so the
        // effect on the toolbox is awaited too.
        core::RunLoop::main().runUntil([&] { return answered(); }, 5);
        test::settle();
    }
    // The tiles start at 149, below the banner. An answer without banners moves them, and one with
    // banners leaves them there but fills adArray, so either sign means the answer was handled.
    bool answered() const { return (box->toolsView && box->toolsView->frame().y != 149) || !box->adArray.empty(); }

    std::string top() {
        test::settle();
        // A screen can be opened in two ways: the login is presented inside its own navigation
        // controller, others are pushed on the toolbox's stack. The presented one lies on top, so
        // it is looked at first; with neither, the toolbox's own name comes back.
        auto presented = box->presentedViewController();
        if (auto stack = std::dynamic_pointer_cast<NavigationController>(presented)) return stack->topViewController()->className();
        return nav->topViewController()->className();
    }

    LoopbackServer server;
    std::shared_ptr<AppDelegateBase> delegate;
    std::shared_ptr<QHNewToolBoxViewController> box;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<Window> window;
};

Json ads(const Json& list) { return {{"ads", list}}; }

}  // namespace

TEST_F(ToolBox, BannerRequestAndWhereTheTilesGo) {
    const Json twoAds = Json::parse(R"([{"imgurl": "", "weburl": "http://127.0.0.1/a"}, {"imgurl": "", "weburl": "http://127.0.0.1/b"}])");
    // An empty or absent list hides the banner and moves the tiles from 149 up to 64. A refusal or
    // a server error moves them as well but leaves the banner view unhidden, so the two
    // expectations are kept apart.
    struct Case {
        const char* what;
        Reply reply;
        bool bannerShown;
        double toolsY;
    } cases[] = {
        {"two banners", Reply::envelope(0, "ok", ads(twoAds)), true, 149},
        {"empty list", Reply::envelope(0, "ok", ads(Json::array())), false, 64},
        {"no list", Reply::envelope(0, "ok", Json::object()), false, 64},
        {"refused", Reply::envelope(1, "出错了", nullptr), true, 64},
        {"server error", Reply::withStatus(500), true, 64},
    };
    size_t sent = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.on(kAdRoute, c.reply);
        // The old value is passed and then raised: the first case waits for request 1, the second
        // for request 2.
        show(sent++);
        EXPECT_EQ(!box->adView->isHidden(), c.bannerShown);
        EXPECT_DOUBLE_EQ(box->toolsView->frame().y, c.toolsY);
        EXPECT_EQ(box->titleString(), "工具箱");
    }
    // The request is the same in each case, so looking at the last one is enough.
    const auto request = server.lastRequest();
    EXPECT_EQ(request.param("imgsize"), "3");
    EXPECT_EQ(request.param("usertype"), "1");
    EXPECT_EQ(request.param("istool"), "1");
    EXPECT_EQ(request.param("uid"), std::nullopt);  // nobody logged in: no user fields
}

TEST_F(ToolBox, BannerRequestCarriesTheUserAndATapOpensTheAddress) {
    logIn();
    server.on("/page-a", Reply::text("<html><body>a</body></html>", "text/html"));
    server.on("/page-b", Reply::text("<html><body>b</body></html>", "text/html"));
    // The pages have different addresses, so that opening the wrong banner would show in the url.
    const Json list = {{{"imgurl", ""}, {"weburl", server.url("page-a")}}, {{"imgurl", ""}, {"weburl", server.url("page-b")}}};
    server.on(kAdRoute, Reply::envelope(0, "ok", ads(list)));
    show();
    EXPECT_EQ(server.lastRequest().param("uid"), "77");
    EXPECT_EQ(server.lastRequest().param("istool"), "1");
    ASSERT_EQ(box->adArray, list);

    // Pages count from 0, so 1 is the second banner and must open page-b.
    box->didClickPage(*box->adView, 1);
    test::settle();
    auto page = std::dynamic_pointer_cast<QHHomeAdWebViewController>(nav->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->url, server.url("page-b"));
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    box->didClickPage(*box->adView, 7);  // no such page: nothing
    // The stack holds the toolbox and the one web page; a click on page 7 of a list of two pushed
    // nothing more.
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(ToolBox, TilesWithAndWithoutAUser) {
    server.on(kAdRoute, Reply::envelope(0, "ok", ads(Json::array())));
    struct Case {
        const char* tile;
        const char* loggedOut;  // what shows when nobody is logged in
        const char* loggedIn;
    } cases[] = {
        {"车险计算", "QHLoginViewController", "QHCarInsuranceCalculationViewController"},
        {"同行在线", "QHLoginViewController", "QHPeersOnlineViewController"},
        {"制作计划书", "QHLoginViewController", "QHPlanPersonInfoViewController"},
        {"客户咨询", "QHLoginViewController", "QHClientConsultViewController"},
        {"资格证查询", "QHSearchRenZhengViewController", "QHSearchRenZhengViewController"},
        {"客户定制", "QHLoginViewController", "QHCustomizationViewController"},
        {"保险视频", "QHLoginViewController", "QHInsuranceVideoViewController"},
        {"产品库", "QHLoginViewController", "QHProductLibraryViewController"},
        {"业内数据", "QHIndustryDataViewController", "QHIndustryDataViewController"},
        {"精英特训营", "QHEliteListWebViewController", "QHEliteListWebViewController"},
        {"新版计划书", "QHLoginViewController", "QHNewPlanViewController"},
    };
    size_t sent = 0;
    // The round without a user has to come first, as nothing here logs the user out again. The
    // request count carries on from one round to the next.
    for (bool loggedIn : {false, true}) {
        if (loggedIn) logIn();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.tile) + (loggedIn ? " with a user" : " without a user"));
            show(sent++);
            // Cleared after the toolbox is up and before the tap, so a mark found later can only
            // come from this tile.
            delegate->globalModel->planSendType = 0;
            ASSERT_TRUE(test::tapText(c.tile));
            EXPECT_EQ(top(), loggedIn ? c.loggedIn : c.loggedOut);
            // The login is presented, not pushed, so the stack's top would still be the toolbox
            // and its bottom bar setting says nothing about the tile.
            if (top() != "QHLoginViewController") {
                EXPECT_TRUE(nav->topViewController()->hidesBottomBarWhenPushed());
            }
            // Just two tiles set the mark, and only when their screen really opens: without a user
            // the login comes up and the value stays 0.
            const bool marksPlan = loggedIn && (std::string(c.tile) == "车险计算" || std::string(c.tile) == "制作计划书");
            EXPECT_EQ(delegate->globalModel->planSendType, marksPlan ? 1 : 0);
        }
    }
}

TEST_F(ToolBox, BranchesWithoutATileAndTheCertificationAnswer) {
    server.on(kAdRoute, Reply::envelope(0, "ok", ads(Json::array())));
    const std::pair<const char*, const char*> cases[] = {
        {"微站管理", "QHVemoManageViewController"}, {"意见反馈", "QHFeedbackViewController"},
        {"新手入门", "QHNewhandViewController"},    {"邀请好友", "QHShareAppViewController"},
        {"客户关怀", "QHClientCareViewController"}, {"没有的工具", "QHNewToolBoxViewController"},
    };
    size_t sent = 0;
    for (const auto& [title, screen] : cases) {
        SCOPED_TRACE(title);
        show(sent++);
        // These titles are not on the grid, so the method is called directly instead of tapping.
        // The last title is unknown and must leave the toolbox on top.
        box->openTool(title);
        EXPECT_EQ(top(), screen);
    }
    show(sent++);
    // The alert is never shown and has no delegate; it only supplies the button indexes for the
    // direct calls below.
    auto alert = std::make_shared<AlertView>("提示", "", std::weak_ptr<AlertViewDelegate>{}, "取消", std::vector<std::string>{"去认证"});
    // Cancel is tried first, while the toolbox is still on top, so that a screen opened by mistake
    // would be seen.
    box->alertViewClickedButtonAtIndex(*alert, alert->cancelButtonIndex());
    EXPECT_EQ(top(), "QHNewToolBoxViewController");
    box->alertViewClickedButtonAtIndex(*alert, alert->firstOtherButtonIndex());
    EXPECT_EQ(top(), "QHCertificationViewController");
}
