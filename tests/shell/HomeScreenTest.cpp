// The home screen on the launched app against a loopback server: its first loads and caches,
// refresh, the company broadcast and login announcement, the unread badge, tool and row taps
// with and without a user, the welcome pictures and the real-name prompt.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "foundation/AutoAdPageScrollView.h"
#include "foundation/GlobalModel.h"
#include "foundation/QHHelper.h"
#include "foundation/Unity.h"
#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Plist.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/render/Image.h"
#include "platform/render/Snapshot.h"
#include "platform/services/Analytics.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextField.h"
#include "platform/ui/test/Driver.h"
#include "shell/AppDelegate.h"
#include "shell/QHAppIndexViewController.h"
#include "shell/QHCompanyBoxViewControllerDelegate.h"
#include "shell/QHHomeViewController.h"
#include "shell/QHLoginViewController.h"
#include "shell/ShellScreens.h"
#include "support/LoopbackServer.h"
#include "support/TestHome.h"
#include "support/Waits.h"

using tallyo::test::LoopbackServer;
using tallyo::test::ReceivedRequest;
using tallyo::test::Reply;

namespace {

// Stands in for a screen of a later subsystem; keeps the values it was given.
class NamedScreen : public ui::ViewController, public QHScreenValues {
public:
    // The name given here is what className() returns, which is how the tests tell which screen
    // was pushed.
    explicit NamedScreen(std::string name) : name_(std::move(name)) {}
    const char* className() const override { return name_.c_str(); }
    void setScreenValue(const std::string& key, const Json& value) override {
        // Values arrive before the view is made.
        EXPECT_FALSE(isViewLoaded()) << key;
        // Keeps the value under its key; a second value for the same key replaces the first.
        values[key] = value;
    }
    // Starts as an empty object, not null, so that a screen given no values equals the default of
    // the tap cases.
    Json values = Json::object();

private:
    std::string name_;
};

// Stands in for the company grid: takes its opener as delegate.
class CompanyGrid : public NamedScreen, public QHCompanyBoxDelegateTaker {
public:
    CompanyGrid() : NamedScreen("QHCompanyBoxViewController") {}
    // Kept weakly, so the grid does not hold its opener alive; the test locks it before calling
    // it.
    void setCompanyBoxDelegate(std::weak_ptr<QHCompanyBoxViewControllerDelegate> taken) override { delegate = taken; }
    std::weak_ptr<QHCompanyBoxViewControllerDelegate> delegate;
};

// The company grid's name is in this list as well. SetUp registers CompanyGrid under it after the
// loop, and the company test needs that later entry to be the one in force.
const char* const kOtherScreens[] = {
    "QHTLHelpWebViewController", "QHMessageCategoryViewController", "QHHomeAdWebViewController",
    "QHReadWebViewController", "QHClientConsultDetailViewController", "QHBusinessPlanViewController",
    "QHProductLibraryViewController", "QHAgentoneViewController", "QHVemoManageViewController",
    "QHReadMoreInfoViewController", "QHEliteViewController", "QHCustomerViewController",
    "QHTaskHallViewController", "QHGetProductInfoWebViewController", "QHCompanyBoxViewController",
    "QHListenListViewController", "QHPlanPersonInfoViewController", "QHEliteWebViewController",
};

// Builds the product list both as a server answer and as the value expected on the screen or in
// the cache. Another prefix makes a list that can be told from the served one, as the cache tests
// do with their old products.
Json products(int count, const std::string& prefix = "产品") {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"p_name", prefix + std::to_string(i)}, {"p_is_main", 1}, {"url", "http://p/" + std::to_string(i)}});
    return list;
}

// Prepares the settings, screens and default answers, and leaves the launch to the test, which can
// first change an answer or fill a cache. Tests read the home through the members that launch()
// sets; those that need the moments before the first answers start the app themselves.
class HomeScreenTest : public ::testing::Test {
protected:
    // Two tests call this again in the middle of their loops, after clearing the stored data and
    // the server, so it must set up everything a launch needs and not count on being run once.
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        core::Settings::shared().set("api.mainBase", server.baseUrl());
        core::Settings::shared().set("audio.sink", "fakesink");
        // Must come before the guide flag is set, or the reset would wipe the flag and the launch
        // would stop at the guide.
        core::UserDefaults::resetStandard();
        // Past the first-launch guide: the launch enters the main interface.
        core::UserDefaults::standard().setBool(AppDelegate::guideFlagKey(), true);
        // The app's own screens are registered first and the NamedScreens after them, so that the
        // later entries are the ones the taps reach.
        registerShellScreens();
        for (const char* name : kOtherScreens)
            ui::ScreenRegistry::shared().add(name, [name] { return std::make_shared<NamedScreen>(name); });
        ui::ScreenRegistry::shared().add("QHCompanyBoxViewController", [] { return std::make_shared<CompanyGrid>(); });
        const std::string picture = render::Image::filled({4, 2}, 1, ui::Color::white())->encodePNG();
        server.on("/pic.png", Reply::text(picture, "image/png"));
        server.on("/v6_getIndexad", Reply::envelope(0, "", Json::array({
            {{"ad_image", server.url("pic.png")}, {"ad_link", "http://ads/1"}},
            {{"ad_image", server.url("pic.png")}, {"ad_link", "http://ads/2"}}})));
        server.on("/kvtInsurProduct/lists", Reply::envelope(0, "", products(3)));
        // The two entries lead to different places: the share has a url and opens the reading
        // page, the reply has none and opens the consultation under its link_id.
        server.on("/activity_log", Reply::envelope(0, "", Json::array({
            {{"userinfo", {{"username", "李明"}}}, {"type", 1}, {"title", "误区"}, {"url", "http://read/1"}, {"link_id", 51}},
            {{"userinfo", {{"username", "王芳"}}}, {"type", 2}, {"title", "教育金"}, {"link_id", 877}}})));
        // Status 0 means the plan book tool opens its screen directly; the test of the sheet
        // answers 1 instead.
        server.on("/api/showPlanbook/check", Reply::envelope(0, "", {{"status", 0}}));
        server.on("/api/listenDaily/itemlist", Reply::envelope(0, "", Json::array()));
        server.on("/getWelcomeImages", Reply::envelope(0, "", Json::array()));
        server.on("/setRealName", Reply::envelope(0, "ok", nullptr));
    }
    void TearDown() override { ui::test::screenshotIfFailed(HasFailure(), "home"); }

    // Returns just the data part of the login fixture, the same piece the login parser takes.
    // Being a fresh copy, it can be changed by a test, for example to another realname.
    static Json loginData() {
        return Json::parse(tallyo::test::readFixture("stand-in/login/_.json"))["data"];
    }

    // Launches the app, logs the fixture user in when asked, enters the main interface and
    // waits for the home's first loads.
    std::shared_ptr<QHHomeViewController> launch(std::optional<Json> user = std::nullopt) {
        // A test may launch several times: each call replaces the delegate, and home then points
        // into the new interface.
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        EXPECT_TRUE(ui::Application::shared().launch(Json::object()));
        // The app starts logged out and the user comes after, so the main interface is built a
        // second time. The first home's requests can still reach the server, which a test counting
        // or reading requests has to allow for.
        if (user) {
            GlobalModel::parseGlobalModelWithLoginDictionary(*user);
            delegate->postInitAppIndexViewController();
        }
        ui::test::settle();
        // Looked up after the interface was rebuilt; a home taken earlier would be the logged-out
        // one.
        home = currentHome();
        EXPECT_TRUE(home);
        // The result of the wait is not checked here. A home whose loads do not end in time is
        // still returned, and the checks of the test then fail.
        if (home) waitUntil([&] { return home->isContentDrawn(); });
        return home;
    }

    // Gives null when there is no tab bar, no tab, or no home at the root of the first tab. It
    // takes the first controller of the stack, not the top one, so the home is found even under
    // pushed screens.
    std::shared_ptr<QHHomeViewController> currentHome() const {
        if (!delegate->tabBar || delegate->tabBar->viewControllers().empty()) return nullptr;
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(delegate->tabBar->viewControllers()[0]);
        return nav ? std::dynamic_pointer_cast<QHHomeViewController>(nav->viewControllers().front()) : nullptr;
    }

    // Has no check for a missing tab bar, so it can be called only after a launch that reached the
    // main interface.
    std::shared_ptr<ui::NavigationController> homeNav() const {
        return std::dynamic_pointer_cast<ui::NavigationController>(delegate->tabBar->viewControllers()[0]);
    }

    // Waits up to 10 seconds for the condition, then settles whatever is still pending. The result
    // tells whether the condition was met in time. The settling also moves the clock, so something
    // shown for a moment may be gone on return; a test looking for it must use runUntil directly.
    bool waitUntil(const std::function<bool()>& done) {
        bool ok = core::RunLoop::main().runUntil(done, 10);
        ui::test::settle();
        return ok;
    }

    size_t requestsTo(const std::string& path) const { return server.requestsTo(path).size(); }

    // The analytics instance is shared by the whole process, so a test should compare the list
    // before and after a step and not count on an empty start.
    std::vector<std::string> events() const {
        std::vector<std::string> names;
        for (const auto& e : services::LinuxAnalytics::instance().events()) names.push_back(e.eventId);
        return names;
    }

    LoopbackServer server;
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<QHHomeViewController> home;
};

}  // namespace

TEST_F(HomeScreenTest, FirstLoadsFillTheScreenAndTheCaches) {
    // Runs the same checks without and with a user. Each round begins from an empty app home,
    // empty defaults and a cleared server, because the caches and requests of the first round
    // would otherwise satisfy the second.
    for (bool loggedIn : {false, true}) {
        SCOPED_TRACE(loggedIn ? "logged in" : "logged out");
        tallyo::test::freshHome();
        core::UserDefaults::resetStandard();
        server.reset();
        // Comes last, since the resets above took away the guide flag and the answers that the
        // launch needs.
        SetUp();
        auto screen = launch(loggedIn ? std::optional<Json>(loginData()) : std::nullopt);
        ASSERT_TRUE(screen);

        EXPECT_EQ(screen->table->numberOfSections(), 3);
        EXPECT_EQ(screen->table->numberOfRows(QHHomeViewController::kProductSection), 3);
        EXPECT_EQ(screen->companyBtn->currentTitle(), loggedIn ? "平安人寿" : "选择公司");
        EXPECT_EQ(screen->selectId, loggedIn ? 12 : 0);

        // The logged-out home this launch began with may still have requests on their way, and
        // the cached lists can draw the new home before its own loads arrive: a logged-in home's
        // request is the one that names the user or its company.
        auto sentBy = [&](const std::string& path, const std::string& userKey) {
            // Finds the first request that names a user or a company. The value "0" is passed over
            // because a logged-out home sends companyId 0.
            auto named = [&]() -> std::optional<ReceivedRequest> {
                for (const auto& r : server.requestsTo(path)) {
                    auto value = r.formValue(userKey);
                    if (value && value != "0") return r;
                }
                return std::nullopt;
            };
            if (!loggedIn) return server.lastRequestTo(path);
            waitUntil([&] { return named().has_value(); });
            // If no such request came, an empty one is returned, so the checks below fail with a
            // message instead of reading a missing value.
            return named().value_or(ReceivedRequest{});
        };
        auto hot = sentBy("/kvtInsurProduct/lists", "companyId");
        // Compares the whole form, so any extra key, such as the user's id, fails. The other
        // requests are checked key by key.
        EXPECT_EQ(hot.form, (tallyo::test::Pairs{{"companyId", loggedIn ? "12" : "0"}, {"page", "1"}}))
            << "hot products send their own keys only";
        auto ads = sentBy("/v6_getIndexad", "uid");
        EXPECT_EQ(ads.formValue("imgsize"), "3");
        EXPECT_EQ(ads.formValue("usertype"), "1");
        // The user's id must be absent without a user, not sent empty or as 0.
        EXPECT_EQ(ads.formValue("uid").has_value(), loggedIn);
        auto activity = sentBy("/activity_log", "userid");
        EXPECT_EQ(activity.formValue("num"), "1");
        EXPECT_EQ(activity.formValue("userid").has_value(), loggedIn);
        EXPECT_EQ(server.lastRequestTo("/api/listenDaily/itemlist").formValue("pagenum"), "3");
        EXPECT_TRUE(server.lastRequestTo("/api/showPlanbook/check").form.empty());

        // The lists are cached in two places: products and activity through Unity's files, the
        // banners in the user defaults.
        EXPECT_EQ(Unity::cacheObjectForKey("hotProductList"), products(3));
        EXPECT_EQ(Unity::cacheObjectForKey("happenedList").size(), 2u);
        EXPECT_EQ(core::UserDefaults::standard().objectForKey("Home_AdData").size(), 2u);
        EXPECT_EQ(screen->adArray.size(), 2u);
        auto ticker = std::dynamic_pointer_cast<AutoAdPageScrollView>(screen->splendorAdView);
        ASSERT_TRUE(ticker);
        ASSERT_EQ(ticker->viewsArray().size(), 2u);
        // The line is built from the name, the kind and the title: type 1 gives 分享 and type 2
        // gives 回复.
        EXPECT_EQ(ui::test::textOf(*ticker->viewsArray()[0]), "李明分享:误区");
        EXPECT_EQ(ui::test::textOf(*ticker->viewsArray()[1]), "王芳回复:教育金");
        EXPECT_EQ(std::dynamic_pointer_cast<AutoAdPageScrollView>(screen->adView)->viewsArray().size(), 2u);
        EXPECT_TRUE(screen->navView->isHidden());
    }
}

TEST_F(HomeScreenTest, CachedListsShowFirstAndAnEmptyAnswerEmptiesThem) {
    // Written before the launch, since the home reads its caches while it is being built.
    Unity::writeFileWithObject(products(2, "旧"), "hotProductList");
    Unity::writeFileWithObject(Json::array({{{"title", "旧动态"}}}), "happenedList");
    // The delay leaves time to see the cached list before the answer replaces it.
    server.on("/kvtInsurProduct/lists", Reply::envelope(0, "", products(3)).delayed(0.3));
    // Starts the app by hand because launch() returns after the content is drawn, when the cached
    // lists would already be gone.
    delegate = std::make_shared<AppDelegate>();
    ui::Application::shared().setDelegate(delegate);
    ui::Application::shared().launch(Json::object());
    home = currentHome();
    ASSERT_TRUE(home);
    EXPECT_EQ(home->hotProductArr, products(2, "旧")) << "the cache shows until the answer";
    EXPECT_EQ(home->dataArray.size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return home->isContentDrawn(); }));
    EXPECT_EQ(home->table->numberOfRows(QHHomeViewController::kProductSection), 3);

    // Another company without products: its empty list shows and is cached.
    server.on("/kvtInsurProduct/lists", Reply::envelope(0, "", Json::array()));
    // The choice is stored first and announced second: the announcement carries no company, so the
    // home has to read it from the defaults.
    core::UserDefaults::standard().setObject("Company_ChooseDict", {{"c_id", "7"}, {"c_name", "无产品公司"}});
    core::NotificationCenter::defaultCenter().post("NSNotification_home_updateCompanyMessage");
    ASSERT_TRUE(waitUntil([&] { return home->hotProductArr.empty(); }));
    EXPECT_EQ(home->table->numberOfRows(QHHomeViewController::kProductSection), 0);
    // An empty answer must overwrite the cache. If it were skipped, the next start would show the
    // products of the former company.
    EXPECT_EQ(Unity::cacheObjectForKey("hotProductList"), Json::array());
    EXPECT_EQ(home->companyBtn->currentTitle(), "无产品公司");
    EXPECT_EQ(server.lastRequestTo("/kvtInsurProduct/lists").formValue("companyId"), "7");
}

// Separates two states: the first content, which the cache can supply, and the full content, which
// needs the answers. With a cache the first is reached at once; without one both wait for the
// server.
TEST_F(HomeScreenTest, FirstContentIsTheCachedProductsOrElseTheFirstAnswer) {
    for (bool cached : {true, false}) {
        SCOPED_TRACE(cached ? "later start" : "first start");
        tallyo::test::freshHome();
        core::UserDefaults::resetStandard();
        server.reset();
        SetUp();
        if (cached) Unity::writeFileWithObject(products(2, "旧"), "hotProductList");
        // The server holds every answer back a while.
        server.on("/kvtInsurProduct/lists", Reply::envelope(0, "", products(3)).delayed(0.4));
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        ui::Application::shared().launch(Json::object());
        home = currentHome();
        ASSERT_TRUE(home);
        // Lays the view out without settling, so the answer held back for 0.4 seconds is not in
        // yet when the states are read.
        home->view()->layoutIfNeeded();
        EXPECT_EQ(home->isFirstContentDrawn(), cached);
        EXPECT_EQ(ui::PendingContent::allFirstDrawn(), cached);
        // Holds in both rounds: cached products count as first content but do not complete the
        // screen.
        EXPECT_FALSE(ui::PendingContent::allDrawn());
        if (cached) {
            EXPECT_EQ(home->table->numberOfRows(QHHomeViewController::kProductSection), 2);
        }
        // Compares with the served list itself. Waiting for a list that is not empty would end at
        // once on the two cached products.
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return home->hotProductArr == products(3); }, tallyo::test::kPageWait))
            << "then the answer shows";
        EXPECT_TRUE(home->isFirstContentDrawn());
        ASSERT_TRUE(waitUntil([&] { return home->isContentDrawn(); }));
    }
}

TEST_F(HomeScreenTest, FailedLoadsKeepWhatIsShownAndFallBackToStoredBanners) {
    // This first launch gets good answers and so fills the caches that the second home must fall
    // back on.
    launch();
    const Json stored = core::UserDefaults::standard().objectForKey("Home_AdData");
    // Three loads with three outcomes: an HTTP error, a refusal with a text, and a success. The
    // success, checked through isCanUseOldPlan, shows that the failures beside it do not hold it
    // back.
    server.on("/v6_getIndexad", Reply::withStatus(500));
    server.on("/kvtInsurProduct/lists", Reply::envelope(1, "产品服务维护中", nullptr));
    server.on("/api/showPlanbook/check", Reply::envelope(0, "", {{"status", 1}}));

    // Builds a new home on the same stored data, now with the changed answers.
    delegate->postInitAppIndexViewController();
    home = currentHome();
    ASSERT_TRUE(home);
    // The refusal's text shows for two seconds: look for it while the loads come in, before the
    // clock moves on.
    bool sawRefusal = false;
    ASSERT_TRUE(core::RunLoop::main().runUntil(
        [&] {
            // Once the text was seen the flag stays true, so it does not matter that the text is
            // gone when the loads end.
            sawRefusal = sawRefusal || ui::test::findByText("产品服务维护中", home->view()) != nullptr;
            return home->isContentDrawn();
        },
        10));
    ui::test::settle();
    EXPECT_EQ(home->adArray, stored) << "the banners of the last good answer";
    EXPECT_EQ(home->isCanUseOldPlan, 1);
    EXPECT_EQ(home->hotProductArr, products(3)) << "a refusal keeps the cached list";
    EXPECT_TRUE(sawRefusal);
}

TEST_F(HomeScreenTest, PullingReloadsAllButTheLessonsAndEndsAtTheProductAnswer) {
    launch();
    // A page other than 1, so that the reset made by the pull can be seen.
    home->page = 4;
    const size_t lessons = requestsTo("/api/listenDaily/itemlist");
    const size_t hot = requestsTo("/kvtInsurProduct/lists");
    // The delay keeps the header refreshing long enough to be checked. One product instead of
    // three shows later that the new answer reached the table.
    server.on("/kvtInsurProduct/lists", Reply::envelope(0, "", products(1)).delayed(0.2));
    auto header = home->table->refreshHeader();
    ASSERT_TRUE(header);
    header->beginRefreshing();
    EXPECT_TRUE(header->isRefreshing());
    // Read right after beginRefreshing, so the page must be set back before the request goes out
    // and not when its answer comes.
    EXPECT_EQ(home->page, 1);
    ASSERT_TRUE(waitUntil([&] { return !header->isRefreshing(); }));
    EXPECT_EQ(requestsTo("/kvtInsurProduct/lists"), hot + 1);
    EXPECT_EQ(requestsTo("/api/listenDaily/itemlist"), lessons);
    // Two of each is one from the launch and one from the pull. The comparison is exact, so a load
    // sent twice would fail here.
    EXPECT_TRUE(waitUntil([&] {
        return requestsTo("/activity_log") == 2 && requestsTo("/api/showPlanbook/check") == 2 &&
               requestsTo("/v6_getIndexad") == 2;
    }));
    EXPECT_EQ(server.lastRequestTo("/activity_log").formValue("num"), "1");
    EXPECT_EQ(home->table->numberOfRows(QHHomeViewController::kProductSection), 1);
}

// Follows the chosen company through its three sources: a restored user, a real login and a choice
// in the grid. The request counts taken first show which lists each of them reloads.
TEST_F(HomeScreenTest, LoginAnnouncementsAndTheCompanyChoice) {
    launch();
    const size_t hot = requestsTo("/kvtInsurProduct/lists");
    const size_t ads = requestsTo("/v6_getIndexad");

    // A model restored from the store reloads the banners only.
    core::NotificationCenter::defaultCenter().post("NSNotification_Login_Success", {{"isLogOut", "1"}});
    waitUntil([&] { return requestsTo("/v6_getIndexad") == ads + 1; });
    // A restored user must not reload the products: their count is still that of the launch.
    EXPECT_EQ(requestsTo("/kvtInsurProduct/lists"), hot);

    // A real login rewrites the chosen company from the user and reloads the products.
    GlobalModel::parseGlobalModelWithLoginDictionary(loginData());
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/kvtInsurProduct/lists") == hot + 1; }));
    // Its loading HUD goes with the answer.
    ASSERT_TRUE(waitUntil([&] { return !ui::test::findByClass("MBProgressHUD", home->view()); }));
    // After a login the id is stored as a number, after a choice in the grid as text ("9" below).
    // Code reading the record has to accept both, as selectId does.
    EXPECT_EQ(core::UserDefaults::standard().objectForKey("Company_ChooseDict")["c_id"], 12);
    EXPECT_EQ(home->selectId, 12);

    // The company button opens the grid over the home; a choice is written as text and
    // announced, and the home follows the announcement.
    ASSERT_TRUE(ui::test::tap(home->companyBtn));
    ui::test::settle();
    auto grid = std::dynamic_pointer_cast<CompanyGrid>(home->presentedViewController());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->values["defaultId"], 12);
    EXPECT_TRUE(grid->hidesBottomBarWhenPushed());
    // Locked before the grid is dismissed, so the test can go on calling the opener after the grid
    // has gone.
    auto opener = grid->delegate.lock();
    ASSERT_EQ(opener, std::static_pointer_cast<QHCompanyBoxViewControllerDelegate>(home));
    grid->dismissViewController(false, {});
    ui::test::settle();
    int announced = 0;
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_home_updateCompanyMessage", [&](const core::Notification&) { ++announced; });
    // The same company twice: the second choice changes nothing, yet it must be announced and must
    // reload.
    for (const Json& company : {Json{{"c_id", 9}, {"c_name", "新华保险"}}, Json{{"c_id", 9}, {"c_name", "新华保险"}}}) {
        opener->didSelectedCompanyMessage(company);
    }
    EXPECT_EQ(announced, 2) << "choosing the chosen company announces again";
    const Json record = core::UserDefaults::standard().objectForKey("Company_ChooseDict");
    EXPECT_EQ(record["c_id"], "9");
    EXPECT_EQ(record["c_name"], "新华保险");
    EXPECT_EQ(home->selectId, 9);
    EXPECT_EQ(home->companyBtn->currentTitle(), "新华保险");
    // Three more than at the start: one from the login and two from the two choices.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/kvtInsurProduct/lists") == hot + 3; }));
    EXPECT_EQ(server.lastRequestTo("/kvtInsurProduct/lists").formValue("companyId"), "9");
}

// Writes the message file, posts the announcement and reads the badge at once, with no settling
// between. One home serves all the cases, so the badge must also come back after it was hidden.
TEST_F(HomeScreenTest, UnreadBadgeCountsTheStoredMessages) {
    struct Case {
        int unread, read;
        bool shown;
        std::string text;
        double width;
    };
    // 99 is the last number shown as it is; from 100 on the text is 99+. A width of -1 stands for
    // wider than the 13 points of a single digit. With nothing unread the badge is hidden but
    // still holds "0".
    const std::vector<Case> cases = {{0, 2, false, "0", 13}, {1, 0, true, "1", 13}, {99, 1, true, "99", -1}, {100, 0, true, "99+", -1}};
    launch();
    // Nobody is logged in here, and the messages are then read from the folder named 0.
    const auto file = core::AppHome::documents() / "0" / "message.plist";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Json list = Json::array();
        // Unread has two forms: isRead null for even entries and "0" for odd ones. 99 messages are
        // 50 of the first and 49 of the second, so missing either form gives a wrong count.
        for (int i = 0; i < c.unread; ++i) list.push_back({{"title", "m"}, {"isRead", i % 2 ? Json("0") : Json()}});
        for (int i = 0; i < c.read; ++i) list.push_back({{"title", "m"}, {"isRead", 1}});
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(core::writePlistAtomically(file, list));
        core::NotificationCenter::defaultCenter().post("NSNotification_home_updatePushMessage");
        EXPECT_EQ(home->redPoint->isHidden(), !c.shown);
        EXPECT_EQ(home->redPoint->text(), c.text);
        EXPECT_EQ(home->redPoint->frame().height, 13);
        if (c.width > 0) {
            EXPECT_EQ(home->redPoint->frame().width, c.width);
        } else {
            EXPECT_GT(home->redPoint->frame().width, 13);
        }
    }
}

// Taps every entry first without and then with a user. An allowed tap pushes its screen with
// exactly the listed values; one that needs a user shows the login over an unchanged home. The
// events are counted by difference around each tap.
TEST_F(HomeScreenTest, TapsOpenTheirScreensOrAskForALogin) {
    struct Case {
        std::string tool;          // a tool title, or "banner", "ticker 0/1", "row 0", "help", "message"
        bool needsUser;
        std::string screen;        // pushed when allowed
        std::string event;         // sent when allowed ("" none)
        Json values = Json::object();  // handed to the pushed screen
    };
    // Must stay equal to the first activity record served in SetUp, because the reading page is
    // handed the whole record as dict.
    const Json tickerShare = {{"userinfo", {{"username", "李明"}}}, {"type", 1}, {"title", "误区"}, {"url", "http://read/1"}, {"link_id", 51}};
    const std::vector<Case> cases = {
        {"计划书", false, "QHBusinessPlanViewController", "v6_sy_click_jhs"},
        {"保险产品", false, "QHProductLibraryViewController", "v6_sy_click_qhcp"},
        {"同行交流", true, "QHAgentoneViewController", ""},
        {"个人微站", true, "QHVemoManageViewController", "v6_sy_click_grwz"},
        {"热门视频", false, "QHReadMoreInfoViewController", "", {{"titleStr", "热门视频"}, {"isImgType", false}}},
        {"精英训练营", false, "QHEliteViewController", ""},
        {"客户管理", true, "QHCustomerViewController", ""},
        {"每日任务", true, "QHTaskHallViewController", "v6_sy_click_mrrw"},
        {"help", true, "QHTLHelpWebViewController", "v6_sy_click_bzzx"},
        {"message", true, "QHMessageCategoryViewController", "v6_sy_click_xx"},
        {"banner", false, "QHHomeAdWebViewController", "v6_sy_click_lb_tp", {{"url", "http://ads/2"}}},
        {"ticker 0", false, "QHReadWebViewController", "v6_sy_click_jccx", {{"url", "http://read/1"}, {"id_", 51}, {"dict", tickerShare}}},
        {"ticker 1", true, "QHClientConsultDetailViewController", "v6_sy_click_jccx", {{"qid", 877}}},
        {"row 0", false, "QHGetProductInfoWebViewController", "v6_sy_click_rmfx", {{"dict", products(3)[0]}, {"url", "http://p/0"}}},
    };
    for (bool loggedIn : {false, true}) {
        if (loggedIn) launch(loginData());
        else launch();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.tool + (loggedIn ? " with a user" : " without a user"));
            auto nav = homeNav();
            // Takes away the screen pushed by the case before, so that each tap starts from the
            // home.
            nav->popToRootViewController(false);
            const size_t eventsBefore = events().size();
            if (c.tool == "help" || c.tool == "message") {
                // Help and message have no title to search for and are told by their order in the
                // title view: message first, help second. Another button placed before them would
                // shift these indices.
                auto button = ui::test::findAll([](const ui::View& v) { return std::string(v.className()) == "UIButton"; },
                                                home->titleView)[c.tool == "help" ? 1 : 0];
                ASSERT_TRUE(ui::test::tap(button));
            } else if (c.tool == "banner") {
                // Both pagers report to the same method and the home tells them apart by the view
                // passed in. Page 1 is the second banner.
                home->didClickPage(*home->adView, 1);
            } else if (c.tool.rfind("ticker", 0) == 0) {
                home->didClickPage(*home->splendorAdView, c.tool.back() - '0');
            } else if (c.tool == "row 0") {
                home->table->tapRow({QHHomeViewController::kProductSection, 0});
            } else {
                ASSERT_TRUE(ui::test::tapText(c.tool, home->table));
            }
            ui::test::settle();
            // A case that needs no user is allowed in both rounds, so the login is expected in the
            // first round only.
            const bool allowed = loggedIn || !c.needsUser;
            auto presented = home->presentedViewController();
            if (allowed) {
                EXPECT_FALSE(presented);
                EXPECT_STREQ(nav->topViewController()->className(), c.screen.c_str());
                EXPECT_TRUE(nav->topViewController()->hidesBottomBarWhenPushed());
                if (auto named = std::dynamic_pointer_cast<NamedScreen>(nav->topViewController())) {
                    // Compares the whole object, so a value too many fails as well as one missing.
                    EXPECT_EQ(named->values, c.values);
                }
            } else {
                ASSERT_TRUE(presented);
                auto loginNav = std::dynamic_pointer_cast<ui::NavigationController>(presented);
                ASSERT_TRUE(loginNav);
                EXPECT_STREQ(loginNav->viewControllers().front()->className(), "QHLoginViewController");
                // The login is presented over the home and nothing is pushed, so closing it leads
                // back to where the tap was made.
                EXPECT_EQ(nav->topViewController(), home);
                // The login must be closed here, or the next case would find it still presented.
                home->dismissViewController(false, {});
                ui::test::settle();
            }
            const auto after = events();
            // The ticker sends its event before the gate; the others only once past it.
            const bool sent = !c.event.empty() && (allowed || c.tool.rfind("ticker", 0) == 0);
            // The exact count also catches an event sent twice. It stops the test on a mismatch,
            // because back() below needs at least one event.
            ASSERT_EQ(after.size(), eventsBefore + (sent ? 1 : 0));
            if (sent) {
                EXPECT_EQ(after.back(), c.event);
            }
        }
    }
}

TEST_F(HomeScreenTest, PlanBookToolOffersTheSheetWhenTheServerAllows) {
    // Set before the launch, since the home asks for the status during its first loads.
    server.on("/api/showPlanbook/check", Reply::envelope(0, "", {{"status", 1}}));
    launch();
    ASSERT_EQ(home->isCanUseOldPlan, 1);
    home->commonToolsButtonClick("计划书");
    auto sheet = ui::test::topSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "新版计划书");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "老板计划书");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
    ASSERT_TRUE(ui::test::answerSheet("老板计划书"));
    ui::test::settle();
    EXPECT_STREQ(homeNav()->topViewController()->className(), "QHPlanPersonInfoViewController");
    // The old plan book is marked in the shared model, not handed to the pushed screen as a value.
    EXPECT_EQ(delegate->globalModel->planSendType, 1);
    homeNav()->popToRootViewController(false);
    home->commonToolsButtonClick("计划书");
    ASSERT_TRUE(ui::test::answerSheet("新版计划书"));
    ui::test::settle();
    EXPECT_STREQ(homeNav()->topViewController()->className(), "QHBusinessPlanViewController");
}

// Serves five entries of which two may leave a file. A picture is stored in tmp as its start and
// end time joined by a dash, so the times become part of a path and must consist of digits.
TEST_F(HomeScreenTest, WelcomePicturesAreKeptUnderTheirWindowWithNumericNamesOnly) {
    const std::string picture = render::Image::filled({20, 40}, 1, ui::Color::rgb(0x0088fb))->encodePNG();
    server.on("/welcome.png", Reply::text(picture, "image/png"));
    // The first and last entries are good. The second and fourth have times that are not plain
    // digits ("../../x" and "1e3"), and the third has valid numbers but a picture the server was
    // given no answer for.
    server.on("/getWelcomeImages", Reply::envelope(0, "", Json::array({
        {{"imgUrl", server.url("welcome.png")}, {"adUrl", "http://ad/1"}, {"startTime", "100"}, {"endTime", "4102444800"}},
        {{"imgUrl", server.url("welcome.png")}, {"adUrl", "http://ad/2"}, {"startTime", "../../x"}, {"endTime", "9"}},
        {{"imgUrl", server.url("missing.png")}, {"adUrl", "http://ad/3"}, {"startTime", 200}, {"endTime", 300}},
        {{"imgUrl", server.url("welcome.png")}, {"adUrl", "http://ad/4"}, {"startTime", "1e3"}, {"endTime", "7"}},
        {{"imgUrl", server.url("welcome.png")}, {"adUrl", "http://ad/5"}, {"startTime", "500"}, {"endTime", "600"}}})));
    launch();
    const auto tmp = core::AppHome::tmp();
    // Waits for both files, since the downloads may end in either order.
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(tmp / "500-600.jpg") && std::filesystem::exists(tmp / "100-4102444800.jpg"); }));
    std::vector<std::string> files;
    // Searches the whole app home and not just tmp, so a picture stored in another of its folders
    // would show up in the list.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(core::AppHome::root()))
        if (entry.path().extension() == ".jpg") files.push_back(entry.path().lexically_relative(core::AppHome::root()).string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"tmp/100-4102444800.jpg", "tmp/500-600.jpg"}));
    EXPECT_EQ(core::UserDefaults::standard().stringForKey("welcomeURL"), "http://ad/5");
    // The served picture is a PNG, while FF D8 is how a JPEG begins: the file was encoded anew to
    // fit its .jpg name.
    EXPECT_EQ(core::readFile(tmp / "500-600.jpg").value().substr(0, 2), std::string("\xFF\xD8", 2));
}

TEST_F(HomeScreenTest, RealNamePromptAsksUntilANameIsAccepted) {
    struct Case {
        const char* name;
        std::optional<std::string> realname;  // nullopt: nobody logged in
        bool prompt;
    };
    // An empty name and the default nickname both count as having no true name. Without a user
    // there is nobody to ask.
    const std::vector<Case> cases = {
        {"no user", std::nullopt, false},
        {"user without a true name", "", true},
        {"default nickname", "Tallyo用户", true},
        {"true name", "张晓明", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes what the former case left open, or its prompt would be taken for one of this
        // launch.
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        if (c.realname) {
            Json data = loginData();
            data["realname"] = *c.realname;
            launch(data);
        } else {
            launch();
        }
        auto alert = ui::test::topAlert();
        // Told by its tag, so another alert lying on top does not pass for the prompt.
        EXPECT_EQ(alert && alert->tag() == QHHomeViewController::kRealNameAlertTag, c.prompt);
    }

    // Spaces only: the message, then the prompt again; a refusal: the server's text, then the
    // prompt; an accepted name is stored.
    Json nameless = loginData();
    nameless["realname"] = "";
    launch(nameless);
    server.on("/setRealName", Reply::envelope(1, "姓名格式不正确", nullptr));
    auto prompt = ui::test::topAlert();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->message(), "填写您的真实姓名");
    EXPECT_EQ(prompt->textFieldAtIndex(0)->placeholder(), "输入您的真实姓名(2-4位中文字符)");
    // Blanks are turned down before anything is sent: the message appears at once, without waiting
    // for the server.
    prompt->textFieldAtIndex(0)->setText("   ");
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    ASSERT_TRUE(ui::test::topAlert());
    EXPECT_EQ(ui::test::topAlert()->message(), "请输入2-4位中文字符");
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    // The prompt is fetched again because the first one was closed by its answer; what shows now
    // is a new alert.
    prompt = ui::test::topAlert();
    ASSERT_TRUE(prompt && prompt->tag() == QHHomeViewController::kRealNameAlertTag);
    prompt->textFieldAtIndex(0)->setText("李四");
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    // A refusal comes from the server, so unlike the message for blanks it has to be waited for.
    ASSERT_TRUE(waitUntil([&] { auto a = ui::test::topAlert(); return a && a->message() == "姓名格式不正确"; }));
    EXPECT_EQ(server.lastRequestTo("/setRealName").formValue("realname"), "李四");
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    prompt = ui::test::topAlert();
    ASSERT_TRUE(prompt && prompt->tag() == QHHomeViewController::kRealNameAlertTag);

    server.on("/setRealName", Reply::envelope(0, "ok", nullptr));
    prompt->textFieldAtIndex(0)->setText("王五");
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    // The name reaches the model only after the server took it, which is why the test waits for
    // the model.
    ASSERT_TRUE(waitUntil([&] { return delegate->globalModel->realname == "王五"; }));

    // Leaving the home closes a prompt for good.
    home->showRealNameAlert();
    homeNav()->pushViewController(std::make_shared<NamedScreen>("Other"), false);
    ui::test::settle();
    EXPECT_FALSE(ui::test::topAlert());
    homeNav()->popToRootViewController(false);
    ui::test::settle();
    EXPECT_FALSE(ui::test::topAlert());
}

// The ticker turns its lines inside its own strip: the line going out never shows over the
// banner above it, on the tab's home or on one pushed by name.
TEST_F(HomeScreenTest, TheTickersLinesTurnInsideItsStrip) {
    auto tabHome = launch(loginData());
    ASSERT_TRUE(tabHome);
    for (bool pushed : {false, true}) {
        SCOPED_TRACE(pushed ? "pushed by name" : "the tab's home");
        auto shown = tabHome;
        if (pushed) {
            shown = std::dynamic_pointer_cast<QHHomeViewController>(
                QHHelper::pushScreenNamed("QHHomeViewController", homeNav()));
            ASSERT_TRUE(shown);
            // A pushed home runs its own first loads, so the wait made by launch() does not cover
            // it.
            ASSERT_TRUE(waitUntil([&] { return shown->isContentDrawn(); }));
        }
        auto ticker = std::dynamic_pointer_cast<AutoAdPageScrollView>(shown->splendorAdView);
        ASSERT_TRUE(ticker);
        ASSERT_TRUE(waitUntil([&] { return ticker->viewsArray().size() == 2; }));
        auto window = ui::Application::shared().keyWindow();
        ASSERT_TRUE(window);
        // The banner's lowest band, over the ticker's width: the banner stands still while the
        // ticker turns (its own turn comes later), so the band stays as it was. The strip starts
        // on a half pixel at scales 1 and 3: the band ends with the pixel row it shares with the
        // banner.
        const ui::Rect strip = ticker->convertRectTo(ticker->bounds(), window.get());
        auto band = [&] {
            std::vector<render::Pixel> pixels;
            for (double scale : {1.0, 3.0}) {
                auto picture = render::snapshot(*window, scale);
                const int left = int(strip.x * scale), right = int(strip.maxX() * scale);
                // The top is rounded down and the bottom up. With the strip at 200.5, scale 1
                // reads rows 160 to 200 and scale 3 rows 481 to 601, each ending with the row that
                // both views share.
                const int top = int((strip.y - 40) * scale), bottom = int(std::ceil(strip.y * scale));
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x) pixels.push_back(picture->pixel(x, y));
            }
            return pixels;
        };
        const double page = ticker->bounds().height;
        auto offset = [&] { return ticker->scrollView()->contentOffset().y; };
        // From one turn's end to the next one's, the band is drawn at each step of the turn.
        ASSERT_TRUE(waitUntil([&] { return offset() == page; }));
        const auto still = band();
        int turning = 0;
        // Goes on until four steps inside a turn were drawn, or for at most 120 x 0.05 = 6 seconds
        // of virtual time.
        for (int step = 0; step < 120 && turning < 4; ++step) {
            core::RunLoop::main().advance(0.05);
            // Steps at rest prove nothing about the line going out, so they are neither drawn nor
            // counted.
            if (offset() <= page || offset() >= 2 * page) continue;
            ++turning;
            window->layoutIfNeeded();
            EXPECT_TRUE(band() == still) << "the line going out shows over the banner at " << offset();
        }
        // If no step fell inside a turn, the loop compared nothing and would pass without having
        // tested anything.
        EXPECT_GT(turning, 0) << "the ticker never turned";
    }
}
