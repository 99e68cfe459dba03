/*
 * Enters nine web screen classes in the shared registry, each under its own class name as text,
 * and does nothing else.
 */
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

void registerWebScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    // The compiler does not compare the text with the type, so the two have to be kept in step by
    // hand when a class is renamed or added. Each type also needs its header included above.
    registry.add<QHUserAgreementViewController>("QHUserAgreementViewController");
    registry.add<QHGuideAdWebViewController>("QHGuideAdWebViewController");
    registry.add<QHHomeAdWebViewController>("QHHomeAdWebViewController");
    registry.add<QHIndustryDataViewController>("QHIndustryDataViewController");
    registry.add<QHIndustryDataWebViewController>("QHIndustryDataWebViewController");
    registry.add<QHNewhandViewController>("QHNewhandViewController");
    registry.add<QHCommonWebViewController>("QHCommonWebViewController");
    registry.add<QHSearchRenZhengViewController>("QHSearchRenZhengViewController");
    registry.add<QHMapWebViewController>("QHMapWebViewController");
}
