#pragma once
// Registers the reading screens by class name (the reading tab, the news home, the reader and the
// lists and pages that hang from them).
void registerReadingScreens();
