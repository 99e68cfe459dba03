// The tallyo executable: runs the app's launch against its home, opens the desktop window and
// runs the loop until the window closes, or SIGINT or SIGTERM. Push messages dropped into the
// app home's PushInbox folder reach the app while it runs.
//   tallyo [--headless]
//   tallyo --screenshot NAME OUT.png [--value KEY=JSON]...
// --headless runs without a desktop window. --screenshot draws the screen registered as NAME in
// the logged-in state stored in the app home (never the launch advertisement), writes it to
// OUT.png and exits; a web screen is drawn once its page's first load ended. "home" is the
// launch's main interface once its first loads are drawn; "blank" is one frame with a line of
// text and no launch (the floor of start-up measurements). Each --value hands the screen a
// value as its openers would (QHScreenValues); JSON that does not parse is taken as a text.
// One run at a time on an app home: every run takes the home's lock first. A second start of
// the window on a home in use brings the running window forward where the desktop's session
// bus allows it (exit 0); otherwise, and for --headless and --screenshot, it says the app is
// already running there and exits 1 without touching the home. Runs on other homes go on.
#include <glib-unix.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/screens/AppScreens.h"
#include "foundation/QHHelper.h"
#include "platform/core/AppHome.h"
#include "platform/core/AppHomeLock.h"
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/desktop/AppInstance.h"
#include "platform/desktop/Screenshot.h"
#include "platform/desktop/Window.h"
#include "platform/render/TextLayoutSlices.h"
#include "platform/services/DesktopOpener.h"
#include "platform/services/PushInbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhotoPicker.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"

namespace {

// Runs on the main loop (GLib delivers the signal there), so stopping is safe.
gboolean stopOnSignal(gpointer) {
    core::RunLoop::main().stop();
    return G_SOURCE_CONTINUE;
}

// The floor of start-up measurements: process start, the font machinery and one frame with a
// line of text, without the app's launch.
class BlankFrameDelegate : public ui::ApplicationDelegate {
public:
    bool didFinishLaunching(const Json&) override {
        window = std::make_shared<ui::Window>();
        window->setBackgroundColor(ui::Color::white());
        window->setRootViewController(std::make_shared<ui::ViewController>());
        auto label = std::make_shared<ui::Label>();
        label->setFrame({0, 300, 375, 40});
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setText("Tallyo");
        window->rootViewController()->view()->addSubview(label);
        window->makeKeyAndVisible();
        return true;
    }

private:
    std::shared_ptr<ui::Window> window;
};

int usage() {
    std::cerr << "usage: tallyo [--headless]\n"
                 "       tallyo --screenshot NAME OUT.png [--value KEY=JSON]...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    std::string screenshotName;
    std::string screenshotPath;
    std::vector<std::pair<std::string, Json>> screenValues;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 2 < argc) {
            screenshotName = argv[i + 1];
            screenshotPath = argv[i + 2];
            i += 2;
        } else if (std::strcmp(argv[i], "--value") == 0 && i + 1 < argc) {
            std::string pair = argv[++i];
            auto equals = pair.find('=');
            if (equals == std::string::npos || equals == 0) return usage();
            std::string text = pair.substr(equals + 1);
            Json value = Json::parse(text, nullptr, false);
            if (value.is_discarded()) value = text;
            screenValues.emplace_back(pair.substr(0, equals), std::move(value));
        } else {
            return usage();
        }
    }
    const bool opensWindow = screenshotPath.empty() && !headless;

    // Before anything reads or writes the home. A screenshot run takes it too: drawn on a home
    // in use it would write the same stores as the window running there.
    const auto home = core::AppHome::root();
    // The home holds the person's password and records: one that others could change, or that
    // is not the person's, is not used (and not changed either).
    if (auto safe = core::AppHome::checkOwnerOnly(); !safe) {
        std::cerr << "tallyo: " << safe.error() << "\n";
        return 1;
    }
    core::AppHomeLock lock;
    auto locked = core::AppHomeLock::acquire(home, lock);
    if (!locked) {
        std::cerr << "tallyo: " << locked.error() << "\n";
        return 1;
    }
    if (locked.value() == core::AppHomeLock::Outcome::NoLocks) {
        // A file system without locks should not keep a person from the app: run unguarded.
        std::cerr << "tallyo: the file system of " << home.string() << " has no locks for it; running without the one-run guard\n";
    } else if (locked.value() == core::AppHomeLock::Outcome::HeldElsewhere) {
        if (opensWindow && desktop::presentRunningApp(home)) {
            std::cerr << "tallyo: already running on " << home.string() << "; its window was brought forward\n";
            return 0;
        }
        std::cerr << "tallyo: already running on " << home.string() << "\n";
        return 1;
    }
    // A home where nothing can be written would run and keep nothing of what the person does.
    if (auto writable = core::AppHome::checkWritable(); !writable) {
        std::cerr << "tallyo: " << writable.error() << "\n";
        return 1;
    }
    // What writes of a killed run left goes, before this run writes anything; only a run that
    // holds the home may: on a home without locks another run's writes may be under way.
    if (locked.value() == core::AppHomeLock::Outcome::Taken) core::removeCutWrites(home);

    if (opensWindow && !desktop::initialise()) {
        std::cerr << "tallyo: no display to open a window on (use --headless)\n";
        return 1;
    }
    // Registered before the launch, so that a second start during it finds this run on the bus
    // (its window shows once the launch is done).
    std::unique_ptr<desktop::AppInstance> instance;
    if (opensWindow) instance = std::make_unique<desktop::AppInstance>(home);

    registerAppScreens();
    // A person at the window picks from the desktop's Pictures folder; other runs (screenshots)
    // keep to the home's, so that what they draw depends on the home alone.
    if (opensWindow) ui::setLibraryFollowsDesktop(true);

    core::RunLoop& loop = core::RunLoop::main();
    std::shared_ptr<ui::ApplicationDelegate> delegate;
    if (screenshotName == desktop::kBlankScreen) {
        delegate = std::make_shared<BlankFrameDelegate>();
    } else {
        auto appDelegate = std::make_shared<AppDelegate>();
        // A screenshot draws the screen asked for, never the launch advertisement.
        appDelegate->showsLaunchAdvertisement = screenshotPath.empty();
        delegate = appDelegate;
    }
    auto& app = ui::Application::shared();
    app.setDelegate(delegate);
    app.launch(Json::object());
    services::handCallsToDesktop();

    if (!screenshotPath.empty()) {
        auto written = desktop::writeScreenshot(screenshotName, screenshotPath, 2, [&](const ui::ViewControllerPtr& screen) {
            for (const auto& [key, value] : screenValues) setScreenValue(screen, key, value);
        });
        app.terminate();
        if (!written) {
            std::cerr << "tallyo: " << written.error() << "\n";
            return 1;
        }
        return 0;
    }

    guint interrupt = g_unix_signal_add(SIGINT, stopOnSignal, nullptr);
    guint terminate = g_unix_signal_add(SIGTERM, stopOnSignal, nullptr);

    services::PushInbox inbox;
    if (auto watching = inbox.start(); !watching) std::cerr << "tallyo: " << watching.error() << "\n";

    std::unique_ptr<desktop::Window> window;
    if (!headless) {
        window = std::make_unique<desktop::Window>();
        window->onClose = [&loop] { loop.stop(); };
        instance->adopt(*window);
        window->present();
    }

    loop.run();

    inbox.stop();
    window.reset();
    instance.reset();
    app.terminate();
    g_source_remove(interrupt);
    g_source_remove(terminate);
    return 0;
}
