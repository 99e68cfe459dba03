// The router on a real window and tab bar: every method and the task-index table, with small
// registered screens standing in for the screens of later features.
#include <gtest/gtest.h>

#include <map>

#include <nlohmann/json.hpp>

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/QHHelper.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/test/Driver.h"

using namespace ui;

namespace {

// Stands in for a feature screen: remembers its class name and the values handed to it.
class StandInScreen : public ViewController, public QHScreenValues {
public:
    explicit StandInScreen(std::string name) : name_(std::move(name)) {}
    // The pointer is into the screen's own string, so it is good only while the screen lives. The
    // string is never changed after construction.
    const char* className() const override { return name_.c_str(); }
    void setScreenValue(const std::string& key, const Json& value) override {
        // The page must have its values before it is shown.
        valuesBeforeLoad = valuesBeforeLoad && !isViewLoaded();
        values[key] = value;
    }
    std::map<std::string, Json> values;
    // Also true when no value arrived at all, so a test has to check the values as well as this
    // flag.
    bool valuesBeforeLoad = true;

private:
    std::string name_;
};

// SetUp registers these names and TearDown removes them, so a screen newly routed to must be added
// here or the router will find nothing to open.
const char* const kRoutedScreens[] = {
    "QHCertificationViewController", "QHTallyoActivateViewController", "QHShareAppViewController",
    "QHMineSettingViewController", "QHRedGoodsViewController", "QHPlanPersonInfoViewController",
    "QHUserLevelInfoViewController", "QHMyVemoKvtViewController", "QHRankingViewController",
    "QHWhyNotMeViewController", "QHInsureIdeaViewController", "QHMyProductWebViewController",
    "QHFeedbackViewController", "QHIndustryDataViewController", "QHProductLibraryViewController",
    "QHClientCareViewController", "QHPersonFengcaiViewController", "QHCompanyStrengthViewController",
    "QHActivityManageViewController", "QHRecruitManageViewController", "QHTLHelpWebViewController",
    "QHClientConsultViewController", "QHAuthenUpgrateViewController", "QHMyArchiveJobPlanController",
    "QHMyArchiveJobReportController", "QHAgentoneViewController",
};

class Router : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        // Each factory copies the pointer and not the loop variable; the names are string
        // literals, so it stays good for as long as the registration does.
        for (const char* name : kRoutedScreens)
            ScreenRegistry::shared().add(name, [name] { return std::make_shared<StandInScreen>(name); });
        delegate = std::make_shared<AppDelegateBase>();
        delegate->globalModel = std::make_shared<GlobalModel>();
        // The id that has to turn up as "uid" on the micro-site screen.
        delegate->globalModel->userid = "77";
        Application::shared().setDelegate(delegate);
        // Comes last because it stores the new window in the delegate, which must exist by then.
        startTabs();
    }
    void TearDown() override {
        for (const char* name : kRoutedScreens) ScreenRegistry::shared().remove(name);
    }

    // Builds a fresh tab bar and window. Tests with many cases call it before each one, so pushed
    // screens and a changed tab do not carry over into the next.
    void startTabs() {
        tabs = std::make_shared<TabBarController>();
        std::vector<ViewControllerPtr> stacks;
        // The order gives the tab indexes the tests expect: 0 home, 1 reading, 2 client
        // consultation, 3 mine. These roots are created directly, without the registry.
        for (const char* root : {"QHHomeViewController", "QHReadV6ViewController", "QHClientConsultViewController", "QHMineViewController"})
            stacks.push_back(std::make_shared<NavigationController>(std::make_shared<StandInScreen>(root)));
        tabs->setViewControllers(stacks);
        home = std::static_pointer_cast<NavigationController>(stacks[0]);
        window = test::showInWindow(tabs);
        // Renewed along with the tabs, or the delegate would still hold the window of the previous
        // case.
        delegate->window = window;
        test::settle();
    }

    std::shared_ptr<StandInScreen> pushed() {
        test::settle();
        auto stack = home->viewControllers();
        if (stack.size() < 2) return nullptr;
        return std::dynamic_pointer_cast<StandInScreen>(stack.back());
    }

    std::shared_ptr<AppDelegateBase> delegate;
    std::shared_ptr<TabBarController> tabs;
    std::shared_ptr<NavigationController> home;
    std::shared_ptr<Window> window;
};

}  // namespace

TEST_F(Router, TaskIndexTable) {
    // Several indexes share a screen, and some select a tab instead of pushing. The last rows are
    // gaps inside the range, its neighbours 22 and 125, and extreme values: all of them must leave
    // the stack and the tab as they were.
    struct Case {
        int64_t index;
        const char* screen;  // nullptr: nothing pushed
        int64_t tab;         // the selected tab afterwards
    } cases[] = {
        {23, "QHCertificationViewController", 0},
        {101, "QHTLHelpWebViewController", 0},
        {102, "QHMineSettingViewController", 0},
        {103, "QHMyVemoKvtViewController", 0},
        {113, "QHMyVemoKvtViewController", 0},
        {104, "QHClientConsultViewController", 0},
        {112, "QHClientConsultViewController", 0},
        {115, "QHClientConsultViewController", 0},
        {105, nullptr, 1},
        {111, nullptr, 1},
        {118, nullptr, 1},
        {120, nullptr, 1},
        {108, "QHFeedbackViewController", 0},
        {109, "QHFeedbackViewController", 0},
        {110, "QHAuthenUpgrateViewController", 0},
        {117, "QHShareAppViewController", 0},
        {121, "QHMyArchiveJobPlanController", 0},
        {122, "QHMyArchiveJobReportController", 0},
        {123, nullptr, 2},
        {124, "QHAgentoneViewController", 0},
        {106, nullptr, 0}, {107, nullptr, 0}, {114, nullptr, 0}, {116, nullptr, 0}, {119, nullptr, 0},
        {0, nullptr, 0}, {-1, nullptr, 0}, {22, nullptr, 0}, {125, nullptr, 0}, {INT64_MAX, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        startTabs();
        QHHelper::pushTaskDetailVCByIndex(c.index, home);
        // Called even where nothing should be pushed, because it also lets the window settle
        // before the tab and the stack are read.
        auto screen = pushed();
        EXPECT_EQ(tabs->selectedIndex(), c.tab);
        if (!c.screen) {
            EXPECT_EQ(home->viewControllers().size(), 1u);
            // Nothing was pushed, so `screen` is null and the checks below must not be reached.
            continue;
        }
        ASSERT_NE(screen, nullptr);
        EXPECT_STREQ(screen->className(), c.screen);
        EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
        if (std::string(c.screen) == "QHMyVemoKvtViewController") {
            // If "uid" was never set, the lookup adds a null value, which fails the comparison
            // without crashing.
            EXPECT_EQ(screen->values["uid"], "77");
            EXPECT_TRUE(screen->valuesBeforeLoad);
        } else {
            // The other screens must get no values at all, so an id handed to the wrong page shows
            // up here.
            EXPECT_TRUE(screen->values.empty());
        }
    }
}

TEST_F(Router, EachMethodPushesItsScreenWithTheTabBarHidden) {
    using Method = void (*)(const QHHelper::NavigationPtr&);
    // The table holds plain function pointers, so every method listed must be callable without an
    // object and take just the stack.
    const std::pair<Method, const char*> cases[] = {
        {QHHelper::pushCertificationVCWithNavigation, "QHCertificationViewController"},
        {QHHelper::pushTallyoActivateVCWithNavigation, "QHTallyoActivateViewController"},
        {QHHelper::pushInviteFriendVCWithnavigation, "QHShareAppViewController"},
        {QHHelper::pushChangePersonInfoVCWithnavigation, "QHMineSettingViewController"},
        {QHHelper::pushRedGoodsVCWithNavigation, "QHRedGoodsViewController"},
        {QHHelper::pushCreatePlanVCWithNavigation, "QHPlanPersonInfoViewController"},
        {QHHelper::pushUserLevelInfoVCWithNavigation, "QHUserLevelInfoViewController"},
        {QHHelper::pushMyVemoKvtVCWithNavigation, "QHMyVemoKvtViewController"},
        {QHHelper::pushRankingVCWithNavigation, "QHRankingViewController"},
        {QHHelper::pushWhyNotMeVCWithNavigation, "QHWhyNotMeViewController"},
        {QHHelper::pushInsureIdeaVCWithNavigation, "QHInsureIdeaViewController"},
        {QHHelper::pushMyProductWebVCWithNavigation, "QHMyProductWebViewController"},
        {QHHelper::pushFeedBackVCWithNavigation, "QHFeedbackViewController"},
        {QHHelper::pushIndustryDataVCWithNavigation, "QHIndustryDataViewController"},
        {QHHelper::pushProductLibraryVCWithNavigation, "QHProductLibraryViewController"},
        {QHHelper::pushClientCareVCWithNavigation, "QHClientCareViewController"},
        {QHHelper::pushPersonFengcaiVCWithNavigation, "QHPersonFengcaiViewController"},
        {QHHelper::pushCompanyStrengthVCWithNavigation, "QHCompanyStrengthViewController"},
        {QHHelper::pushActivityManageVCWithNavigation, "QHActivityManageViewController"},
        {QHHelper::pushRecruitManageVCWithNavigation, "QHRecruitManageViewController"},
    };
    for (const auto& [method, name] : cases) {
        SCOPED_TRACE(name);
        startTabs();
        method(home);
        auto screen = pushed();
        ASSERT_NE(screen, nullptr);
        EXPECT_STREQ(screen->className(), name);
        EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
        // The root plus exactly one: a method that pushed twice would pass the name check but fail
        // here.
        EXPECT_EQ(home->viewControllers().size(), 2u);
        EXPECT_EQ(tabs->selectedIndex(), 0);
    }
}

TEST_F(Router, NewPlanMarksThePlanSendTypeBeforeThePageLoads) {
    // Starts at a value the router does not write, so -1 afterwards would mean the screen was
    // never created.
    int32_t seenByPage = -1;
    // Takes the place of the factory from SetUp, to read the model at the moment the screen is
    // created. It refers to a local variable, so it must not be called after this test; TearDown
    // removes the name without creating a screen.
    ScreenRegistry::shared().add("QHPlanPersonInfoViewController", [&] {
        seenByPage = delegate->globalModel->planSendType;
        return std::make_shared<StandInScreen>("QHPlanPersonInfoViewController");
    });
    // Something other than 1, so the expected 1 can only come from the router.
    delegate->globalModel->planSendType = 3;
    QHHelper::pushCreatePlanVCWithNavigation(home);
    EXPECT_EQ(seenByPage, 1);
    EXPECT_EQ(delegate->globalModel->planSendType, 1);
    ASSERT_NE(pushed(), nullptr);
}

TEST_F(Router, OwnMicroSiteWithoutAUserGetsAnEmptyId) {
    delegate->globalModel->userid.reset();
    QHHelper::pushMyVemoKvtVCWithNavigation(home);
    auto screen = pushed();
    ASSERT_NE(screen, nullptr);
    // The key must be there with an empty string; if it were missing, the lookup would give null
    // and the comparison would fail.
    EXPECT_EQ(screen->values["uid"], "");
}

TEST_F(Router, NamesNotRegisteredAndMissingStacksOpenNothing) {
    ScreenRegistry::shared().remove("QHFeedbackViewController");
    QHHelper::pushFeedBackVCWithNavigation(home);
    // Index 108 leads to the same feedback screen, so the missing name is met both directly and
    // through the table.
    QHHelper::pushTaskDetailVCByIndex(108, home);
    EXPECT_EQ(home->viewControllers().size(), 1u);
    // With no stack, these three calls only have to return; there is no result to check.
    QHHelper::pushCertificationVCWithNavigation(nullptr);
    QHHelper::pushTaskDetailVCByIndex(103, nullptr);
    QHHelper::pushCreatePlanVCWithNavigation(nullptr);
    // Without a tab bar at the root, tab jumps do nothing.
    window->setRootViewController(home);
    QHHelper::pushTaskDetailVCByIndex(123, home);
    EXPECT_EQ(home->viewControllers().size(), 1u);
    // A plain ViewController does not take screen values, and the caller learns that from the
    // false result.
    EXPECT_FALSE(setScreenValue(std::make_shared<ViewController>(), "uid", "1"));
}
