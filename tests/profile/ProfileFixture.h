/*
 * Builds the app state that each profile test starts from and gives it the means to drive a screen
 * and inspect the result. show() makes a screen the root of a new navigation stack, and top() and
 * topOther() then return what a tap has pushed. The message store is a real file whose path
 * follows the logged-in user, so a test that changes the user calls logIn() before writeStore().
 * The screens change that same file, and readStore() reads their result back.
 */
#pragma once
// A logged-in user, a loopback server as every base, stand-ins for the screens of other features
// (they keep the values they were handed) and a window to show profile screens in.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "foundation/GlobalModel.h"
#include "foundation/QHHelper.h"
#include "platform/core/Plist.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/test/Driver.h"
#include "profile/ProfileScreens.h"
#include "shell/AppDelegate.h"
#include "support/LoopbackServer.h"
#include "support/ScreenFixture.h"
#include "support/Waits.h"

namespace profiletest {

using tallyo::test::LoopbackServer;
using tallyo::test::Reply;
using tallyo::test::hudText;

// Takes the name of the screen it replaces, so a test can tell from className() which screen was
// opened. Values are kept by key, and a later value for the same key replaces the earlier one.
class OtherScreen : public ui::ViewController, public QHScreenValues {
public:
    explicit OtherScreen(std::string name) : name_(std::move(name)) {}
    // The pointer refers to the screen's own string and is valid only while the screen lives.
    const char* className() const override { return name_.c_str(); }
    void setScreenValue(const std::string& key, const Json& value) override { values[key] = value; }
    std::map<std::string, Json> values;

private:
    std::string name_;
};

// A test that expects another feature's screen to open needs the name in this list, spelled
// exactly as the code asks for it.
inline const char* const kOtherScreens[] = {
    "QHChatViewController", "QHRedGoodsViewController", "QHFeedBackListViewController", "QHClientDetailViewController",
    "QHReadWebViewController", "QHCustomizationViewController", "QHGreetingViewController",
    "QHAddCalendarViewController", "QHSendRemindViewController", "QHMyTeamJobReportSearchController",
    "QHMyTeamJobPlanSearchController", "QHCertificationViewController", "QHHomeAdWebViewController",
    "QHAuthenUpgrateViewController", "QHCustomerTeamManageController", "QHMyCollectViewController",
    "QHMinePeersViewController", "QHLifeInsurancePlanViewController", "QHShareAppViewController",
    "QHFeedbackViewController", "QHMineSettingViewController", "QHAccountRechargeViewController",
    "QHMyShellShopWebViewController", "QHAccountAndSafeViewController", "QHAboutTallyoViewController",
    "QHLoginViewController", "QHHomeViewController", "QHMicroReadViewController", "QHClientConsultDetailViewController",
    "QHListenDetailViewController", "QHReadSearchViewController", "QHReadV6ViewController", "QHClientConsultViewController"};

class ProfileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a value already set in the environment.
        setenv("GTK_A11Y", "none", 0);
        core::RunLoop::main().useVirtualClock();
        // User defaults outlive a single test, so settings such as the quiet hours would otherwise
        // carry over to the next one.
        core::UserDefaults::resetStandard();
        auto& settings = core::Settings::shared();
        settings.set("api.mainBase", server.baseUrl());
        settings.set("api.legacyBase", server.baseUrl() + "rest.php?r=");
        // Each factory captures a copy of the pointer, not the loop variable. The names are
        // literals, so the pointer stays valid after the loop.
        for (const char* name : kOtherScreens)
            ui::ScreenRegistry::shared().add(name, [name] { return std::make_shared<OtherScreen>(name); });
        registerProfileScreens();
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        delegate->globalModel = std::make_shared<GlobalModel>();
        // Last, because the delegate and its model must be in place: user() and storePath() both
        // go through the delegate.
        logIn();
    }

    void TearDown() override {
        ui::test::screenshotIfFailed(HasFailure(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The settings are shared between tests, while the server they point to ends with this
        // fixture.
        core::Settings::shared().reload();
    }

    // The fields of extra replace the defaults of the same name and add the rest: {"userid", ""}
    // overrides "77", while {"money", "10"} is added.
    void logIn(const Json& extra = Json::object()) {
        Json record{{"userid", "77"}, {"password", "pw"}, {"realname", "张三"}};
        record.update(extra);
        GlobalModel::parseGlobalModelWithLoginDictionary(record);
    }
    GlobalModelPtr user() const { return delegate->globalModel; }

    // The delegate gets the same window that the test sees. Each call replaces the earlier stack,
    // so top() no longer reaches screens shown before.
    std::shared_ptr<ui::NavigationController> show(const ui::ViewControllerPtr& screen) {
        navigation = std::make_shared<ui::NavigationController>(screen);
        window = ui::test::showInWindow(navigation);
        delegate->window = window;
        ui::test::settle();
        return navigation;
    }
    // Lets pending work finish first, so a push started by a tap is already on the stack. Returns
    // null before the first show().
    ui::ViewControllerPtr top() {
        ui::test::settle();
        return navigation ? navigation->topViewController() : nullptr;
    }
    std::shared_ptr<OtherScreen> topOther() { return std::dynamic_pointer_cast<OtherScreen>(top()); }
    // Runs the main loop while waiting, which lets server replies arrive. Returns false when the
    // time runs out, so callers check the result.
    bool waitFor(const std::function<bool()>& done, double seconds = tallyo::test::kPageWait) {
        return core::RunLoop::main().runUntil(done, seconds);
    }

    // The store of the logged-in user.
    std::filesystem::path storePath() const { return delegate->pushMessageFilePath(); }
    // Creates the user's folder first, as a new user has none. A failed write marks the test as
    // failed but returns only from this helper.
    void writeStore(const Json& list) {
        std::filesystem::create_directories(storePath().parent_path());
        ASSERT_TRUE(core::writePlistAtomically(storePath(), list));
    }
    // A missing or unreadable file gives null, which differs from the empty array of a store that
    // was cleared.
    Json readStore() const {
        auto read = core::readPlist(storePath());
        return read ? read.value() : Json();
    }

    // Declared first and so destroyed last: the server is still there while the window and the
    // screens go away.
    LoopbackServer server;
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
};

// A stored push message as the push handler writes it.
inline Json message(int64_t type, int64_t category, const std::string& title, bool read = false,
                    const Json& extra = Json::object()) {
    // isRead is stored as a boolean here; tests read it through longValue, which also takes the
    // number.
    Json record{{"type", type},         {"category", category}, {"title", title}, {"content", ""},
                {"date", "2026-12-01 09:30"}, {"isRead", read},   {"isCanClick", 1}};
    // A case that leaves its braces empty passes null, not an empty object, and update() throws on
    // anything but an object.
    if (extra.is_object()) record.update(extra);
    return record;
}

}  // namespace profiletest
