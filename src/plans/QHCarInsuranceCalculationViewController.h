#pragma once
// The car-insurance form ("车险计算"): insurer, region, pick-up month, price, claims, vehicle type,
// the compulsory insurance with its price and discount, nine optional coverages and the
// commercial discount; "查看结果" has the server price the form and opens the quote page.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/DataPickerView.h"
#include "foundation/QHBaseViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "plans/QHCarChoosers.h"
#include "shell/QHCompanyListViewControllerDelegate.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// A form row with a check button on the left, a title and a value.
class QHComplexSelectCell : public ui::TableViewCell {
public:
    explicit QHComplexSelectCell(std::string reuseIdentifier);
    const char* className() const override { return "QHComplexSelectCell"; }
    static double cellForHeight() { return 45; }
    std::shared_ptr<ui::Button> complexBtn;
    std::shared_ptr<ui::Label> txtLabel;
    std::shared_ptr<ui::Label> valueLabel;
    std::shared_ptr<ui::View> line;
};

class QHCarInsuranceCalculationViewController : public QHBaseViewController,
                                                public ui::TableViewDataSource,
                                                public ui::TableViewDelegate,
                                                public ui::TextFieldDelegate,
                                                public QHCompanyListViewControllerDelegate,
                                                public DataPickerViewDelegate,
                                                public QHCarVehicleTypeViewControllerDelegate,
                                                public QHThirdCoverageViewControllerDelegate,
                                                public QHDiscountViewControllerDelegate {
public:
    const char* className() const override { return "QHCarInsuranceCalculationViewController"; }

    // The form state, and the exact parameters of the quote request.
    Json dictionary = Json::object();
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<DataPickerView> dataView;
    int64_t selectDiscount = 0;

    static std::string getTitleWithIndexPath(int64_t row);
    void initDictionaryData();
    void getCarForcedInsure(int64_t typeId);
    void resultBtnClick();
    void complexBtnClick(ui::Button& sender);
    void madeInChinaBtn(ui::Button& sender);
    void getTextFieldText(const core::Notification& note);
    void getCityMessage(const Json& region);
    bool isQuoting() const { return quoting_; }

    // Answers of the choosers.
    void getTheSelectedCompantMessage(const Json& company) override;
    void dataPickerViewSelectDate(const std::string& date) override;
    void dataPickerViewcancelBtnClick() override;
    void getCarVehicleTypeMessage(const Json& vehicleType) override;
    void getThirdCoverageMessage(const Json& coverage) override;
    void getDiscountMessage(const std::string& discount) override;
    // QHBaseViewController (the two sheets)
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;

    // ui::ViewController
    void viewDidLoad() override;
    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override { return 18; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return 50; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TextFieldDelegate
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    void toggleRow(int64_t row, ui::Button& button);
    void slideDatePanel(bool up);
    void fillComplexRow(QHComplexSelectCell& cell, int64_t row);

    std::vector<core::Observer> observers_;
    uint64_t priceSerial_ = 0;
    bool quoting_ = false;
};
