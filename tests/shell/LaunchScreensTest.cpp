/*
 * Checks which screen the app shows at start (guide, launch advertisement, login or tabs) and how
 * a tap or the clock moves it on from there. The tests put state where the app looks for it, in
 * the user defaults, the tmp folder or the keychain, then start an AppDelegate and read its
 * window, advertisement view and timer. Stored state has to outlive a launch, while the delegate
 * is new for each one. Time is virtual, so picture periods and the countdown depend on kNow and on
 * how far a test advances the clock.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "foundation/GlobalModel.h"
#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/core/Keychain.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/render/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "shell/AppDelegate.h"
#include "shell/QHGuideViewController.h"
#include "shell/QHLoginViewController.h"
#include "shell/ShellScreens.h"
#include "support/LoopbackServer.h"
#include "support/TestHome.h"
#include "support/Waits.h"

namespace {

namespace fs = std::filesystem;

// The virtual clock's start (2025-12-12 08:00 UTC), which the pictures' periods are set around.
constexpr int64_t kNow = 1765526400;

// A launch of the app over the test's home, as main() does it.
class LaunchScreensTest : public ::testing::Test {
protected:
    // Picture periods are written relative to kNow, so the clock has to stand there before a test
    // launches anything.
    void SetUp() override { core::RunLoop::main().useVirtualClock(kNow); }
    void TearDown() override { ui::test::screenshotIfFailed(HasFailure(), "launch"); }

    // May be called several times in one test, each call replacing the delegate. Defaults written
    // earlier must survive the reset, as guideSeen() followed by launch() relies on it. A failed
    // ASSERT in here ends only this helper, and the calling test goes on.
    void launch(bool showsAdvertisement = true) {
        core::UserDefaults::resetStandard();
        delegate = std::make_shared<AppDelegate>();
        // Set before the application launches, because the first screen is chosen during that
        // launch.
        delegate->showsLaunchAdvertisement = showsAdvertisement;
        ui::Application::shared().setDelegate(delegate);
        ASSERT_TRUE(ui::Application::shared().launch(Json::object()));
    }
    // Has to run before launch() to affect that start. The key comes from the delegate, so the
    // test marks the running build and no other.
    static void guideSeen() { core::UserDefaults::standard().setBool(AppDelegate::guideFlagKey(), true); }

    // A launch-advertisement picture as the home screen stores it: "<start>-<end>.jpg" in tmp.
    static std::string storeAdvertisement(int64_t start, int64_t end) {
        // With a start of kNow - 10 and an end of kNow + 100 the name is
        // "1765526390-1765526500.jpg"; the period is carried by the name alone.
        const std::string name = std::to_string(start) + "-" + std::to_string(end) + ".jpg";
        auto picture = render::Image::named("guide_2.jpg");
        EXPECT_TRUE(picture);
        EXPECT_TRUE(core::writeFileAtomically(core::AppHome::tmp() / name, picture->encodeJPEG(0.8)));
        return name;
    }

    // Names the bottom controller of a navigation stack, not the top one, so a push does not
    // change the answer. The "nav:" prefix tells a wrapped screen from a bare root, and a window
    // without a root gives an empty string.
    std::string rootClass() const {
        auto root = delegate->window->rootViewController();
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(root))
            return std::string("nav:") + nav->viewControllers().front()->className();
        return root ? root->className() : "";
    }
    // The delegate may still hold the view after it has left the window, so having a superview is
    // what counts as shown.
    bool advertisementShown() const { return delegate->adView && delegate->adView->superview() != nullptr; }
    std::string skipTitle() const { return delegate->skipBtn ? ui::test::textOf(*delegate->skipBtn) : ""; }

    std::shared_ptr<AppDelegate> delegate;
};

}  // namespace

// Each row is one start: its stored state goes in first, then the root, the advertisement and the
// pictures left over are compared.
TEST_F(LaunchScreensTest, FirstScreenFollowsTheGuideFlagAndTheStoredPictures) {
    struct Case {
        const char* name;
        bool guideSeenBefore;
        bool loggedIn;
        bool drawingScreens;  // a screenshot run
        std::vector<std::pair<int64_t, int64_t>> pictures;
        // Left empty in the row that shows the advertisement, where the root is not compared.
        std::string root;
        bool advertisement;
    };
    const std::vector<Case> cases = {
        {"new build, nothing stored", false, false, false, {}, "nav:QHGuideViewController", false},
        {"new build beats a valid picture", false, true, false, {{kNow - 10, kNow + 100}}, "nav:QHGuideViewController",
         false},
        {"guide seen, nothing stored", true, false, false, {}, "QHAppIndexViewController", false},
        {"guide seen, a valid picture", true, false, false, {{kNow - 10, kNow + 100}}, "", true},
        {"guide seen, all periods over or to come", true, true, false, {{kNow - 100, kNow - 1}, {kNow + 10, kNow + 100}},
         "QHAppIndexViewController", false},
        {"a screenshot run past a valid picture", true, true, true, {{kNow - 10, kNow + 100}},
         "QHAppIndexViewController", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row needs an empty home, or the guide flag, login and pictures of the row before
        // would decide its first screen.
        tallyo::test::freshHome();
        if (c.guideSeenBefore) guideSeen();
        if (c.loggedIn) {
            // A logged-in row launches twice: this start only gives the login answer an app to be
            // parsed into, and the launch further down is the one under test.
            launch();
            GlobalModel::parseGlobalModelWithLoginDictionary(
                Json::parse(tallyo::test::readFixture("login/login_answer.json"))["data"]);
        }
        // Stored after the login launch, so only the start under test meets these pictures.
        for (auto [start, end] : c.pictures) storeAdvertisement(start, end);
        launch(!c.drawingScreens);
        EXPECT_EQ(advertisementShown(), c.advertisement);
        if (!c.advertisement) {
            EXPECT_EQ(rootClass(), c.root);
        }
        // The chooser leaves only pictures that may still be shown.
        size_t kept = 0;
        // Adds one for each picture whose period holds kNow, with the start included and the end
        // excluded. The pair kNow - 100 to kNow - 1 fails the second test and kNow + 10 to kNow +
        // 100 the first, so that row keeps 0.
        for (auto [start, end] : c.pictures) kept += start <= kNow && kNow < end;
        // The list is compared only for starts that go past the guide. In the screenshot row it
        // still holds one picture, although no advertisement is shown.
        if (c.guideSeenBefore) {
            EXPECT_EQ(GlobalModel::getLoadingAdList().size(), kept);
        }
    }
}

TEST_F(LaunchScreensTest, GuideFlagBelongsToTheBuild) {
    core::UserDefaults::standard().setBool("APP_IsInstall-0.0.1", true);  // an older build's guide
    launch();
    EXPECT_EQ(rootClass(), "nav:QHGuideViewController");
}

TEST_F(LaunchScreensTest, GuideStartAreaEntersTheAppAndRemembersTheBuild) {
    launch();
    ui::test::settle();
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(delegate->window->rootViewController());
    ASSERT_TRUE(nav);
    auto guide = std::dynamic_pointer_cast<QHGuideViewController>(nav->viewControllers().front());
    ASSERT_TRUE(guide);
    ASSERT_EQ(guide->imageArray.size(), 4u);
    for (const auto& picture : guide->imageArray) EXPECT_TRUE(picture);
    EXPECT_TRUE(guide->navView->isHidden());

    // The start area lies on the fourth picture: a tap on the first page finds nothing there.
    EXPECT_FALSE(ui::test::tap(guide->goBtn));
    // Pages are as wide as the scroll view and counted from zero, so the fourth begins at three
    // widths: 1125 for a width of 375.
    const double width = guide->bgScrollView->frame().width;
    guide->bgScrollView->setContentOffset({width * 3, 0});
    ui::test::settle();
    // Reaching the last page is not enough to mark the guide as seen; the tap below writes the
    // flag.
    EXPECT_FALSE(core::UserDefaults::standard().boolForKey(AppDelegate::guideFlagKey()));
    ASSERT_TRUE(ui::test::tap(guide->goBtn));
    EXPECT_TRUE(core::UserDefaults::standard().boolForKey(AppDelegate::guideFlagKey()));
    EXPECT_EQ(rootClass(), "QHAppIndexViewController");

    // The next start of the same build goes past the guide.
    launch();
    // guideSeen() is never called in this test, so this start depends on the flag the tap stored.
    EXPECT_EQ(rootClass(), "QHAppIndexViewController");
}

// A guide pushed over a screen (from the About page, or opened by name from a page) lies whole
// under the bar that brings its back: the pictures fill the height left and scroll only sideways,
// and the fourth one's start area, all of it in the window, only goes back.
TEST_F(LaunchScreensTest, APushedGuideLiesWholeUnderItsBarAndOnlyGoesBack) {
    // The two ways differ in that only the first sets "from"; the guide opened by name keeps its
    // default and must behave the same once pushed.
    struct Case {
        const char* how;
        std::function<std::shared_ptr<QHGuideViewController>()> make;
    } cases[] = {
        {"from the About page",
         [] {
             auto guide = std::make_shared<QHGuideViewController>();
             guide->from = 1;
             return guide;
         }},
        {"by name", [] { return std::dynamic_pointer_cast<QHGuideViewController>(ui::ScreenRegistry::shared().make("QHGuideViewController")); }},
    };
    // Needed before the second row, which asks the registry for the guide by its name.
    registerShellScreens();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        launch();
        auto about = std::make_shared<ui::ViewController>();
        auto nav = std::make_shared<ui::NavigationController>(about);
        // Replaces whatever root the launch chose with a stack of one plain controller, so that
        // the guide has a screen to go back to.
        delegate->window->setRootViewController(nav);
        auto guide = c.make();
        ASSERT_TRUE(guide);
        nav->pushViewController(guide, false);
        ui::test::settle();

        const ui::Rect window = delegate->window->bounds();
        auto pictures = guide->bgScrollView;
        // Converted to window coordinates, so it can be compared with the window's bounds and with
        // the start area below.
        const ui::Rect shown = pictures->convertRectTo(pictures->bounds(), delegate->window.get());
        EXPECT_EQ(shown.y, 64) << "under the bar";
        EXPECT_EQ(shown.maxY(), window.height) << "to the bottom";
        EXPECT_EQ(shown.width, window.width);
        // Content exactly as high as the view leaves no room to scroll up or down. In a window 667
        // high both would be 603.
        EXPECT_EQ(pictures->contentSize().height, shown.height);
        const ui::Point middle = shown.center();
        // Sent through the window at the middle of the pictures, so it takes the way a real wheel
        // event would.
        delegate->window->sendWheel(middle, {0, 3 * ui::kWheelStep});
        ui::test::settle();
        EXPECT_EQ(pictures->contentOffset().y, 0) << "the wheel does not move the pictures up";

        pictures->setContentOffset({shown.width * 3, 0});
        ui::test::settle();
        const ui::Rect start = guide->goBtn->convertRectTo(guide->goBtn->bounds(), delegate->window.get());
        // The overlap equals the start area only if no edge is cut off. Comparing x is
        // unnecessary, since an overlap of full width cannot begin elsewhere.
        const ui::Rect whole = shown.intersection(start);
        EXPECT_TRUE(whole.y == start.y && whole.height == start.height && whole.width == start.width)
            << "the start area shows whole";
        EXPECT_EQ(shown.maxY() - start.maxY(), 30) << "over the fourth picture's button";
        ASSERT_TRUE(ui::test::tap(guide->goBtn));
        ui::test::settle();
        // Only the plain controller is left in the same stack, and the flag stays unset: a pushed
        // guide neither enters the app nor marks the build.
        EXPECT_EQ(nav->viewControllers().size(), 1u);
        EXPECT_EQ(delegate->window->rootViewController(), nav);
        EXPECT_FALSE(core::UserDefaults::standard().boolForKey(AppDelegate::guideFlagKey()));
    }
}

TEST_F(LaunchScreensTest, AdvertisementCountsFiveSecondsThenLeavesTheWindow) {
    guideSeen();
    storeAdvertisement(kNow - 10, kNow + 100);
    launch();
    // Stops the test here if there is no advertisement, since the next lines go through adView.
    ASSERT_TRUE(advertisementShown());
    // The stored picture was downloaded: it is decoded off the main thread and shows when it lands.
    auto picture = std::dynamic_pointer_cast<ui::Button>(delegate->adView->subviews().front());
    ASSERT_TRUE(picture);
    // Waits for the decoded picture. The title is still expected to read 5 afterwards, so this
    // wait must not use up a second of the count.
    EXPECT_TRUE(core::RunLoop::main().runUntil(
        [&] { return picture->backgroundImageForState(ui::ControlStateNormal) != nullptr; }, 10));
    EXPECT_EQ(skipTitle(), "5  跳过 >");
    ASSERT_TRUE(ui::test::findByText("5  跳过 >"));  // in front of the window, where it can be seen
    ui::test::advance(1);
    EXPECT_EQ(skipTitle(), "4  跳过 >");
    ui::test::advance(3);
    EXPECT_EQ(skipTitle(), "1  跳过 >");
    EXPECT_TRUE(advertisementShown());
    // The fifth second: the title has gone 5, 4 and then 1 after four seconds, and this tick takes
    // the advertisement away instead of showing 0.
    ui::test::advance(1);
    ui::test::settle();
    EXPECT_FALSE(advertisementShown());
    EXPECT_EQ(rootClass(), "QHAppIndexViewController");
    // A timer still held here could tick again after the tabs are up.
    EXPECT_FALSE(delegate->adTimer);
    // Nothing of the advertisement is left over the tabs: a tap reaches the tab bar.
    EXPECT_TRUE(ui::test::tapText("微阅读"));
}

TEST_F(LaunchScreensTest, SkipEntersTheAppAtOnce) {
    guideSeen();
    storeAdvertisement(kNow - 10, kNow + 100);
    launch();
    // Two of the five seconds pass, hence the 3 in the title that is tapped.
    ui::test::advance(2);
    ASSERT_TRUE(ui::test::tapText("3  跳过 >"));
    EXPECT_FALSE(advertisementShown());
    EXPECT_FALSE(delegate->adTimer);
    EXPECT_EQ(rootClass(), "QHAppIndexViewController");
    ui::test::advance(5);  // no tick is left to enter the app a second time
    EXPECT_EQ(rootClass(), "QHAppIndexViewController");
    EXPECT_TRUE(ui::test::tapText("微阅读"));
}

TEST_F(LaunchScreensTest, TapOnThePictureOpensTheAdvertisedPageOnlyWhenThereIsOne) {
    // The page reads "welcomeURL" itself; a build without the web pages gets a plain one.
    auto& registry = ui::ScreenRegistry::shared();
    if (!registry.has("QHGuideAdWebViewController")) {
        struct Page : ui::ViewController {
            const char* className() const override { return "QHGuideAdWebViewController"; }
        };
        registry.add("QHGuideAdWebViewController", [] { return std::make_shared<Page>(); });
    }
    guideSeen();
    storeAdvertisement(kNow - 10, kNow + 100);
    launch();
    auto picture = ui::test::findByClass("UIButton", delegate->adView);
    ASSERT_TRUE(picture);
    // The skip button is a button too; this makes sure the taps below land on the picture.
    ASSERT_NE(picture, std::static_pointer_cast<ui::View>(delegate->skipBtn));

    // Without an address the tap changes nothing and the count goes on.
    ASSERT_TRUE(ui::test::tap(picture));
    EXPECT_TRUE(advertisementShown());
    ui::test::advance(1);
    EXPECT_EQ(skipTitle(), "4  跳过 >");

    // Set while the advertisement is already up, so the address has to be read at the tap and not
    // at launch.
    core::UserDefaults::standard().setObject("welcomeURL", "http://127.0.0.1:8765/pages/ad.html");
    ASSERT_TRUE(ui::test::tap(picture));
    EXPECT_FALSE(advertisementShown());
    EXPECT_FALSE(delegate->adTimer);
    EXPECT_EQ(rootClass(), "nav:QHGuideAdWebViewController");
    // Four seconds were left on the count, so six go well past its end; a leftover tick would put
    // the tabs in place of the page.
    ui::test::advance(6);
    EXPECT_EQ(rootClass(), "nav:QHGuideAdWebViewController");
}

TEST_F(LaunchScreensTest, SilentLoginAtStartUsesTheSavedAccountAndPassword) {
    tallyo::test::LoopbackServer server;
    // Set before the first launch, so that login requests go to the loopback server.
    core::Settings::shared().set("api.mainBase", server.baseUrl());
    guideSeen();
    struct Case {
        const char* name;
        std::string account, password;
        tallyo::test::Reply answer;
        std::string root;
    };
    // The accepted row has to stay last: it leaves a user logged in, which the checks after the
    // loop build on and which would keep a later row from asking the server.
    const std::vector<Case> cases = {
        {"nothing saved", "", "", tallyo::test::Reply::json(Json::object()), "nav:QHLoginViewController"},
        {"no password for the account", "13800138000", "", tallyo::test::Reply::json(Json::object()),
         "nav:QHLoginViewController"},
        {"refused", "13800138000", "secret", tallyo::test::Reply::envelope(1, "密码错误", nullptr),
         "nav:QHLoginViewController"},
        {"accepted", "13800138000", "secret",
         tallyo::test::Reply::text(tallyo::test::readFixture("login/login_answer.json"), "application/json"),
         "QHAppIndexViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launch();
        // The rows share one home, so each writes its own account, even an empty one, and removes
        // the password an earlier row stored for it.
        core::UserDefaults::standard().setObject("account", c.account);
        (void)core::Keychain::shared().remove(QHLoginViewController::kKeychainService, c.account);
        if (!c.password.empty())
            (void)core::Keychain::shared().store(QHLoginViewController::kKeychainService, c.account, c.password);
        server.on("/login", c.answer);
        // The server also serves all rows, so a row is judged by the growth of this count and not
        // by its total.
        const size_t before = server.requestsTo("/login").size();
        // Clearing the root makes rootClass() empty. With the guide seen, the launch may already
        // have put up the expected screen, and the wait below would then end before any answer
        // came.
        delegate->window->setRootViewController(nullptr);  // the root of the main interface file
        delegate->autoLogin();
        // With a password the screen changes only after the server's answer, so the test waits.
        // Without one the login screen must be up as soon as autoLogin() returns, and no request
        // may be sent.
        if (!c.password.empty()) {
            ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return rootClass() == c.root; }, tallyo::test::kPageWait)) << rootClass();
            auto sent = server.lastRequestTo("/login");
            EXPECT_EQ(sent.param("account"), c.account);
            EXPECT_EQ(sent.param("password"), c.password);
        } else {
            EXPECT_EQ(server.requestsTo("/login").size(), before);
        }
        EXPECT_EQ(rootClass(), c.root);
    }
    EXPECT_TRUE(delegate->globalModel->isLogin());
    // A successful login must leave the saved password in place for the next start.
    EXPECT_EQ(core::Keychain::shared().read(QHLoginViewController::kKeychainService, "13800138000"), "secret");

    // A logged-in user goes straight to the tabs without asking the server.
    delegate->window->setRootViewController(nullptr);
    // Counts requests to every path, not just the login one, so any call at all would show.
    const size_t before = server.requestCount();
    delegate->autoLogin();
    EXPECT_EQ(rootClass(), "QHAppIndexViewController");
    EXPECT_EQ(server.requestCount(), before);
}
