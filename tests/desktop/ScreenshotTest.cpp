/*
 * Checks that desktop::writeScreenshot turns a named screen into an image file, and that it
 * returns an error and leaves no file when it cannot. A test launches the shared application with
 * a delegate that puts up a white key window, then asks for screens by name. The success test
 * reads each file back to check its pixel size; the refusal test makes its first call before any
 * launch.
 */
#include "platform/desktop/Screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/render/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

class WindowDelegate : public ui::ApplicationDelegate {
public:
    // Held here so that a test can still look at the window's root controller after the
    // screenshots.
    std::shared_ptr<ui::Window> window;
    bool didFinishLaunching(const Json&) override {
        window = std::make_shared<ui::Window>();
        window->setBackgroundColor(ui::Color::white());
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
        return true;
    }
};

class LabelScreen : public ui::ViewController {
public:
    void viewDidLoad() override {
        ui::ViewController::viewDidLoad();
        view()->setBackgroundColor(ui::Color::rgb(0x2a7ae2));
    }
};

std::string outPath(const char* name) {
    // Each test process has its own app home.
    return (std::filesystem::path(std::getenv("TALLYO_HOME")) / name).string();
}

TEST(Screenshot, WritesTheBlankScreenAndRegisteredScreensAtTheirScale) {
    auto delegate = std::make_shared<WindowDelegate>();
    ui::Application::shared().setDelegate(delegate);
    ui::Application::shared().launch(Json::object());
    ui::ScreenRegistry::shared().add("TestBlueScreen", [] { return std::make_shared<LabelScreen>(); });

    struct Case {
        const char* screen;
        double scale;
        const char* file;
    } cases[] = {{"blank", 2, "tallyo-shot-blank.png"}, {"TestBlueScreen", 1, "tallyo-shot-blue.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        auto path = outPath(c.file);
        // A file left by an earlier run would otherwise pass for this call's output.
        std::filesystem::remove(path);
        auto written = desktop::writeScreenshot(c.screen, path, c.scale);
        ASSERT_TRUE(written) << written.error();
        auto image = render::Image::fromFile(path);
        ASSERT_TRUE(image);
        // The screen is 375 by 667 points, so scale 2 gives 750 by 1334 pixels and scale 1 gives
        // 375 by 667.
        EXPECT_EQ(image->pixelWidth(), 375 * c.scale);
        EXPECT_EQ(image->pixelHeight(), 667 * c.scale);
    }
    // The registered screen is the last case, so it is the one still at the window's root;
    // reordering the cases breaks this.
    EXPECT_TRUE(std::dynamic_pointer_cast<LabelScreen>(delegate->window->rootViewController()));
}

TEST(Screenshot, RefusesAnUnknownScreenOrAMissingWindowWithoutWriting) {
    auto path = outPath("tallyo-shot-none.png");
    std::filesystem::remove(path);
    EXPECT_FALSE(desktop::writeScreenshot("blank", path));  // nothing launched: no key window

    auto delegate = std::make_shared<WindowDelegate>();
    ui::Application::shared().setDelegate(delegate);
    ui::Application::shared().launch(Json::object());
    auto unknown = desktop::writeScreenshot("QHNoSuchScreen", path);
    ASSERT_FALSE(unknown);
    EXPECT_NE(unknown.error().find("QHNoSuchScreen"), std::string::npos);
    // Both refused calls were given this path, so one check covers them.
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
