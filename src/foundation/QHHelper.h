#pragma once
// The router: a screen of one feature opens a screen of another through it without knowing how
// that screen is set up. Screens are made by class name through ui::ScreenRegistry (a name not
// registered opens nothing), hide the tab bar while on the stack and are pushed animated.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/ViewController.h"

namespace ui {
class NavigationController;
}

// A screen opened by class name that takes values its plain initialiser cannot (an id, a
// title, an address). Such screens derive from it as well as from their screen class.
class QHScreenValues {
public:
    virtual ~QHScreenValues() = default;
    virtual void setScreenValue(const std::string& key, const Json& value) = 0;
};

// Hands `value` to `screen` when it takes screen values; false when it does not.
bool setScreenValue(const ui::ViewControllerPtr& screen, const std::string& key, const Json& value);

class QHHelper {
public:
    using NavigationPtr = std::shared_ptr<ui::NavigationController>;

    static void pushCertificationVCWithNavigation(const NavigationPtr& navigation);
    static void pushTallyoActivateVCWithNavigation(const NavigationPtr& navigation);
    static void pushInviteFriendVCWithnavigation(const NavigationPtr& navigation);
    static void pushChangePersonInfoVCWithnavigation(const NavigationPtr& navigation);
    // The task hall's jump for a task's "index"; an index the table does not know does nothing.
    static void pushTaskDetailVCByIndex(int64_t index, const NavigationPtr& navigation);
    static void pushRedGoodsVCWithNavigation(const NavigationPtr& navigation);
    // Sets the current user's planSendType to 1 first.
    static void pushCreatePlanVCWithNavigation(const NavigationPtr& navigation);
    static void pushUserLevelInfoVCWithNavigation(const NavigationPtr& navigation);
    // The agent's own micro-site, its "uid" the current user's id.
    static void pushMyVemoKvtVCWithNavigation(const NavigationPtr& navigation);
    static void pushRankingVCWithNavigation(const NavigationPtr& navigation);
    static void pushWhyNotMeVCWithNavigation(const NavigationPtr& navigation);
    static void pushInsureIdeaVCWithNavigation(const NavigationPtr& navigation);
    static void pushMyProductWebVCWithNavigation(const NavigationPtr& navigation);
    static void pushFeedBackVCWithNavigation(const NavigationPtr& navigation);
    static void pushIndustryDataVCWithNavigation(const NavigationPtr& navigation);
    static void pushProductLibraryVCWithNavigation(const NavigationPtr& navigation);
    static void pushClientCareVCWithNavigation(const NavigationPtr& navigation);
    static void pushPersonFengcaiVCWithNavigation(const NavigationPtr& navigation);
    static void pushCompanyStrengthVCWithNavigation(const NavigationPtr& navigation);
    static void pushActivityManageVCWithNavigation(const NavigationPtr& navigation);
    static void pushRecruitManageVCWithNavigation(const NavigationPtr& navigation);

    // Makes the screen registered as `className`, marks it to hide the tab bar and pushes it
    // animated; the screen, or null when the name is not registered or there is no stack.
    static ui::ViewControllerPtr pushScreenNamed(const std::string& className, const NavigationPtr& navigation);
    // The same, handing the screen each key of `values` (an object) before the push, so its view
    // loads with them.
    static ui::ViewControllerPtr pushScreenNamed(const std::string& className, const NavigationPtr& navigation,
                                                 const Json& values);
    // The same, letting `prepare` hand the screen what is not a value (a delegate, a block)
    // before the push.
    static ui::ViewControllerPtr pushScreenNamed(const std::string& className, const NavigationPtr& navigation,
                                                 const Json& values,
                                                 const std::function<void(const ui::ViewControllerPtr&)>& prepare);
    // Selects a tab of the main tab bar (the window's root once the main interface is up).
    static void selectMainTab(int64_t index);
};
