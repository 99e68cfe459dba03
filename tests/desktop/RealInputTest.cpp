// The desktop window driven as a person drives it: real pointer, wheel and key events through
// the X server (XTest), handled by GTK and the window's controllers.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/RunLoop.h"
#include "platform/desktop/Window.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/XInput.h"

namespace {

class RealInput : public ::testing::Test {
protected:
    void SetUp() override {
        if (!desktop::initialise()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
        screen = std::make_shared<ui::Window>();
        screen->setBackgroundColor(ui::Color::white());
        screen->setRootViewController(std::make_shared<ui::ViewController>());
        screen->makeKeyAndVisible();
        root = screen->rootViewController()->view();
        window = std::make_unique<desktop::Window>(screen);
        window->present();
        input = std::make_unique<tallyo::test::XInput>(*window);
        if (!input->available()) GTEST_SKIP() << "no X server with XTest";
    }

    std::shared_ptr<ui::Window> screen;
    ui::ViewPtr root;
    std::unique_ptr<desktop::Window> window;
    std::unique_ptr<tallyo::test::XInput> input;
};

TEST_F(RealInput, AClickOnAButtonIsOneTapAndAClickBesideItNone) {
    auto button = std::make_shared<ui::Button>(ui::Rect{100, 200, 120, 44});
    root->addSubview(button);
    int taps = 0;
    button->addTarget([&](ui::Control&) { ++taps; }, ui::TouchUpInside);

    struct Case {
        const char* what;
        ui::Point at;
        int taps;
    } cases[] = {
        {"on the button", {160, 222}, 1},
        {"beside it", {20, 20}, 1},
        {"on its edge", {101, 201}, 2},
    };
    for (const auto& c : cases) {
        input->click(c.at);
        input->sync();
        EXPECT_EQ(taps, c.taps) << c.what;
    }
}

TEST_F(RealInput, TypedTextReachesTheFieldClickedIntoThroughTheInputMethod) {
    auto field = std::make_shared<ui::TextField>(ui::Rect{20, 100, 300, 40});
    root->addSubview(field);
    input->typeText("lost");  // no field has focus yet
    input->click({100, 120});
    input->sync();
    ASSERT_EQ(screen->firstResponder(), field.get());
    input->typeText("Hi 5!");
    input->sync();
    EXPECT_EQ(field->text(), "Hi 5!");
}

}  // namespace
