/*
 * Makes the profile screens available by name, by adding each class to the shared screen registry
 * under a string equal to its class name. Code that wants a screen asks the registry for that
 * string and needs no header of the class. The registration has to run before the first such
 * request: a tapped push message, for example, opens nothing when the registry has no screen for
 * its name.
 */
#include "profile/ProfileScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "profile/QHAboutTallyoViewController.h"
#include "profile/QHAccountAndSafeViewController.h"
#include "profile/QHFeedBackListViewController.h"
#include "profile/QHFeedbackViewController.h"
#include "profile/QHInsureIdeaViewController.h"
#include "profile/QHMessageCategoryViewController.h"
#include "profile/QHMineSettingViewController.h"
#include "profile/QHMyCollectSearchController.h"
#include "profile/QHMyCollectViewController.h"
#include "profile/QHMineViewController.h"
#include "profile/QHMyMessageViewController.h"
#include "profile/QHSystemSettingViewController.h"
#include "profile/QHTLHelpWebViewController.h"
#include "profile/ReminderScreens.h"

// The compiler does not compare these strings with the ones callers use, so a renamed screen needs
// the same change at each place that asks for it.
void registerProfileScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.add<QHMineViewController>("QHMineViewController");
    registry.add<QHMineSettingViewController>("QHMineSettingViewController");
    registry.add<QHMessageCategoryViewController>("QHMessageCategoryViewController");
    registry.add<QHMyMessageViewController>("QHMyMessageViewController");
    registry.add<QHAccountAndSafeViewController>("QHAccountAndSafeViewController");
    registry.add<QHFeedbackViewController>("QHFeedbackViewController");
    // Message type 11 opens this screen by exactly this spelling, with a capital B unlike the
    // entry above.
    registry.add<QHFeedBackListViewController>("QHFeedBackListViewController");
    registry.add<QHAboutTallyoViewController>("QHAboutTallyoViewController");
    registry.add<QHTLHelpWebViewController>("QHTLHelpWebViewController");
    registry.add<QHInsureIdeaViewController>("QHInsureIdeaViewController");
    registry.add<QHMyCollectViewController>("QHMyCollectViewController");
    // Opened only by name, from the nearby-customers page.
    registry.add<QHNewMessageRemindViewController>("QHNewMessageRemindViewController");
    registry.add<QHDNDModelViewController>("QHDNDModelViewController");
    registry.add<QHMyCollectSearchController>("QHMyCollectSearchController");
    registry.add<QHSystemSettingViewController>("QHSystemSettingViewController");
}
