/*
 * Launches the app in process with a new AppDelegate and checks what the launch leaves behind:
 * service registrations, the window, the restored user and the stored defaults. The fixture's
 * launch() stands for one run of the app, so calling it twice over the same home makes the second
 * run meet what the first one stored. The run loop, defaults, application and services are
 * process-wide objects, which is why a test prepares its files or defaults first and launches
 * afterwards. The last test stands outside the fixture and launches nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/GlobalModel.h"
#include "platform/core/AppHome.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/services/PushService.h"
#include "platform/services/QQBridge.h"
#include "platform/services/WeChatBridge.h"
#include "platform/services/WeiboBridge.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "support/TestHome.h"
#include "support/TestHygiene.h"

namespace {

// Parses the fixture again at every call, so a test can change or erase keys in its own copy.
Json loginData() { return Json::parse(tallyo::test::readFixture("login/login_answer.json"))["data"]; }

// Binary mode keeps the bytes unchanged for an exact comparison. A file that cannot be opened
// gives an empty string, not an error.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Launches the app the way main() does, recording every "NSNotification_Login_Success".
class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        // The callback writes into this fixture, so the returned handle is kept in observer_ for
        // as long as the fixture lives.
        observer_ = core::NotificationCenter::defaultCenter().addObserver(
            "NSNotification_Login_Success", [this](const core::Notification& n) { posted.push_back(n.object); });
    }

    // A new delegate over the same app home: a new run of the app.
    std::shared_ptr<AppDelegate> launch() {
        core::UserDefaults::resetStandard();
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        // Emptied just before the launch, so that posted holds the notifications of this run and
        // none from an earlier run in the same test.
        posted.clear();
        EXPECT_TRUE(ui::Application::shared().launch(Json::object()));
        return delegate;
    }

    // A user who logged in during an earlier run.
    void earlierLogin(Json data) {
        // The login is parsed after a full launch. The delegate of that run stays in place until
        // the test calls launch() again, and it is that second launch that has to bring the user
        // back.
        launch();
        GlobalModel::parseGlobalModelWithLoginDictionary(data);
    }

    Json chosenCompany() const { return core::UserDefaults::standard().objectForKey("Company_ChooseDict"); }

    std::shared_ptr<AppDelegate> delegate;
    std::vector<Json> posted;

private:
    core::Observer observer_;
};

}  // namespace

TEST_F(AppDelegateTest, LaunchRegistersTheServicesWithTheirSettings) {
    // The services remember every registration of the process, so the launch runs in one of its own.
    tallyo::test::inOwnProcess([this] {
        launch();

        auto wechat = services::LinuxWeChatBridge::instance().registrations();
        // ASSERT_EQ returns from the lambda on failure, which keeps the [0] below from reading an
        // empty list.
        ASSERT_EQ(wechat.size(), 1u);
        EXPECT_EQ(wechat[0].appId, "wx7b3fd06a91c4e8d2");
        EXPECT_EQ(wechat[0].description, "demo 2.0");
        ASSERT_TRUE(delegate->qqAuth);
        EXPECT_EQ(delegate->qqAuth->appId(), "4629058372");
        auto& weibo = services::LinuxWeiboBridge::instance();
        EXPECT_TRUE(weibo.debugMode());
        EXPECT_EQ(weibo.ssoQuestions(), 1);
        EXPECT_EQ(weibo.registeredKeys(), std::vector<std::string>{"3870264195"});
        auto& analytics = services::LinuxAnalytics::instance();
        ASSERT_EQ(analytics.starts().size(), 1u);
        EXPECT_EQ(analytics.starts()[0].appKey, "a840810fbb1efea01242d641");
        EXPECT_EQ(analytics.starts()[0].reportPolicy, 1);
        // No value at all is expected here, which is not the same as an empty string.
        EXPECT_EQ(analytics.starts()[0].channelId, std::nullopt);
        EXPECT_TRUE(analytics.encryptEnabled());
        EXPECT_EQ(analytics.onlineConfigUpdates(), 1);
        auto& push = services::LinuxPushService::instance();
        ASSERT_EQ(push.starts().size(), 1u);
        EXPECT_EQ(push.starts()[0].appId, "Rt5uLm2NcQ8wZeK1dVhYsJ");
        EXPECT_EQ(push.starts()[0].appKey, "bH5mMk3VjT8wYsZ6gVjN6f");
        EXPECT_EQ(push.starts()[0].appSecret, "sD2xUb1MnF7uLk3LeQ1hFp");
        EXPECT_TRUE(push.backgroundEnabled());
        // The cast gives null when another kind of manager is behind mapManager, hence the ASSERT
        // before startedKey() is called.
        auto location = std::dynamic_pointer_cast<services::LinuxLocationManager>(delegate->mapManager);
        ASSERT_TRUE(location);
        EXPECT_EQ(location->startedKey(), "Kd3mRq8ZvYt2LbN6wHs0JxEp");

        // The push client calls back into the delegate it was started with.
        EXPECT_EQ(sharedAppDelegate(), delegate);
        EXPECT_NO_THROW(push.registerClient("c1"));
    });
}

TEST_F(AppDelegateTest, LaunchShowsTheWindowAndEntersTheMainInterface) {
    // Set ahead of launch(), since the root controller checked below is settled during the launch.
    core::UserDefaults::standard().setBool(AppDelegate::guideFlagKey(), true);  // the guide was seen
    launch();
    ASSERT_TRUE(delegate->window);
    EXPECT_TRUE(delegate->window->isKeyWindow());
    EXPECT_TRUE(delegate->window->isVisible());
    EXPECT_EQ(delegate->window->backgroundColor(), ui::Color::white());
    ASSERT_TRUE(delegate->window->rootViewController());
    EXPECT_STREQ(delegate->window->rootViewController()->className(), "QHAppIndexViewController");
}

TEST_F(AppDelegateTest, LaunchRestoresTheStoredUserAndWritesTheChosenCompany) {
    Json emptyCompany = loginData();
    // Blanks, not an empty string: such a name must count as missing. The id 12 is still kept, and
    // only the name falls back to the placeholder.
    emptyCompany["c_name"] = "   ";
    Json noCompany = loginData();
    noCompany.erase("c_name");
    noCompany.erase("c_id");
    // An empty earlierLogin means that nobody logged in before; company is the whole dictionary
    // expected after the launch.
    struct Case {
        const char* what;
        std::optional<Json> earlierLogin;
        Json company;
    } cases[] = {
        {"logged out", std::nullopt, {{"c_id", 0}, {"c_name", "选择公司"}}},
        {"logged in", loginData(), {{"c_id", 12}, {"c_name", "平安人寿"}}},
        {"logged in, blank company name", emptyCompany, {{"c_id", 12}, {"c_name", "选择公司"}}},
        {"logged in, no company", noCompany, {{"c_id", 0}, {"c_name", "选择公司"}}},
    };
    for (const auto& c : cases) {
        // Without a new home, a user stored by one case would be restored in the next.
        tallyo::test::freshHome();
        if (c.earlierLogin) earlierLogin(*c.earlierLogin);
        // A company chosen in the last run is replaced at every launch.
        core::UserDefaults::standard().setObject("Company_ChooseDict", Json{{"c_id", 99}, {"c_name", "旧公司"}});

        launch();

        EXPECT_EQ(chosenCompany(), c.company) << c.what;
        EXPECT_EQ(delegate->globalModel->isLogin(), c.earlierLogin.has_value()) << c.what;
        // Compares pointers, not contents: the delegate has to hold an object other than the
        // shared instance.
        EXPECT_NE(delegate->globalModel, GlobalModel::sharedInstance()) << c.what;  // a restore, not a login
        // Exactly one notification per launch is accepted, and its object is the same whether or
        // not a user was restored.
        EXPECT_EQ(posted, std::vector<Json>{Json({{"isLogOut", "1"}})}) << c.what;
        EXPECT_EQ(delegate->globalModel->mustParameters().contains("userid"), c.earlierLogin.has_value()) << c.what;
    }
}

TEST_F(AppDelegateTest, AnUnusableStoreLeavesTheUserLoggedOutAndTheLaunchGoesOn) {
    earlierLogin(loginData());
    auto store = core::AppHome::documents() / "CoreDataDB.sqlite";
    // Keeps the first 100 bytes and puts 3000 zero bytes after them, so a store of at least 100
    // bytes becomes a file of 3100.
    std::string broken = fileBytes(store).substr(0, 100) + std::string(3000, '\0');  // a torn header
    // The stream is a temporary and closes at the end of this statement, so the bytes are written
    // out before the launch opens the store.
    std::ofstream(store, std::ios::binary | std::ios::trunc) << broken;

    testing::internal::CaptureStderr();
    launch();
    std::string logged = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(delegate->globalModel->isLogin());
    EXPECT_EQ(chosenCompany(), (Json{{"c_id", 0}, {"c_name", "选择公司"}}));
    EXPECT_TRUE(delegate->window->isVisible());
    // The damaged store must stay byte for byte as it was; a launch that recreated or repaired it
    // would fail here.
    EXPECT_EQ(fileBytes(store), broken);
    EXPECT_NE(logged.find("user store"), std::string::npos);
    // The launch has to report the store error without printing these values. The first two are
    // the push secret and key that the registration test checks.
    for (const char* secret : {"sD2xUb1MnF7uLk3LeQ1hFp", "bH5mMk3VjT8wYsZ6gVjN6f", "e14fcd72fc01736928c70c08a0328de5"}) {
        EXPECT_EQ(logged.find(secret), std::string::npos);
    }
}

TEST_F(AppDelegateTest, CorruptDefaultsAreSetAsideAndTheLaunchStartsFromEmptyOnes) {
    earlierLogin(loginData());
    auto defaultsFile = core::UserDefaults::standard().path();
    // The text breaks off inside an open key element, so it cannot be parsed as a complete XML
    // document.
    std::ofstream(defaultsFile, std::ios::binary | std::ios::trunc) << "<?xml version=\"1.0\"?><plist><dict><key>";

    launch();

    EXPECT_FALSE(core::UserDefaults::standard().movedAsidePath().empty());
    EXPECT_TRUE(std::filesystem::exists(core::UserDefaults::standard().movedAsidePath()));
    EXPECT_TRUE(delegate->globalModel->isLogin());  // the record store is not the defaults
    // The launch writes the company from the restored user, so losing the defaults does not lose
    // it.
    EXPECT_EQ(chosenCompany(), (Json{{"c_id", 12}, {"c_name", "平安人寿"}}));
    core::UserDefaults::resetStandard();
    EXPECT_EQ(core::UserDefaults::standard().objectForKey("Company_ChooseDict"), chosenCompany());
}

TEST_F(AppDelegateTest, TopmostControllerFollowsThePresentedChain) {
    launch();
    auto root = delegate->window->rootViewController();
    EXPECT_EQ(delegate->topmostViewController(), root);

    // The navigation controller itself is the expected answer: the search follows presented
    // controllers and does not step into a navigation stack.
    auto login = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    root->presentViewController(login, false);
    EXPECT_EQ(delegate->topmostViewController(), login);
    auto alert = std::make_shared<ui::ViewController>();
    // Presented from login, not from root, so the search has to take two steps: root to login,
    // then login to alert.
    login->presentViewController(alert, false);
    EXPECT_EQ(delegate->topmostViewController(), alert);

    // Two separate empty states follow, a window without a root and no window at all; both must
    // give null.
    delegate->window->setRootViewController(nullptr);
    EXPECT_EQ(delegate->topmostViewController(), nullptr);
    delegate->window = nullptr;
    EXPECT_EQ(delegate->topmostViewController(), nullptr);
}

TEST_F(AppDelegateTest, ApplicationHooks) {
    launch();
    auto& app = ui::Application::shared();
    // Starts from a nonzero badge, so that the 0 below shows it was cleared on the way through
    // background and foreground.
    app.setApplicationIconBadgeNumber(5);
    app.enterBackground();
    app.enterForeground();
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);

    // Compared with the count beforehand, because the application object is shared and its count
    // need not start at zero.
    int before = app.registerForRemoteNotificationsCount();
    app.registerUserNotificationSettings({ui::UserNotificationBadge | ui::UserNotificationSound | ui::UserNotificationAlert, {}});
    EXPECT_EQ(app.registerForRemoteNotificationsCount(), before + 1);

    // Stays empty until the handler runs, so a handler that is not called before
    // performBackgroundFetch() returns also fails the check.
    std::optional<ui::BackgroundFetchResult> result;
    app.performBackgroundFetch([&](ui::BackgroundFetchResult r) { result = r; });
    EXPECT_EQ(result, ui::BackgroundFetchResult::NewData);
    EXPECT_EQ(services::LinuxPushService::instance().resumeCount(), 1);
}

// Both lookups must give null at the start, so no delegate may be in place in the shared
// application when this test begins.
TEST(SharedAppDelegateTest, NothingBeforeTheAppInstallsItsDelegate) {
    EXPECT_EQ(sharedAppDelegate(), nullptr);
    EXPECT_EQ(sharedAppDelegateBase(), nullptr);
    // With a delegate of the base type installed, sharedAppDelegate() still gives null, so callers
    // must handle null even when the app has a delegate.
    auto other = std::make_shared<ui::ApplicationDelegate>();
    ui::Application::shared().setDelegate(other);
    EXPECT_EQ(sharedAppDelegate(), nullptr);
}
