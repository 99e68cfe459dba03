#pragma once
// Adds the micro-site's screens to ui::ScreenRegistry (routes and the home tool open them by
// class name).
void registerMicrositeScreens();
