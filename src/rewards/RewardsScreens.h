#pragma once
// Registers the certification, payment and reward screens with the screen registry.
void registerRewardsScreens();
