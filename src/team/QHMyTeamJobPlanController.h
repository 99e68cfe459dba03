#pragma once
// The leader's read-only pages of the members' daily plans and reports: a paged, day-grouped
// list with a search by member name over the registered members ("团队成员工作计划",
// "团队成员工作总结"), and the list of one member's plans or reports ("团队工作计划",
// "团队工作总结", the member as the screen value "personDic"). Plans and reports share one
// implementation each, set up with their actions, rows and texts.
#include <memory>
#include <vector>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "team/QHMyTeamJobReportCell.h"

namespace team {
enum class JobKind { Plan, Report };
}

class QHMyTeamJobListController : public QHBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ui::TextFieldDelegate,
                                  public QHMyTeamJobReportCellDelegate {
public:
    explicit QHMyTeamJobListController(team::JobKind kind) : kind_(kind) {}

    Json dictionary = Json::object();
    Json dataArray = Json::array();
    Json memberArray = Json::array();
    Json searchResultArray = Json::array();
    PagedList list;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::TableView> memberTable;
    std::shared_ptr<ui::TextField> searchTextField;
    std::shared_ptr<ui::Button> cancelBtn;

    void initTopView();
    void reloadMember();
    void loadNewTableData() { list.refresh(); }
    void loadMoreTableData() { list.loadMore(); }
    void loadList(int64_t page);
    void getTextFieldText();
    void cancelBtnClick();
    void stretchBtnClick(ui::Control& sender);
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
    double heightForFooter(ui::TableView&, int64_t) override { return 0.01; }
    ui::ViewPtr viewForHeader(ui::TableView& tableView, int64_t section) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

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

class QHMyTeamJobSearchController : public QHBaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public QHScreenValues,
                                    public QHMyTeamJobReportSearchCellDelegate {
public:
    explicit QHMyTeamJobSearchController(team::JobKind kind) : kind_(kind) {}

    Json personDic = Json::object();
    Json dictionary = Json::object();
    Json dataArray = Json::array();
    std::shared_ptr<ui::TableView> table;

    void setPersonDic(const Json& person) { personDic = person.is_object() ? person : Json::object(); }
    void loadList();
    void stretchBtnClick(ui::Control& sender);

    void viewDidLoad() override;
    // QHScreenValues: "personDic"
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHMyTeamJobReportSearchCellDelegate
    void myTeamJobReportSearchCellPicClick(ui::Button& button) override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView&, int64_t) override { return dataArray.empty() ? 1 : int64_t(dataArray.size()); }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView&, int64_t) override { return dataArray.empty() ? 0.01 : 30; }
    double heightForFooter(ui::TableView&, int64_t) override { return 0.01; }
    ui::ViewPtr viewForHeader(ui::TableView& tableView, int64_t section) override;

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
// Turns the fold mark of the record (in `records`, the table's rows) whose row holds `control`,
// and reloads that row.
void toggleFold(ui::TableView& table, Json& records, ui::View& control);
}  // namespace team
