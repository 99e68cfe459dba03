#pragma once
// Adds the proposal screens to ui::ScreenRegistry by class name.
void registerPlansScreens();
