#pragma once
// Rendering one screen without a desktop window: the named screen becomes the key window's
// root, the run loop settles, and the window is written as a PNG.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Result.h"

namespace ui {
class ViewController;
}

namespace desktop {

// The screen name "blank" keeps whatever the launch put in the key window and draws it at once.
inline constexpr const char* kBlankScreen = "blank";
// "home" keeps the launch's key window too (the main interface on its home tab) and draws it
// once the screens' first loads are drawn.
inline constexpr const char* kHomeScreen = "home";
// "home-first" draws the launch's main interface as soon as its screens show their first
// content (cached lists or the first answers), without waiting for every load or fade.
inline constexpr const char* kHomeFirstScreen = "home-first";

// Needs a launched application with a key window. `name` is a screen registry class name,
// kBlankScreen, kHomeScreen or kHomeFirstScreen; fails (writing nothing) for an unknown name or when there is no
// key window. Except for kBlankScreen it waits (at most kContentWaitSeconds) until the screens
// that load their content say it is drawn (ui::PendingContent).
// `prepare` gets a registered screen after it is made and before its view loads (to hand it
// the values its openers would).
inline constexpr double kContentWaitSeconds = 20;
using PrepareScreen = std::function<void(const std::shared_ptr<ui::ViewController>&)>;
core::Result<void> writeScreenshot(const std::string& name, const std::string& path, double scale = 2,
                                   const PrepareScreen& prepare = {});

}  // namespace desktop
