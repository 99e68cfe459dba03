#pragma once
// What the proposal screen tests share: a loopback server as the maker's server, a logged-in
// agent of company 12, stand-ins for the screens other issues build (they keep the values and
// the delegate they were handed), a navigation stack in the key window and waits on the loop.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/QHHelper.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/test/Driver.h"
#include "plans/QHPlanCompanyListViewControllerDelegate.h"
#include "plans/QHPlanEditThemeBgViewControllerDelegate.h"
#include "plans/QHPlanPicChooseViewControllerDelegate.h"
#include "plans/QHPlanVideoChooseViewControllerDelegate.h"
#include "support/LoopbackServer.h"
#include "support/Waits.h"

namespace plans_test {

using tallyo::test::LoopbackServer;
using tallyo::test::Reply;

// Stands in for a screen another issue builds; keeps what it was handed.
class StandIn : public ui::ViewController,
                public QHScreenValues,
                public QHPlanCompanyListDelegateTaker,
                public QHPlanEditThemeBgDelegateTaker,
                public QHPlanPicChooseDelegateTaker,
                public QHPlanVideoChooseDelegateTaker {
public:
    explicit StandIn(std::string name) : name_(std::move(name)) {}
    const char* className() const override { return name_.c_str(); }
    void setScreenValue(const std::string& key, const Json& value) override {
        EXPECT_FALSE(isViewLoaded()) << "value after the view loaded: " << key;
        values[key] = value;
    }
    void setPlanCompanyListDelegate(std::weak_ptr<QHPlanCompanyListViewControllerDelegate> d) override { company = d; }
    void setPlanEditThemeBgDelegate(std::weak_ptr<QHPlanEditThemeBgViewControllerDelegate> d) override { theme = d; }
    void setPlanPicChooseDelegate(std::weak_ptr<QHPlanPicChooseViewControllerDelegate> d) override { picture = d; }
    void setPlanVideoChooseDelegate(std::weak_ptr<QHPlanVideoChooseViewControllerDelegate> d) override { video = d; }

    Json values = Json::object();
    std::weak_ptr<QHPlanCompanyListViewControllerDelegate> company;
    std::weak_ptr<QHPlanEditThemeBgViewControllerDelegate> theme;
    std::weak_ptr<QHPlanPicChooseViewControllerDelegate> picture;
    std::weak_ptr<QHPlanVideoChooseViewControllerDelegate> video;

private:
    std::string name_;
};

inline const char* const kStandIns[] = {
    "QHLoginViewController",         "QHPlanCompanyListViewController", "QHPlanRewardViewController",
    "QHPlanCompareViewController",   "QHPlanEditThemeBgViewController", "QHPlanPicChooseViewController",
    "QHPlanVideoChooseViewController", "QHPlanTermCompareViewController", "QHMyVemoKvtViewController",
    "QHNewPlanViewController",       "QHGetProductInfoWebViewController", "QHFeedbackViewController",
    "QHCorrectProdectWebViewController",
};

// The user's own parameter set as the login builds it.
inline const char* const kIdentityKeys[] = {"userid", "password", "ver", "deviceType", "imei"};

class PlansFixture : public ::testing::Test {
protected:
    // Screen tests run timers on a virtual clock; web page tests keep the real one.
    virtual bool usesVirtualClock() const { return true; }

    void SetUp() override {
        if (usesVirtualClock()) core::RunLoop::main().useVirtualClock();
        auto& settings = core::Settings::shared();
        settings.set("api.mainBase", server.baseUrl());
        settings.set("api.legacyBase", server.baseUrl() + "rest.php?r=");
        for (const char* name : kStandIns)
            ui::ScreenRegistry::shared().add(name, [name] { return std::make_shared<StandIn>(name); });
        delegate = std::make_shared<AppDelegateBase>();
        ui::Application::shared().setDelegate(delegate);
        delegate->globalModel = std::make_shared<GlobalModel>();
    }
    void TearDown() override {
        ui::test::screenshotIfFailed(HasFailure(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const char* name : kStandIns) ui::ScreenRegistry::shared().remove(name);
        core::Settings::shared().reload();
    }

    GlobalModelPtr logIn() {
        return GlobalModel::parseGlobalModelWithLoginDictionary(
            {{"userid", "77"}, {"password", "pw-77"}, {"companyid", "12"}, {"company", "平安人寿"}, {"realname", "张晓明"}});
    }
    GlobalModelPtr user() const { return delegate->globalModel; }

    // Shows `root` at the bottom of a navigation stack in the key window.
    std::shared_ptr<ui::NavigationController> show(const ui::ViewControllerPtr& root) {
        nav = std::make_shared<ui::NavigationController>(root);
        window = ui::test::showInWindow(nav);
        delegate->window = window;
        ui::test::settle();
        return nav;
    }
    void push(const ui::ViewControllerPtr& screen) {
        nav->pushViewController(screen, false);
        ui::test::settle();
        window->layoutIfNeeded();  // a frame is drawn before anyone touches the new screen
    }
    ui::ViewControllerPtr top() {
        ui::test::settle();
        return nav->topViewController();
    }
    template <typename T>
    std::shared_ptr<T> topAs() {
        return std::dynamic_pointer_cast<T>(top());
    }

    bool waitFor(const std::function<bool()>& done, double seconds = tallyo::test::kPageWait) {
        return core::RunLoop::main().runUntil(done, seconds);
    }
    // Waits until `count` requests reached `path` and lets their answers arrive.
    bool waitForRequestsTo(const std::string& path, size_t count) {
        bool arrived = waitFor([&] { return server.requestsTo(path).size() >= count; });
        // The answer goes back through the client's worker to the main loop.
        core::RunLoop::main().runUntil([] { return false; }, 0.2);
        ui::test::advance(0.05);
        return arrived;
    }
    // A text shown in the key window or in a HUD over the top screen (HUDs fade in, so they
    // count before they are fully visible).
    bool shows(const std::string& text) {
        if (ui::test::findByText(text)) return true;
        std::vector<ui::ViewPtr> views;
        if (nav) views.push_back(nav->topViewController()->view());
        for (const auto& view : views)
            for (const auto& hud : ui::ProgressHUD::allForView(view))
                if (hud->detailsLabelText() == text) return true;
        return false;
    }

    LoopbackServer server;
    std::shared_ptr<AppDelegateBase> delegate;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::Window> window;
};

}  // namespace plans_test
