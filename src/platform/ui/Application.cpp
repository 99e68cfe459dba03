/*
 * Holds the app-wide state and passes outside events on to the delegate. The life events move
 * state_ between Active, Inactive and Background, and a call that finds nothing to change returns
 * without telling the delegate. The delegate is held weakly and locked for the length of each
 * call, so events that arrive without one are dropped or answered with a default. Requests that
 * leave the app, such as opening an address or registering for notifications, go through handlers
 * installed from outside.
 */
#include "platform/ui/Application.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/ui/Window.h"

namespace ui {

Application& Application::shared() {
    // Never deleted, so code that runs while the process exits can still reach it.
    static Application* app = new Application();
    return *app;
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window) {
    // The key window is only a weak reference; ownership comes from windows_, where a window is
    // added once however often it becomes key. Passing null clears the key window but closes
    // nothing.
    keyWindow_ = window;
    // The application keeps its visible windows, as the phone does.
    if (window && std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
}

void Application::closeAllWindows() {
    // Taken out first, so a controller that asks for the key window while it goes sees none.
    auto windows = std::move(windows_);
    windows_.clear();
    keyWindow_.reset();
    for (auto& window : windows) {
        window->setRootViewController(nullptr);
        // A copy, because removing a view changes the window's own list during the walk.
        auto rest = window->subviews();  // alerts, HUDs and overlays laid over the screen
        for (auto& view : rest) view->removeFromSuperview();
    }
}

// Fields are written directly, so no delegate hears of the change. Windows are not touched;
// closeAllWindows lets those go.
void Application::reset() {
    delegate_.reset();
    state_ = ApplicationState::Inactive;
    badge_ = 0;
    statusBarHidden_ = false;
    lightStatusBar_ = false;
    networkActivity_ = false;
    idleTimerDisabled_ = false;
    registeredForRemote_ = false;
    remoteRegistrations_ = 0;
    notificationSettings_ = {};
    openedURLs_.clear();
}

void Application::registerForRemoteNotifications() {
    // Asking only counts the request. registeredForRemote_ turns true when deliverDeviceToken
    // brings the answer.
    ++remoteRegistrations_;
    if (onRegisterForRemoteNotifications) onRegisterForRemoteNotifications();
}

void Application::registerUserNotificationSettings(const UserNotificationSettings& settings) {
    notificationSettings_ = settings;
    if (auto d = delegate()) d->didRegisterUserNotificationSettings(settings);
}

bool Application::openURL(const std::string& url) {
    // Recorded before the handler is asked, so refused addresses are listed too.
    openedURLs_.push_back(url);
    if (openURLHandler) return openURLHandler(url);
    return false;
}

bool Application::canOpenURL(const std::string& url) const {
    if (canOpenURLHandler) return canOpenURLHandler(url);
    return false;
}

bool Application::launch(const Json& launchOptions) {
    bool ok = true;
    if (auto d = delegate()) ok = d->didFinishLaunching(launchOptions);
    // The app becomes active even when the delegate answers false; that answer only goes back to
    // the caller.
    becomeActive();
    return ok;
}

void Application::resignActive() {
    if (state_ != ApplicationState::Active) return;
    state_ = ApplicationState::Inactive;
    if (auto d = delegate()) d->willResignActive();
}

// From Active the delegate hears willResignActive and then didEnterBackground; from Inactive only
// the second; from Background neither.
void Application::enterBackground() {
    resignActive();
    if (state_ == ApplicationState::Background) return;
    state_ = ApplicationState::Background;
    if (auto d = delegate()) d->didEnterBackground();
}

void Application::enterForeground() {
    if (state_ != ApplicationState::Background) return;
    // Passes through Inactive, so the delegate sees that state in willEnterForeground and Active
    // only in didBecomeActive. An app that was merely inactive returns above and needs
    // becomeActive instead.
    state_ = ApplicationState::Inactive;
    if (auto d = delegate()) d->willEnterForeground();
    becomeActive();
}

void Application::becomeActive() {
    if (state_ == ApplicationState::Active) return;
    // The state changes before the delegate is told, so a delegate that reads it sees the new
    // value, and one that calls becomeActive again is not told twice.
    state_ = ApplicationState::Active;
    if (auto d = delegate()) d->didBecomeActive();
}

void Application::terminate() {
    if (auto d = delegate()) d->willTerminate();
}

bool Application::receiveOpenURL(const std::string& url, const std::string& sourceApplication) {
    if (auto d = delegate()) return d->openURL(url, sourceApplication);
    return false;
}

void Application::deliverDeviceToken(const std::vector<uint8_t>& token) {
    // Set first, so the delegate already finds the app registered when it receives the token.
    registeredForRemote_ = true;
    if (auto d = delegate()) d->didRegisterForRemoteNotifications(token);
}

void Application::deliverRegistrationError(const std::string& error) {
    if (auto d = delegate()) d->didFailToRegisterForRemoteNotifications(error);
}

void Application::deliverRemoteNotification(const Json& userInfo) {
    if (auto d = delegate()) d->didReceiveRemoteNotification(userInfo);
}

void Application::performBackgroundFetch(std::function<void(BackgroundFetchResult)> completion) {
    if (auto d = delegate()) {
        // The delegate takes over the completion and has to call it; without a delegate it is
        // answered here at once.
        d->performFetch(std::move(completion));
    } else if (completion) {
        completion(BackgroundFetchResult::NoData);
    }
}

}  // namespace ui
