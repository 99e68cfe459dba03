#pragma once
// What the screen tests of several features share: stand-ins for the screens of other features
// opened by class name, the text of a HUD, and a fixture with a loopback server as the maker's
// server, the application delegate, a navigation stack in the key window and waits on the run
// loop. Each feature's fixture adds its own settings and logged-in user.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "foundation/AppDelegateBase.h"
#include "foundation/QHHelper.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/test/Driver.h"
#include "support/LoopbackServer.h"
#include "support/Waits.h"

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

// The text of the HUD shown over `view`, or "" when none shows.
inline std::string hudText(const ui::ViewPtr& view) {
    for (const auto& hud : ui::ProgressHUD::allForView(view))
        if (!hud->isHidden()) return hud->detailsLabelText().value_or(hud->labelText().value_or(""));
    return "";
}

class ScreenFixture : public ::testing::Test {
protected:
    // The main, legacy and pay bases at the loopback server.
    void pointBasesAtServer() {
        auto& settings = core::Settings::shared();
        settings.set("api.mainBase", server.baseUrl());
        settings.set("api.legacyBase", server.baseUrl() + "rest.php?r=");
        settings.set("api.payBase", server.baseUrl() + "zhifu");
    }

    // A fresh application delegate as the application's.
    void makeDelegate() {
        delegate = std::make_shared<AppDelegateBase>();
        ui::Application::shared().setDelegate(delegate);
    }

    void TearDown() override {
        ui::test::screenshotIfFailed(HasFailure(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const auto& name : standIns_) ui::ScreenRegistry::shared().remove(name);
        core::Settings::shared().reload();
    }

    // Registers a stand-in for `name`; the last one made is kept in `made[name]`.
    void standIn(const std::string& name) {
        standIns_.push_back(name);
        ui::ScreenRegistry::shared().add(name, [this, name] {
            auto screen = std::make_shared<NamedScreen>(name);
            made[name] = screen;
            return screen;
        });
    }

    // Shows `root` at the bottom of a navigation stack in the key window.
    std::shared_ptr<ui::NavigationController> show(const ui::ViewControllerPtr& root) {
        nav = std::make_shared<ui::NavigationController>(root);
        window = ui::test::showInWindow(nav);
        delegate->window = window;
        return nav;
    }

    static constexpr double kPageWait = tallyo::test::kPageWait;

    bool waitFor(const std::function<bool()>& done, double seconds = tallyo::test::kPageWait) {
        return core::RunLoop::main().runUntil(done, seconds);
    }
    // Lets what is under way arrive.
    void settle(double seconds = 0.2) {
        core::RunLoop::main().runUntil([] { return false; }, seconds);
    }
    bool waitForRequests(const std::string& path, size_t count, double seconds = tallyo::test::kPageWait) {
        return waitFor([&] { return server.requestsTo(path).size() >= count; }, seconds);
    }

    static std::string hudText(const ui::ViewPtr& view) { return tallyo::test::hudText(view); }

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
