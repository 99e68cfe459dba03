#pragma once

// Adds the web page screens to ui::ScreenRegistry under their class names.
void registerWebScreens();
