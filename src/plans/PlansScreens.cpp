#include "plans/PlansScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "plans/QHBusinessPlanViewController.h"
#include "plans/QHCarChoosers.h"
#include "plans/QHCarInsuranceCalculationViewController.h"
#include "plans/QHCarInsurancePlanViewController.h"
#include "plans/QHMyPlanBookViewController.h"
#include "plans/QHCarInsurancePreViewViewController.h"
#include "plans/QHCompanyBoxViewController.h"
#include "plans/QHCompanyListViewController.h"
#include "plans/QHGetProductInfoWebViewController.h"
#include "plans/QHPlanCompanyListViewController.h"
#include "plans/QHPlanCompareViewController.h"
#include "plans/QHPlanEditThemeBgViewController.h"
#include "plans/QHPlanPicChooseViewController.h"
#include "plans/QHPlanVideoChooseViewController.h"
#include "plans/QHPlanTermCompareViewController.h"
#include "plans/QHLifeInsurancePlanViewController.h"
#include "plans/QHNewPlanViewController.h"
#include "plans/QHProductLibraryViewController.h"
#include "plans/QHProductWebPages.h"
#include "plans/QHPlanClauseListViewController.h"
#include "plans/QHPlanEditClauseViewController.h"
#include "plans/QHPlanEditContentController.h"
#include "plans/QHPlanInformationDetailViewController.h"
#include "plans/QHPlanPersonInfoViewController.h"
#include "plans/QHPlanPreViewViewController.h"
#include "plans/QHPlanPreviewEditorViewController.h"

void registerPlansScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.add<QHPlanPersonInfoViewController>("QHPlanPersonInfoViewController");
    registry.add<QHPlanClauseListViewController>("QHPlanClauseListViewController");
    registry.add<QHPlanEditClauseViewController>("QHPlanEditClauseViewController");
    registry.add<QHPlanPreviewEditorViewController>("QHPlanPreviewEditorViewController");
    registry.add<QHPlanEditContentController>("QHPlanEditContentController");
    registry.add<QHPlanInformationDetailViewController>("QHPlanInformationDetailViewController");
    registry.add<QHPlanPreViewViewController>("QHPlanPreViewViewController");
    registry.add<QHCompanyBoxViewController>("QHCompanyBoxViewController");
    registry.add<QHNewPlanViewController>("QHNewPlanViewController");
    registry.add<QHBusinessPlanViewController>("QHBusinessPlanViewController");
    registry.add<QHProductLibraryViewController>("QHProductLibraryViewController");
    registry.add<QHLifeInsurancePlanViewController>("QHLifeInsurancePlanViewController");
    registry.add<QHPlanTermCompareViewController>("QHPlanTermCompareViewController");
    registry.add<QHPlanCompareViewController>("QHPlanCompareViewController");
    registry.add<QHCompanyListViewController>("QHCompanyListViewController");
    registry.add<QHPlanCompanyListViewController>("QHPlanCompanyListViewController");
    registry.add<QHPlanCompanyChooseController>("QHPlanCompanyChooseController");
    registry.add<QHPlanEditThemeBgViewController>("QHPlanEditThemeBgViewController");
    registry.add<QHPlanPicChooseViewController>("QHPlanPicChooseViewController");
    registry.add<QHPlanVideoChooseViewController>("QHPlanVideoChooseViewController");
    registry.add<QHCorrectProdectWebViewController>("QHCorrectProdectWebViewController");
    registry.add<QHProductFeedbackViewController>("QHProductFeedbackViewController");
    registry.add<QHPlanRewardViewController>("QHPlanRewardViewController");
    registry.add<QHGetProductInfoWebViewController>("QHGetProductInfoWebViewController");
    registry.add<QHCarInsurancePreViewViewController>("QHCarInsurancePreViewViewController");
    registry.add<QHCarInsuranceCalculationViewController>("QHCarInsuranceCalculationViewController");
    registry.add<QHCarVehicleTypeViewController>("QHCarVehicleTypeViewController");
    registry.add<QHThirdCoverageViewController>("QHThirdCoverageViewController");
    registry.add<QHDiscountViewController>("QHDiscountViewController");
    registry.add<QHCarInsurancePlanViewController>("QHCarInsurancePlanViewController");
    registry.add<QHMyPlanBookViewController>("QHMyPlanBookViewController");
}
