#pragma once
// The leader's read-only pages of the members' daily plans and reports: a paged, day-grouped
// list with a search by member name over the registered members ("团队成员工作计划",
// "团队成员工作总结"), and the list of one member's plans or reports ("团队工作计划",
// "团队工作总结", the member as the screen value "personDic"). Plans and reports share one
// implementation each, set up with their actions, rows and texts.
#include <memory>
#include <vector>

#include "foundation/QHHelper.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "team/QHMyTeamJobReportCell.h"
#include "team/TeamListScreen.h"

namespace team {
enum class JobKind { Plan, Report };
}

// The main table is the paged list's; the member table, shown while searching, is the screen's own.
class QHMyTeamJobListController : public TeamListScreen,
                                  public ui::TextFieldDelegate,
                                  public QHMyTeamJobReportCellDelegate {
public:
    explicit QHMyTeamJobListController(team::JobKind kind) : kind_(kind) {}

    Json memberArray = Json::array();
    Json searchResultArray = Json::array();
    std::shared_ptr<ui::TableView> memberTable;
    std::shared_ptr<ui::TextField> searchTextField;
    std::shared_ptr<ui::Button> cancelBtn;

    void initTopView();
    void reloadMember();
    void getTextFieldText();
    void cancelBtnClick();
    void networkImageShow(size_t index, const std::vector<std::string>& pictures);

    void viewDidLoad() override;

    // ui::TextFieldDelegate
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    // QHMyTeamJobReportCellDelegate
    void myTeamJobReportCellPicClick(ui::Button& button) override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override;
    ui::ViewPtr viewForHeader(ui::TableView& tableView, int64_t section) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    void requestPage(int64_t page) override;
    std::string emptyText() const override;
    ui::TableViewCellPtr dayCell(ui::TableView& tableView, const Json& record, bool opensDay) override;
    double dayHeight(const Json& record, bool opensDay) override;

private:
    team::JobKind kind_;
    core::Observer textObserver_;
};

class QHMyTeamJobPlanController : public QHMyTeamJobListController {
public:
    QHMyTeamJobPlanController() : QHMyTeamJobListController(team::JobKind::Plan) {}
    const char* className() const override { return "QHMyTeamJobPlanController"; }
};

class QHMyTeamJobReportController : public QHMyTeamJobListController {
public:
    QHMyTeamJobReportController() : QHMyTeamJobListController(team::JobKind::Report) {}
    const char* className() const override { return "QHMyTeamJobReportController"; }
};

// Loaded whole, with no page number: a pull reloads it, there is no footer.
class QHMyTeamJobSearchController : public TeamListScreen,
                                    public QHScreenValues,
                                    public QHMyTeamJobReportSearchCellDelegate {
public:
    explicit QHMyTeamJobSearchController(team::JobKind kind) : kind_(kind) {}

    Json personDic = Json::object();

    void setPersonDic(const Json& person) { personDic = person.is_object() ? person : Json::object(); }

    void viewDidLoad() override;
    // QHScreenValues: "personDic"
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHMyTeamJobReportSearchCellDelegate
    void myTeamJobReportSearchCellPicClick(ui::Button& button) override;

    // ui::TableViewDelegate
    double heightForHeader(ui::TableView&, int64_t) override { return rows().empty() ? 0.01 : 30; }
    ui::ViewPtr viewForHeader(ui::TableView& tableView, int64_t section) override;

protected:
    void requestPage(int64_t page) override;
    std::string emptyText() const override;
    // The member's rows carry no date header.
    bool opensDay(size_t) const override { return false; }
    ui::TableViewCellPtr dayCell(ui::TableView& tableView, const Json& record, bool opensDay) override;
    double dayHeight(const Json& record, bool opensDay) override;

private:
    team::JobKind kind_;
};

class QHMyTeamJobPlanSearchController : public QHMyTeamJobSearchController {
public:
    QHMyTeamJobPlanSearchController() : QHMyTeamJobSearchController(team::JobKind::Plan) {}
    const char* className() const override { return "QHMyTeamJobPlanSearchController"; }
};

class QHMyTeamJobReportSearchController : public QHMyTeamJobSearchController {
public:
    QHMyTeamJobReportSearchController() : QHMyTeamJobSearchController(team::JobKind::Report) {}
    const char* className() const override { return "QHMyTeamJobReportSearchController"; }
};

namespace team {
// Opens the photo browser, pushed on `screen`'s stack, over `pictures` at `index`.
void showPhotos(QHBaseViewController& screen, size_t index, const std::vector<std::string>& pictures);
// The record of the row holding `view` in `table` (null when there is none).
std::optional<size_t> rowOf(ui::TableView& table, ui::View& view);
}  // namespace team
