#pragma once
// What the window's tests share: a key window with an empty screen, shown in a desktop window,
// and (for the tests that send real X events) the X input to it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/RunLoop.h"
#include "platform/desktop/Window.h"
#include "platform/ui/Color.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/XInput.h"
#include "support/Waits.h"

namespace tallyo::test {

// Shows `screen` in a desktop window, and waits until it is open.
inline void present(const std::shared_ptr<ui::Window>& screen, std::unique_ptr<desktop::Window>& shown) {
    shown = std::make_unique<desktop::Window>(screen);
    shown->present();
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return shown->isOpen(); }, tallyo::test::kPageWait));
}

// present(), then opens the X input to the window; the test is skipped where XTest is missing.
// Callers return after it when the test skipped or failed.
inline void presentWithInput(const std::shared_ptr<ui::Window>& screen, std::unique_ptr<desktop::Window>& shown,
                             std::unique_ptr<XInput>& input) {
    present(screen, shown);
    if (::testing::Test::HasFatalFailure()) return;
    input = std::make_unique<XInput>(*shown);
    if (!input->available()) GTEST_SKIP() << "no X server with XTest";
}

class DesktopWindowTest : public ::testing::Test {
protected:
    // `realInput`: the test sends real X events, and is skipped where XTest is missing.
    explicit DesktopWindowTest(bool realInput = true) : realInput_(realInput) {}

    // Subclasses that add content call this first and return when it skipped or failed.
    void SetUp() override {
        if (!desktop::initialise()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
        screen = std::make_shared<ui::Window>();
        screen->setBackgroundColor(ui::Color::white());
        screen->setRootViewController(std::make_shared<ui::ViewController>());
        screen->makeKeyAndVisible();
        root = screen->rootViewController()->view();
        if (realInput_)
            presentWithInput(screen, window, input);
        else
            present(screen, window);
    }

    // True when SetUp went through and the test body may build on it.
    bool ready() const { return !IsSkipped() && !HasFatalFailure(); }

    std::shared_ptr<ui::Window> screen;
    ui::ViewPtr root;
    std::unique_ptr<desktop::Window> window;
    std::unique_ptr<XInput> input;

private:
    bool realInput_;
};

}  // namespace tallyo::test
