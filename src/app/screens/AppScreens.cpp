/*
 * Gathers the screen registrations of the app's feature areas into one call. main makes it before
 * the launch and before a screenshot looks up its screen by name, so a new area's registration has
 * to be added here.
 */
#include "app/screens/AppScreens.h"

#include "consult/ConsultScreens.h"
#include "customers/CustomersScreens.h"
#include "media/MediaScreens.h"
#include "microsite/MicrositeScreens.h"
#include "plans/PlansScreens.h"
#include "profile/ProfileScreens.h"
#include "reading/ReadingScreens.h"
#include "rewards/RewardsScreens.h"
#include "shell/ShellScreens.h"
#include "team/TeamScreens.h"
#include "web/WebScreens.h"

void registerAppScreens() {
    registerWebScreens();
    registerShellScreens();
    registerPlansScreens();
    registerCustomersScreens();
    registerConsultScreens();
    registerReadingScreens();
    registerTeamScreens();
    registerMicrositeScreens();
    registerMediaScreens();
    registerProfileScreens();
    registerRewardsScreens();
}
