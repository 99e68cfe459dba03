#include "web/WebScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "web/QHCommonWebViewController.h"
#include "web/QHGuideAdWebViewController.h"
#include "web/QHHomeAdWebViewController.h"
#include "web/QHIndustryDataViewController.h"
#include "web/QHIndustryDataWebViewController.h"
#include "web/QHMapWebViewController.h"
#include "web/QHNewhandViewController.h"
#include "web/QHSearchRenZhengViewController.h"
#include "web/QHUserAgreementViewController.h"

namespace {

template <typename Screen>
void add(ui::ScreenRegistry& registry, const char* name) {
    registry.add(name, [] { return std::make_shared<Screen>(); });
}

}  // namespace

void registerWebScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    add<QHUserAgreementViewController>(registry, "QHUserAgreementViewController");
    add<QHGuideAdWebViewController>(registry, "QHGuideAdWebViewController");
    add<QHHomeAdWebViewController>(registry, "QHHomeAdWebViewController");
    add<QHIndustryDataViewController>(registry, "QHIndustryDataViewController");
    add<QHIndustryDataWebViewController>(registry, "QHIndustryDataWebViewController");
    add<QHNewhandViewController>(registry, "QHNewhandViewController");
    add<QHCommonWebViewController>(registry, "QHCommonWebViewController");
    add<QHSearchRenZhengViewController>(registry, "QHSearchRenZhengViewController");
    add<QHMapWebViewController>(registry, "QHMapWebViewController");
}
