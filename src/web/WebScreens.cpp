#include "web/WebScreens.h"

#include "platform/ui/ScreenRegistry.h"

void registerWebScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    (void)registry;
}
