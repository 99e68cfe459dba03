#pragma once
// The running application: key window, badge number, status bar, remote-notification
// registration, opening addresses, and the delegate that hears the app's life events.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Json.h"

namespace ui {

class Window;

enum class ApplicationState { Active, Inactive, Background };
enum class BackgroundFetchResult { NewData, NoData, Failed };

// Alert kinds a user may allow for notifications (bit set) and their categories.
enum UserNotificationType : uint32_t {
    UserNotificationNone = 0,
    UserNotificationBadge = 1 << 0,
    UserNotificationSound = 1 << 1,
    UserNotificationAlert = 1 << 2,
};
struct UserNotificationSettings {
    uint32_t types = UserNotificationNone;
    std::vector<std::string> categories;
    bool operator==(const UserNotificationSettings&) const = default;
};

// The application's delegate: every hook has an empty default.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching(const Json& launchOptions) { return true; }
    virtual void willEnterForeground() {}
    virtual void didEnterBackground() {}
    virtual void didBecomeActive() {}
    virtual void willResignActive() {}
    virtual void willTerminate() {}
    virtual bool openURL(const std::string& url, const std::string& sourceApplication) { return false; }
    virtual void didRegisterForRemoteNotifications(const std::vector<uint8_t>& deviceToken) {}
    virtual void didFailToRegisterForRemoteNotifications(const std::string& error) {}
    virtual void didReceiveRemoteNotification(const Json& userInfo) {}
    virtual void performFetch(std::function<void(BackgroundFetchResult)> completion) {
        if (completion) completion(BackgroundFetchResult::NoData);
    }
    virtual void didRegisterUserNotificationSettings(const UserNotificationSettings& settings) {}
};

class Application {
public:
    static Application& shared();

    // Not retained: whoever starts the app keeps its delegate.
    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ApplicationDelegate>& delegate) { delegate_ = delegate; }

    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    void setKeyWindow(const std::shared_ptr<Window>& window);
    // Closes every window: their screens, and what those presented, disappear and are let go.
    void closeAllWindows();
    // Back to a just-started application: no delegate, inactive, no badge, nothing opened or
    // registered. The handlers the services layer installed stay. Tests call it between cases.
    void reset();
    ApplicationState applicationState() const { return state_; }

    int64_t applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int64_t number) { badge_ = number < 0 ? 0 : number; }

    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    bool lightStatusBar() const { return lightStatusBar_; }
    void setLightStatusBar(bool light) { lightStatusBar_ = light; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool visible) { networkActivity_ = visible; }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }

    // --- Remote notifications. Registration is recorded; the push service answers through
    // deliverDeviceToken / deliverRegistrationError.
    void registerForRemoteNotifications();
    bool isRegisteredForRemoteNotifications() const { return registeredForRemote_; }
    int registerForRemoteNotificationsCount() const { return remoteRegistrations_; }
    void unregisterForRemoteNotifications() { registeredForRemote_ = false; }
    void registerUserNotificationSettings(const UserNotificationSettings& settings);
    const UserNotificationSettings& currentUserNotificationSettings() const { return notificationSettings_; }
    // Set by the push service: called on each registration request.
    std::function<void()> onRegisterForRemoteNotifications;

    // --- Opening addresses ("tel://", other apps, web pages). The services layer installs the
    // handler; every request is recorded for tests.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    std::function<bool(const std::string&)> openURLHandler;
    std::function<bool(const std::string&)> canOpenURLHandler;

    // --- Life events, driven by the desktop shell or tests; each tells the delegate.
    bool launch(const Json& launchOptions);
    void resignActive();
    void enterBackground();
    void enterForeground();
    void becomeActive();
    void terminate();
    // Another app hands an address back (share and pay results).
    bool receiveOpenURL(const std::string& url, const std::string& sourceApplication);
    void deliverDeviceToken(const std::vector<uint8_t>& token);
    void deliverRegistrationError(const std::string& error);
    void deliverRemoteNotification(const Json& userInfo);
    void performBackgroundFetch(std::function<void(BackgroundFetchResult)> completion);

private:
    Application() = default;
    std::weak_ptr<ApplicationDelegate> delegate_;
    std::weak_ptr<Window> keyWindow_;
    std::vector<std::shared_ptr<Window>> windows_;
    ApplicationState state_ = ApplicationState::Inactive;
    int64_t badge_ = 0;
    bool statusBarHidden_ = false;
    bool lightStatusBar_ = false;
    bool networkActivity_ = false;
    bool idleTimerDisabled_ = false;
    bool registeredForRemote_ = false;
    int remoteRegistrations_ = 0;
    UserNotificationSettings notificationSettings_;
    std::vector<std::string> openedURLs_;
};

}  // namespace ui
