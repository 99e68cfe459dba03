#pragma once
// A static page laying out a certification payment: the amount, red packets and balance, the
// rest to pay, the two method rows and "付费认证". Its figures are fixed and its pay button does
// nothing.
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"

namespace ui {
class Button;
}

class QHAuthPayViewController : public QHBaseViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHAuthPayViewController"; }

    Json receiveDict;
    std::vector<std::string> rowTexts;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Button> payBtn;
    // The two method buttons, once their rows were made (Alipay, WeChat Pay).
    std::vector<std::weak_ptr<ui::Button>> methodButtons;

    void payBtnClick() {}
    // Flips the tapped button's look only.
    void selectBtnClick(ui::Button& button);

    int64_t numberOfSections(ui::TableView& tableView) override { return 2; }
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override { return 3; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 0.01; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override { return 12; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void willDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    ui::TableViewCellPtr methodCells_[2];
};
