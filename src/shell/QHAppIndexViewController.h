#pragma once
// The root of the main interface: four tabs, each a navigation stack around its root screen.
// Tabs that need a user open the login screen instead when nobody is logged in.
#include <memory>

#include "platform/ui/TabBarController.h"

class QHAppIndexViewController : public ui::TabBarController,
                                 public ui::TabBarControllerDelegate {
public:
    const char* className() const override { return "QHAppIndexViewController"; }

    void viewDidLoad() override;
    // Presents a navigation controller around a new login screen on the window's root.
    void goToLogin();

    // ui::TabBarControllerDelegate
    bool shouldSelectViewController(ui::TabBarController& tabs, const ui::ViewControllerPtr& vc) override;
    void didSelectViewController(ui::TabBarController& tabs, const ui::ViewControllerPtr& vc) override;
};
