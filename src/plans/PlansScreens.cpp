/*
 * Registers the proposal screens under their class names in the shared registry, so that code
 * holding just a name can reach them. It has to run before the first of these names is looked up.
 */
#include "plans/PlansScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "plans/QHPlanClauseListViewController.h"
#include "plans/QHPlanEditClauseViewController.h"
#include "plans/QHPlanEditContentController.h"
#include "plans/QHPlanInformationDetailViewController.h"
#include "plans/QHPlanPersonInfoViewController.h"
#include "plans/QHPlanPreViewViewController.h"
#include "plans/QHPlanPreviewEditorViewController.h"

void registerPlansScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    // The type and the text are independent: renaming a class leaves its key as it was, and
    // whoever opens the screen by name must use exactly this text.
    registry.add<QHPlanPersonInfoViewController>("QHPlanPersonInfoViewController");
    registry.add<QHPlanClauseListViewController>("QHPlanClauseListViewController");
    registry.add<QHPlanEditClauseViewController>("QHPlanEditClauseViewController");
    registry.add<QHPlanPreviewEditorViewController>("QHPlanPreviewEditorViewController");
    registry.add<QHPlanEditContentController>("QHPlanEditContentController");
    registry.add<QHPlanInformationDetailViewController>("QHPlanInformationDetailViewController");
    registry.add<QHPlanPreViewViewController>("QHPlanPreViewViewController");
}
