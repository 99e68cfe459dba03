/*
 * Enters the micro-site's screens in the shared screen registry, each class under its own name as
 * text. Registering builds no list or page here; it only ties a name to a type, so it has to run
 * before a screen is looked up by one of these names.
 */
#include "microsite/MicrositeScreens.h"

#include "microsite/QHECodeViewController.h"
#include "microsite/QHEditTagViewController.h"
#include "microsite/QHMyProductWebViewController.h"
#include "microsite/QHMySkinViewController.h"
#include "microsite/QHMyVemoKvtViewController.h"
#include "microsite/QHSkinStoreViewController.h"
#include "microsite/QHVemoCodeViewController.h"
#include "microsite/QHVemoManageViewController.h"
#include "platform/ui/ScreenRegistry.h"

// The compiler does not compare the text with the class beside it. When a class is renamed, its
// text must stay the name that lookups use, and a new screen needs its own line here to be found
// by name.
void registerMicrositeScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.add<QHVemoManageViewController>("QHVemoManageViewController");
    registry.add<QHVemoManageListViewController>("QHVemoManageListViewController");
    registry.add<QHVemoPermissionViewController>("QHVemoPermissionViewController");
    registry.add<QHMyVemoKvtViewController>("QHMyVemoKvtViewController");
    registry.add<QHVemoCodeViewController>("QHVemoCodeViewController");
    registry.add<QHMyProductWebViewController>("QHMyProductWebViewController");
    registry.add<QHgetAllCompanyWebViewController>("QHgetAllCompanyWebViewController");
    registry.add<QHSelectProdectWebViewController>("QHSelectProdectWebViewController");
    registry.add<QHSkinStoreViewController>("QHSkinStoreViewController");
    registry.add<QHMySkinViewController>("QHMySkinViewController");
    registry.add<QHEditTagViewController>("QHEditTagViewController");
    registry.add<QHECodeViewController>("QHECodeViewController");
}
