#include "profile/ProfileScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "profile/QHAccountAndSafeViewController.h"
#include "profile/QHMessageCategoryViewController.h"
#include "profile/QHMineSettingViewController.h"
#include "profile/QHMineViewController.h"
#include "profile/QHMyMessageViewController.h"
#include "profile/QHSystemSettingViewController.h"

void registerProfileScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.add<QHMineViewController>("QHMineViewController");
    registry.add<QHMineSettingViewController>("QHMineSettingViewController");
    registry.add<QHMessageCategoryViewController>("QHMessageCategoryViewController");
    registry.add<QHMyMessageViewController>("QHMyMessageViewController");
    registry.add<QHAccountAndSafeViewController>("QHAccountAndSafeViewController");
    registry.add<QHSystemSettingViewController>("QHSystemSettingViewController");
}
