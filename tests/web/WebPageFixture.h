#pragma once
// What the web page tests share: a loopback server standing in for the maker's site (its pages
// from fixtures/pages under /pages/, answers scripted per test), the server bases pointed at it,
// an application delegate with a window, and waits on the real run loop (WebKit runs there).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/test/Driver.h"
#include "platform/webview/WebView.h"
#include "support/LoopbackServer.h"
#include "support/TestHome.h"
#include "web/QHWebBaseViewController.h"
#include "support/Waits.h"

namespace tallyo::test {

// Records entries into the main interface.
class RecordingAppDelegate : public AppDelegateBase {
public:
    int mainInterfaceEntries = 0;
    void postInitAppIndexViewController() override { ++mainInterfaceEntries; }
};

// A screen that stands in for one another subsystem opens by class name.
class StandInScreen : public ui::ViewController {
public:
    explicit StandInScreen(std::string name) : name_(std::move(name)) {}
    const char* className() const override { return name_.c_str(); }

private:
    std::string name_;
};

class WebPageFixture : public ::testing::Test {
protected:
    static constexpr double kWait = tallyo::test::kPageWait;

    void SetUp() override {
        setenv("GTK_A11Y", "none", 0);
        auto& settings = core::Settings::shared();
        settings.set("api.mainBase", server.baseUrl());
        settings.set("api.legacyBase", server.baseUrl() + "rest.php?r=");
        settings.set("api.payBase", server.baseUrl() + "zhifu");
        for (const char* page : {"web-bridge.html", "web-second.html", "web-map.html", "web-article.html",
                                 "web-list.html"})
            servePage(std::string("/pages/") + page, page);
        delegate = std::make_shared<RecordingAppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        for (const char* name : {"QHLoginViewController", "QHUserLevelInfoViewController"})
            ui::ScreenRegistry::shared().add(name, [name] { return std::make_shared<StandInScreen>(name); });
    }

    void TearDown() override {
        ui::test::screenshotIfFailed(HasFailure(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
        core::Settings::shared().reload();
    }

    void servePage(const std::string& path, const std::string& fixture) {
        server.on(path, Reply::text(readFixture("pages/" + fixture), "text/html; charset=utf-8"));
    }

    std::string page(const std::string& name, const std::string& host = "127.0.0.1") const {
        return "http://" + host + ":" + std::to_string(server.port()) + "/pages/" + name;
    }

    // Shows `screen` as the root of a navigation controller in the key window.
    std::shared_ptr<ui::NavigationController> show(const ui::ViewControllerPtr& screen) {
        auto navigation = std::make_shared<ui::NavigationController>(screen);
        window = ui::test::showInWindow(navigation);
        return navigation;
    }

    bool waitFor(const std::function<bool()>& done, double seconds = kWait) {
        return core::RunLoop::main().runUntil(done, seconds);
    }
    // Lets what is under way arrive (messages, navigations already asked for).
    void settle(double seconds = 0.3) {
        core::RunLoop::main().runUntil([] { return false; }, seconds);
    }

    static Json run(ui::WebView& web, const std::string& script) {
        auto result = web.evaluateScriptAndWait(script, kWait);
        EXPECT_TRUE(result.ok()) << script << ": " << (result.ok() ? "" : result.error());
        return result.ok() ? result.value() : Json();
    }

    // Waits until the web view shows `url` and has finished loading it.
    bool waitForPage(ui::WebView& web, const std::string& url) {
        return waitFor([&] { return web.url() == url && !web.isLoading(); });
    }

    // Taps share target `index` of the screen's panel once the panel can be touched.
    bool tapTarget(QHWebBaseViewController& screen, int index) {
        return waitFor([&] {
            auto button = screen.shareButtonsView ? screen.shareButtonsView->viewWithTag(100 + index) : nullptr;
            return button && ui::test::tap(button);
        });
    }

    static Json loginAnswer() {
        return {{"code", 0},
                {"message", "登录成功"},
                {"data", {{"userid", "77"}, {"password", "pw"}, {"realname", "张三"}, {"phone", "13800000000"}}}};
    }

    LoopbackServer server;
    std::shared_ptr<RecordingAppDelegate> delegate;
    std::shared_ptr<ui::Window> window;
};

}  // namespace tallyo::test
