#pragma once
// What the insured person buys in a new proposal, clause by clause: name, payment period,
// shares and the annual premium (shares × the server's yearly price).
#include <memory>
#include <optional>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/ui/TableView.h"

namespace ui {
class Label;
}

class QHPlanInfomationDetailCell : public ui::TableViewCell {
public:
    explicit QHPlanInfomationDetailCell(std::string reuseIdentifier = "QHPlanInfomationDetailCell");
    const char* className() const override { return "QHPlanInfomationDetailCell"; }
    // The clause name's height as drawn plus 115.
    static double cellForHeight(const Json& record);
    // "insurecount" × "yearprice" as whole numbers; nullopt when the product does not fit.
    static std::optional<int64_t> yearPremium(const Json& record);

    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> payperiodLabel;
    std::shared_ptr<ui::Label> insurecountLabel;
    std::shared_ptr<ui::Label> yearpriceLabel;

    void updataData(const Json& record);
};

class QHPlanInformationDetailViewController : public QHBaseViewController,
                                              public QHScreenValues,
                                              public ui::TableViewDataSource,
                                              public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHPlanInformationDetailViewController"; }

    Json dataArray = Json::array();
    std::shared_ptr<ui::TableView> table;

    // QHScreenValues: "dataArray".
    void setScreenValue(const std::string& key, const Json& value) override {
        if (key == "dataArray" && value.is_array()) dataArray = value;
    }
    // ui::ViewController
    void viewDidLoad() override;
    // ui::TableViewDataSource
    int64_t numberOfSections(ui::TableView& tableView) override;
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override;
    double heightForFooter(ui::TableView& tableView, int64_t section) override;
    ui::ViewPtr viewForFooter(ui::TableView& tableView, int64_t section) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
};
