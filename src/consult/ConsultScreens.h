#pragma once

// Adds the consultation and peer screens to ui::ScreenRegistry under their class names, so the
// tabs, routes, other features and `--screenshot` can open them.
void registerConsultScreens();
