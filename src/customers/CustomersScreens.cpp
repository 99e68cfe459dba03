/*
 * Fills the shared screen registry so that code holding only a class name can have the screen
 * made, as the nearby customers page does with names sent by its web page.
 */
#include "customers/CustomersScreens.h"

#include "customers/ClientCare.h"
#include "customers/ClientCareCards.h"
#include "customers/CustomerClassLists.h"
#include "customers/CustomerWebPages.h"

#include "customers/QHAddCalendarViewController.h"
#include "customers/QHAddCustomerInfoViewController.h"
#include "customers/QHAddPolicyViewController.h"
#include "customers/QHAddTalkInfoViewController.h"
#include "customers/QHChooseCustomerViewController.h"
#include "customers/QHCustomerHomeViewController.h"
#include "customers/QHCustomerViewController.h"
#include "customers/QHGreetingViewController.h"
#include "customers/QHPersonAddTypeViewController.h"
#include "customers/QHPolicyListViewController.h"
#include "customers/QHRemindCareViewController.h"
#include "customers/QHSendRemindViewController.h"
#include "platform/ui/ScreenRegistry.h"

// Has to run before the first lookup by name: showActivityWithArguments() gives up silently when
// make() returns nothing, so a screen left out here shows no error, only a tap without effect.
void registerCustomersScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    // The type says what gets built and the string is the key it is looked up by. The compiler
    // doesn't compare the two, so a typo in a string still builds and shows up only when that name
    // is requested.
    registry.add<QHCustomerViewController>("QHCustomerViewController");
    registry.add<QHPersonAddTypeViewController>("QHPersonAddTypeViewController");
    registry.add<QHChooseCustomerViewController>("QHChooseCustomerViewController");
    registry.add<QHAddCustomerInfoViewController>("QHAddCustomerInfoViewController");
    registry.add<QHAddTalkInfoViewController>("QHAddTalkInfoViewController");
    registry.add<QHAddCalendarViewController>("QHAddCalendarViewController");
    registry.add<QHSendRemindViewController>("QHSendRemindViewController");
    registry.add<QHAddPolicyViewController>("QHAddPolicyViewController");
    registry.add<QHPolicyListViewController>("QHPolicyListViewController");
    registry.add<QHGreetingViewController>("QHGreetingViewController");
    registry.add<QHCustomerHomeViewController>("QHCustomerHomeViewController");
    registry.add<QHRemindCareViewController>("QHRemindCareViewController");
    // This class and the next two return the same text from className(), so a changed name has to
    // be changed in both places.
    registry.add<QHNearCustomersViewController>("QHNearCustomersViewController");
    registry.add<QHCustomizationViewController>("QHCustomizationViewController");
    registry.add<QHCustomerDataViewController>("QHCustomerDataViewController");
    registry.add<QHProspectListViewController>("QHProspectListViewController");
    registry.add<QHSearchCustomerViewController>("QHSearchCustomerViewController");
    registry.add<QHGreetCardListViewController>("QHGreetCardListViewController");
    registry.add<QHClientCareViewController>("QHClientCareViewController");
    registry.add<QHClientDetailViewController>("QHClientDetailViewController");
}
