/*
 * Runs the launch from the outside services to the first screen. didFinishLaunching makes sure a
 * window exists, registers the sharing, analytics, push and location services, loads the stored
 * user, records the company to show and leaves the choice of screen to chooseFirstScreen. The
 * settings supply the service keys. The window and globalModel are shared with the other launch
 * steps, and postInitAppIndexViewController needs the window to exist already.
 */
#include "shell/AppDelegate.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/services/WeChatBridge.h"
#include "platform/services/WeiboBridge.h"
#include "platform/ui/Color.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/QHAppIndexViewController.h"

namespace {
const char* const kChooseCompany = "选择公司";
}

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

std::shared_ptr<AppDelegate> sharedAppDelegate() {
    // The cast also gives null when the installed delegate is of another type, so callers have to
    // check the result.
    return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate());
}

void AppDelegate::addAppShareMessage() {
    auto& settings = core::Settings::shared();
    services::WeChatBridge::shared().registerApp(settings.string("services.wechat.appId"),
                                                 settings.string("services.wechat.description"));
    qqAuth = services::QQBridge::shared().makeAuth(settings.string("services.qq.appId"));
    auto& weibo = services::WeiboBridge::shared();
    weibo.enableDebugMode(true);
    (void)weibo.isCanSSOInWeiboApp();
    weibo.registerApp(settings.string("services.weibo.appKey"));
    auto& analytics = services::Analytics::shared();
    analytics.startWithAppkey(settings.string("services.analytics.appKey"),
                              static_cast<int>(settings.integer("services.analytics.reportPolicy")), std::nullopt);
    analytics.setEncryptEnabled(true);
    analytics.updateOnlineConfig();
}

void AppDelegate::startSdkWith(const std::string& appId, const std::string& appKey, const std::string& appSecret) {
    auto& push = services::PushService::shared();
    (void)push.startSdk(appId, appKey, appSecret, weak_from_this());  // the launch goes on either way
    push.runBackgroundEnable(true);
}

void AppDelegate::addLocationManager() {
    mapManager = services::LocationManager::make();
    (void)mapManager->start(core::Settings::shared().string("services.location.accessKey"));
}

void AppDelegate::postInitAppIndexViewController() {
    auto& app = ui::Application::shared();
    app.registerUserNotificationSettings(
        {ui::UserNotificationBadge | ui::UserNotificationSound | ui::UserNotificationAlert, {}});
    app.registerForRemoteNotifications();

    tabBar = std::make_shared<QHAppIndexViewController>();
    auto& bar = tabBar->tabBar();
    auto line = std::make_shared<ui::View>();
    // The line is one point high along the top of the tab bar; its width is read once from the
    // window.
    line->setFrame({0, 0, window->bounds().width, 1});
    line->setBackgroundColor(ui::Color::rgb(0xf6f6f9));  // grayf6
    bar.addSubview(line);
    window->setRootViewController(tabBar);
}

bool AppDelegate::didFinishLaunching(const Json& launchOptions) {
    // The window and its first root, as the app's main interface provides them.
    if (!window) {
        // A window that is already set is kept together with its root; the plain controller only
        // serves until chooseFirstScreen replaces it.
        window = std::make_shared<ui::Window>();
        window->setRootViewController(std::make_shared<ui::ViewController>());
    }

    addAppShareMessage();
    auto& settings = core::Settings::shared();
    startSdkWith(settings.string("services.push.appId"), settings.string("services.push.appKey"),
                 settings.string("services.push.appSecret"));
    addLocationManager();

    globalModel = GlobalModel::sharedInstance();
    window->setBackgroundColor(ui::Color::white());
    window->makeKeyAndVisible();

    // The model restored from the store replaces the shared one set above. This has to come before
    // the login check and chooseFirstScreen, which both depend on the user.
    globalModel = GlobalModel::getDBGlobalModel();
    if (storeError()) std::cerr << "tallyo: the user store is unusable, starting logged out (" << *storeError() << ")\n";

    // The company the home screen and the product lists show: the user's, or the prompt.
    Json company = {{"c_id", 0}, {"c_name", kChooseCompany}};
    // A logged-in user without a company name keeps the prompt beside the real id: c_id 7 with an
    // empty name is stored as 7 and "选择公司".
    if (globalModel->isLogin()) {
        company["c_id"] = globalModel->c_id;
        if (notEmpty(globalModel->c_name)) company["c_name"] = globalModel->c_name;
    }
    // Written on every launch, logged in or not, so it replaces the choice left by an earlier run,
    // and written before the first screen is built so that screen finds the new value.
    core::UserDefaults::standard().setObject("Company_ChooseDict", company);

    chooseFirstScreen();
    return true;
}

void AppDelegate::willEnterForeground() { ui::Application::shared().setApplicationIconBadgeNumber(0); }

void AppDelegate::didRegisterUserNotificationSettings(const ui::UserNotificationSettings&) {
    ui::Application::shared().registerForRemoteNotifications();
}

void AppDelegate::performFetch(std::function<void(ui::BackgroundFetchResult)> completion) {
    services::PushService::shared().resume();
    // The system expects its completion handler to be called when a background fetch ends; the
    // check allows for a caller that passes none.
    if (completion) completion(ui::BackgroundFetchResult::NewData);
}
