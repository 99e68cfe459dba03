#include "consult/ConsultScreens.h"

#include "platform/ui/ScreenRegistry.h"

void registerConsultScreens() {
    [[maybe_unused]] auto& registry = ui::ScreenRegistry::shared();
}
