#include "rewards/RewardsScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "rewards/QHAlipayViewController.h"
#include "rewards/QHAuthPayViewController.h"
#include "rewards/QHCertificationViewController.h"
#include "rewards/QHRedGoodsSelectController.h"
#include "rewards/QHTallyoActivateViewController.h"

void registerRewardsScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.add<QHCertificationViewController>("QHCertificationViewController");
    registry.add<QHTallyoActivateViewController>("QHTallyoActivateViewController");
    registry.add<QHRedGoodsSelectController>("QHRedGoodsSelectController");
    registry.add<QHAlipayViewController>("QHAlipayViewController");
    registry.add<QHAuthPayViewController>("QHAuthPayViewController");
}
