// What the window shows first: the guide of a new build, the launch advertisement, or the main
// interface; and the silent login at start.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "api/SilentLogin.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/core/AppHome.h"
#include "platform/core/Bundle.h"
#include "platform/core/Keychain.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/QHGuideViewController.h"
#include "shell/QHLoginViewController.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

std::string skipTitle(double seconds) {
    char text[64];
    // The format drops the decimals, so 5.0 gives "5  跳过 >". snprintf cuts off text that does not
    // fit instead of writing past the buffer.
    std::snprintf(text, sizeof text, "%.0f  跳过 >", seconds);
    return text;
}

}  // namespace

// With the build version in the key, each build has a flag of its own. A new build finds its flag
// unset, which reads as false, and shows the guide again.
std::string AppDelegate::guideFlagKey() { return "APP_IsInstall-" + core::Bundle::buildVersion(); }

void AppDelegate::chooseFirstScreen() {
    if (!core::UserDefaults::standard().boolForKey(guideFlagKey())) {
        initGuideView();
        return;
    }
    // The switch is tested first, so a run without advertisements neither reads the list nor
    // reaches the chooser, which deletes files. When the chooser finds no picture, control falls
    // through to the main interface.
    if (showsLaunchAdvertisement && !GlobalModel::getLoadingAdList().empty()) {
        // The chooser also deletes the pictures whose period is over.
        if (auto image = GlobalModel::getTheAdImageToShow()) {
            showLaunchAdvertisement(*image);
            return;
        }
    }
    postInitAppIndexViewController();
}

void AppDelegate::initGuideView() {
    window->setRootViewController(std::make_shared<ui::NavigationController>(std::make_shared<QHGuideViewController>()));
}

void AppDelegate::initLoginView() {
    window->setRootViewController(std::make_shared<ui::NavigationController>(std::make_shared<QHLoginViewController>()));
}

void AppDelegate::showLaunchAdvertisement(const std::string& imageName) {
    const ui::Rect screen = window->bounds();
    adView = std::make_shared<ui::View>();
    adView->setFrame(screen);
    adView->setBackgroundColor(ui::Color::white());
    window->addSubview(adView);

    std::weak_ptr<AppDelegate> guard = weak_from_this();
    // Turns a member function into a button handler. The handler holds the delegate weakly, so the
    // buttons, which the delegate itself owns through adView, do not keep it alive.
    auto on = [guard](void (AppDelegate::*action)()) {
        return [guard, action](ui::Control&) {
            if (auto self = guard.lock()) ((*self).*action)();
        };
    };

    auto imageBtn = std::make_shared<ui::Button>();
    imageBtn->setFrame({0, 0, screen.width, screen.height});
    // The picture was downloaded: it is decoded off the main thread and shows when it lands. As
    // the button's background it fills the screen whatever its pixel size.
    std::weak_ptr<ui::Button> shown = imageBtn;
    // The decoding step gets the path and target size by value and touches no view. The size is in
    // pixels: 320 by 568 points at scale 2 gives 640 by 1136. The token is kept so that
    // removeAdvertisement can cancel the work, and if the button is gone or decoding fails,
    // nothing is set and the white background stays.
    adPictureDecode = net::ImageLoader::shared().decode(
        [path = (core::AppHome::tmp() / imageName).string(),
         fit = ui::Size{screen.width * ui::Screen::scale(), screen.height * ui::Screen::scale()}]() -> net::Decoded {
            return render::Image::fromFile(path, fit);
        },
        [shown](const net::Decoded& decoded) {
            auto button = shown.lock();
            if (!button || !decoded) return;
            auto picture = std::static_pointer_cast<const render::Image>(decoded);
            button->setBackgroundImage(picture);
            // Set for the highlighted state as well, so the picture is still there while a finger
            // is down on it.
            button->setBackgroundImage(picture, ui::ControlStateHighlighted);
        });
    imageBtn->addTarget(on(&AppDelegate::imageBtnClick), ui::TouchUpInside);
    adView->addSubview(imageBtn);
    window->bringSubviewToFront(adView);

    countdownValue = 5;
    skipBtn = std::make_shared<ui::Button>();
    skipBtn->setFrame({screen.width - 80, 40, 80, 50});
    skipBtn->setBackgroundColor(ui::Color::clear());
    skipBtn->setTitle(skipTitle(countdownValue));
    skipBtn->setTitleColor(ui::Color::white());
    skipBtn->titleLabel()->setFont(UIFont::regular(15));
    skipBtn->addTarget(on(&AppDelegate::skitBtnClick), ui::TouchUpInside);
    // Added after the picture button so that it lies above it. In the other order the full-screen
    // button would cover it and take its taps.
    adView->addSubview(skipBtn);

    // The timer repeats until clearTimer. The count goes 4, 3, 2, 1, 0, and the fifth tick leaves
    // the advertisement.
    adTimer = core::Timer::scheduled(1.0, true, [guard](core::Timer&) {
        if (auto self = guard.lock()) self->countdown();
    });
}

void AppDelegate::countdown() {
    countdownValue -= 1;
    if (skipBtn) skipBtn->setTitle(skipTitle(countdownValue));
    if (countdownValue <= 0) goToApp();
}

void AppDelegate::goToApp() {
    // Stopped first, so that no further tick can call goToApp again before the completion below
    // has run.
    clearTimer();
    std::weak_ptr<AppDelegate> guard = weak_from_this();
    // The animation has no length and changes nothing; the work is in its completion, which checks
    // that the delegate still exists.
    ui::animate(0, [] {}, [guard](bool) {
        auto self = guard.lock();
        if (!self) return;
        self->removeAdvertisement();
        self->postInitAppIndexViewController();
    });
}

// Every way out of the advertisement takes it off the window; left there, it would lie over
// whatever the window shows next and take its touches.
void AppDelegate::skitBtnClick() {
    clearTimer();
    removeAdvertisement();
    postInitAppIndexViewController();
}

void AppDelegate::imageBtnClick() {
    // Without a stored "welcomeURL" the tap is ignored. This check must stay ahead of clearTimer,
    // or such a tap would stop the countdown and leave the advertisement standing.
    if (!notEmpty(core::UserDefaults::standard().stringForKey("welcomeURL").value_or(""))) return;
    clearTimer();
    removeAdvertisement();
    auto page = ui::ScreenRegistry::shared().make("QHGuideAdWebViewController");
    if (!page) {
        // A build without the web pages: the tap leads where the page's back button would.
        postInitAppIndexViewController();
        return;
    }
    window->setRootViewController(std::make_shared<ui::NavigationController>(page));
}

void AppDelegate::clearTimer() { adTimer.invalidate(); }

// May be called again after the advertisement is gone, because the view is checked and then
// dropped. It does not stop the timer, so its callers call clearTimer first.
void AppDelegate::removeAdvertisement() {
    if (adView) adView->removeFromSuperview();
    adView.reset();
    skipBtn.reset();
    adPictureDecode.cancel();
}

void AppDelegate::autoLogin() {
    // A restored user goes straight in, with no request sent.
    if (globalModel && globalModel->isLogin()) {
        postInitAppIndexViewController();
        return;
    }
    const std::string account = core::UserDefaults::standard().stringForKey("account").value_or("");
    const std::string password =
        core::Keychain::shared().read(QHLoginViewController::kKeychainService, account).value_or("");
    // Both halves are needed: with the account or the password missing there is nothing to send,
    // so the login screen comes at once.
    if (!notEmpty(account) || !notEmpty(password)) {
        initLoginView();
        return;
    }
    // Both answers hold the delegate weakly and do nothing once it is gone. The success handler
    // has its own copies of the account and password, since the locals end with this function.
    std::weak_ptr<AppDelegate> guard = weak_from_this();
    (void)HTTPManager::login(
        Json{{"account", account}, {"password", password}},
        [guard, account, password](bool, const api::Message&, const Json& data) {
            auto self = guard.lock();
            if (!self) return;
            // The new user is put in place before the tab bar is built, so the screens made next
            // already find it.
            self->globalModel = installLoggedInUser(data, account, password);
            self->postInitAppIndexViewController();
        },
        [guard](bool, const api::Message&) {
            if (auto self = guard.lock()) self->initLoginView();
        });
}
