#pragma once
// Rendering one screen without a desktop window: the named screen becomes the key window's
// root, the run loop settles, and the window is written as a PNG.
#include <string>

#include "platform/core/Result.h"

namespace desktop {

// The screen name "blank" keeps whatever the launch put in the key window.
inline constexpr const char* kBlankScreen = "blank";

// Needs a launched application with a key window. `name` is a screen registry class name or
// kBlankScreen; fails (writing nothing) for an unknown name or when there is no key window.
core::Result<void> writeScreenshot(const std::string& name, const std::string& path, double scale = 2);

}  // namespace desktop
