/*
 * Ties fourteen team screens to the names by which the shared registry knows them. Each call pairs
 * a controller type with a string spelled like the type, and the compiler does not compare the
 * two, so renaming a class leaves its string as it was. The report and search controllers have no
 * include of their own name: their declarations come in through the headers above.
 */
#include "team/TeamScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "team/QHMyArchiveJobPlanController.h"
#include "team/QHMyArchivePlanCreatController.h"
#include "team/QHMyTeamAddressBookController.h"
#include "team/QHMyTeamCreatController.h"
#include "team/QHMyTeamDataAndResultController.h"
#include "team/QHMyTeamJobPlanController.h"
#include "team/QHMyTeamManageMemberController.h"
#include "team/QHMyTeamMemberSelectController.h"
#include "team/QHMyTeamMovementWebController.h"
#include "team/QHMyTeamTaskController.h"

// A further screen needs its own add here, with its class declaration reachable from the includes.
// The registry is reached through shared(), so callers pass nothing in.
void registerTeamScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.add<QHMyTeamAddressBookController>("QHMyTeamAddressBookController");
    registry.add<QHMyTeamManageMemberController>("QHMyTeamManageMemberController");
    registry.add<QHMyTeamJobPlanController>("QHMyTeamJobPlanController");
    registry.add<QHMyTeamJobReportController>("QHMyTeamJobReportController");
    registry.add<QHMyTeamJobPlanSearchController>("QHMyTeamJobPlanSearchController");
    registry.add<QHMyTeamJobReportSearchController>("QHMyTeamJobReportSearchController");
    registry.add<QHMyArchiveJobPlanController>("QHMyArchiveJobPlanController");
    registry.add<QHMyArchiveJobReportController>("QHMyArchiveJobReportController");
    registry.add<QHMyArchivePlanCreatController>("QHMyArchivePlanCreatController");
    registry.add<QHMyTeamTaskController>("QHMyTeamTaskController");
    registry.add<QHMyTeamMemberSelectController>("QHMyTeamMemberSelectController");
    registry.add<QHMyTeamDataAndResultController>("QHMyTeamDataAndResultController");
    registry.add<QHMyTeamCreatController>("QHMyTeamCreatController");
    registry.add<QHMyTeamMovementWebController>("QHMyTeamMovementWebController");
}
