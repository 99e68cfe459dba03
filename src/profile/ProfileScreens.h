#pragma once

// Adds the Mine tab and its account, message and settings screens to ui::ScreenRegistry under
// their class names.
void registerProfileScreens();
