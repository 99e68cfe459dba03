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

namespace {
template <typename Screen>
void add(ui::ScreenRegistry& registry, const char* name) {
    registry.add(name, [] { return std::make_shared<Screen>(); });
}
}  // namespace

void registerShellScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    add<QHGuideViewController>(registry, "QHGuideViewController");
    add<QHHomeViewController>(registry, "QHHomeViewController");
    add<QHLoginViewController>(registry, "QHLoginViewController");
    add<QHVerifyLoginViewController>(registry, "QHVerifyLoginViewController");
    add<QHEditVerifyViewController>(registry, "QHEditVerifyViewController");
    add<QHNameSettingViewController>(registry, "QHNameSettingViewController");
    add<QHPasswordSettingViewController>(registry, "QHPasswordSettingViewController");
    add<QHRegisterViewController>(registry, "QHRegisterViewController");
    add<QHNewToolBoxViewController>(registry, "QHNewToolBoxViewController");
}
