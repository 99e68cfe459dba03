/*
 * Opens screens by class name and switches main tabs, so callers need no header of the screen they
 * go to. The named push methods and the task table lead to the fullest pushScreenNamed overload,
 * which makes the screen, hands over its values, runs the caller's preparation and then pushes.
 * The micro-site page has a helper of its own that follows the same order. No state is held here;
 * what is read or changed belongs to the current user, the app delegate's window and the
 * navigation stack passed in.
 */
#include "foundation/QHHelper.h"

#include <nlohmann/json.hpp>

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace {

// Positions in the main tab bar, passed to selectMainTab; they must change together with the order
// of the tabs.
constexpr int64_t kReadingTab = 1;
constexpr int64_t kConsultTab = 2;

// Shared by the public push method and by task indexes 103 and 113, so both routes hand over the
// same "uid".
void pushMyVemoKvt(const QHHelper::NavigationPtr& navigation) {
    auto user = currentUser();
    // With no current user, or a user without an id, the page still opens and receives an empty
    // text as its "uid".
    const Json uid = user && user->userid ? Json(*user->userid) : Json("");
    // The value goes in before the push, so the page loads with it.
    auto screen = ui::ScreenRegistry::shared().make("QHMyVemoKvtViewController");
    if (!screen || !navigation) return;
    setScreenValue(screen, "uid", uid);
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

}  // namespace

// The cast goes sideways from the screen class to QHScreenValues, which works because a screen
// derives from both. A null screen fails the cast too and gives false.
bool setScreenValue(const ui::ViewControllerPtr& screen, const std::string& key, const Json& value) {
    auto taker = std::dynamic_pointer_cast<QHScreenValues>(screen);
    if (!taker) return false;
    taker->setScreenValue(key, value);
    return true;
}

ui::ViewControllerPtr QHHelper::pushScreenNamed(const std::string& className, const NavigationPtr& navigation) {
    return pushScreenNamed(className, navigation, Json::object());
}

ui::ViewControllerPtr QHHelper::pushScreenNamed(const std::string& className, const NavigationPtr& navigation,
                                                const Json& values) {
    // The empty braces make an empty function, which the full overload skips.
    return pushScreenNamed(className, navigation, values, {});
}

ui::ViewControllerPtr QHHelper::pushScreenNamed(const std::string& className, const NavigationPtr& navigation,
                                                const Json& values,
                                                const std::function<void(const ui::ViewControllerPtr&)>& prepare) {
    // Checked before the screen is made, so a call without a stack builds nothing and prepare
    // never runs.
    if (!navigation) return nullptr;
    auto screen = ui::ScreenRegistry::shared().make(className);
    if (!screen) return nullptr;
    // Anything but an object is passed over and the screen opens without values. The result of
    // setScreenValue is dropped as well, so a screen that takes no values is still pushed.
    if (values.is_object())
        for (const auto& [key, value] : values.items()) setScreenValue(screen, key, value);
    // Runs after the values are in, so prepare may read or replace what they set. It gets a screen
    // that is not yet on the stack.
    if (prepare) prepare(screen);
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
    return screen;
}

// Looks for the window in the app delegate first and falls back to the key window. When the root
// is not a tab bar controller the cast gives null and the call does nothing.
void QHHelper::selectMainTab(int64_t index) {
    std::shared_ptr<ui::Window> window;
    if (auto delegate = sharedAppDelegateBase()) window = delegate->window;
    if (!window) window = ui::Application::shared().keyWindow();
    if (!window) return;
    if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(window->rootViewController()))
        tabs->setSelectedIndex(index);
}

void QHHelper::pushCertificationVCWithNavigation(const NavigationPtr& navigation) {
    pushScreenNamed("QHCertificationViewController", navigation);
}

void QHHelper::pushTallyoActivateVCWithNavigation(const NavigationPtr& navigation) {
    pushScreenNamed("QHTallyoActivateViewController", navigation);
}

void QHHelper::pushInviteFriendVCWithnavigation(const NavigationPtr& navigation) {
    pushScreenNamed("QHShareAppViewController", navigation);
}

void QHHelper::pushChangePersonInfoVCWithnavigation(const NavigationPtr& navigation) {
    pushScreenNamed("QHMineSettingViewController", navigation);
}

// Maps a task index to a screen or a tab; several indexes may share one target. For example, 108
// and 109 both push the feedback screen, while 105 selects tab 1 and leaves the current navigation
// stack as it is. The tab cases don't use navigation, so they work with a null one, where the push
// cases do nothing.
void QHHelper::pushTaskDetailVCByIndex(int64_t index, const NavigationPtr& navigation) {
    switch (index) {
    case 23: pushCertificationVCWithNavigation(navigation); break;
    case 101: pushScreenNamed("QHTLHelpWebViewController", navigation); break;
    case 102: pushScreenNamed("QHMineSettingViewController", navigation); break;
    case 103:
    case 113: pushMyVemoKvt(navigation); break;
    case 104:
    case 112:
    case 115: pushScreenNamed("QHClientConsultViewController", navigation); break;
    case 105:
    case 111:
    case 118:
    case 120: selectMainTab(kReadingTab); break;
    case 108:
    case 109: pushScreenNamed("QHFeedbackViewController", navigation); break;
    case 110: pushScreenNamed("QHAuthenUpgrateViewController", navigation); break;
    case 117: pushInviteFriendVCWithnavigation(navigation); break;
    case 121: pushScreenNamed("QHMyArchiveJobPlanController", navigation); break;
    case 122: pushScreenNamed("QHMyArchiveJobReportController", navigation); break;
    case 123: selectMainTab(kConsultTab); break;
    case 124: pushScreenNamed("QHAgentoneViewController", navigation); break;
    default: break;
    }
}

void QHHelper::pushRedGoodsVCWithNavigation(const NavigationPtr& navigation) {
    pushScreenNamed("QHRedGoodsViewController", navigation);
}

void QHHelper::pushCreatePlanVCWithNavigation(const NavigationPtr& navigation) {
    // Set before the push so the plan screen finds it from the start. It changes the shared user
    // object and stays at 1 afterwards, even when the push itself opens nothing.
    if (auto user = currentUser()) user->planSendType = 1;
    pushScreenNamed("QHPlanPersonInfoViewController", navigation);
}

void QHHelper::pushUserLevelInfoVCWithNavigation(const NavigationPtr& navigation) {
    pushScreenNamed("QHUserLevelInfoViewController", navigation);
}

// The public way in to the file's own helper, which isn't visible outside this file.
void QHHelper::pushMyVemoKvtVCWithNavigation(const NavigationPtr& navigation) { pushMyVemoKvt(navigation); }

void QHHelper::pushRankingVCWithNavigation(const NavigationPtr& navigation) {
    pushScreenNamed("QHRankingViewController", navigation);
}

void QHHelper::pushWhyNotMeVCWithNavigation(const NavigationPtr& navigation) {
    pushScreenNamed("QHWhyNotMeViewController", navigation);
}

void QHHelper::pushInsureIdeaVCWithNavigation(const NavigationPtr& navigation) {
    pushScreenNamed("QHInsureIdeaViewController", navigation);
}

void QHHelper::pushMyProductWebVCWithNavigation(const NavigationPtr& navigation) {
    pushScreenNamed("QHMyProductWebViewController", navigation);
}

void QHHelper::pushFeedBackVCWithNavigation(const NavigationPtr& navigation) {
    pushScreenNamed("QHFeedbackViewController", navigation);
}

void QHHelper::pushIndustryDataVCWithNavigation(const NavigationPtr& navigation) {
    pushScreenNamed("QHIndustryDataViewController", navigation);
}

void QHHelper::pushProductLibraryVCWithNavigation(const NavigationPtr& navigation) {
    pushScreenNamed("QHProductLibraryViewController", navigation);
}

void QHHelper::pushClientCareVCWithNavigation(const NavigationPtr& navigation) {
    pushScreenNamed("QHClientCareViewController", navigation);
}

void QHHelper::pushPersonFengcaiVCWithNavigation(const NavigationPtr& navigation) {
    pushScreenNamed("QHPersonFengcaiViewController", navigation);
}

void QHHelper::pushCompanyStrengthVCWithNavigation(const NavigationPtr& navigation) {
    pushScreenNamed("QHCompanyStrengthViewController", navigation);
}

void QHHelper::pushActivityManageVCWithNavigation(const NavigationPtr& navigation) {
    pushScreenNamed("QHActivityManageViewController", navigation);
}

void QHHelper::pushRecruitManageVCWithNavigation(const NavigationPtr& navigation) {
    pushScreenNamed("QHRecruitManageViewController", navigation);
}
