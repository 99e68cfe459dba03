#pragma once
// What the consultation screen tests share: a loopback server the server bases point at, a
// logged-in user, stand-ins for the screens of other features (they keep the values they were
// given), and a screen shown on a navigation stack in a window.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/QHHelper.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/test/Driver.h"
#include "support/LoopbackServer.h"

namespace consult_test {

using tallyo::test::LoopbackServer;
using tallyo::test::Reply;

class NamedScreen : public ui::ViewController, public QHScreenValues {
public:
    explicit NamedScreen(std::string name) : name_(std::move(name)) {}
    const char* className() const override { return name_.c_str(); }
    void setScreenValue(const std::string& key, const Json& value) override {
        EXPECT_FALSE(isViewLoaded()) << key << ": values arrive before the view loads";
        values[key] = value;
    }
    Json values = Json::object();

private:
    std::string name_;
};

inline const char* const kOtherScreens[] = {
    "QHChatViewController", "QHAuthenUpgrateViewController", "QHMyPeersDetailViewController",
    "QHCreatePostViewController", "QHClientConsultDetailViewController",
};

class ConsultScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        core::Settings::shared().set("api.mainBase", server.baseUrl());
        core::Settings::shared().set("api.legacyBase", server.baseUrl() + "rest.php?r=");
        for (const char* name : kOtherScreens)
            ui::ScreenRegistry::shared().add(name, [name] { return std::make_shared<NamedScreen>(name); });
        delegate = std::make_shared<AppDelegateBase>();
        ui::Application::shared().setDelegate(delegate);
        delegate->globalModel = std::make_shared<GlobalModel>();
    }
    void TearDown() override {
        ui::test::screenshotIfFailed(HasFailure(), "consult");
        for (const char* name : kOtherScreens) ui::ScreenRegistry::shared().remove(name);
    }

    void logIn(int level = 2, const std::string& id = "77") {
        GlobalModel::parseGlobalModelWithLoginDictionary(
            {{"userid", id}, {"password", "secret-pw"}, {"agent_level", level}});
    }
    GlobalModelPtr user() const { return delegate->globalModel; }

    // Shows `screen` as the root of a stack in a window.
    template <typename Screen>
    std::shared_ptr<Screen> show(std::shared_ptr<Screen> screen) {
        nav = std::make_shared<ui::NavigationController>(screen);
        window = ui::test::showInWindow(nav);
        delegate->window = window;
        return screen;
    }

    // Runs the main loop until `done` holds (answers come back through the network thread),
    // then lets animations end.
    static void until(const std::function<bool()>& done) {
        EXPECT_TRUE(core::RunLoop::main().runUntil(done, 10)) << "timed out";
        ui::test::settle();
    }

    std::string top() const { return nav->topViewController()->className(); }
    Json topValues() const {
        auto named = std::dynamic_pointer_cast<NamedScreen>(nav->topViewController());
        return named ? named->values : Json();
    }

    static std::vector<std::string> events() {
        std::vector<std::string> names;
        for (const auto& e : services::LinuxAnalytics::instance().events()) names.push_back(e.eventId);
        return names;
    }

    LoopbackServer server;
    std::shared_ptr<AppDelegateBase> delegate;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::Window> window;
};

// A list of `count` records made by `make(i)`.
template <typename Make>
Json listOf(int count, Make make) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(make(i));
    return list;
}

}  // namespace consult_test
