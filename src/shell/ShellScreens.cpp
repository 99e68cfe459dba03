#include "shell/ShellScreens.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"
#include "shell/QHEditVerifyViewController.h"
#include "shell/QHGuideViewController.h"
#include "shell/QHHomeViewController.h"
#include "shell/QHLoginViewController.h"
#include "shell/QHNameSettingViewController.h"
#include "shell/QHNewToolBoxViewController.h"
#include "shell/QHPasswordSettingViewController.h"
#include "shell/QHRegisterViewController.h"
#include "shell/QHVerifyLoginViewController.h"

void registerShellScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    // Opened by name the guide is pushed over a screen: leaving it goes back there, as from the
    // About page; only the start-up's guide enters the app.
    registry.add("QHGuideViewController", [] {
        auto guide = std::make_shared<QHGuideViewController>();
        guide->from = 1;
        return guide;
    });
    registry.add<QHHomeViewController>("QHHomeViewController");
    registry.add<QHLoginViewController>("QHLoginViewController");
    registry.add<QHVerifyLoginViewController>("QHVerifyLoginViewController");
    registry.add<QHEditVerifyViewController>("QHEditVerifyViewController");
    registry.add<QHNameSettingViewController>("QHNameSettingViewController");
    registry.add<QHPasswordSettingViewController>("QHPasswordSettingViewController");
    registry.add<QHRegisterViewController>("QHRegisterViewController");
    registry.add<QHNewToolBoxViewController>("QHNewToolBoxViewController");
}
