#pragma once
// "系统设置": the account and security page, the about page and the logout, which forgets the
// user on this device (push alias, stored record, saved password) and rebuilds the main
// interface with nobody logged in.
#include <memory>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class Switch;
}

class QHSystemSettingViewController : public QHBaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHSystemSettingViewController"; }
    std::shared_ptr<ui::TableView> table;

    void viewDidLoad() override;
    // Sends the anonymity choice; no row shows the switch.
    void onSwitchClick(bool on);
    void logout();

    int64_t numberOfSections(ui::TableView&) override { return 2; }
    int64_t numberOfRows(ui::TableView&, int64_t section) override { return section == 0 ? 1 : 2; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView&, const ui::IndexPath&) override;
    double heightForHeader(ui::TableView&, int64_t section) override { return section == 0 ? 10 : 5; }
    double heightForFooter(ui::TableView&, int64_t section) override { return section == 0 ? 5 : 0.01; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ui::ActionSheetDelegate
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;
};
