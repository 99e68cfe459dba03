#pragma once

// Adds the team work screens to ui::ScreenRegistry under their class names.
void registerTeamScreens();
