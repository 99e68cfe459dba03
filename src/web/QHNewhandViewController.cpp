/*
 * Loads the "newhand" page with the bridge and sorts its navigations three ways. An address ending
 * in "userlevelInfo" leads to a native screen, a command found in the table is run, and anything
 * else loads in the page.
 */
#include "web/QHNewhandViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/webview/WebView.h"

void QHNewhandViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    setTitleString("新手入门");
    web = openWebPage(webMainRestBase() + "newhand");
}

void QHNewhandViewController::PersonData(const std::string&) {}

std::map<std::string, QHWebBaseViewController::PageCommandHandler> QHNewhandViewController::pageCommands() {
    std::weak_ptr<QHNewhandViewController> weakSelf = std::static_pointer_cast<QHNewhandViewController>(shared_from_this());
    // The entry matters although its handler does nothing: with it runPageCommand returns true and
    // the navigation is cancelled. Without it the command address would be loaded like a page.
    return {{"PersonData", [weakSelf](const std::string& argument) {
                 if (auto self = weakSelf.lock()) self->PersonData(argument);
             }}};
}

bool QHNewhandViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    const std::string& url = navigation.url;
    const std::string levelPage = "userlevelInfo";
    // A suffix test. The length is checked first because the unsigned subtraction would wrap for
    // an address shorter than 13 characters. "…/userlevelInfo" matches, "…/userlevelInfo?a=1" does
    // not.
    if (url.size() >= levelPage.size() && url.compare(url.size() - levelPage.size(), levelPage.size(), levelPage) == 0) {
        openForPerson(navigation, [&] {
            auto level = ui::ScreenRegistry::shared().make("QHUserLevelInfoViewController");
            auto stack = navigationController();
            if (!level || !stack) return;
            level->setHidesBottomBarWhenPushed(true);
            stack->pushViewController(level, true);
        });
        // The web load is cancelled in every case, even when no level screen or navigation
        // controller was found.
        return false;
    }
    return !runPageCommand(url);
}
