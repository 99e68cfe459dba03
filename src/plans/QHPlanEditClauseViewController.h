#pragma once
// The clause form: one section per chosen clause with the rows the clause's details offer
// (period, units or amount, premium, receiving age, option and extra choices; five fixed rows
// for universal life), one clause input dictionary per clause, and the way on: the preview
// editor, or a comparison plan built at once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class QHPlanEditClauseViewControllerDelegate;

class QHPlanEditClauseViewController : public QHBaseViewController,
                                       public QHScreenValues,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public ui::TextFieldDelegate {
public:
    const char* className() const override { return "QHPlanEditClauseViewController"; }

    // What a row of a clause's section is.
    enum class RowKind { Option, PeriodChoice, Text, Extra };
    struct Row {
        RowKind kind = RowKind::Text;
        std::string label;
        std::string placeholder;  // text rows
        int64_t tag = 0;          // text rows: the field's tag, which names its key
        bool amount = false;      // the units / insured-amount row
        bool premium = false;     // the premium row (with its "有奖征集" button)
        size_t extra = 0;         // extra rows: which choice
    };
    // The rows a detail record gives, in order (the amount row in its units mode).
    static std::vector<Row> rowsFor(const Json& detail);
    // The input dictionary of a picked clause and its detail record (null: no details).
    static Json initialInput(const Json& clause, const Json& detail);
    // The input key of a field tag; "" for tags that name none.
    static std::string keyForTag(int64_t tag);

    std::weak_ptr<QHPlanEditClauseViewControllerDelegate> delegate;
    Json selectClauses = Json::array();
    Json planPersonDict = Json::object();
    int64_t useForType = 0;
    std::string myUrl;
    // The picker's copy of the user's set ("type", "companyId"); this form adds "clauseid".
    Json chainParameters = Json::object();

    Json clauseArray = Json::array();
    Json dataArray = Json::array();
    Json dictArray = Json::array();
    ui::IndexPath editIndexPath;
    ui::Point contentoffset;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Button> bottomButton;

    void initDictArrayData();
    void getTextFieldText(const core::Notification& note);
    void changeEditType(ui::Button& sender);
    void labelBtnClick();
    void expressBtnClick();
    void compareClick();
    // Whether a comparison request is under way (a second tap sends nothing).
    bool isComparing() const { return comparing_; }

    // QHScreenValues: "selectClauses", "planPersonDict", "useForType", "myUrl".
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHBaseViewController
    void navigationBarLeftButtonPressed(ui::Control* sender) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;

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
    ui::ViewPtr viewForHeader(ui::TableView& tableView, int64_t section) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TextFieldDelegate
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    Json detailAt(int64_t section) const;
    void showSheet(int64_t tag, const std::vector<std::string>& titles);
    void loadDetails();

    core::Observer textObserver_;
    bool comparing_ = false;
};
