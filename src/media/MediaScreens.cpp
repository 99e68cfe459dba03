/*
 * Puts ten screen classes into the shared screen registry, each under its own class name as text,
 * so the names here have to stay in step with the classes.
 */
#include "media/MediaScreens.h"

#include "media/QHInsuranceVideoViewController.h"
#include "media/QHInsuranceVideoWebViewController.h"
#include "media/QHIssuePieceViewController.h"
#include "media/QHListenDetailViewController.h"
#include "media/QHListenListViewController.h"
#include "media/QHManagePieceViewController.h"
#include "media/QHReadPieceViewController.h"
#include "media/QHReadVideoViewController.h"
#include "platform/ui/ScreenRegistry.h"

void registerMediaScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.add<QHListenDetailViewController>("QHListenDetailViewController");
    registry.add<QHListenListViewController>("QHListenListViewController");
    registry.add<QHReadPieceViewController>("QHReadPieceViewController");
    registry.add<QHIssuePieceViewController>("QHIssuePieceViewController");
    registry.add<QHManagePieceViewController>("QHManagePieceViewController");
    // This class and QHPieceFailedViewController have no include named after them above; their
    // declarations arrive through one of the other headers, so an include that seems to serve one
    // screen may be needed by these two.
    registry.add<QHMyPieceViewController>("QHMyPieceViewController");
    registry.add<QHPieceFailedViewController>("QHPieceFailedViewController");
    registry.add<QHInsuranceVideoViewController>("QHInsuranceVideoViewController");
    registry.add<QHInsuranceVideoWebViewController>("QHInsuranceVideoWebViewController");
    registry.add<QHReadVideoViewController>("QHReadVideoViewController");
}
