#pragma once
// Registers the lesson, piece and video screens with the screen registry.
void registerMediaScreens();
