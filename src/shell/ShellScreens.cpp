#include "shell/ShellScreens.h"

#include "platform/ui/ScreenRegistry.h"

void registerShellScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    (void)registry;
}
