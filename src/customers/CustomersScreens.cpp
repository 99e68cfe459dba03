#include "customers/CustomersScreens.h"

#include "customers/QHAddCustomerInfoViewController.h"
#include "customers/QHAddTalkInfoViewController.h"
#include "customers/QHChooseCustomerViewController.h"
#include "customers/QHCustomerViewController.h"
#include "customers/QHPersonAddTypeViewController.h"
#include "platform/ui/ScreenRegistry.h"

void registerCustomersScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.add<QHCustomerViewController>("QHCustomerViewController");
    registry.add<QHPersonAddTypeViewController>("QHPersonAddTypeViewController");
    registry.add<QHChooseCustomerViewController>("QHChooseCustomerViewController");
    registry.add<QHAddCustomerInfoViewController>("QHAddCustomerInfoViewController");
    registry.add<QHAddTalkInfoViewController>("QHAddTalkInfoViewController");
}
