#pragma once
// Registers the customer book's screens with the screen registry.
void registerCustomersScreens();
