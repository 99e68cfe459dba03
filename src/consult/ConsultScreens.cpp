#include "consult/ConsultScreens.h"

#include "consult/QHAgentoneViewController.h"
#include "consult/QHChatViewController.h"
#include "consult/QHClientConsultDetailViewController.h"
#include "consult/QHClientConsultViewController.h"
#include "consult/QHClientOne2OneViewController.h"
#include "consult/QHCommonReplyViewController.h"
#include "consult/QHConsultViewController.h"
#include "consult/QHCreatePostViewController.h"
#include "consult/QHDialogueViewController.h"
#include "consult/QHMinePeersViewController.h"
#include "consult/QHMyJoinPeeViewController.h"
#include "consult/QHMyPeersDetailViewController.h"
#include "consult/QHPeersOnlineViewController.h"
#include "platform/ui/ScreenRegistry.h"

void registerConsultScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.add<QHAgentoneViewController>("QHAgentoneViewController");
    registry.add<QHChatViewController>("QHChatViewController");
    registry.add<QHClientConsultViewController>("QHClientConsultViewController");
    registry.add<QHCommonReplyViewController>("QHCommonReplyViewController");
    registry.add<QHEditCommonReplyViewController>("QHEditCommonReplyViewController");
    registry.add<QHConsultViewController>("QHConsultViewController");
    registry.add<QHClientConsultDetailViewController>("QHClientConsultDetailViewController");
    registry.add<QHClientOne2OneViewController>("QHClientOne2OneViewController");
    registry.add<QHMinePeersViewController>("QHMinePeersViewController");
    registry.add<QHMyJoinPeeViewController>("QHMyJoinPeeViewController");
    registry.add<QHMyPeersDetailViewController>("QHMyPeersDetailViewController");
    registry.add<QHPeersOnlineViewController>("QHPeersOnlineViewController");
    registry.add<QHCreatePostViewController>("QHCreatePostViewController");
    registry.add<QHDialogueViewController>("QHDialogueViewController");
}
