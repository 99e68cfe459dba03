#pragma once
// A logged-in user, a loopback server as the main base and a window to show team screens in.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/test/Driver.h"
#include "platform/ui/test/Lists.h"
#include "support/LoopbackServer.h"
#include "support/ScreenFixture.h"
#include "support/Waits.h"

namespace teamtest {

using tallyo::test::LoopbackServer;
using tallyo::test::Reply;
using tallyo::test::hudText;

class TeamScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        core::Settings::shared().set("api.mainBase", server.baseUrl());
        delegate = std::make_shared<AppDelegateBase>();
        ui::Application::shared().setDelegate(delegate);
        delegate->globalModel = std::make_shared<GlobalModel>();
        GlobalModel::parseGlobalModelWithLoginDictionary({{"userid", "77"}, {"password", "secret-pw"}});
    }
    void TearDown() override { ui::test::screenshotIfFailed(HasFailure(), "team"); }

    // Shows `screen` at the root of a stack in a window and lets it load.
    template <typename Screen>
    std::shared_ptr<Screen> show(std::shared_ptr<Screen> screen) {
        nav = std::make_shared<ui::NavigationController>(screen);
        window = ui::test::showInWindow(nav);
        delegate->window = window;
        return screen;
    }
    // Pushes `screen` over what is shown.
    template <typename Screen>
    std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
        nav->pushViewController(screen, false);
        ui::test::settle();
        return screen;
    }

    // Waits until `count` requests reached the server and the spinners over `view` are gone
    // (every team call shows one until its answer is handled). The clock stands still, so a
    // short notice shown with the answer is still up. The main loop does not run while this
    // waits for the requests: a request sent only after an answer needs its own call.
    void answered(size_t count, const ui::ViewPtr& view) {
        ASSERT_TRUE(server.waitForRequests(count));
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return !spinnerShown(view); }, tallyo::test::kPageWait));
    }
    static bool spinnerShown(const ui::ViewPtr& view) {
        for (const auto& hud : ui::ProgressHUD::allForView(view))
            if (!hud->isHidden() && hud->alpha() > 0 && hud->mode() == ui::HUDMode::Indeterminate) return true;
        return false;
    }
    // The latest request with that "action" (requests sent together arrive in any order).
    tallyo::test::ReceivedRequest lastWithAction(const std::string& action) const {
        tallyo::test::ReceivedRequest found;
        for (const auto& request : server.requests())
            if (request.param("action") == action) found = request;
        return found;
    }
    size_t teamCalls() const { return server.requestsTo("/team").size(); }
    static bool hudShown(const ui::ViewPtr& view) {
        for (const auto& hud : ui::ProgressHUD::allForView(view))
            if (!hud->isHidden() && hud->alpha() > 0) return true;
        return false;
    }

    LoopbackServer server;
    std::shared_ptr<AppDelegateBase> delegate;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::Window> window;
};

inline Json member(int64_t id, const std::string& name, const Json& phones, int status) {
    return {{"tm_id", id}, {"name", name}, {"phone", phones}, {"avatar", ""}, {"status", status}};
}

}  // namespace teamtest
