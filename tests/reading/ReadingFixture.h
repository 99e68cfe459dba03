#pragma once
// What the reading screen tests share: a loopback server standing in for the maker's server, the
// server bases pointed at it, the shell's application delegate with an empty user, stand-ins for
// the screens other subsystems register, and waits on the run loop.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "foundation/GlobalModel.h"
#include "foundation/QHHelper.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/test/Driver.h"
#include "reading/ReadingScreens.h"
#include "shell/AppDelegate.h"
#include "support/LoopbackServer.h"
#include "support/Waits.h"

namespace tallyo::test {

// A screen of another subsystem, opened by class name; it keeps the values it was given.
class OtherScreen : public ui::ViewController, public QHScreenValues {
public:
    explicit OtherScreen(std::string name) : name_(std::move(name)) {}
    const char* className() const override { return name_.c_str(); }
    void setScreenValue(const std::string& key, const Json& value) override { values[key] = value; }
    std::map<std::string, Json> values;

private:
    std::string name_;
};

inline const char* const kOtherScreens[] = {"QHLoginViewController", "QHMessageCategoryViewController",
                                            "QHClientConsultDetailViewController", "QHReadPieceViewController",
                                            "QHFeedbackViewController"};

class ReadingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("GTK_A11Y", "none", 0);
        core::RunLoop::main().useVirtualClock();
        core::UserDefaults::resetStandard();
        auto& settings = core::Settings::shared();
        settings.set("api.mainBase", server.baseUrl());
        settings.set("api.legacyBase", server.baseUrl() + "rest.php?r=");
        registerReadingScreens();
        for (const char* name : kOtherScreens)
            ui::ScreenRegistry::shared().add(name, [name] { return std::make_shared<OtherScreen>(name); });
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        delegate->globalModel = std::make_shared<GlobalModel>();
    }

    void TearDown() override {
        ui::test::screenshotIfFailed(HasFailure(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
        core::Settings::shared().reload();
    }

    void logIn(const std::string& userid = "77") {
        GlobalModel::parseGlobalModelWithLoginDictionary({{"userid", userid}, {"password", "pw"}, {"realname", "张三"}});
    }

    // Shows `screen` at the root of a navigation controller in the key window.
    std::shared_ptr<ui::NavigationController> show(const ui::ViewControllerPtr& screen) {
        navigation = std::make_shared<ui::NavigationController>(screen);
        window = ui::test::showInWindow(navigation);
        delegate->window = window;
        return navigation;
    }

    bool waitFor(const std::function<bool()>& done, double seconds = tallyo::test::kPageWait) {
        return core::RunLoop::main().runUntil(done, seconds);
    }
    bool waitForRequests(const std::string& path, size_t count) {
        return waitFor([&] { return server.requestsTo(path).size() >= count; });
    }
    // The screen on top of the stack once transitions ended.
    ui::ViewControllerPtr top() {
        ui::test::settle();
        return navigation ? navigation->topViewController() : nullptr;
    }
    bool showsText(const std::string& text) {
        return waitFor([&] { return ui::test::findByText(text, window) != nullptr; }, tallyo::test::kPageWait);
    }

    LoopbackServer server;
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
};

// An article record as the lists get it.
inline Json article(int64_t id, const std::string& title = "文章", const Json& extra = Json::object()) {
    Json record = {{"a_id", id},   {"a_title", title},     {"a_image", ""},
                   {"a_tag", "保险相关"}, {"a_view_count", 10}, {"a_comment", 2},
                   {"type_id", 0}, {"url", "http://127.0.0.1:1/weiyuedu_info/" + std::to_string(id) + ".html"}};
    for (const auto& [key, value] : extra.items()) record[key] = value;
    return record;
}

inline Json articles(int64_t from, int64_t count) {
    Json list = Json::array();
    for (int64_t i = 0; i < count; ++i) list.push_back(article(from + i, "文章" + std::to_string(from + i)));
    return list;
}

}  // namespace tallyo::test
