#pragma once
// What the lesson, piece and video tests share: a logged-in (or not) app delegate with a window
// and a navigation stack, and a loopback server as the main base.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "media/MediaScreens.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/test/Driver.h"
#include "support/LoopbackServer.h"

namespace media_test {

class Fixture {
public:
    Fixture() {
        core::RunLoop::main().useVirtualClock();
        core::Settings::shared().set("api.mainBase", server.baseUrl());
        core::Settings::shared().set("audio.sink", "fakesink");
        registerMediaScreens();
        delegate = std::make_shared<AppDelegateBase>();
        ui::Application::shared().setDelegate(delegate);
        delegate->globalModel = std::make_shared<GlobalModel>();
        nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        delegate->window = ui::test::showInWindow(nav);
    }

    void logIn() { GlobalModel::parseGlobalModelWithLoginDictionary({{"userid", "77"}, {"password", "pw"}}); }
    std::shared_ptr<GlobalModel> user() const { return delegate->globalModel; }

    // Pushes `screen` and lets it settle.
    template <typename T>
    std::shared_ptr<T> push(std::shared_ptr<T> screen) {
        nav->pushViewController(screen, false);
        ui::test::settle();
        return screen;
    }
    // Audio keeps real time and starts on GStreamer's threads, which a busy machine can hold
    // back for seconds: the deadline only bounds a failure, the wait ends with the event.
    bool waitUntil(const std::function<bool()>& done, double seconds = 30) {
        return core::RunLoop::main().runUntil(done, seconds);
    }
    // Lets the loop turn for a while of real time.
    void run(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        waitUntil([&] { return std::chrono::steady_clock::now() >= until; }, seconds + 1);
    }

    tallyo::test::LoopbackServer server;
    std::shared_ptr<AppDelegateBase> delegate;
    std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace media_test
