/*
 * Fills the shared screen registry with the reward, payment and certification controllers, each
 * under a string key. Code that knows only a key can then have the screen made without including
 * its header. The keys work only once registerRewardsScreens has run, so it must come before the
 * first lookup of one of them.
 */
#include "rewards/RewardsScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "rewards/QHAccountRechargeViewController.h"
#include "rewards/QHAlipayViewController.h"
#include "rewards/QHAuthPayViewController.h"
#include "rewards/QHAuthenUpgrateViewController.h"
#include "rewards/QHCertificationViewController.h"
#include "rewards/QHEventExplainViewController.h"
#include "rewards/QHInviteFriendViewController.h"
#include "rewards/QHMineRealNameController.h"
#include "rewards/QHOtherServiceViewController.h"
#include "rewards/QHRankingViewController.h"
#include "rewards/QHRedGoodsSelectController.h"
#include "rewards/QHRedGoodsViewController.h"
#include "rewards/QHShareAppViewController.h"
#include "rewards/QHShellPages.h"
#include "rewards/QHTaskHallViewController.h"
#include "rewards/QHTallyoActivateViewController.h"
#include "rewards/QHUserLevelInfoViewController.h"
#include "rewards/QHWhyNotMeViewController.h"

void registerRewardsScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    // The template argument fixes the type that is made, while the string is the key it is found
    // by. The compiler does not compare the two, so a misspelt key still builds and the screen is
    // simply not found under its right name.
    registry.add<QHCertificationViewController>("QHCertificationViewController");
    registry.add<QHTallyoActivateViewController>("QHTallyoActivateViewController");
    registry.add<QHRedGoodsSelectController>("QHRedGoodsSelectController");
    registry.add<QHAlipayViewController>("QHAlipayViewController");
    registry.add<QHAuthPayViewController>("QHAuthPayViewController");
    registry.add<QHAuthenUpgrateViewController>("QHAuthenUpgrateViewController");
    // No include above carries this class's name; its declaration arrives through one of the other
    // headers, so check for it before dropping an include that looks unneeded.
    registry.add<QHNormalUserViewController>("QHNormalUserViewController");
    registry.add<QHOtherServiceViewController>("QHOtherServiceViewController");
    // QHUserLevelInfoViewController::showActivity passes this same string to pushScreenNamed, so a
    // change to the key has to be made there too.
    registry.add<QHMineRealNameController>("QHMineRealNameController");
    registry.add<QHUserLevelInfoViewController>("QHUserLevelInfoViewController");
    registry.add<QHTaskHallViewController>("QHTaskHallViewController");
    registry.add<QHMyShellShopWebViewController>("QHMyShellShopWebViewController");
    registry.add<QHMyShellWebViewController>("QHMyShellWebViewController");
    registry.add<QHShareAppViewController>("QHShareAppViewController");
    registry.add<QHInviteFriendViewController>("QHInviteFriendViewController");
    registry.add<QHEventExplainViewController>("QHEventExplainViewController");
    registry.add<QHRankingViewController>("QHRankingViewController");
    registry.add<QHWhyNotMeViewController>("QHWhyNotMeViewController");
    registry.add<QHRedGoodsViewController>("QHRedGoodsViewController");
    registry.add<QHAccountRechargeViewController>("QHAccountRechargeViewController");
}
