#include "reading/ReadingScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "reading/QHReadInfoViewController.h"
#include "reading/QHReadMoreInfoViewController.h"
#include "reading/QHReadV6ViewController.h"
#include "reading/QHReadWebViewController.h"

void registerReadingScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.add<QHReadWebViewController>("QHReadWebViewController");
    registry.add<QHReadV6ViewController>("QHReadV6ViewController");
    registry.add<QHReadInfoViewController>("QHReadInfoViewController");
    registry.add<QHReadMoreInfoViewController>("QHReadMoreInfoViewController");
}
