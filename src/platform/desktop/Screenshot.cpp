#include "platform/desktop/Screenshot.h"

#include "platform/core/RunLoop.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/Application.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace desktop {

namespace {
// Long enough for a screen's start-up tasks and short animations, short enough for scripts.
constexpr double kSettleSeconds = 0.5;
}  // namespace

core::Result<void> writeScreenshot(const std::string& name, const std::string& path, double scale,
                                   const PrepareScreen& prepare) {
    auto window = ui::Application::shared().keyWindow();
    if (!window) return core::fail("there is no key window to draw");
    auto& loop = core::RunLoop::main();
    const bool launchScreen = name == kBlankScreen || name == kHomeScreen || name == kHomeFirstScreen;
    if (!launchScreen) {
        auto screen = ui::ScreenRegistry::shared().make(name);
        if (!screen) return core::fail("no screen is registered under the name \"" + name + "\"");
        if (prepare) prepare(screen);
        window->setRootViewController(screen);
        // Let the new screen's posted work and quick animations finish before drawing.
        const double until = loop.now() + kSettleSeconds;
        loop.runUntil([&] { return loop.now() >= until; }, kSettleSeconds + 1);
    }
    if (name == kHomeFirstScreen) {
        loop.runUntil([] { return ui::PendingContent::liveCount() > 0 && ui::PendingContent::allFirstDrawn(); },
                      kContentWaitSeconds);
    } else if (name != kBlankScreen) {
        const bool needsOwner = name == kHomeScreen;
        loop.runUntil([&] { return (!needsOwner || ui::PendingContent::liveCount() > 0) && ui::PendingContent::allDrawn(); },
                      kContentWaitSeconds);
        // What the last answers handed to the main queue (ticker lines, decoded pictures).
        loop.drain();
        // Rows a reload replaced fade out over the new ones; draw once they are gone.
        loop.runUntil([] { return ui::ListAnimation::runningCount() == 0; }, 2);
    }
    window->layoutIfNeeded();
    return render::writePNG(*window, path, scale);
}

}  // namespace desktop
