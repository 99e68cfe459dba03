#pragma once
// The clause picker: a company's main clauses as sections with their bound riders and the
// company's riders as rows, sorted three ways; the chosen clauses go on to the clause form.
// Opened by the insured person form (a new proposal) and, by class name, by the comparison
// company chooser (screen values "companyID", "planPersonDict", "useForType", "myUrl").
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/ui/TableView.h"
#include "plans/QHPlanCompanyListViewControllerDelegate.h"

class QHPlanClauseCell;

// What the clause form tells the picker when the agent goes back: the form's clauses.
class QHPlanEditClauseViewControllerDelegate {
public:
    virtual ~QHPlanEditClauseViewControllerDelegate() = default;
    virtual void updateSelectClauseWith(const Json& clauses) {}
};

class QHPlanClauseListViewController : public QHBaseViewController,
                                       public QHScreenValues,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public QHPlanCompanyListViewControllerDelegate,
                                       public QHPlanEditClauseViewControllerDelegate {
public:
    const char* className() const override { return "QHPlanClauseListViewController"; }

    // Set by the opener. 0 lists the current user's company.
    int64_t companyID = 0;
    Json planPersonDict = Json::object();
    // 0 builds a new proposal, 1 another company's plan for a comparison.
    int64_t useForType = 0;
    std::string myUrl;

    // 0 by popularity, 1 by category, 2 by listing time.
    int64_t type = 0;
    // Main clauses, one per section, and the company's riders. A section's rows are its main
    // clause's bound riders followed by every company rider (kept once, not per section).
    Json dataArray = Json::array();
    Json riderArray = Json::array();
    // "0" collapsed or "1" expanded per section.
    std::vector<std::string> statusSectionArr;
    // The chosen clause records in the order chosen; compared by content.
    Json selectClauses = Json::array();
    std::vector<std::shared_ptr<ui::Button>> buttonArray;
    std::shared_ptr<ui::TableView> table;
    // The parameters the last list request went with (a copy of the user's set with "type" and
    // "companyId"); the clause form carries them on.
    Json chainParameters = Json::object();

    // The age range refusal for a record, or nullopt when the insured person's age fits it.
    static std::optional<std::string> ageRefusal(const Json& person, const Json& clause);
    static std::string getHEXColorStringBy(const std::string& category);

    void loadClauseListByCompanyId(int64_t companyId, int64_t sortType);
    // Replaces the sections with a list answer's data (every section collapsed).
    void applyClauseList(Json data);
    // The rows of a section and one of them (null past the end).
    int64_t rowCount(int64_t section) const;
    const Json& rowAt(int64_t section, int64_t row) const;
    void buttonClick(ui::Button& sender);
    void tapHeader(int64_t section);
    void sectionSelectBtnClick(ui::Button& sender);
    void selectBtnClick(ui::Button& sender);
    void nextBtnClick();
    void noBtnClick();
    bool isSelected(const Json& clause) const;

    // QHScreenValues
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHBaseViewController
    void navigationBarRightButtonPressed(ui::Control* sender) override;
    // QHPlanCompanyListViewControllerDelegate
    void getTheSelectedPlanCompantMessage(const Json& company) override;
    // QHPlanEditClauseViewControllerDelegate
    void updateSelectClauseWith(const Json& clauses) override;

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

private:
    int64_t shownCompany() const;
    bool isBoundRider(int64_t section, const Json& record) const;
    const Json& boundRiders(int64_t section) const;
    void addClause(const Json& clause);
    void removeClause(const Json& clause);
    // Runs the age test; shows the refusal and answers false when the record does not fit.
    bool passesAgeTest(const Json& clause);

    std::shared_ptr<ui::View> sortLine_;
};
