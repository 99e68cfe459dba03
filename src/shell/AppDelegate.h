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
#include "platform/core/RunLoop.h"
#include "platform/net/CancelToken.h"
#include "platform/services/LocationService.h"
#include "platform/services/PushService.h"
#include "platform/services/QQBridge.h"
#include "platform/services/WeChatBridge.h"
#include "platform/services/WeiboBridge.h"

class QHAppIndexViewController;

namespace ui {
class Button;
class View;
}  // namespace ui

class AppDelegate : public AppDelegateBase,
                    public services::PushServiceDelegate,
                    public services::WXApiDelegate,
                    public services::WeiboSDKDelegate,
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
    // The launch's last step: what the window shows first. The guide of a build not yet
    // started past it, else the launch advertisement when a stored picture is valid now (and
    // shown at all), else the main interface (AppDelegateLaunch.cpp).
    virtual void chooseFirstScreen();
    // False for a run that draws screens (tallyo --screenshot): the advertisement would lie
    // over them and, five seconds on, replace them with the main interface.
    bool showsLaunchAdvertisement = true;
    // The user default key of the guide flag of this build: "APP_IsInstall-" + CFBundleVersion.
    static std::string guideFlagKey();

    // --- Launch screens (AppDelegateLaunch.cpp).
    // The window's root becomes a navigation controller around a new guide screen.
    void initGuideView();
    // The window's root becomes a navigation controller around a new login screen.
    void initLoginView();
    // Lays the launch advertisement showing the picture `imageName` of the temporary folder
    // over the window and starts its five-second countdown.
    void showLaunchAdvertisement(const std::string& imageName);
    // One tick of the advertisement: one second less on the skip button; the app at 0.
    void countdown();
    void skitBtnClick();
    void imageBtnClick();
    // The advertisement's end: the advertisement leaves the window and the main interface
    // comes.
    void goToApp();
    void clearTimer();
    // The silent login with the saved phone number and its keychain password; the main
    // interface when it works, the login screen as root otherwise.
    void autoLogin();

    // The launch advertisement while it shows.
    std::shared_ptr<ui::View> adView;
    std::shared_ptr<ui::Button> skipBtn;
    // Seconds left on the advertisement.
    double countdownValue = 5;
    core::ScopedTimer adTimer;
    // The advertisement's picture while it is decoded (a downloaded file: off the main thread).
    net::CancelToken adPictureDecode;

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

    // Addresses other apps hand back (AppDelegateOpenURL.cpp). Only an address of the scheme
    // registered for the bridge it routes to counts: others are ignored and answer false.
    // openURL tells the web pages a share came back, announces an invitation share and clears
    // the share in flight, then routes; handleOpenURL only routes.
    bool openURL(const std::string& url, const std::string& sourceApplication) override;
    bool handleOpenURL(const std::string& url);

    // services::WXApiDelegate: WeChat Pay results.
    void onResp(const services::WXBaseResp& response) override;
    // services::WeiboSDKDelegate: the Weibo token and user id.
    void didReceiveWeiboResponse(const services::WBBaseResponse& response) override;

    // services::PushServiceDelegate
    void pushServiceDidRegisterClient(const std::string& clientId) override;
    void pushServiceDidReceivePayload(const std::string& payloadId) override;

private:
    void removeAdvertisement();
};

// The application's delegate; every subsystem reaches the current user and the window here.
// nullptr before the app installed its delegate.
std::shared_ptr<AppDelegate> sharedAppDelegate();
