#pragma once
// The application delegate: owns the window, the current user, the record store and the
// location manager for the whole run, registers the outside services at launch and restores
// the stored user without asking the server.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>
#include <string>

#include "foundation/AppDelegateBase.h"
#include "platform/services/LocationService.h"
#include "platform/services/PushService.h"
#include "platform/services/QQBridge.h"

class QHAppIndexViewController;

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
    // The main interface's tab bar; a new one on every entry.
    std::shared_ptr<QHAppIndexViewController> tabBar;
    // The push device token as lowercase hex without separators.
    std::string deviceTokenString;

    // The launch steps, in order (also callable on their own).
    void addAppShareMessage();
    void startSdkWith(const std::string& appId, const std::string& appKey, const std::string& appSecret);
    void addLocationManager();
    // The launch's last step: what the window shows first. Until the launch screens exist, an
    // empty screen.
    virtual void chooseFirstScreen();

    // Enters the main interface: asks for push permission, makes a new tab bar and makes it
    // the window's root, so every entry starts on the home tab with fresh stacks.
    void postInitAppIndexViewController();

    // Parses a push payload's text, applies its side effects by type and stores it in the
    // current user's "message.plist" (AppDelegatePush.cpp). Runs one at a time on the thread
    // the push client calls back on.
    void savePushMessage(const std::string& text);
    // "yyyy-MM-dd HH:mm" in the device's time zone.
    static std::string getDateString(double secondsSince1970);
    // The current user's message store: Documents/<userid>/message.plist, the folder "0" when
    // nobody is logged in or the id is not made of digits only.
    std::filesystem::path pushMessageFilePath() const;

    // ui::ApplicationDelegate
    bool didFinishLaunching(const Json& launchOptions) override;
    void willEnterForeground() override;
    void didRegisterUserNotificationSettings(const ui::UserNotificationSettings& settings) override;
    void performFetch(std::function<void(ui::BackgroundFetchResult)> completion) override;
    void didRegisterForRemoteNotifications(const std::vector<uint8_t>& deviceToken) override;
    void didFailToRegisterForRemoteNotifications(const std::string& error) override;
    void didReceiveRemoteNotification(const Json& userInfo) override;

    // services::PushServiceDelegate
    void pushServiceDidRegisterClient(const std::string& clientId) override;
    void pushServiceDidReceivePayload(const std::string& payloadId) override;
};

// The application's delegate; every subsystem reaches the current user and the window here.
// nullptr before the app installed its delegate.
std::shared_ptr<AppDelegate> sharedAppDelegate();
