/*
 * Records process-wide state when a test starts and puts it back when the test ends, through a
 * single gtest listener whose fields hold the record. The end handler depends on its order: it
 * first stops running work and closes windows, then runs the steps that other support code
 * registered, and only then looks for alerts and screens that are still there. After that the
 * saved handlers, registry, screen and environment go back. The remaining functions install the
 * listener, add steps to its list, run a body in a child process and decode a test's own picture.
 */
#include "support/TestHygiene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <ctime>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ViewController.h"
#include "support/TestHome.h"

namespace tallyo::test {

namespace {

// The list is built on first use, so a step can be added from another file's static initialiser
// whatever the order of initialisation.
std::vector<std::function<void()>>& steps() {
    static std::vector<std::function<void()>> list;
    return list;
}

// The map sorts and counts the names: "B", "A", "B" gives "A, B ×2". The write position is 0 only
// before the first name, which keeps the comma off the front.
std::string describe(const std::vector<std::string>& names) {
    std::map<std::string, int> counts;
    for (const auto& name : names) ++counts[name];
    std::ostringstream text;
    for (const auto& [name, count] : counts) {
        if (text.tellp() > 0) text << ", ";
        text << name;
        if (count > 1) text << " ×" << count;
    }
    return text.str();
}

// Keeps an unset variable (nullopt) apart from one set to an empty text. The value is copied
// because a later setenv may invalidate the pointer getenv gave.
std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
}

class Hygiene : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        // The first test gets the home the environment made; each later one a new one.
        if (started_++ > 0) freshHome();
        core::Settings::shared().reload();
        auto& app = ui::Application::shared();
        openURL_ = app.openURLHandler;
        canOpenURL_ = app.canOpenURLHandler;
        onRegister_ = app.onRegisterForRemoteNotifications;
        resources_ = environment("TALLYO_RESOURCES");
        zone_ = environment("TZ");
        registry_ = ui::ScreenRegistry::shared();
        screenSize_ = ui::Screen::size();
        screenScale_ = ui::Screen::scale();
        // Screens alive before the test are not charged to it: with a baseline of 2, ending at 2
        // passes and ending at 3 fails.
        baseline_ = ui::ViewController::liveControllerCount();
    }

    // gtest calls this after the fixture object is destroyed, so screens held only by fixture
    // members are already released when they are counted below.
    void OnTestEnd(const ::testing::TestInfo&) override {
        auto& loop = core::RunLoop::main();
        auto& app = ui::Application::shared();
        ui::finishPendingTransitions();
        ui::finishPendingAnimations();
        ui::AlertView::removeAll();
        ui::ActionSheet::removeAll();
        ui::Clipboard::shared().clear();
        app.closeAllWindows();

        // Answers still on their way are dropped, and what their blocks hold is let go on the
        // main thread once the transfer ends.
        auto& http = net::HttpClient::shared();
        http.cancelAll();
        // Runs the loop instead of blocking, so that main-thread work can finish the transfers.
        // After 10 seconds the teardown goes on regardless.
        loop.runUntil([&] { return http.activeCount() == 0; }, 10);
        loop.invalidateAllTimers();
        loop.useRealClock();
        loop.drain();
        // Steps run in the order they were added. The drain before them empties what the test
        // queued, the one after them what the steps queued.
        for (const auto& step : steps()) step();
        loop.drain();

        // Alerts were already removed at the top, so one found here appeared during the teardown.
        // It is removed again so that the next test does not start with it.
        bool alertLeft = !ui::AlertView::visibleAlerts().empty() || !ui::ActionSheet::visibleSheets().empty();
        if (alertLeft) {
            ADD_FAILURE() << "an alert was queued after the test's windows closed (something of the test still runs)";
            ui::AlertView::removeAll();
            ui::ActionSheet::removeAll();
        }
        if (ui::ViewController::liveControllerCount() > baseline_) {
            ADD_FAILURE() << "screens outlived the test (a cycle through a callback or an observer keeps them): "
                          << describe(ui::ViewController::liveControllerNames());
        }

        app.closeAllWindows();
        // The saved handlers are assigned after reset(), so the values from the test's start are
        // the ones that stand.
        app.reset();
        app.openURLHandler = openURL_;
        app.canOpenURLHandler = canOpenURL_;
        app.onRegisterForRemoteNotifications = onRegister_;
        ui::ScreenRegistry::shared() = registry_;
        ui::Screen::setSize(screenSize_);
        ui::Screen::setScale(screenScale_);
        if (environment("TALLYO_RESOURCES") != resources_) {
            restore("TALLYO_RESOURCES", resources_);
            core::Bundle::reset();
        }
        // Setting TZ alone is not enough: the C library keeps the zone it has already read until
        // tzset() runs.
        if (environment("TZ") != zone_) {
            restore("TZ", zone_);
            tzset();
        }
        core::Settings::shared().reload();
    }

private:
    int started_ = 0;
    size_t baseline_ = 0;
    std::function<bool(const std::string&)> openURL_;
    std::function<bool(const std::string&)> canOpenURL_;
    std::function<void()> onRegister_;
    ui::ScreenRegistry registry_;
    ui::Size screenSize_;
    double screenScale_ = 1;
    std::optional<std::string> resources_;
    std::optional<std::string> zone_;  // stand-ins a test registers go with it
};

}  // namespace

// gtest owns and deletes the listener. It passes end events to listeners in reverse order, so this
// appended one adds its failures before the default printer reports the test's result.
void installTestHygiene() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new Hygiene);
    // The release build has no assertions: this is how a screen that decodes a picture from
    // outside on the main thread fails its tests.
    render::setMainThreadDecodeCheck([] {
        ADD_FAILURE() << "a picture from outside was decoded on the main thread (decode it on a worker, as the image "
                         "loader does; read only its size with Image::sizeFromData)";
    });
}

// The "threadsafe" style starts the binary again and runs the test up to this point in the child,
// so code before the call runs there too. The body's failures become exit code 1, which fails the
// expectation here. _Exit skips exit handlers and static destructors and does not flush stdio,
// hence the fflush.
void inOwnProcess(const std::function<void()>& body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::fflush(stdout);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

void addHygieneStep(std::function<void()> step) { steps().push_back(std::move(step)); }

// The guard is a named local so that it lives until the decode in the return statement is done.
std::shared_ptr<const render::Image> pictureFromBytes(std::string_view bytes) {
    render::MainThreadDecodeAllowed testsOwn;
    return render::Image::fromData(bytes);
}

}  // namespace tallyo::test
