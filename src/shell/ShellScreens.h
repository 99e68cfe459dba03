#pragma once

// Adds the shell's screens (home, launch, guide, registration, toolbox…) to ui::ScreenRegistry
// under their class names, so routes, tabs and `--screenshot` can open them.
void registerShellScreens();
