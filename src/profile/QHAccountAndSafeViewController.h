#pragma once
// "账户与安全": the account's phone number and the way to a new login password through an SMS
// code sent to that number.
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/ui/TableView.h"

class QHAccountAndSafeViewController : public QHBaseViewController,
                                       public QHScreenValues,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHAccountAndSafeViewController"; }

    // The number to show and verify; the current user's when empty.
    std::string phone;
    void setPhone(const std::string& value) { phone = value; }
    std::shared_ptr<ui::TableView> table;
    std::string shownPhone() const;

    // QHScreenValues: "phone".
    void setScreenValue(const std::string& key, const Json& value) override;
    void viewDidLoad() override;

    int64_t numberOfRows(ui::TableView&, int64_t) override { return 4; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
};
