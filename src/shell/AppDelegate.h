#pragma once
// The application delegate: owns the window, the current user, the record store and the
// location manager for the whole run, registers the outside services at launch and restores
// the stored user without asking the server.
#include <memory>
#include <string>

#include "foundation/AppDelegateBase.h"
#include "platform/services/LocationService.h"
#include "platform/services/PushService.h"
#include "platform/services/QQBridge.h"

class AppDelegate : public AppDelegateBase,
                    public services::PushServiceDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    AppDelegate();
    ~AppDelegate() override;

    // Kept so that the QQ bridge can answer the URLs QQ hands back.
    services::QQAuthPtr qqAuth;
    // Started at launch and kept for the run.
    services::LocationManagerPtr mapManager;
    // The push device token as text.
    std::string deviceTokenString;

    // The launch steps, in order (also callable on their own).
    void addAppShareMessage();
    void startSdkWith(const std::string& appId, const std::string& appKey, const std::string& appSecret);
    void addLocationManager();
    // The launch's last step: what the window shows first. Until the launch screens exist, an
    // empty screen.
    virtual void chooseFirstScreen();

    // ui::ApplicationDelegate
    bool didFinishLaunching(const Json& launchOptions) override;
    void willEnterForeground() override;
    void didRegisterUserNotificationSettings(const ui::UserNotificationSettings& settings) override;
    void performFetch(std::function<void(ui::BackgroundFetchResult)> completion) override;
};

// The application's delegate; every subsystem reaches the current user and the window here.
// nullptr before the app installed its delegate.
std::shared_ptr<AppDelegate> sharedAppDelegate();
