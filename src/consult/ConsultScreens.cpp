/*
 * Ties each screen class to the string it is opened by, in one call that has to come before any
 * lookup of these names.
 */
#include "consult/ConsultScreens.h"

#include "consult/QHClientConsultDetailViewController.h"
#include "consult/QHClientOne2OneViewController.h"
#include "consult/QHConsultViewController.h"
#include "consult/QHDialogueViewController.h"
#include "consult/QHMyJoinPeeViewController.h"
#include "consult/QHPeersOnlineViewController.h"
#include "platform/ui/ScreenRegistry.h"

// The names are plain strings, so the compiler won't notice a mismatch: renaming one here means
// changing each route or pushScreen call that uses it.
void registerConsultScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.add<QHConsultViewController>("QHConsultViewController");
    registry.add<QHClientConsultDetailViewController>("QHClientConsultDetailViewController");
    registry.add<QHClientOne2OneViewController>("QHClientOne2OneViewController");
    registry.add<QHMyJoinPeeViewController>("QHMyJoinPeeViewController");
    registry.add<QHPeersOnlineViewController>("QHPeersOnlineViewController");
    registry.add<QHDialogueViewController>("QHDialogueViewController");
}
