#pragma once
// What the certification and payment tests share: a loopback server as the maker's server (all
// bases pointed at it), a logged-in agent, a window with a navigation stack, stand-ins for the
// screens of other features, and waits on the real run loop over the virtual clock.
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
#include "platform/services/WeChatBridge.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/test/Driver.h"
#include "rewards/RewardsScreens.h"
#include "support/LoopbackServer.h"

namespace tallyo::test {

// Stands in for a screen another feature builds; keeps the values it was given.
class NamedScreen : public ui::ViewController, public QHScreenValues {
public:
    explicit NamedScreen(std::string name) : name_(std::move(name)) {}
    const char* className() const override { return name_.c_str(); }
    void setScreenValue(const std::string& key, const Json& value) override { values[key] = value; }
    Json values = Json::object();

private:
    std::string name_;
};

class RewardsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto& settings = core::Settings::shared();
        settings.set("api.mainBase", server.baseUrl());
        settings.set("api.legacyBase", server.baseUrl() + "rest.php?r=");
        settings.set("api.payBase", server.baseUrl() + "zhifu");
        settings.set("services.wechat.appId", "wx-tallyo");
        settings.set("services.wechat.clientInstalled", true);
        settings.set("services.wechat.supportsApi", true);
        core::RunLoop::main().useVirtualClock();
        services::LinuxWeChatBridge::instance().clearRequests();
        registerRewardsScreens();
        delegate = std::make_shared<AppDelegateBase>();
        ui::Application::shared().setDelegate(delegate);
        logIn();
    }

    void TearDown() override {
        ui::test::screenshotIfFailed(HasFailure(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const auto& name : standIns_) ui::ScreenRegistry::shared().remove(name);
        core::Settings::shared().reload();
    }

    void logIn(const std::string& money = "50.00") {
        GlobalModel::parseGlobalModelWithLoginDictionary({{"userid", "77"},
                                                          {"password", "pw-hash"},
                                                          {"realname", ""},
                                                          {"province", "浙江省"},
                                                          {"city", "杭州市"},
                                                          {"ue_citycode", 330100},
                                                          {"userlevel", 0},
                                                          {"money", money}});
    }

    GlobalModelPtr user() const { return delegate->globalModel ? delegate->globalModel : GlobalModel::sharedInstance(); }

    // Registers a stand-in for `name`; the last one made is kept in `made[name]`.
    void standIn(const std::string& name) {
        standIns_.push_back(name);
        ui::ScreenRegistry::shared().add(name, [this, name] {
            auto screen = std::make_shared<NamedScreen>(name);
            made[name] = screen;
            return screen;
        });
    }

    std::shared_ptr<ui::NavigationController> show(const ui::ViewControllerPtr& root) {
        nav = std::make_shared<ui::NavigationController>(root);
        window = ui::test::showInWindow(nav);
        delegate->window = window;
        return nav;
    }

    bool waitFor(const std::function<bool()>& done, double seconds = 10) {
        return core::RunLoop::main().runUntil(done, seconds);
    }
    void settle(double seconds = 0.2) {
        core::RunLoop::main().runUntil([] { return false; }, seconds);
    }
    bool waitForRequests(const std::string& path, size_t count) {
        return waitFor([&] { return server.requestsTo(path).size() >= count; });
    }

    // The text of the HUD shown over `view`, or "" when none shows.
    static std::string hudText(const ui::ViewPtr& view) {
        for (const auto& hud : ui::ProgressHUD::allForView(view))
            if (!hud->isHidden()) return hud->detailsLabelText().value_or(hud->labelText().value_or(""));
        return "";
    }

    std::string topName() const { return nav && nav->topViewController() ? nav->topViewController()->className() : ""; }

    LoopbackServer server;
    std::shared_ptr<AppDelegateBase> delegate;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::Window> window;
    std::map<std::string, std::shared_ptr<NamedScreen>> made;

private:
    std::vector<std::string> standIns_;
};

}  // namespace tallyo::test
