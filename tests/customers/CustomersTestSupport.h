#pragma once
// What the customer screens' tests share: a logged-in user against a loopback server, stand-ins
// for the screens of other features opened by class name, and small waits and finders.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/QHHelper.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/test/Driver.h"
#include "support/LoopbackServer.h"
#include "support/ScreenFixture.h"
#include "support/Waits.h"

namespace customers_test {

using tallyo::test::LoopbackServer;
using tallyo::test::Reply;

// Stands in for a screen of another feature; keeps the values it was given.
using tallyo::test::NamedScreen;

inline const std::vector<std::string>& otherScreens() {
    static const std::vector<std::string> names{
        "QHCustomerHomeViewController", "QHProspectListViewController", "QHSearchCustomerViewController",
        "QHAddCalendarViewController", "QHGreetingViewController", "QHMyTeamAddressBookController",
        "QHRemindCareViewController", "QHNearCustomersViewController"};
    return names;
}

// A logged-in user whose requests go to the loopback server.
class CustomersTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        core::Settings::shared().set("api.mainBase", server.baseUrl());
        delegate = std::make_shared<AppDelegateBase>();
        ui::Application::shared().setDelegate(delegate);
        delegate->globalModel = std::make_shared<GlobalModel>();
        GlobalModel::parseGlobalModelWithLoginDictionary({{"userid", "77"}, {"password", "secret-pw"}});
        for (const auto& name : otherScreens())
            ui::ScreenRegistry::shared().add(name, [name] { return std::make_shared<NamedScreen>(name); });
    }
    void TearDown() override {
        ui::test::screenshotIfFailed(HasFailure(), "customers");
        for (const auto& name : otherScreens()) ui::ScreenRegistry::shared().remove(name);
    }

    // Shows `screen` at the root of a navigation stack in a window.
    std::shared_ptr<ui::NavigationController> show(const ui::ViewControllerPtr& screen) {
        nav = std::make_shared<ui::NavigationController>(screen);
        window = ui::test::showInWindow(nav);
        delegate->window = window;
        ui::test::settle();
        return nav;
    }

    bool waitUntil(const std::function<bool()>& done, double seconds = tallyo::test::kPageWait) {
        bool ok = core::RunLoop::main().runUntil(done, seconds);
        ui::test::settle();
        return ok;
    }
    std::string topName() const {
        auto top = nav ? nav->topViewController() : nullptr;
        return top ? top->className() : "";
    }
    std::shared_ptr<NamedScreen> topNamed() const {
        return std::dynamic_pointer_cast<NamedScreen>(nav ? nav->topViewController() : nullptr);
    }

    // The texts of the alerts showing, title first, then the message.
    static std::vector<std::string> alertMessages() {
        std::vector<std::string> messages;
        for (const auto& alert : ui::AlertView::visibleAlerts()) messages.push_back(alert->message());
        return messages;
    }
    static void closeAlerts() {
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    }
    // The text of the HUDs over `view`.
    static std::vector<std::string> hudTexts(const ui::ViewPtr& view) {
        std::vector<std::string> texts;
        for (const auto& hud : ui::ProgressHUD::allForView(view)) {
            if (hud->labelText()) texts.push_back(*hud->labelText());
            if (hud->detailsLabelText()) texts.push_back(*hud->detailsLabelText());
        }
        return texts;
    }

    LoopbackServer server;
    std::shared_ptr<AppDelegateBase> delegate;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::Window> window;
};

// Counts the posts of a notification and keeps their objects.
class Posts {
public:
    explicit Posts(const std::string& name)
        : token_(core::NotificationCenter::defaultCenter().addObserver(
              name, [this](const core::Notification& note) { objects.push_back(note.object); })) {}
    std::vector<Json> objects;

private:
    core::Observer token_;
};

}  // namespace customers_test
