#pragma once
// Every library with screens adds them to ui::ScreenRegistry, so that routes, tabs, the page
// bridge and --screenshot find them by class name. Called once, before the launch.
void registerAppScreens();
